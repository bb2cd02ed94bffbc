// The current user, the profile, the high scores and the user list, kept on disk in the per-user
// data folder.
#include "dialogs/ProfileManager.h"

#include "dialogs/DialogManager.h"
#include "dialogs/EnterNameDlg.h"
#include "dialogs/PlayerNames.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/win/MessageBox.h"
#include "tavro/XmlAttribute.h"
#include "tavro/XmlLoad.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace Kit {
namespace detail {

constexpr int kTableSize = ProfileManager::kLevelCount + 1;

// A versioned player file whose first byte is not the current version.
const wchar_t* const kVersionMessage = L": Save file version is not equal to current one";

// The built-in high-score names: people's first names, Latin and Cyrillic.
const wchar_t* const kLatinNames[ProfileManager::kScoreCount] = {
    L"OLIVER", L"EMMA", L"LUCAS", L"SOPHIA", L"HENRY", L"CLARA", L"THEO", L"MAYA", L"FELIX", L"NORA",
};
const wchar_t* const kCyrillicNames[ProfileManager::kScoreCount] = {
    L"\x0410\x041D\x041D\x0410",             // АННА
    L"\x0411\x041E\x0420\x0418\x0421",       // БОРИС
    L"\x0412\x0415\x0420\x0410",             // ВЕРА
    L"\x0413\x041B\x0415\x0411",             // ГЛЕБ
    L"\x0414\x0410\x0420\x042C\x042F",       // ДАРЬЯ
    L"\x0415\x0413\x041E\x0420",             // ЕГОР
    L"\x0417\x041E\x042F",                   // ЗОЯ
    L"\x0418\x0413\x041E\x0420\x042C",       // ИГОРЬ
    L"\x041A\x0418\x0420\x0410",             // КИРА
    L"\x041B\x0415\x0412",                   // ЛЕВ
};
// Default entry k holds 7/10 of base value k.
const int32_t kDefaultBaseValues[ProfileManager::kScoreCount] = {
    271200, 268800, 266500, 263900, 261400, 258700, 256600, 250000, 240000, 230000,
};
constexpr uint32_t kDefaultValue = 40;

// A player file's path as a message quotes it: its folder comes from the environment.
std::wstring QuotedPath(const std::string& path)
{
    return ToWide(plat::ExcerptPathCp1251(path));
}

// Writes a whole player file atomically, creating its folder; a failure is shown to the player
// once per file (the old file stays as it was).
// `keptAs`: where the unreadable file that was at the path was moved just before (empty: none).
// `failure` (when given) receives the system's error number.
bool WritePlayerFile(const std::string& path, const std::string& bytes, const std::string& keptAs = std::string(),
                     int* failure = nullptr)
{
    plat::CreateFolderTree(GetFileDirectory(path));
    int error = 0;
    if (plat::WriteFileAtomic(path, bytes, &error))
        return true;
    if (failure)
        *failure = error;
    TraceToFile("Could not write the player file " + plat::ExcerptPathCp1251(path));
    if (gApp)
        gApp->ReportSaveFailure(path, error, keptAs);
    return false;
}

// Moves a player file that could not be read aside before anything is written in its place: to
// `aside` or, when anything stands there already (a file, a folder, a link), to the next free
// name ("<aside>.1", ...). Nothing is ever replaced or removed. When it cannot be moved it stays
// as it is, nothing may be written over it, and that is told as a failed save; false then, with
// the system's reason in `failure` (when given). `keptAs` gets the name it was moved to.
bool KeepUnreadableFile(const std::string& path, const std::string& aside, std::string& keptAs,
                        int* failure = nullptr)
{
    keptAs.clear();
    if (!plat::IsNameTaken(path))
        return true;
    int error = 0;
    keptAs = plat::MoveAsideToFreeName(path, aside, &error);
    if (!keptAs.empty()) return true;
    if (failure) *failure = error;
    TraceToFile("Could not keep the unreadable file " + plat::ExcerptPathCp1251(path) + " aside (" +
                plat::ErrorText(error) + "); it was not replaced");
    if (gApp) gApp->ReportSaveFailure(path, error);
    return false;
}

// What a load failure tells of the next save: "; the next save keeps it as <name>", the first
// name free now (nothing when every one is taken: the save then fails and says so).
std::wstring NextSaveKeepsItAs(const std::string& aside, std::string& told)
{
    told = plat::FreeAsideName(aside);
    return told.empty() ? std::wstring() : L"; the next save keeps it as " + QuotedPath(told);
}

// Whether two names hold the same profile: one file under both (a second name), or two regular
// files of the same bytes. Links are never followed.
bool SameProfile(const std::string& a, const std::string& b)
{
    if (!plat::IsPlainRegularFile(a) || !plat::IsPlainRegularFile(b)) return false;
    if (plat::FileIdentity(a) == plat::FileIdentity(b)) return true;
    std::string first, second;
    constexpr size_t kLimit = size_t(1) << 20;
    return plat::ReadRegularFile(a, kLimit, first).Read() &&
           plat::ReadRegularFile(b, kLimit, second).Read() && first == second;
}

} // namespace detail

