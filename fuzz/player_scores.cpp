// Fuzzes the "scores.dat" reader: any file gives a table of ten rows, and the table written back
// is always the whole file.
#include "PlayerFuzz.h"

#include "dialogs/ProfileManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = PlayerFuzzDataFolder() + "scores.dat";
    WritePlayerFuzzFile(path, data, size);
    {
        Kit::ProfileManager profiles;
        for (const Kit::ScoreEntry& entry : profiles.mScores)
            if (entry.GetName().size() > Kit::ScoreEntry::kNameUnits)
                __builtin_trap();
        profiles.SubmitScore(L"FUZZ", size > 4 ? int32_t(data[1] | data[2] << 8 | data[3] << 16) : 0);
    }
    if (PlayerFuzzFileSize(path) != Kit::ProfileManager::kScoresFileSize)
        __builtin_trap();
    // The unreadable input kept aside: the next one must find the name free again.
    std::remove((path + ".bad").c_str());
    return 0;
}
