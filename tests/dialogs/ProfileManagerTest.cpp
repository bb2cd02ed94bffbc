// The profile manager: progress questions, the high-score table, stored level results, the user
// list operations and the two tables of the level folder.
#include "dialogs/ProfileManager.h"

#include "tests/WithoutPermissionOverride.h"
#include "tests/dialogs/OpenTraceFile.h"
#include "tests/dialogs/PlayerTestSupport.h"
#include "tests/game/ContentRoot.h"

#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using playertest::Bytes;
using playertest::DataFolder;
using playertest::ReadBytes;
using playertest::RecordingApp;
using playertest::WriteBytes;

// Builds a record with only the state and score set. In these tests state 1 is a finished level
// and state 2 an expert result, which also counts as finished.
Kit::LevelRecord Result(int32_t state, int32_t score)
{
    Kit::LevelRecord record;
    record.SetState(state);
    record.SetScore(score);
    return record;
}

class ProfileManagerTest : public ::testing::Test
{
protected:
    // The order of these members matters: they are destroyed in reverse, and the manager's
    // destructor writes scores.dat. The folder must therefore outlive the manager, or that write
    // would go to whatever data folder was set before the test.
    DataFolder folder;
    RecordingApp app;
    Kit::ProfileManager profiles;

    // Puts the result straight into the profile in memory; nothing is compared with an older
    // result and nothing is saved.
    void Finish(int level, int32_t state, int32_t score) { profiles.mProfile.SetRecord(level, Result(state, score)); }
};

// ----- progress -----

TEST_F(ProfileManagerTest, AGapEndsTheFinishedRunButEveryResultScores)
{
    // Each score fills a decimal place of its own, so the total tells which records were added:
    // 100 + 2000 + 30000 + 400000 is 432100, and record 0 would show as a 7 at the end.
    Finish(1, 1, 100);
    Finish(2, 2, 2000);
    Finish(3, 1, 30000);
    Finish(5, 1, 400000);
    profiles.mProfile.SetRecord(0, Result(1, 7)); // record 0 never counts
    // The run is levels 1, 2 and 3 and stops at the missing 4, which is the next level to play.
    // Level 5 adds its score but does not lengthen the run.
    EXPECT_EQ(profiles.GetFinishedLevelCount(), 3);
    EXPECT_EQ(profiles.GetNextLevel(), 4);
    EXPECT_EQ(profiles.GetTotalScore(), 432100);
}

TEST_F(ProfileManagerTest, AllLevelsFinished)
{
    for (int n = 1; n <= 40; ++n)
        Finish(n, 1, 10);
    EXPECT_EQ(profiles.GetFinishedLevelCount(), 40);
    // One past the run would be 41, which is no level, so the answer stays at the last one.
    EXPECT_EQ(profiles.GetNextLevel(), 40);
    EXPECT_EQ(profiles.GetTotalScore(), 400);
}

// The total is held at the 32-bit limits, never wrapped.
TEST_F(ProfileManagerTest, TheTotalHoldsAtThe32BitLimits)
{
    // The third case lands exactly on the upper limit without passing it, and the fourth would
    // wrap round to a large positive number if it were added in plain 32 bits. The last shows that
    // ordinary sums are left alone.
    const struct
    {
        int32_t first;
        int32_t second;
        int32_t total;
    } cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MAX, 2, INT32_MAX}, {INT32_MAX - 2, 2, INT32_MAX},
        {INT32_MIN, -1, INT32_MIN},        {1000, 2000, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        // Both records are overwritten on each pass, so nothing from the case before is left in
        // the total.
        Finish(1, 1, c.first);
        Finish(2, 2, c.second);
        EXPECT_EQ(profiles.GetTotalScore(), c.total);
    }
}