void ProfileManager::TellWhereKept(const std::string& path, const std::string& keptAs,
                                   const std::string& told)
{
    // The load named another place (taken since): the player learns where the bytes went.
    if (!keptAs.empty() && keptAs != told)
        ReportError(detail::QuotedPath(path) + L": the file that could not be read was kept as " + detail::QuotedPath(keptAs) +
                    L", since " + detail::QuotedPath(told) + L" was taken");
}

ProfileManager::ProfileManager()
    : mAchievements(detail::kTableSize), mLevelTexts(detail::kTableSize)
{
    mProfile.Reset();
    LoadScores();
}

ProfileManager::~ProfileManager() { SaveScores(); }

// ---------------------------------------------------------------------------------------------
// Users

void ProfileManager::SetUser(const std::wstring& name)
{
    if (!IsValidPlayerName(name)) {
        if (!name.empty())
            TraceToFile("A user name that cannot name a player file was not taken: " +
                        ToNarrow(plat::ExcerptWide(name)));
        mUserName.clear();
        LoadProfile();
        return;
    }
    mUserName = name;
    LoadProfile();
    // Without a data folder the settings file would land in the working folder.
    if (gApp && !GetAppDataFolder().empty())
        gApp->ConfigWriteString("UserName", ToNarrow(name));
}

bool ProfileManager::AddUser(const std::wstring& name)
{
    if (!IsValidPlayerName(name))
        return false;
    const std::optional<std::string> path = PlayerFilePath("users.dat");
    if (!path) {
        TraceToFile("No data folder for users.dat");
        return false;
    }
    {
        // Read, add and write under the lock, so that a player another copy adds meanwhile is kept.
        const std::unique_ptr<plat::FileLock> lock = LockUserList(*path);
        if (!lock) {
            TellPlayerNotStored();
            return false;
        }
        std::vector<std::string> names;
        if (!ReadUserFile(names))
            return false;
        const std::string narrow = ToNarrow(name);
        if (std::find(names.begin(), names.end(), narrow) != names.end())
            return false;
        names.push_back(narrow);
        if (!detail::WritePlayerFile(*path, FormatUserList(names))) {
            TellPlayerNotStored();
            return false;
        }
        mUsersSeen = names;
    }
    SetUser(name);
    return true;
}

void ProfileManager::TellPlayerNotStored() { TellInPopup("PLAYER_NOT_STORED"); }

void ProfileManager::TellInPopup(const std::string& textId, const std::wstring& insert)
{
    SharedPtr<DialogManager> router = GetDialogManager();
    if (!router)
        return;
    // From the name popup's answer: the message follows once the popup has closed.
    NDialog* top = router->GetStackSize() > 0 ? router->GetStackDialog(router->GetStackSize() - 1) : nullptr;
    if (dynamic_cast<EnterNameDlg*>(top)) {
        router->mMessageAfterPopup = textId;
        router->mMessageInsertAfterPopup = insert;
    } else {
        router->ShowMessage(textId, insert);
    }
}

std::unique_ptr<plat::FileLock> ProfileManager::LockUserList(const std::string& path)
{
    plat::CreateFolderTree(GetFileDirectory(path));
    auto lock = std::make_unique<plat::FileLock>(path + ".lock", mUserListLockWait);
    if (!lock->Locked()) {
        TellUserListNotLocked(path, *lock);
        return nullptr;
    }
    return lock;
}

void ProfileManager::TellUserListNotLocked(const std::string& path, const plat::FileLock& lock)
{
    // Without the lock another copy's change could be lost under this one: nothing is written,
    // whatever kept the lock from being taken.
    const std::wstring lockPath = detail::QuotedPath(path + ".lock");
    const std::wstring text =
        lock.Busy() ? L"The list of players " + detail::QuotedPath(path) + L" is in use by another program (it holds " +
                          lockPath + L"); nothing was written. Try again once that program has ended."
                    : L"The list of players " + detail::QuotedPath(path) + L" could not be locked (" + lockPath +
                          L" could not be opened: " + ToWide(lock.OpenFault().Reason()) + L"); nothing was written.";
    TellAndTrace(ToNarrow(text));
    if (gApp) gApp->MsgBox(text, L"Save failed", plat::MB_ICONERROR);
}

bool ProfileManager::FindUser(const std::wstring& name)
{
    std::vector<std::string> names;
    if (!ReadUserFile(names))
        return false;
    return std::find(names.begin(), names.end(), ToNarrow(name)) != names.end();
}

bool ProfileManager::ReadUserFile(std::vector<std::string>& names, bool* exists)
{
    names.clear();
    if (exists)
        *exists = false;
    const std::optional<std::string> path = PlayerFilePath("users.dat");
    if (!path)
        return true;
    std::string bytes;
    const plat::ReadResult read = plat::ReadRegularFile(*path, kMaxUserListBytes, bytes);
    if (read.fault == plat::ReadFault::Missing)
        return true;
    if (exists)
        *exists = true;
    if (!read.Read()) {
        ReportError(L"Could not read contents of " + detail::QuotedPath(*path) + L": " +
                    ToWide(read.Reason()));
        return false;
    }
    size_t dropped = 0;
    names = ParseUserList(bytes, &dropped);
    if (dropped > 0)
        TraceToFile("users.dat: " + std::to_string(dropped) + " damaged entry(ies) were left out");
    // A name stands for one player and one profile file: an entry of a name stored already is left
    // out (and the list is written back without it at the next change), so that removing the
    // player removes the name, not one of its entries.
    std::vector<std::string> once;
    for (std::string& name : names) {
        if (std::find(once.begin(), once.end(), name) == once.end()) {
            once.push_back(std::move(name));
            continue;
        }
        const std::string text = "users.dat: the name " + plat::ExcerptCp1251(name) +
                                 " is stored more than once; the later entries were left out";
        if (mErrorsTold.insert(ToWide(text)).second) TraceToFile(text);
    }
    names = std::move(once);
    mUsersSeen = names;
    return true;
}

