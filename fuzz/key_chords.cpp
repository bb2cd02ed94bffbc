// The "--keys" list of every program on the framework: parsing, then the messages of each chord.
#include "platform/win/KeyChord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::KeyChord> chords;
    std::string error;
    if (plat::ParseKeyChordList(text, chords, error)) {
        for (const plat::KeyChord& chord : chords)
            (void)plat::KeyChordMessages(chord, 1);
    }
    return 0;
}
