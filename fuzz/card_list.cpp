// Fuzzes the 3-D test's card-list reader: the input is a card list, its first line also the card's
// description.
#include "FuzzFile.h"

#include "duzeze/appframework/display/D3DTester.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInputFile(data, size, ".dat");
    const auto* end = data + size;
    const auto* newline = std::find(data, end, uint8_t('\n'));
    const std::string description(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(newline));
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        Kit::D3DTester::FileListsCard(f, description);
        std::fclose(f);
    }
    return 0;
}