bool ProfileManager::WriteUserFile(const std::vector<std::string>& names)
{
    const std::optional<std::string> path = PlayerFilePath("users.dat");
    if (!path) {
        TraceToFile("No data folder for users.dat");
        return false;
    }
    const std::unique_ptr<plat::FileLock> lock = LockUserList(*path);
    return lock && WriteUserFileLocked(*path, names);
}

bool ProfileManager::WriteUserFileLocked(const std::string& path, const std::vector<std::string>& names)
{
    // Names that another copy added since this one last read the file are kept.
    const std::vector<std::string> seen = mUsersSeen;
    std::vector<std::string> now;
    std::vector<std::string> merged = names;
    // A list that cannot be read now (told by the read) is not written over: its names would be lost.
    if (!ReadUserFile(now)) {
        mUsersSeen = seen;
        return false;
    }
    for (const std::string& other : now)
        if (std::find(seen.begin(), seen.end(), other) == seen.end() &&
            std::find(merged.begin(), merged.end(), other) == merged.end())
            merged.push_back(other);
    if (!detail::WritePlayerFile(path, FormatUserList(merged))) {
        mUsersSeen = seen;
        return false;
    }
    mUsersSeen = merged;
    return true;
}

bool ProfileManager::RenameUser(const std::vector<std::string>& names, const std::wstring& oldName,
                                const std::wstring& newName)
{
    const std::optional<std::string> path = PlayerFilePath("users.dat");
    const std::optional<std::string> from = ProfileFilePath(oldName);
    const std::optional<std::string> to = ProfileFilePath(newName);
    if (!path || !from || !to) {
        TraceToFile("No player files for a rename of names that cannot name them");
        return false;
    }
    const std::unique_ptr<plat::FileLock> lock = LockUserList(*path);
    if (!lock)
        return false;
    // Whatever stands under the new name's profile (left by a player removed or renamed while
    // another copy played it, a folder, a link) is not this player's: taking the name would show
    // that file's progress as this player's and leave this player's own unlisted.
    const auto tellInTheWay = [&] {
        TellAndTrace("The player " + plat::ExcerptCp1251(ToNarrow(oldName)) + " was not renamed to " +
                     plat::ExcerptCp1251(ToNarrow(newName)) + ": " + plat::ExcerptPathCp1251(*to) +
                     " is in the way (no player in the list owns it); the list and the files were left as they were");
        TellInPopup("PROFILE_IN_THE_WAY", ToWide(plat::ExcerptCp1251(GetFileName(*to))));
    };
    // The old profile stays until the list names the new one, so that whenever the program stops,
    // a name the list holds has the progress: the new name is made a second name of the same file
    // (or a copy of it), the list and the setting that names the current player follow, and only
    // then does the old name go. A start after a stop in between keeps the name the list holds
    // (TidyCutShortChanges).
    const bool move = plat::IsNameTaken(*from);
    bool made = false;
    if (plat::IsNameTaken(*to)) {
        // This player's own profile under both names is what a rename of it cut short left.
        if (!move || !detail::SameProfile(*from, *to)) {
            tellInTheWay();
            return false;
        }
    } else if (move) {
        if (!plat::LinkOrCopyFile(*from, *to)) {
            const int error = errno;
            if (error == EEXIST) {
                tellInTheWay();
                return false;
            }
            ReportError(L"Could not rename " + detail::QuotedPath(*from) + L" to " + detail::QuotedPath(*to) +
                        L": " + ToWide(plat::ErrorText(error)) + L"; the player keeps the old name");
            return false;
        }
        made = true;
    }
    if (!WriteUserFileLocked(*path, names)) {
        // The list keeps the old name (told by the write), and the old profile is there still.
        if (made) plat::RemoveFile(*to);
        return false;
    }
    // The setting that names the current player follows at once.
    std::string stored;
    const bool named = gApp && !GetAppDataFolder().empty() && gApp->ConfigReadString("UserName", stored) &&
                       stored == ToNarrow(oldName);
    if (oldName == mUserName)
        mUserName = newName;
    if ((named || mUserName == newName) && gApp && !GetAppDataFolder().empty())
        gApp->ConfigWriteString("UserName", ToNarrow(newName));
    if (move && !plat::RemoveFile(*from))
        TraceToFile("The old profile " + plat::ExcerptPathCp1251(*from) +
                    " of a renamed player could not be removed (" + plat::ErrorText(errno) +
                    "); the next start removes it");
    return true;
}

