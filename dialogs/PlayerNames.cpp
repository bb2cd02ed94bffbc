// Player-name rules in front of the checked per-user path helper.
#include "dialogs/PlayerNames.h"

#include "duzeze/appframework/core/Common.h"
#include "platform/sys/TextCodec.h"
#include "platform/sys/UserFilePath.h"

#include <string_view>

namespace Kit {
namespace {

// Checks player names and builds the paths of the player files. The three profile paths differ
// only in suffix and all go through ProfilePath, which checks the name before it becomes part of a
// file name. PlayerFilePath applies no name rules itself and hands the file name to
// plat::UserFilePath with the data folder.
std::optional<std::string> ProfilePath(const std::wstring& userName, std::string_view suffix)
{
    if (!IsValidPlayerName(userName))
        return std::nullopt;
    return PlayerFilePath("profile_" + ToNarrow(userName) + std::string(suffix));
}

} // namespace

bool IsRefusedNameChar(wchar_t ch)
{
    switch (ch) {
    case L' ': case L'"': case L'#': case L'$': case L'%': case L'&':
    case L'(': case L')': case L'*': case L'+': case L',': case L'-': case L'.': case L'/':
    case L':': case L';': case L'<':
    case L'>': case L'?': case L'@':
    case L'\\': case L'^': case L'`': case L'|':
        return true;
    default:
        return false;
    }
}

// The test against 0 matters where wchar_t is signed.
bool IsControlNameChar(wchar_t ch) { return (ch >= 0 && ch <= 0x1F) || ch == 0x7F; }

// A negative result from the converter means the code page lacks the character.
bool IsCodePageChar(wchar_t ch) { return ch != 0x98 && plat::WideCharToCp1251(ch) >= 0; }

bool IsValidPlayerName(const std::wstring& name)
{
    // A name of 15 characters passes, one of 16 does not.
    if (name.empty() || name.size() > kMaxPlayerNameLength)
        return false;
    // One failing character refuses the whole name; nothing is stripped or replaced.
    for (wchar_t ch : name)
        if (IsControlNameChar(ch) || IsRefusedNameChar(ch) || !IsCodePageChar(ch))
            return false;
    return true;
}

bool IsValidPlayerName(const std::string& narrowName) { return IsValidPlayerName(ToWide(narrowName)); }

std::optional<std::string> PlayerFilePath(const std::string& fileName)
{
    return plat::UserFilePath(GetAppDataFolder(), fileName);
}

std::optional<std::string> ProfileFilePath(const std::wstring& userName) { return ProfilePath(userName, ".dat"); }

std::optional<std::string> BadProfileFilePath(const std::wstring& userName)
{
    return ProfilePath(userName, ".dat.bad");
}

std::optional<std::string> RemovedProfileFilePath(const std::wstring& userName)
{
    return ProfilePath(userName, ".dat.removed");
}

} // namespace Kit
