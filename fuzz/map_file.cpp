// Feeds arbitrary bytes to the map-file reader and resolver: the bytes before the first NUL are
// the map file, the rest the report text to resolve (a fixed text when there is no NUL).
#include "duzeze/appframework/app/CrashCatcher.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string map = input.substr(0, split);
    std::string text =
        split == std::string::npos ? "0001:00000010 0002:00000004 x 0001:00005000" : input.substr(split + 1);
    Kit::CrashCatcher::ResolveMapFileAddresses(text, map);
    uint32_t value = 0;
    (void)Kit::CrashCatcher::ParseHex(map.substr(0, 8), value);
    return 0;
}
