// Fuzzes the "users.dat" reader: any file gives a list of names, the listed ones all pass the
// name rules, and a list written back reads the same.
#include "PlayerFuzz.h"

#include "dialogs/PlayerNames.h"
#include "dialogs/ProfileManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = Kit::ProfileManager::ParseUserList(bytes);
    if (Kit::ProfileManager::ParseUserList(Kit::ProfileManager::FormatUserList(names)) != names)
        __builtin_trap();

    WritePlayerFuzzFile(PlayerFuzzDataFolder() + "users.dat", data, size);
    Kit::ProfileManager profiles;
    for (const std::wstring& name : profiles.GetUserList())
        if (!Kit::IsValidPlayerName(name) || !profiles.FindUser(name))
            __builtin_trap();
    return 0;
}
