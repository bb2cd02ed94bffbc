// Fuzzes the achievements reader: any document gives 41 lists of non-empty pairs.
#include "dialogs/ProfileManager.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

// Input that pugixml rejects is passed over. A broken rule ends the process through
// __builtin_trap, which the fuzzer records as a crash with its input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return 0;
    const auto lists = Kit::ProfileManager::ReadAchievements(document);
    if (lists.size() != 41)
        __builtin_trap();
    // An empty list passes; only the pairs present are checked.
    for (const auto& list : lists)
        for (const Kit::AchievementPair& pair : list)
            if (pair.base.empty() || pair.newer.empty())
                __builtin_trap();
    return 0;
}