TEST_F(ProfileManagerTest, ExpertCountsLeaveOutTheMiniGameLevels)
{
    // Three results are in state 2, yet the counts below add up to two: the mini-game level among
    // them is left out. Level 16 is finished in state 1, so it is no expert result.
    Finish(5, 2, 1);
    Finish(10, 2, 1);
    Finish(15, 2, 1);
    Finish(16, 1, 1);
    EXPECT_EQ(profiles.GetExpertCounts(), (std::array<uint32_t, 4>{1, 1, 0, 0}));
    EXPECT_TRUE(profiles.HasExpertResults());
    // A result is new while the counts worked out from the records differ from those saved in the
    // profile. UpdateProgressSummary stores the current counts, which is why the same question is
    // answered with false after it.
    EXPECT_TRUE(profiles.HasNewExpertResult());
    profiles.mUserName = L"ABC";
    profiles.UpdateProgressSummary();
    EXPECT_EQ(profiles.GetSavedExpertCounts(), (std::array<uint32_t, 4>{1, 1, 0, 0}));
    // No result was given to level 1, so the finished run is empty however many later levels are
    // done.
    EXPECT_EQ(profiles.mProfile.GetFinishedCount(), 0u);
    EXPECT_FALSE(profiles.HasNewExpertResult());
    EXPECT_TRUE(std::filesystem::exists(folder / "profile_ABC.dat"));
}

// ----- the high-score table -----

TEST_F(ProfileManagerTest, ASubmittedScoreEqualToTheLowestEnters)
{
    // The table starts with ten default entries, the last at 161000. An equal score is enough to
    // take that last place, and FELIX, who was ninth, does not move.
    profiles.SubmitScore(L"ANNA", 161000);
    EXPECT_EQ(profiles.mScores[9].GetName(), L"ANNA");
    EXPECT_EQ(profiles.mScores[9].GetDefaultFlag(), 0);
    EXPECT_EQ(profiles.mScores[9].GetValue(), 40u);
    EXPECT_EQ(profiles.mScores[8].GetName(), L"FELIX");

    const auto before = profiles.mScores;
    // One point below the lowest is too little, and the whole table is compared to show that no
    // other field changed.
    profiles.SubmitScore(L"BORIS", 160999);
    EXPECT_EQ(profiles.mScores, before);
}

TEST_F(ProfileManagerTest, APlayersEntryIsLoweredAndMovesDown)
{
    profiles.SubmitScore(L"ANNA", 200000);
    EXPECT_EQ(profiles.mScores[0].GetName(), L"ANNA");
    // The entry follows the latest total and does not keep the best one. 195000 is still above the
    // highest default of 189840, so ANNA stays first; 185000 drops her below three defaults, to
    // index 3.
    profiles.SubmitScore(L"ANNA", 195000);
    EXPECT_EQ(profiles.mScores[0].GetName(), L"ANNA");
    profiles.SubmitScore(L"ANNA", 185000);
    EXPECT_EQ(profiles.mScores[3].GetName(), L"ANNA");
    EXPECT_EQ(profiles.mScores[3].GetScore(), 185000);
    // Three submissions under one name must leave one entry: the old one is replaced and not
    // joined by another.
    int count = 0;
    for (const auto& entry : profiles.mScores)
        count += entry.GetName() == L"ANNA";
    EXPECT_EQ(count, 1);
}

TEST_F(ProfileManagerTest, EqualScoresKeepTheirOrderWithTheNewcomerBelow)
{
    // THEO keeps index 6, ANNA goes in right after him at 7, and MAYA is pushed from there to 8.
    profiles.SubmitScore(L"ANNA", 179620); // equal to the seventh
    EXPECT_EQ(profiles.mScores[6].GetName(), L"THEO");
    EXPECT_EQ(profiles.mScores[7].GetName(), L"ANNA");
    EXPECT_EQ(profiles.mScores[8].GetName(), L"MAYA");
}

TEST_F(ProfileManagerTest, ADefaultEntryOfTheSameNameIsNotThePlayers)
{
    // The name alone does not make an entry the player's; the default flag must be 0 too. So the
    // default OLIVER keeps his 189840 at the top, and the player's 170000 enters as a second
    // OLIVER just above FELIX.
    profiles.SubmitScore(L"OLIVER", 170000);
    EXPECT_EQ(profiles.mScores[0].GetName(), L"OLIVER");
    EXPECT_EQ(profiles.mScores[0].GetScore(), 189840);
    EXPECT_EQ(profiles.mScores[9].GetName(), L"FELIX");
    EXPECT_EQ(profiles.mScores[8].GetName(), L"OLIVER");
    EXPECT_EQ(profiles.mScores[8].GetDefaultFlag(), 0);
}