bool ProfileManager::RemoveUser(const std::vector<std::string>& names, const std::wstring& name)
{
    const std::optional<std::string> path = PlayerFilePath("users.dat");
    if (!path) {
        TraceToFile("No data folder for users.dat");
        return false;
    }
    // The profile goes with the name under the one lock: a copy that plays the player and saves
    // meanwhile comes wholly before (its profile is then removed) or after (it puts the name back).
    const std::unique_ptr<plat::FileLock> lock = LockUserList(*path);
    if (!lock) return false;
    // The profile is first moved to its removal name, the list is written without the name, and
    // only then is the profile deleted: a start after a stop before the list's write puts the
    // profile back, one after it deletes it (TidyCutShortChanges).
    const std::optional<std::string> profile = ProfileFilePath(name);
    const std::optional<std::string> removed = RemovedProfileFilePath(name);
    const bool move = profile && removed && plat::IsPlainRegularFile(*profile);
    if (move && !plat::RenameFile(*profile, *removed)) {
        ReportError(L"Could not remove " + detail::QuotedPath(*profile) + L": " +
                    ToWide(plat::ErrorText(errno)) + L"; the player stays in the list");
        return false;
    }
    if (!WriteUserFileLocked(*path, names)) {
        // The list keeps the name (told by the write): so does the profile.
        if (move && !plat::RenameFileNoReplace(*removed, *profile))
            ReportError(L"The profile of " + ToWide(plat::ExcerptCp1251(ToNarrow(name))) + L" is now " +
                        detail::QuotedPath(*removed) + L": it could not be moved back to " +
                        detail::QuotedPath(*profile) + L" (" + ToWide(plat::ErrorText(errno)) +
                        L") after the list of players was not written");
        return false;
    }
    if (move) plat::RemoveFile(*removed);
    return DeleteProfile(name);
}

namespace {

// A player name as a file name holds it: "profile_<NAME><suffix>" gives NAME when it passes the
// name rules.
std::optional<std::string> ProfileOwner(const std::string& file, const std::string& suffix)
{
    const std::string prefix = "profile_";
    if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    std::string name = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    if (!IsValidPlayerName(name)) return std::nullopt;
    return name;
}

} // namespace

bool ProfileManager::HasCutShortChanges(const std::string& folder, const std::vector<std::string>& names)
{
    for (const std::string& file : plat::FolderEntries(folder)) {
        if (ProfileOwner(file, ".dat.removed")) return true;
        const std::optional<std::string> owner = ProfileOwner(file, ".dat");
        if (owner && std::find(names.begin(), names.end(), *owner) == names.end()) return true;
    }
    return false;
}

void ProfileManager::TidyCutShortChanges(const std::string& folder, const std::vector<std::string>& names,
                                         std::wstring& current)
{
    const auto listed = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const std::string& file : plat::FolderEntries(folder)) {
        // A removal's: the list not written yet keeps the player, and the profile goes back.
        if (const std::optional<std::string> owner = ProfileOwner(file, ".dat.removed")) {
            const std::string removed = *RemovedProfileFilePath(ToWide(*owner));
            const std::string profile = *ProfileFilePath(ToWide(*owner));
            if (listed(*owner) && plat::RenameFileNoReplace(removed, profile)) {
                TraceToFile(
                    "The removal of the player " + plat::ExcerptCp1251(*owner) +
                    " was cut short before the list of players was written: its profile was put back");
            } else if (!listed(*owner) && plat::RemoveFile(removed)) {
                TraceToFile("The removal of the player " + plat::ExcerptCp1251(*owner) +
                            " was cut short after the list of players was written: its profile was deleted");
            }
            continue;
        }
        // A rename's: the name the list lacks goes; nothing is lost, the listed one holds the same.
        const std::optional<std::string> owner = ProfileOwner(file, ".dat");
        if (!owner || listed(*owner)) continue;
        const std::string profile = *ProfileFilePath(ToWide(*owner));
        for (const std::string& name : names) {
            const std::optional<std::string> twin =
                IsValidPlayerName(name) ? ProfileFilePath(ToWide(name)) : std::nullopt;
            if (!twin || !detail::SameProfile(profile, *twin) || !plat::RemoveFile(profile)) continue;
            TraceToFile("A rename between the players " + plat::ExcerptCp1251(*owner) + " and " +
                        plat::ExcerptCp1251(name) + " was cut short: the profile " +
                        plat::ExcerptPathCp1251(profile) + ", the same as the listed player's, was removed");
            if (current == ToWide(*owner)) current = ToWide(name);
            break;
        }
    }
}

