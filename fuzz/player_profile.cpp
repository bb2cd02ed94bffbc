// Fuzzes the profile file reader: any file loads (or is refused) and the next save writes a whole
// profile of the current version.
#include "PlayerFuzz.h"

#include "dialogs/ProfileManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = PlayerFuzzDataFolder();
    const std::string path = folder + "profile_FUZZ.dat";
    WritePlayerFuzzFile(path, data, size);
    Kit::ProfileManager profiles;
    profiles.mUserName = L"FUZZ";
    profiles.LoadProfile();
    (void)profiles.GetTotalScore();
    (void)profiles.GetExpertCounts();
    if (profiles.GetNextLevel() < 1 || profiles.GetNextLevel() > 40 || profiles.GetFinishedLevelCount() > 40)
        __builtin_trap();
    profiles.SaveProfile();
    if (PlayerFuzzFileSize(path) != Kit::ProfileManager::kProfileFileSize)
        __builtin_trap();
    std::remove((path + ".bad").c_str());
    return 0;
}