// ----- stored level results -----

TEST_F(ProfileManagerTest, ABetterStateWinsOverABetterScore)
{
    profiles.mUserName = L"ABC";
    // The state is compared first and the score only between equal states, where it must be
    // strictly higher. So 7000 in state 2 beats 9000 in state 1, and an equal 6000 does not
    // replace the stored record.
    const struct {
        int32_t storedState, storedScore, newState, newScore;
        bool replaced;
    } cases[] = {
        {1, 9000, 2, 7000, true}, {2, 7000, 1, 9000, false}, {1, 5000, 1, 6000, true},
        {1, 6000, 1, 6000, false}, {0, 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedScore);
        // Removed on every pass, so that finding the file afterwards proves this very call saved
        // it.
        std::filesystem::remove(folder / "profile_ABC.dat");
        Kit::LevelRecord stored = Result(c.storedState, c.storedScore);
        // The time makes the stored record differ from the new one even where state and score are
        // equal. Without it the case with 6000 twice would pass whichever record was kept.
        stored.SetLevelTime(1);
        profiles.mProfile.SetRecord(7, stored);
        profiles.mCurrentResult = Result(c.newState, c.newScore);
        profiles.mResultLevel = 7;
        profiles.StoreLevelResult();
        EXPECT_EQ(profiles.mProfile.GetRecord(7), c.replaced ? profiles.mCurrentResult : stored);
        EXPECT_TRUE(std::filesystem::exists(folder / "profile_ABC.dat")); // saved every time
    }
}

TEST_F(ProfileManagerTest, AResultOutsideTheLevelsIsNotStoredButSaved)
{
    profiles.mUserName = L"ABC";
    // One value lies below the record numbers and the other just past the last level, 40.
    // Comparing all the profile's bytes also catches a write that lands in a neighbouring record
    // or field.
    for (int level : {-1, 41}) {
        std::filesystem::remove(folder / "profile_ABC.dat");
        const auto before = profiles.mProfile.mBytes;
        profiles.mCurrentResult = Result(2, 99);
        profiles.mResultLevel = level;
        profiles.StoreLevelResult();
        EXPECT_EQ(profiles.mProfile.mBytes, before);
        EXPECT_TRUE(std::filesystem::exists(folder / "profile_ABC.dat"));
    }
}

TEST_F(ProfileManagerTest, EverySaveEntersTheTotalIntoTheTable)
{
    profiles.mUserName = L"ABC";
    Finish(1, 1, 150000);
    Finish(2, 1, 50000);
    // Saving submits the sum of the level scores under the user's name: 150000 + 50000 is 200000,
    // above the highest default, so it comes first.
    ASSERT_TRUE(profiles.SaveProfile());
    EXPECT_EQ(profiles.mScores[0].GetName(), L"ABC");
    EXPECT_EQ(profiles.mScores[0].GetScore(), 200000);
    const Bytes scores = ReadBytes(folder / "scores.dat");
    ASSERT_EQ(scores.size(), 1721u);
    // The first entry's name starts after one leading byte and takes two bytes a character, low
    // byte first, ending in a zero character. The range stops at the first byte of that zero.
    EXPECT_EQ(Bytes(scores.begin() + 1, scores.begin() + 8), (Bytes{'A', 0, 'B', 0, 'C', 0, 0}));
}

// ----- users -----

TEST_F(ProfileManagerTest, AddingAStoredNameWritesNothing)
{
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    const auto stamp = std::filesystem::last_write_time(folder / "users.dat");
    // Moving the time back an hour makes a rewrite show even when it falls within the same tick of
    // the file system's clock.
    std::filesystem::last_write_time(folder / "users.dat", stamp - std::chrono::hours(1));
    EXPECT_FALSE(profiles.AddUser(L"ABC"));
    EXPECT_EQ(std::filesystem::last_write_time(folder / "users.dat"), stamp - std::chrono::hours(1));
    // A name that is already there is answered with false alone; no error box is shown for it.
    EXPECT_TRUE(app.boxes.boxes.empty());
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
}