void ProfileManager::StartWithUser(const std::wstring& configured)
{
    std::wstring name = configured;
    std::vector<std::string> names;
    bool exists = false;
    bool readable = true;
    if (const std::optional<std::string> path = PlayerFilePath("users.dat")) {
        const std::string folder = GetFileDirectory(*path);
        readable = ReadUserFile(names, &exists);
        // Under the list's lock, so that a change another copy is making now is not taken for one
        // cut short; an ordinary start takes no lock.
        if (readable && HasCutShortChanges(folder, names)) {
            plat::FileLock lock(*path + ".lock", mUserListLockWait);
            if (lock.Locked() && (readable = ReadUserFile(names, &exists)))
                TidyCutShortChanges(folder, names, name);
        }
    }
    if (name.empty()) return;
    const std::string narrow = ToNarrow(name);
    if (!readable || !IsValidPlayerName(name) ||
        std::find(names.begin(), names.end(), narrow) != names.end()) {
        SetUser(name);
        return;
    }
    if (!exists) {
        // No list at all (it was lost): the player the settings name is listed again.
        TraceToFile("There is no list of players: " + plat::ExcerptCp1251(narrow) +
                    ", named by the settings, was put in a new one");
        if (!AddUser(name)) SetUser(name);
        return;
    }
    // The player was removed (the list without it was written, the settings not yet): the first
    // listed player is played, and with none a first one is asked for.
    const auto first =
        std::find_if(names.begin(), names.end(), [](const std::string& n) { return IsValidPlayerName(n); });
    TraceToFile("The settings name the player " + plat::ExcerptCp1251(narrow) +
                ", whom the list of players no longer holds (removed); " +
                (first != names.end() ? plat::ExcerptCp1251(*first) + " is played instead"
                                      : std::string("no player is listed")));
    if (first != names.end())
        SetUser(ToWide(*first));
    else
        mUserName.clear();
}

std::vector<std::wstring> ProfileManager::GetUserList()
{
    std::vector<std::string> names;
    ReadUserFile(names);
    std::vector<std::wstring> list;
    for (const std::string& name : names) {
        if (IsValidPlayerName(name))
            list.push_back(ToWide(name));
        else
            TraceToFile("users.dat: a name that cannot name a player file was left out");
    }
    return list;
}

std::vector<std::string> ProfileManager::ParseUserList(const std::string& bytes, size_t* dropped)
{
    // A damaged entry (a negative length, a name cut short by the end of the file, half a
    // length) is left out and counted, never padded.
    std::vector<std::string> names;
    size_t bad = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 2) {
            ++bad;
            break;
        }
        const uint16_t length = uint16_t(uint8_t(bytes[pos]) | uint8_t(bytes[pos + 1]) << 8);
        pos += 2;
        if (length >= 0x8000) { // read as negative: no name, and no bytes taken
            ++bad;
            continue;
        }
        if (length > bytes.size() - pos) {
            ++bad;
            break;
        }
        names.emplace_back(bytes, pos, length);
        pos += length;
    }
    if (dropped)
        *dropped = bad;
    return names;
}

