// Feeds arbitrary text to the INI reader, checks its key index, then writes it and reads the
// written form again.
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
    // The hashed index finds every key as the no-case comparison would: the first of its name.
    for (const char* sectionName : {"", "a", "A"}) {
        DataFileSection* section = file.GetSection(sectionName);
        if (!section)
            continue;
        for (size_t i = 0; i < section->keys.size(); ++i) {
            const DataFileKey* found = file.GetKey(section->keys[i].name, sectionName);
            if (!found || DataFileCompareNoCase(found->name, section->keys[i].name) != 0)
                __builtin_trap();
        }
        // Removing the first key keeps the index right for the rest.
        if (!section->keys.empty()) {
            const std::string first = section->keys.front().name;
            file.DeleteKey(first, sectionName);
            for (const DataFileKey& key : section->keys)
                if (!file.GetKey(key.name, sectionName))
                    __builtin_trap();
        }
    }
    file.Clear(); // no file name: nothing is written at destruction
    again.Clear();
    return 0;
}