TEST_F(ProfileManagerTest, AddingMakesTheNameCurrentAndStoresIt)
{
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
    std::string stored;
    ASSERT_TRUE(app.app.ConfigReadString("UserName", stored));
    EXPECT_EQ(stored, "ABC");
    // Adding stores the name in the list and the settings only. The profile file first appears
    // with a save.
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
}

TEST_F(ProfileManagerTest, AFailingWriteLeavesTheUserAsItWas)
{
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    // A file where the data folder's parent should be: nothing can be created below it.
    std::filesystem::remove_all(folder.Data());
    // With a plain file in the way, making a folder below it fails for root too, which taking away
    // permissions would not ensure.
    WriteBytes(folder.Data(), {9});
    SetAppDataFolder((folder.Data() / "inner").string() + "/");
    EXPECT_FALSE(profiles.AddUser(L"XYZ"));
    // The new name becomes the user only once the list is written, so a failed write leaves ABC in
    // place. The save below then fails for ABC, whose file has nowhere to go either.
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
    EXPECT_FALSE(profiles.SaveProfile());
}

// A list that cannot be read (a folder or a FIFO in its place, more than the 1 MiB a list may hold)
// is named once, with the reason, and left as it is: no name is added to it. Nothing waits on the
// FIFO (an alarm would end the test program).
TEST_F(ProfileManagerTest, AnUnreadableUserFileRefusesANewNameAndIsNotWrittenOver)
{
    const std::filesystem::path users = folder / "users.dat";
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directories(users); }, "it is a folder, not a regular file"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(users.c_str(), 0644), 0); }, "it is a FIFO, not a regular file"},
        {"1 MiB and a byte",
         [&] {
             // The file begins with a good record and is filled up with zero bytes to one past the
             // limit, so it is the size alone that gets it refused.
             WriteBytes(users, {3, 0, 'X', 'Y', 'Z'});
             std::filesystem::resize_file(users, Kit::ProfileManager::kMaxUserListBytes + 1);
         },
         "it holds more than 1048576 bytes, the most such a file may hold"},
    };
    ::alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The thing in the way may be a folder, a FIFO or a file, and remove_all takes away each
        // of them.
        std::filesystem::remove_all(users);
        c.make();
        app.boxes.boxes.clear();
        EXPECT_FALSE(profiles.AddUser(L"ABC"));
        // Both calls have to read the list, yet the check below expects a single box for the two.
        // The same manager speaks up again in the next case, where the reason is another one.
        EXPECT_FALSE(profiles.FindUser(L"ABC"));
        EXPECT_EQ(app.Texts(),
                  (std::vector<std::string>{"Could not read contents of " +
                                            apptest::QuotedPath(users.string()) + ": " + c.reason}));
        EXPECT_EQ(profiles.GetUserName(), L"");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(users)));
        // Nor is the list written over by a change from the Players popup: the file stays as it is.
        const std::filesystem::file_type type = std::filesystem::symlink_status(users).type();
        // The size is asked only of a regular file, because file_size throws for a folder or a
        // FIFO.
        const uintmax_t size = type == std::filesystem::file_type::regular ? std::filesystem::file_size(users) : 0;
        // Replacing the whole list needs no old names, but it is refused as well while the present
        // list cannot be read.
        EXPECT_FALSE(profiles.WriteUserFile({"QRS"}));
        EXPECT_EQ(std::filesystem::symlink_status(users).type(), type);
        if (type == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(users), size);
        }
    }
    ::alarm(0);
    // A list of exactly 1 MiB is read.
    std::filesystem::remove_all(users);
    WriteBytes(users, {3, 0, 'X', 'Y', 'Z'});
    // The limit itself is allowed: this file is one byte shorter than the refused one above.
    std::filesystem::resize_file(users, Kit::ProfileManager::kMaxUserListBytes);
    std::vector<std::string> names;
    EXPECT_TRUE(profiles.ReadUserFile(names));
    EXPECT_EQ(names.at(0), "XYZ");
}

