// The player data of the running program: the current user, that user's profile, the high-score
// table, the list of users, and the achievement and level-text tables of the level folder.
#pragma once

#include "dialogs/AchievementPair.h"
#include "dialogs/IDialogResult.h"
#include "dialogs/LevelRecord.h"
#include "dialogs/LevelText.h"
#include "dialogs/ProfileBlock.h"
#include "dialogs/ScoreEntry.h"

#include <pugixml.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plat {
class FileLock;
}

namespace Kit {

// One instance, created by the game application at start-up and kept for the whole run. Every
// player file lives in the per-user data folder and is read from disk only; names that break the
// player-name rules never reach a file. Writes replace a file atomically.
class ProfileManager : public IDialogResult
{
public:
    static constexpr int kLevelCount = 40;
    static constexpr int kScoreCount = 10;
    static constexpr int kEpisodeCount = 4;
    static constexpr uint8_t kFileVersion = 2;
    // What each level adds to the valley (optional: without it the valley stays as it is).
    static constexpr const char* kAchievementsFile = "res/xml/levels/achievements.xml";
    // The full sizes of the versioned files: no more is read of them (bytes past are ignored).
    static constexpr size_t kProfileFileSize = 1 + ProfileBlock::kSize;
    static constexpr size_t kScoresFileSize = 1 + kScoreCount * ScoreEntry::kSize;
    // The most bytes "users.dat" may hold (1 MiB); a longer list is not read.
    static constexpr size_t kMaxUserListBytes = size_t(1) << 20;
    // How long a change of "users.dat" waits for its lock ("users.dat.lock") that another copy of
    // the program holds; the list is then left as it is, and the player is told.
    static constexpr std::chrono::milliseconds kUserListLockWait{250};

    // An empty profile, no user, and the high scores of "scores.dat" (the default table when the
    // file is missing or cannot be read).
    ProfileManager();
    // Writes "scores.dat".
    ~ProfileManager() override;
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Makes the name current, loads its profile and stores it as "UserName" in "config.ini". A
    // name that breaks the rules counts as no name: the profile is reset and nothing is stored.
    virtual void SetUser(const std::wstring& name);
    virtual std::wstring GetUserName() const { return mUserName; }

    // Reads the current user's profile (a missing file is a new profile). With no user, resets
    // the profile and asks for a first one. False after an error message.
    virtual bool LoadProfile();
    // Writes the profile, enters the total score into the table and writes "scores.dat"; true
    // when both files were written (or there is no user). A profile that failed to load is kept
    // as its ".bad" companion (or the next free name, ".bad.1" ...) before it is replaced; when it
    // cannot be moved aside, nothing is written over it and the save fails. The profile is written
    // with the list's lock held, so that a removal by another copy comes wholly before or after it;
    // a player the list no longer names (removed or renamed by another copy while played here) is
    // put back in the list beside its profile and the player is told: no progress is written that
    // no list names without a word.
    virtual bool SaveProfile();
    // Deletes the name's profile file; the current user is cleared when it was that name.
    bool DeleteProfile(const std::wstring& name);
    // Renames the old name's profile file; an existing file of the new name is never replaced.
    // False when the old file is missing or the rename is refused.
    bool RenameProfile(const std::wstring& oldName, const std::wstring& newName);
    // The players popup's rename: with the list's lock held, makes the old name's profile (when
    // there is one) the new name's as well (a second name of the file, or a copy), writes `names`
    // as the list (see WriteUserFile), makes "UserName" of "config.ini" follow when it named the
    // old name, and only then removes the old profile; a stop at any point leaves the progress
    // under a listed name (see StartWithUser). Anything under the new name's profile (a leftover
    // file no list names, a folder, a link) that is not the old one's same profile is not this
    // player's: the rename is then refused with a message naming it. Refused, or when the list
    // cannot be written, the list and the files stay as they were; false after telling the player.
    bool RenameUser(const std::vector<std::string>& names, const std::wstring& oldName, const std::wstring& newName);
    // The players popup's removal: with the list's lock held, moves the name's profile to its
    // removal name (RemovedProfileFilePath), writes `names` as the list and then deletes the
    // profile; when the list cannot be written the profile goes back (false, told).
    bool RemoveUser(const std::vector<std::string>& names, const std::wstring& name);
    // The start: first finishes what a rename or a removal that was stopped midway left (see
    // TidyCutShortChanges), then makes current the player `configured` ("UserName" of
    // "config.ini") when the list names it. A player the list lacks is not played: the twin a
    // rename left stands in, a removed one gives way to the first listed player (none when the
    // list is empty: one is asked for), and with no list at all the name is listed again.
    void StartWithUser(const std::wstring& configured);
    // Appends the name to "users.dat" and makes it current; false when the name breaks the rules,
    // is stored already, or the list cannot be read, locked (see kUserListLockWait) or written.
    bool AddUser(const std::wstring& name);
    // Whether "users.dat" holds the name (compared as code-page bytes, case-sensitive).
    bool FindUser(const std::wstring& name);

