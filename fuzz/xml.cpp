// Fuzzes the XML reader through a file (byte, UTF-8 and UTF-16 readers) and through a string.
#include "duzeze/appframework/files/XMLParser.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Kit::XMLParser parser;
        if (parser.OpenSourceFile(FuzzInputFile(data, size, ".xml"))) {
            XMLElementRecord record;
            while (parser.ReadNextElement(&record)) {
            }
        }
    }
    {
        Kit::XMLParser parser;
        std::wstring text;
        for (size_t i = 0; i + 1 < size; i += 2)
            text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
        parser.SetString(text);
        XMLElementRecord record;
        while (parser.ReadNextElement(&record)) {
        }
    }
    return 0;
}
