// The rules a player name must pass before it names a file, and the paths of the player files.
#pragma once

#include <optional>
#include <string>

namespace Kit {

// The longest name the high-score table can hold.
constexpr size_t kMaxPlayerNameLength = 15;

// The 24 characters the name dialog refuses: space, " # $ % & ( ) * + , - . / : ; < > ? @ \ ^ `
// and |.
bool IsRefusedNameChar(wchar_t ch);
// U+0000 to U+001F and U+007F.
bool IsControlNameChar(wchar_t ch);
// Whether the program's code page holds the character (U+0098, unassigned there, does not count).
bool IsCodePageChar(wchar_t ch);

// A name that may stand for a player, whatever its source (typed, "users.dat", "config.ini"): not
// empty, at most 15 characters, and free of control characters, the refused characters and
// characters outside the code page.
bool IsValidPlayerName(const std::wstring& name);
// The same for a name as stored (code-page bytes).
bool IsValidPlayerName(const std::string& narrowName);

// The paths inside the per-user data folder (GetAppDataFolder); none when the folder is not set
// or the name breaks the rules. The profile of a name is "profile_" + name + ".dat"; a profile
// that could not be read is kept as "profile_" + name + ".dat.bad", and the profile of a player
// being removed is "profile_" + name + ".dat.removed" until the list without the name is written.
std::optional<std::string> PlayerFilePath(const std::string& fileName);
std::optional<std::string> ProfileFilePath(const std::wstring& userName);
std::optional<std::string> BadProfileFilePath(const std::wstring& userName);
std::optional<std::string> RemovedProfileFilePath(const std::wstring& userName);

} // namespace Kit