    // "users.dat": the names as stored, each once (a later entry of a name stored already is left
    // out, and told once in the trace). False (after the message) when the file exists but cannot
    // be read; a missing file is an empty list.
    bool ReadUserFile(std::vector<std::string>& names, bool* exists = nullptr);
    // Rewrites "users.dat" with the names; false (after the message) when it was not written,
    // among others when its lock stayed held.
    bool WriteUserFile(const std::vector<std::string>& names);
    // The names of "users.dat" that pass the name rules, as wide text in file order.
    std::vector<std::wstring> GetUserList();
    // The record format of "users.dat".
    // Damaged entries are left out; `dropped` (when given) receives how many.
    static std::vector<std::string> ParseUserList(const std::string& bytes, size_t* dropped = nullptr);
    static std::string FormatUserList(const std::vector<std::string>& names);

    // Reads "scores.dat"; the built-in table when it is missing, and also (after the message) when
    // it cannot be read, has another version or is cut short. False after a message.
    bool LoadScores();
    // Writes "scores.dat". A table that failed to load is first kept as "scores.dat.bad" (or the
    // next free name); when that fails nothing is written and the result is false.
    bool SaveScores();
    void SetDefaultScores();
    void SubmitScore(const std::wstring& name, int32_t score);
    void SortScores();

    // Sum of the scores of levels 1 to 40 with a result, held at the 32-bit limits (it never
    // wraps).
    int32_t GetTotalScore() const;
    // Levels finished in a row from level 1: 0 to 40.
    int GetFinishedLevelCount() const;
    // The first level without a result, or 40.
    int GetNextLevel() const;
    // Expert results per episode now, and as the last progress summary stored them.
    std::array<uint32_t, kEpisodeCount> GetExpertCounts() const;
    std::array<uint32_t, kEpisodeCount> GetSavedExpertCounts() const;
    bool HasNewExpertResult() const;
    bool HasExpertResults() const;
    // Stores the finished-level count and the expert counts, then saves.
    void UpdateProgressSummary();
    // Keeps the current result as the result level's record when it is better, then saves. When
    // the profile could not be written, mResultNotStored says why.
    void StoreLevelResult();

    // The two tables of the level folder (loading thread).
    virtual void LoadAchievements();
    virtual void LoadLevelTexts();
    // The readers of the two files: 41 lists and 41 entries from a parsed document.
    static std::vector<std::vector<AchievementPair>> ReadAchievements(const pugi::xml_document& document);
    static std::vector<LevelText> ReadLevelTexts(const pugi::xml_document& document);

    // The first-profile name dialog's answer.
    void OnDialogResult(NDialog* sender, std::string purpose, std::string result) override;

