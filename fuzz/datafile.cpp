// Feeds arbitrary text to the INI reader, then writes it and reads the written form again.
#include "duzeze/appframework/core/DataFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CDataFile file;
    file.LoadFromText(text);
    std::string written = file.ToText();
    CDataFile again;
    again.LoadFromText(written);
    (void)again.ToText();
    (void)file.GetInt("a");
    (void)file.KeyCount();
    file.Clear(); // no file name: nothing is written at destruction
    again.Clear();
    return 0;
}