std::string ProfileManager::FormatUserList(const std::vector<std::string>& names)
{
    std::string bytes;
    for (const std::string& name : names) {
        if (name.size() > 0xFFFF)
            continue;
        bytes += char(name.size() & 0xFF);
        bytes += char(name.size() >> 8);
        bytes += name;
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The profile file

bool ProfileManager::LoadProfile()
{
    mProfile.Reset();
    mProfileLoadFailed = false;
    if (!IsValidPlayerName(mUserName)) {
        AskForFirstProfile();
        return true;
    }
    const std::optional<std::string> path = ProfileFilePath(mUserName);
    if (!path)
        return true;
    // No more than the profile's own size is read: bytes past it are ignored.
    std::string bytes;
    const plat::ReadResult read = plat::ReadRegularFile(*path, kProfileFileSize, bytes, plat::PastLimit::Ignore);
    if (read.fault == plat::ReadFault::Missing)
        return true;
    const std::string aside = BadProfileFilePath(mUserName).value_or(*path + ".bad");
    mProfileKeptAsTold = aside;
    if (!read.Read()) {
        mProfileLoadFailed = true;
        ReportError(L"Could not read contents of user profile " + detail::QuotedPath(*path) + L": " +
                    ToWide(read.Reason()));
        return false;
    }
    if (bytes.empty() || uint8_t(bytes[0]) != kFileVersion) {
        mProfileLoadFailed = true;
        ReportError(detail::QuotedPath(*path) +
                    (bytes.empty() ? L": the file is empty" : detail::kVersionMessage));
        return false;
    }
    // A file cut short would lose what it lacks at the next save (later levels, the progress
    // summary, the flags that keep the comics and tutorials from showing again): it is kept aside
    // then, as an unreadable one is. The version byte alone is a new profile with no progress.
    if (bytes.size() > 1 && bytes.size() < kProfileFileSize) {
        mProfileLoadFailed = true;
        ReportError(detail::QuotedPath(*path) + L": the profile is cut short (" +
                    std::to_wstring(bytes.size()) + L" of " + std::to_wstring(kProfileFileSize) +
                    L" bytes) and was not read" + detail::NextSaveKeepsItAs(aside, mProfileKeptAsTold));
        return false;
    }
    // The version byte alone gives 0 for every byte of the block.
    mProfile.mBytes.fill(0);
    const size_t count = std::min(bytes.size() - 1, ProfileBlock::kSize);
    std::copy(bytes.begin() + 1, bytes.begin() + 1 + std::ptrdiff_t(count), mProfile.mBytes.begin());
    ClearImpossibleRecords(*path);
    return true;
}

void ProfileManager::ClearImpossibleRecords(const std::string& path)
{
    std::wstring found;
    for (int n = 1; n <= kLevelCount; ++n) {
        const LevelRecord record = mProfile.GetRecord(n);
        const int32_t state = record.GetState();
        std::wstring what;
        if (state < 0 || state > 2)
            what = L"state " + std::to_wstring(state);
        else if (record.GetScore() < 0)
            what = L"score " + std::to_wstring(record.GetScore());
        else
            continue;
        found += (found.empty() ? L"" : L", ") + (L"level " + std::to_wstring(n) + L" (" + what + L")");
        mProfile.SetRecord(n, LevelRecord());
    }
    if (found.empty()) return;
    // The rest of the profile is played on; the file as it was is kept aside at the next save.
    mProfileLoadFailed = true;
    const std::string aside = BadProfileFilePath(mUserName).value_or(path + ".bad");
    ReportError(detail::QuotedPath(path) + L": level records no game stores were read as not played: " + found +
                detail::NextSaveKeepsItAs(aside, mProfileKeptAsTold));
}

bool ProfileManager::SaveProfile()
{
    mProfileNotSaved.clear();
    if (mUserName.empty())
        return true;
    const std::optional<std::string> path = ProfileFilePath(mUserName);
    if (!path) {
        TraceToFile("No profile file for the current user name; nothing was saved");
        mProfileNotSaved = mUserName + L": the name cannot name a profile file";
        return false;
    }
    // The list's lock is held over the profile's write and the look at the list that follows it.
    const std::optional<std::string> users = PlayerFilePath("users.dat");
    std::unique_ptr<plat::FileLock> listLock;
    if (users) {
        plat::CreateFolderTree(GetFileDirectory(*users));
        listLock = std::make_unique<plat::FileLock>(*users + ".lock", mUserListLockWait);
    }
    std::string keptAs;
    if (mProfileLoadFailed) {
        // The file that could not be read is kept aside before it is replaced.
        const std::string aside = BadProfileFilePath(mUserName).value_or(*path + ".bad");
        int error = 0;
        if (!detail::KeepUnreadableFile(*path, aside, keptAs, &error)) {
            mProfileNotSaved = detail::QuotedPath(*path) + L": the unreadable file there could not be kept aside (" +
                               ToWide(plat::ErrorText(error != 0 ? error : EIO)) + L")";
            return false;
        }
        TellWhereKept(*path, keptAs, mProfileKeptAsTold);
    }
    mProfileLoadFailed = false;
    std::string bytes(1, char(kFileVersion));
    bytes.append(mProfile.mBytes.begin(), mProfile.mBytes.end());
    int error = 0;
    const bool profileWritten = detail::WritePlayerFile(*path, bytes, keptAs, &error);
    if (!profileWritten)
        mProfileNotSaved =
            detail::QuotedPath(*path) + L": " + ToWide(plat::ErrorText(error != 0 ? error : EIO));
    else if (users)
        KeepCurrentUserListed(*users, *path, listLock->Locked());
    listLock.reset();
    SubmitScore(mUserName, GetTotalScore());
    const bool scoresWritten = SaveScores();
    return profileWritten && scoresWritten;
}

void ProfileManager::KeepCurrentUserListed(const std::string& path, const std::string& profilePath, bool locked)
{
    std::vector<std::string> names;
    bool exists = false;
    // A list that cannot be read was told by the read; it is not written over.
    if (!ReadUserFile(names, &exists)) return;
    const std::string narrow = ToNarrow(mUserName);
    if (std::find(names.begin(), names.end(), narrow) != names.end())
        return;
    // Another copy removed or renamed the player while it was played here (or the list was lost):
    // the progress just written stays, and so that it is not left where no list names it, the name
    // goes back in the list. Without the lock (another program kept it) the list is not written.
    // The player is started only when listed (StartWithUser), and no copy of the game deletes the
    // list: one that is not there was lost.
    names.push_back(narrow);
    const std::wstring who = L"The player " + ToWide(plat::ExcerptCp1251(narrow)) +
                             L" is not in the list of players " + detail::QuotedPath(path) +
                             (exists ? L" (removed or renamed by another copy of the game while played here)"
                                     : L" (the list was not there)");
    // Progress is a level won: a profile without one holds none.
    bool progress = false;
    for (int n = 1; n <= kLevelCount && !progress; ++n)
        progress = mProfile.GetRecord(n).GetState() != 0;
    const std::wstring saved =
        (progress ? L"; its progress was saved in " : L"; its profile (no level won yet) was saved in ") +
        detail::QuotedPath(profilePath);
    if (locked && detail::WritePlayerFile(path, FormatUserList(names))) {
        mUsersSeen = names;
        ReportError(who + saved + L" and the name was put back in the list.");
        return;
    }
    ReportError(who + saved +
                L", but the name could not be put back in the list: a new player of that name takes it up.");
}

bool ProfileManager::DeleteProfile(const std::wstring& name)
{
    if (name.empty())
        return true;
    if (const std::optional<std::string> path = ProfileFilePath(name))
        plat::RemoveFile(*path);
    else
        TraceToFile("No profile file to delete for a name that cannot name a player file");
    if (name == mUserName)
        mUserName.clear();
    return true;
}

bool ProfileManager::RenameProfile(const std::wstring& oldName, const std::wstring& newName)
{
    if (oldName.empty() || newName.empty())
        return true;
    const std::optional<std::string> from = ProfileFilePath(oldName);
    const std::optional<std::string> to = ProfileFilePath(newName);
    if (!from || !to || !plat::PathExists(*from))
        return false;
    if (!plat::RenameFileNoReplace(*from, *to)) {
        TraceToFile("Could not rename " + *from + " to " + *to);
        return false;
    }
    if (oldName == mUserName)
        mUserName = newName;
    return true;
}

// ---------------------------------------------------------------------------------------------
// High scores

bool ProfileManager::LoadScores()
{
    const std::optional<std::string> path = PlayerFilePath("scores.dat");
    // No more than the table's own size is read: bytes past it are ignored.
    std::string bytes;
    const plat::ReadResult read = path ? plat::ReadRegularFile(*path, kScoresFileSize, bytes, plat::PastLimit::Ignore)
                                       : plat::ReadResult{plat::ReadFault::Missing};
    // A missing table, and one that cannot be read, give the built-in one. The unreadable file is
    // kept aside at the next save: a table cut short would otherwise lose its lower rows for good.
    SetDefaultScores();
    if (read.fault == plat::ReadFault::Missing) return true;
    const std::string aside = *path + ".bad";
    mScoresKeptAsTold = aside;
    std::wstring fault;
    if (!read.Read())
        fault = L"Could not read contents of " + detail::QuotedPath(*path) + L": " + ToWide(read.Reason());
    else if (bytes.empty() || uint8_t(bytes[0]) != kFileVersion)
        fault = detail::QuotedPath(*path) + (bytes.empty() ? L": the file is empty" : detail::kVersionMessage);
    else if (bytes.size() < kScoresFileSize)
        fault = detail::QuotedPath(*path) + L": the high-score table is cut short (" + std::to_wstring(bytes.size()) +
                L" of " + std::to_wstring(kScoresFileSize) + L" bytes) and was not read" +
                detail::NextSaveKeepsItAs(aside, mScoresKeptAsTold);
    if (!fault.empty()) {
        mScoresLoadFailed = true;
        ReportError(fault);
        return false;
    }
    for (size_t k = 0; k < mScores.size(); ++k) {
        const size_t start = 1 + ScoreEntry::kSize * k;
        std::copy_n(bytes.begin() + std::ptrdiff_t(start), ScoreEntry::kSize, mScores[k].mBytes.begin());
    }
    return true;
}

bool ProfileManager::SaveScores()
{
    const std::optional<std::string> path = PlayerFilePath("scores.dat");
    if (!path)
        return false;
    std::string keptAs;
    if (mScoresLoadFailed) {
        // The table that could not be read is kept aside before it is replaced; when it cannot be,
        // nothing is written over it.
        if (!detail::KeepUnreadableFile(*path, *path + ".bad", keptAs)) return false;
        mScoresLoadFailed = false;
        TellWhereKept(*path, keptAs, mScoresKeptAsTold);
    }
    std::string bytes(1, char(kFileVersion));
    for (const ScoreEntry& entry : mScores)
        bytes.append(entry.mBytes.begin(), entry.mBytes.end());
    return detail::WritePlayerFile(*path, bytes, keptAs);
}

void ProfileManager::SetDefaultScores()
{
    const std::wstring language = LookupString("DEFAULT_L");
    const bool cyrillic = language == L"R" || language == L"r";
    for (int k = 0; k < kScoreCount; ++k) {
        ScoreEntry& entry = mScores[size_t(k)];
        entry.Clear();
        entry.SetName(cyrillic ? detail::kCyrillicNames[k] : detail::kLatinNames[k]);
        entry.SetDefaultFlag(1);
        entry.SetValue(detail::kDefaultValue);
        entry.SetScore(detail::kDefaultBaseValues[k] * 7 / 10);
    }
    SortScores();
}

void ProfileManager::SubmitScore(const std::wstring& name, int32_t score)
{
    int32_t lowest = 1000000000;
    for (const ScoreEntry& entry : mScores)
        lowest = std::min(lowest, entry.GetScore());
    if (score < lowest)
        return;
    auto own = std::find_if(mScores.begin(), mScores.end(), [&](const ScoreEntry& entry) {
        return entry.GetDefaultFlag() == 0 && entry.GetName() == name;
    });
    if (own != mScores.end()) {
        own->SetScore(score);
    } else {
        ScoreEntry& last = mScores.back();
        last.SetName(name);
        last.SetDefaultFlag(0);
        last.SetScore(score);
    }
    SortScores();
}

void ProfileManager::SortScores()
{
    std::stable_sort(mScores.begin(), mScores.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.GetScore() > b.GetScore(); });
}

// ---------------------------------------------------------------------------------------------
// Progress

int32_t ProfileManager::GetTotalScore() const
{
    // 40 scores of 32 bits cannot overflow 64; the sum is held at the limits of the 32-bit total
    // that the high-score table and the screens show.
    int64_t total = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        const LevelRecord record = mProfile.GetRecord(n);
        if (record.GetState() != 0) total += record.GetScore();
    }
    return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int ProfileManager::GetFinishedLevelCount() const
{
    int count = 0;
    while (count < kLevelCount && mProfile.GetRecord(count + 1).GetState() != 0)
        ++count;
    return count;
}

int ProfileManager::GetNextLevel() const
{
    for (int n = 1; n <= kLevelCount; ++n)
        if (mProfile.GetRecord(n).GetState() == 0)
            return n;
    return kLevelCount;
}

std::array<uint32_t, ProfileManager::kEpisodeCount> ProfileManager::GetExpertCounts() const
{
    std::array<uint32_t, kEpisodeCount> counts{};
    for (int n = 1; n <= kLevelCount; ++n)
        if (n % 10 != 0 && mProfile.GetRecord(n).GetState() == 2)
            ++counts[size_t(n / 10)];
    return counts;
}

std::array<uint32_t, ProfileManager::kEpisodeCount> ProfileManager::GetSavedExpertCounts() const
{
    std::array<uint32_t, kEpisodeCount> counts{};
    for (int e = 0; e < kEpisodeCount; ++e)
        counts[size_t(e)] = mProfile.GetExpertCount(e);
    return counts;
}

bool ProfileManager::HasNewExpertResult() const
{
    const auto now = GetExpertCounts();
    const auto saved = GetSavedExpertCounts();
    for (size_t e = 0; e < now.size(); ++e)
        if (now[e] > saved[e])
            return true;
    return false;
}

bool ProfileManager::HasExpertResults() const
{
    const auto now = GetExpertCounts();
    return std::any_of(now.begin(), now.end(), [](uint32_t count) { return count > 0; });
}

void ProfileManager::UpdateProgressSummary()
{
    mProfile.SetFinishedCount(uint32_t(GetFinishedLevelCount()));
    const auto counts = GetExpertCounts();
    for (int e = 0; e < kEpisodeCount; ++e)
        mProfile.SetExpertCount(e, counts[size_t(e)]);
    SaveProfile();
}

void ProfileManager::StoreLevelResult()
{
    const int n = mResultLevel;
    if (n >= 0 && n <= kLevelCount) {
        const LevelRecord stored = mProfile.GetRecord(n);
        const int32_t state = mCurrentResult.GetState();
        if (stored.GetState() < state || (stored.GetState() == state && stored.GetScore() < mCurrentResult.GetScore()))
            mProfile.SetRecord(n, mCurrentResult);
    } else {
        TraceToFile("A level result for level " + std::to_string(n) + " was not stored");
    }
    SaveProfile();
    mResultNotStored = mProfileNotSaved;
}

// ---------------------------------------------------------------------------------------------
// The level folder's tables

std::vector<std::vector<AchievementPair>> ProfileManager::ReadAchievements(const pugi::xml_document& document)
{
    std::vector<std::vector<AchievementPair>> lists(detail::kTableSize);
    for (pugi::xml_node node : document.child("root").child("levels").children()) {
        if (std::string_view(node.name()) != "level")
            continue;
        const int32_t index = XmlAttribute::ParseInt(node.attribute("index").value());
        if (index < 0 || index >= detail::kTableSize)
            continue;
        for (pugi::xml_node item : node.children()) {
            if (std::string_view(item.name()) != "a")
                continue;
            const std::string base = item.attribute("base").value();
            const std::string newer = item.attribute("new").value();
            if (!base.empty() && !newer.empty())
                lists[size_t(index)].push_back(AchievementPair{base, newer});
        }
    }
    return lists;
}

std::vector<LevelText> ProfileManager::ReadLevelTexts(const pugi::xml_document& document)
{
    std::vector<LevelText> texts(detail::kTableSize);
    for (pugi::xml_node node : document.child("root").child("levels").children("level")) {
        const int32_t index = XmlAttribute::ParseInt(node.attribute("index").value());
        if (index < 0 || index >= detail::kTableSize)
            continue;
        texts[size_t(index)] = LevelText{node.attribute("image").value(), node.attribute("text").value()};
    }
    return texts;
}

void ProfileManager::LoadAchievements()
{
    pugi::xml_document document;
    if (!LoadOptionalXmlDocument(document, kAchievementsFile))
        return;
    mAchievements = ReadAchievements(document);
}

void ProfileManager::LoadLevelTexts()
{
    pugi::xml_document document;
    if (!LoadOptionalXmlDocument(document, "res/xml/levels/load_level.xml"))
        return;
    mLevelTexts = ReadLevelTexts(document);
}

// ---------------------------------------------------------------------------------------------
// The first-profile dialog

void ProfileManager::AskForFirstProfile()
{
    if (SharedPtr<DialogManager> router = GetDialogManager())
        router->ShowEnterName(this, "first_profile", L"");
}

void ProfileManager::OnDialogResult(NDialog* sender, std::string purpose, std::string result)
{
    if (purpose != "first_profile" || result != "ok")
        return;
    if (auto* dialog = dynamic_cast<EnterNameDlg*>(sender))
        AddUser(dialog->GetName());
}

void ProfileManager::ReportError(const std::wstring& text)
{
    if (!mErrorsTold.insert(text).second) return;
    TraceToFile(ToNarrow(text));
    // The run goes on: the box does not call itself fatal.
    if (gApp)
        gApp->MsgBox(text, L"Player files", plat::MB_ICONERROR);
}

} // namespace Kit