    ProfileBlock mProfile;
    std::wstring mUserName;
    std::array<ScoreEntry, kScoreCount> mScores{};
    // 41 lists, one per level index 0 to 40, in file order.
    std::vector<std::vector<AchievementPair>> mAchievements;
    // One entry per level index 0 to 40.
    std::vector<LevelText> mLevelTexts;
    LevelRecord mCurrentResult;
    int32_t mResultLevel = 0;
    // How long a change of "users.dat" waits for its lock (kUserListLockWait).
    std::chrono::milliseconds mUserListLockWait = kUserListLockWait;
    // Why the last stored result did not reach the disk: the profile file's path and the reason
    // ("<path>: Permission denied"); empty when it was written.
    std::wstring mResultNotStored;
    // The same for the last profile save of any kind.
    std::wstring mProfileNotSaved;

protected:
    // Opens the name dialog that asks for the first profile.
    virtual void AskForFirstProfile();
    // Shows an error in the application's error box, once per run: a file read again (the
    // profile, by each screen that needs it) and still at fault is not told again.
    virtual void ReportError(const std::wstring& text);

private:
    // Tells the player that a new name could not be stored.
    void TellPlayerNotStored();
    // Shows the message of the text id (with `insert` for its "%s"); over a name popup, once that
    // popup has closed.
    void TellInPopup(const std::string& textId, const std::wstring& insert = std::wstring());
    // Takes the list's lock (waiting up to mUserListLockWait); null after telling the player when
    // another program kept it.
    std::unique_ptr<plat::FileLock> LockUserList(const std::string& path);
    // WriteUserFile's work, with the list's lock held.
    bool WriteUserFileLocked(const std::string& path, const std::vector<std::string>& names);
    // After the current player's profile was written: when "users.dat" does not name the player,
    // the name is added back (only with the list's lock held, `locked`) and the player is told.
    void KeepCurrentUserListed(const std::string& path, const std::string& profilePath, bool locked);
    // Whether the folder holds what TidyCutShortChanges tidies: a removal's profile, or a profile
    // of a name that `names` lacks.
    static bool HasCutShortChanges(const std::string& folder, const std::vector<std::string>& names);
    // With the list's lock held and `names` the list: a removal's profile goes back when the list
    // names the player and it has none (the list was not written), and is deleted otherwise; a
    // profile of a name the list lacks that is the same as a listed name's (one file under both,
    // or the same bytes: what a rename stopped midway leaves) is removed, and `current` follows to
    // the listed name when it named the other.
    void TidyCutShortChanges(const std::string& folder, const std::vector<std::string>& names,
                             std::wstring& current);
    // Tells where an unreadable file was kept when that is not the name told when it was read.
    void TellWhereKept(const std::string& path, const std::string& keptAs, const std::string& told);
    // Tells the player (a box, and stderr) that the lock of "users.dat" was not taken: another
    // program holds it, or its file could not be opened as a lock (a link, a folder, a FIFO, a
    // file this user cannot open), with the reason.
    void TellUserListNotLocked(const std::string& path, const plat::FileLock& lock);
    // Level records that no game stores (a state other than 0, 1 and 2, a negative score) are
    // read as not played; the file is told once with each such level and value, and kept as its
    // ".bad" companion at the next save.
    void ClearImpossibleRecords(const std::string& path);

    // A profile that failed to load; its file is kept aside at the next save.
    bool mProfileLoadFailed = false;
    // "scores.dat" could not be read; it is kept as "scores.dat.bad" at the next save.
    bool mScoresLoadFailed = false;
    // Where the player was told the next save keeps the unreadable profile or table.
    std::string mProfileKeptAsTold;
    std::string mScoresKeptAsTold;
    // The names of "users.dat" as this copy last read or wrote them: a name on disk that is not
    // among them was added by another copy and is kept when this copy writes the list.
    std::vector<std::string> mUsersSeen;
    // The errors told in this run.
    std::set<std::wstring> mErrorsTold;
};

} // namespace Kit