// A save of a player the list does not name puts the name back, but never over a list it cannot
// read (more than 1 MiB, one this user may not read, a FIFO): the list stays as it was, with the
// other players in it, and the profile is written all the same. An alarm ends the test program
// should anything wait on the FIFO.
TEST_F(ProfileManagerTest, ASaveThatPutsAPlayerBackNeverWritesOverAListItCannotRead)
{
    const std::filesystem::path users = folder / "users.dat";
    // The two players whose records must survive. ABC is not among them, which is what makes the
    // save try to add a name.
    const std::string others = Kit::ProfileManager::FormatUserList({"XYZ", "QRS"});
    const struct
    {
        const char* what;
        std::function<void()> make;
        // Root may open a file whose permission bits are all off, so this case would test nothing
        // if the override stayed on.
        bool asOwner; // without root's permission override
    } cases[] = {
        {"1 MiB and a byte",
         [&] {
             WriteBytes(users, Bytes(others.begin(), others.end()));
             std::filesystem::resize_file(users, Kit::ProfileManager::kMaxUserListBytes + 1);
         },
         false},
        {"one this user may not read",
         [&] {
             WriteBytes(users, Bytes(others.begin(), others.end()));
             std::filesystem::permissions(users, std::filesystem::perms::none,
                                          std::filesystem::perm_options::replace);
         },
         true},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(users.c_str(), 0644), 0); }, false},
    };
    ::alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(users);
        std::filesystem::remove(folder / "profile_ABC.dat");
        c.make();
        const std::filesystem::file_type type = std::filesystem::symlink_status(users).type();
        // The identity is compared after the save, since a new file moved into place could have
        // the same type and the same leading bytes.
        const uint64_t identity =
            std::filesystem::hard_link_count(users) > 0 ? plat::FileIdentity(users.string()) : 0;
        // Set directly and not through AddUser, so the user is current without being in the list.
        profiles.mUserName = L"ABC";
        Finish(1, 1, 100);
        {
            // Held in an optional so that it covers just the save and ends with the block; the
            // checks and the clean-up after it run with the usual rights.
            std::optional<testsupport::WithoutPermissionOverride> asOwner;
            if (c.asOwner) {
                asOwner.emplace();
                ASSERT_TRUE(asOwner->Ok());
            }
            // The return value is not looked at; the size of the profile file below shows that it
            // was written despite the trouble with the list.
            profiles.SaveProfile();
        }
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat").size(), Kit::ProfileManager::kProfileFileSize);
        EXPECT_EQ(std::filesystem::symlink_status(users).type(), type);
        EXPECT_EQ(plat::FileIdentity(users.string()), identity);
        if (type == std::filesystem::file_type::regular) {
            // The permissions are given back first, or the unreadable file could not be read here
            // either.
            std::filesystem::permissions(users, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            const Bytes kept = ReadBytes(users);
            ASSERT_GE(kept.size(), others.size());
            // Only the leading bytes are compared, as the oversized file goes on with filler after
            // the two records.
            EXPECT_EQ(Bytes(kept.begin(), kept.begin() + std::ptrdiff_t(others.size())),
                      Bytes(others.begin(), others.end()));
        }
    }
    ::alarm(0);
    std::filesystem::remove_all(users);
}

