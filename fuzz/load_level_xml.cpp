// Fuzzes the level-text reader: any document gives 41 entries.
#include "dialogs/ProfileManager.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return 0;
    if (Kit::ProfileManager::ReadLevelTexts(document).size() != 41)
        __builtin_trap();
    return 0;
}
