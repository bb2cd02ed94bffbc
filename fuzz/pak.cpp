// Fuzzes the pak directory reader: any bytes must give a consistent directory or a refusal.
#include "duzeze/appframework/files/PakInterface.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<PakDirectoryEntry> entries;
    if (PakInterface::ParsePakDirectory(data, size, entries)) {
        for (const auto& e : entries)
            if (e.offset > size || e.size > size - e.offset)
                std::abort();
    } else if (!entries.empty()) {
        std::abort(); // a refused archive leaves nothing behind
    }
    return 0;
}