// A name stored more than once stands for one player: it is listed once (names compare byte for
// byte, so case tells two apart), the later entries are told once in the trace, and the list is
// written back without them at the next change.
TEST_F(ProfileManagerTest, ANameStoredTwiceIsListedOnceAndWrittenBackOnce)
{
    const struct
    {
        const char* what;
        std::vector<std::string> stored;
        std::vector<std::string> listed;
        std::string twice; // the name told, empty when none is
    } cases[] = {
        {"twice in a row", {"DUPA", "DUPA"}, {"DUPA"}, "DUPA"},
        {"three times among others", {"DUPB", "XY", "DUPB", "QRS", "DUPB"}, {"DUPB", "XY", "QRS"}, "DUPB"},
        {"Cyrillic", {"\xC6\xD3\xCA", "A", "\xC6\xD3\xCA"}, {"\xC6\xD3\xCA", "A"}, "\xC6\xD3\xCA"},
        {"case apart", {"DUPC", "dupc"}, {"DUPC", "dupc"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string told = "users.dat: the name " + c.twice + " is stored more than once";
        // The trace is shared by the whole test program, so the message is counted before and
        // after and only the difference is checked.
        const auto count = [&] {
            const std::string trace = tracetest::OpenTraceText();
            size_t n = 0;
            for (size_t at = trace.find(told); at != std::string::npos; at = trace.find(told, at + 1))
                ++n;
            return n;
        };
        const size_t before = count();
        const std::string stored = Kit::ProfileManager::FormatUserList(c.stored);
        WriteBytes(folder / "users.dat", Bytes(stored.begin(), stored.end()));
        // A new manager for each case, so that what an earlier one has already told cannot silence
        // this one.
        Kit::ProfileManager copy;
        std::vector<std::wstring> wide;
        for (const std::string& name : c.listed)
            wide.push_back(ToWide(name));
        EXPECT_EQ(copy.GetUserList(), wide);
        EXPECT_EQ(copy.GetUserList(), wide); // read again: told once
        if (!c.twice.empty()) {
            EXPECT_EQ(count(), before + 1);
        }
        // The next change writes each name once.
        ASSERT_TRUE(copy.AddUser(L"NEW"));
        std::vector<std::string> written = c.listed;
        written.push_back("NEW");
        const std::string expected = Kit::ProfileManager::FormatUserList(written);
        EXPECT_EQ(ReadBytes(folder / "users.dat"), Bytes(expected.begin(), expected.end()));
        // Writing the whole list replaces it and does not add to it, so NEW is gone again.
        ASSERT_TRUE(copy.WriteUserFile(c.listed));
        const std::string rewritten = Kit::ProfileManager::FormatUserList(c.listed);
        EXPECT_EQ(ReadBytes(folder / "users.dat"), Bytes(rewritten.begin(), rewritten.end()));
    }
}

// Another program holding the list's lock ("users.dat.lock", taken here from another open of the
// file) never stops a change of the list: it is given up after a short wait, the player is told
// which file is in use, and nothing is written. An alarm ends the test program should it wait on.
TEST_F(ProfileManagerTest, AHeldUserListLockIsToldAndNothingIsWritten)
{
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    const std::filesystem::path users = folder / "users.dat";
    const Bytes before = ReadBytes(users);
    const int holder = ::open((users.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the open file and not to the process, so this descriptor blocks the
    // manager just as another program would. LOCK_NB makes the test fail at once, and not hang, if
    // the lock is already taken.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const std::string told = "The list of players " + apptest::QuotedPath(users.string()) +
                             " is in use by another program (it holds " +
                             apptest::QuotedPath(users.string() + ".lock") + "); nothing was written.";
    // Adding a player and replacing the whole list both change users.dat, so both must take the
    // lock.
    const struct
    {
        const char* what;
        std::function<bool()> change;
    } cases[] = {
        {"a new player", [&] { return profiles.AddUser(L"XYZ"); }},
        {"the whole list", [&] { return profiles.WriteUserFile({"QRS"}); }},
    };
    ::alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.boxes.boxes.clear();
        // The message goes to standard error as well as to the box, and both are checked for the
        // same text.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.change());
        const std::string stderrText = testing::internal::GetCapturedStderr();
        ASSERT_EQ(app.Texts().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix; the box may say more after it.
        EXPECT_EQ(app.Texts()[0].rfind(told, 0), 0u) << app.Texts()[0];
        EXPECT_NE(stderrText.find(told), std::string::npos) << stderrText;
        EXPECT_EQ(ReadBytes(users), before);
        EXPECT_EQ(profiles.GetUserName(), L"ABC");
    }
    ::alarm(0);
    // Once it is let go, the list changes again.
    ::close(holder);
    EXPECT_TRUE(profiles.AddUser(L"XYZ"));
    // QRS is missing because the refused change was dropped for good; it is not carried out later
    // when the lock is free.
    EXPECT_EQ(ReadBytes(users), (Bytes{3, 0, 'A', 'B', 'C', 3, 0, 'X', 'Y', 'Z'}));
}

// A held lock is given up after the short wait docs/files.md names (250 ms,
// ProfileManager::kUserListLockWait), never after seconds: each change ends, told, no sooner than
// that wait and well within two seconds however slow the machine (the bound is eight times the
// wait; a wait of seconds passes it).
TEST_F(ProfileManagerTest, AHeldUserListLockIsGivenUpAfterAShortWait)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    const std::filesystem::path users = folder / "users.dat";
    // The same outside hold on the lock as in the test before; here it is the time each change
    // takes that counts.
    const int holder = ::open((users.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const struct
    {
        const char* what;
        std::function<bool()> change;
    } cases[] = {
        {"a new player", [&] { return profiles.AddUser(L"XYZ"); }},
        {"the whole list", [&] { return profiles.WriteUserFile({"QRS"}); }},
    };
    ::alarm(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.boxes.boxes.clear();
        testing::internal::CaptureStderr();
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(c.change());
        const Clock::duration waited = Clock::now() - start;
        // The text is not needed, but the capture must be ended before the next pass starts
        // another one, as only one may be active.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.Texts().size(), 1u);
        // The lower bound shows that the lock is really waited for and not given up at the first
        // failed try.
        EXPECT_GE(waited, std::chrono::milliseconds(250));
        EXPECT_LT(waited, std::chrono::seconds(2))
            << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    }
    ::alarm(0);
    ::close(holder);
}

TEST_F(ProfileManagerTest, RenamingNeedsTheOldFileAndNeverReplacesAnother)
{
    profiles.mUserName = L"ABC";
    // There is no profile_ABC.dat yet, so there is nothing to rename, and the user keeps the old
    // name.
    EXPECT_FALSE(profiles.RenameProfile(L"ABC", L"QRS"));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");

    // The second byte tells the two files apart, so the checks can see whether one was moved over
    // the other.
    WriteBytes(folder / "profile_ABC.dat", {2, 1});
    WriteBytes(folder / "profile_QRS.dat", {2, 2});
    EXPECT_FALSE(profiles.RenameProfile(L"ABC", L"QRS"));
    EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), (Bytes{2, 1}));
    EXPECT_EQ(ReadBytes(folder / "profile_QRS.dat"), (Bytes{2, 2}));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");

    std::filesystem::remove(folder / "profile_QRS.dat");
    // With the target name free the bytes move unchanged, and the current user follows the file to
    // its new name.
    EXPECT_TRUE(profiles.RenameProfile(L"ABC", L"QRS"));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
    EXPECT_EQ(ReadBytes(folder / "profile_QRS.dat"), (Bytes{2, 1}));
    EXPECT_EQ(profiles.GetUserName(), L"QRS");
}

TEST_F(ProfileManagerTest, DeletingTheCurrentProfileClearsTheUser)
{
    WriteBytes(folder / "profile_ABC.dat", {2});
    WriteBytes(folder / "profile_XYZ.dat", {2});
    profiles.mUserName = L"ABC";
    // Deleting another player's profile leaves the current user alone; only deleting the user's
    // own clears the name.
    EXPECT_TRUE(profiles.DeleteProfile(L"XYZ"));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
    EXPECT_TRUE(profiles.DeleteProfile(L"ABC"));
    EXPECT_EQ(profiles.GetUserName(), L"");
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_XYZ.dat"));
}

TEST_F(ProfileManagerTest, TheDestructorWritesTheScores)
{
    // A manager of its own, apart from the shared one, so the test can choose when it is
    // destroyed.
    auto other = std::make_unique<Kit::ProfileManager>();
    other->SubmitScore(L"ANNA", 500000);
    // Submitting changes the table in memory only, so the file found after the reset comes from
    // the destructor.
    EXPECT_FALSE(std::filesystem::exists(folder / "scores.dat"));
    other.reset();
    const Bytes scores = ReadBytes(folder / "scores.dat");
    ASSERT_EQ(scores.size(), 1721u);
    EXPECT_EQ(Bytes(scores.begin() + 1, scores.begin() + 10), (Bytes{'A', 0, 'N', 0, 'N', 0, 'A', 0, 0}));
}

// ----- achievements and level texts -----

class ProfileManagerTablesTest : public ProfileManagerTest
{
protected:
    // Every test here starts from a fresh content root without the two tables and writes the one
    // it needs.
    testing_content::ContentRoot root{testing_content::ContentRoot::Fresh()};
};

TEST_F(ProfileManagerTablesTest, AchievementsGatherByIndex)
{
    // A level without an index counts as 0, and two elements for level 3 add up. Pairs with an
    // empty base or no "new" are passed over, as are other element names. 41 and -1 lie outside
    // the table, while 0x28 is read as hexadecimal and means 40.
    testing_content::ContentRoot::Write("res/xml/levels/achievements.xml", R"(<?xml version="1.0"?>
<root><levels>
  <level><a base="B0" new="N0"/></level>
  <level index="3"><a base="B3" new="N3"/><a base="" new="X"/><a base="Y"/><b base="Z" new="Z"/></level>
  <other index="4"><a base="B4" new="N4"/></other>
  <level index="3"><a base="C3" new="M3"/></level>
  <level index="41"><a base="B41" new="N41"/></level>
  <level index="-1"><a base="B" new="N"/></level>
  <level index="0x28"><a base="B40" new="N40"/></level>
</levels></root>)");
    // The 41 slots, for indexes 0 to 40, are there before anything is loaded, so a level can be
    // looked up at any time.
    EXPECT_EQ(profiles.mAchievements.size(), 41u);
    profiles.LoadAchievements();
    ASSERT_EQ(profiles.mAchievements.size(), 41u);
    using List = std::vector<Kit::AchievementPair>;
    EXPECT_EQ(profiles.mAchievements[0], (List{{"B0", "N0"}}));
    EXPECT_EQ(profiles.mAchievements[3], (List{{"B3", "N3"}, {"C3", "M3"}}));
    EXPECT_TRUE(profiles.mAchievements[4].empty());
    EXPECT_EQ(profiles.mAchievements[40], (List{{"B40", "N40"}}));
}

TEST_F(ProfileManagerTablesTest, WithoutTheFilesTheTablesStayAsTheyAre)
{
    // An entry put in by hand shows that a failed load does not empty the table first.
    profiles.mAchievements[2].push_back({"KEEP", "ME"});
    profiles.LoadAchievements();
    profiles.LoadLevelTexts();
    ASSERT_EQ(profiles.mAchievements.size(), 41u);
    EXPECT_EQ(profiles.mAchievements[2].size(), 1u);
    EXPECT_EQ(profiles.mLevelTexts.size(), 41u);
}

TEST_F(ProfileManagerTablesTest, ALaterLevelTextReplacesAnEarlierOne)
{
    testing_content::ContentRoot::Write("res/xml/levels/load_level.xml", R"(<?xml version="1.0"?>
<root><levels>
  <level index="2" image="I1" text="T1"/>
  <level index="2" image="I2"/>
  <level index="5" text="T5"/>
  <level index="41" image="X" text="X"/>
</levels></root>)");
    profiles.LoadLevelTexts();
    ASSERT_EQ(profiles.mLevelTexts.size(), 41u);
    // The second element for level 2 replaces the whole entry. It has no text, so T1 is not kept
    // beside the new picture.
    EXPECT_EQ(profiles.mLevelTexts[2], (Kit::LevelText{"I2", ""}));
    EXPECT_EQ(profiles.mLevelTexts[5], (Kit::LevelText{"", "T5"}));
    // Index 41 is dropped and not held to the last slot, which stays empty.
    EXPECT_EQ(profiles.mLevelTexts[40], (Kit::LevelText{}));
}

} // namespace
