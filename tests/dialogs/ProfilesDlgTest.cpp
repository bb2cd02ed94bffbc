// The players popup: the list in code order, new, rename and remove through the popups it opens,
// and choosing a player.
#include "PlayerDialogsSupport.h"
#include "tests/WithoutPermissionOverride.h"

#include "dialogs/EnterNameDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/MsgDlg.h"
#include "dialogs/ProfilesDlg.h"

#include "tavro/NButton.h"
#include "tavro/NEdit.h"
#include "tavro/NList.h"
#include "tavro/NText.h"

#include "platform/sys/Files.h"
#include "platform/win/VirtualKeys.h"

#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using playertest::Bytes;
using playertest::PlayerDialogs;
using playertest::ReadBytes;
using playertest::WriteBytes;

Bytes Users(const std::vector<std::string>& names)
{
    Bytes bytes;
    for (const std::string& name : names) {
        bytes.push_back(uint8_t(name.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

class ProfilesDlgTest : public PlayerDialogs
{
protected:
    Kit::ProfilesDlg& Show()
    {
        router->ShowProfiles();
        return dynamic_cast<Kit::ProfilesDlg&>(*Top());
    }
    static std::vector<std::wstring> Lines(Kit::ProfilesDlg& dialog) { return dialog.mList->mLines; }
    static std::wstring Selected(Kit::ProfilesDlg& dialog) { return dialog.mList->GetSelectedLine(); }
    // Types the name into the name popup on top and confirms it.
    void Answer(const std::wstring& name)
    {
        auto& popup = dynamic_cast<Kit::EnterNameDlg&>(*Top());
        Control<Kit::NEdit>(popup, "idEdit").SetText(name);
        Click(popup, "idOkBtn");
    }
    void ExpectTheListNotTakenLeavesTheProfile(const std::vector<std::string>& presses);
};

TEST_F(ProfilesDlgTest, NamesAreListedInCodeOrderWithTheCurrentOneSelected)
{
    WriteBytes(folder / "users.dat", Users({"XYZ", "ABC"}));
    profiles.mUserName = L"XYZ";
    Kit::ProfilesDlg& dialog = Show();
    EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ABC", L"XYZ"}));
    EXPECT_EQ(Selected(dialog), L"XYZ");
    EXPECT_TRUE(dialog.mNewButton->mVisible);
}

TEST_F(ProfilesDlgTest, EightPlayersHideTheNewButtonUntilOneIsRemoved)
{
    WriteBytes(folder / "users.dat", Users({"A", "B", "C", "D", "E", "F", "G", "H"}));
    profiles.mUserName = L"C";
    Kit::ProfilesDlg& dialog = Show();
    EXPECT_FALSE(dialog.mNewButton->mVisible);
    Click(dialog, "idRemoveBtn");
    ASSERT_EQ(Top()->mName, "YesNoMenu");
    Click(*Top(), "idYesBtn");
    EXPECT_TRUE(dialog.mNewButton->mVisible);
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"A", "B", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(Selected(dialog), L"D");
}

TEST_F(ProfilesDlgTest, RemovingDeletesTheProfileButLeavesTheStoredUserName)
{
    WriteBytes(folder / "users.dat", Users({"XYZ", "ABC"}));
    WriteBytes(folder / "profile_XYZ.dat", {2});
    WriteBytes(folder / "profile_ABC.dat", {2});
    app.ConfigWriteString("UserName", "XYZ");
    profiles.mUserName = L"XYZ";
    Kit::ProfilesDlg& dialog = Show();
    Click(dialog, "idRemoveBtn");
    Click(*Top(), "idYesBtn");
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"ABC"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_XYZ.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder / "profile_ABC.dat"));
    EXPECT_EQ(profiles.GetUserName(), L"");
    std::string stored;
    ASSERT_TRUE(app.ConfigReadString("UserName", stored));
    EXPECT_EQ(stored, "XYZ");
    EXPECT_EQ(Selected(dialog), L"ABC");
}

// A name stored twice is one line: removing it removes the name from the file and its profile,
// and no other line of that name is left listed without its progress.
TEST_F(ProfilesDlgTest, RemovingANameStoredTwiceRemovesItsOneEntryAndItsProfile)
{
    WriteBytes(folder / "users.dat", Users({"ABC", "XY", "ABC"}));
    WriteBytes(folder / "profile_ABC.dat", {2});
    WriteBytes(folder / "profile_XY.dat", {2});
    profiles.mUserName = L"ABC";
    Kit::ProfilesDlg& dialog = Show();
    EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ABC", L"XY"}));
    Click(dialog, "idRemoveBtn");
    Click(*Top(), "idYesBtn");
    EXPECT_EQ(Lines(dialog), std::vector<std::wstring>{L"XY"});
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"XY"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder / "profile_XY.dat"));
}

// Whatever keeps the list's lock ("users.dat.lock") from being taken - another program holding
// it, or something in its place that is no regular file of its own (a link, wherever it leads, a
// folder, a FIFO, a file this user cannot open) - a new player, a new name and a removal each end
// with a box naming the lock and the reason, and "nothing was written"; the list, the profile
// files, the lines and whatever stands at the lock's name (or where a link leads) stay as they
// were, and nothing is made outside the data folder. An alarm ends the test program should one
// wait on.
TEST_F(ProfilesDlgTest, AListLockThatCannotBeTakenChangesNoFileAndTellsThePlayer)
{
    namespace fs = std::filesystem;
    const fs::path users = folder / "users.dat";
    const fs::path lock = users.string() + ".lock";
    const fs::path elsewhere = folder.Root() / "elsewhere";
    const std::string cannotLock = "The list of players " + apptest::QuotedPath(users.string()) +
                                   " could not be locked (" + apptest::QuotedPath(lock.string()) +
                                   " could not be opened: ";
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::string told;
        bool asOwner; // without root's permission override
    } kinds[] = {
        {"held by another program", [] {}, // taken below
         "The list of players " + apptest::QuotedPath(users.string()) + " is in use by another program (it holds " +
             apptest::QuotedPath(lock.string()) + "); nothing was written.",
         false},
        {"a link to a missing file elsewhere",
         [&] { fs::create_symlink(elsewhere / "made.lock", lock); },
         cannotLock + "it is a symbolic link, not a regular file); nothing was written.", false},
        {"a link to a file elsewhere",
         [&] {
             WriteBytes(elsewhere / "other.txt", {'k', 'e', 'e', 'p'});
             fs::create_symlink(elsewhere / "other.txt", lock);
         },
         cannotLock + "it is a symbolic link, not a regular file); nothing was written.", false},
        {"a folder", [&] { fs::create_directories(lock / "inner"); },
         cannotLock + "it is a folder, not a regular file); nothing was written.", false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); },
         cannotLock + "it is a FIFO, not a regular file); nothing was written.", false},
        {"a file this user cannot open",
         [&] {
             WriteBytes(lock, {});
             fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                             fs::perm_options::replace);
         },
         cannotLock + "Permission denied); nothing was written.", true},
    };
    const struct
    {
        const char* what;
        std::vector<std::string> presses; // "type NAME" answers the name popup
    } changes[] = {
        {"new", {"idNewBtn", "type QRS"}},
        {"rename", {"idEditBtn", "type QRS"}},
        {"remove", {"idRemoveBtn", "idYesBtn"}},
    };
    ::alarm(20);
    for (const auto& kind : kinds) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            fs::remove_all(lock);
            fs::remove_all(elsewhere);
            fs::create_directories(elsewhere);
            kind.make();
            int held = -1;
            if (std::string(kind.what) == "held by another program") {
                held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
                ASSERT_GE(held, 0);
                ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
            const fs::file_type type = fs::symlink_status(lock).type();
            WriteBytes(users, Users({"XYZ", "ABC"}));
            WriteBytes(folder / "profile_ABC.dat", {2, 7});
            profiles.mUserName = L"ABC";
            boxes.clear();
            Kit::ProfilesDlg& dialog = Show();
            {
                std::optional<testsupport::WithoutPermissionOverride> asOwner;
                if (kind.asOwner) {
                    asOwner.emplace();
                    ASSERT_TRUE(asOwner->Ok());
                }
                for (const std::string& press : c.presses) {
                    if (press.rfind("type ", 0) == 0)
                        Answer(ToWide(press.substr(5)));
                    else
                        Click(*Top(), press);
                }
            }
            if (held >= 0) ::close(held);
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes[0].find(kind.told), std::string::npos) << boxes[0];
            EXPECT_EQ(ReadBytes(users), Users({"XYZ", "ABC"}));
            EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), (Bytes{2, 7}));
            EXPECT_FALSE(fs::exists(folder / "profile_QRS.dat"));
            EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ABC", L"XYZ"}));
            EXPECT_EQ(profiles.GetUserName(), L"ABC");
            // What stands at the lock's name is left as it was, and nothing was made elsewhere.
            EXPECT_EQ(fs::symlink_status(lock).type(), type);
            EXPECT_FALSE(fs::exists(elsewhere / "made.lock"));
            if (fs::exists(elsewhere / "other.txt")) {
                EXPECT_EQ(ReadBytes(elsewhere / "other.txt"), (Bytes{'k', 'e', 'e', 'p'}));
            }
            // The next case starts from the screen alone.
            while (router->GetStackSize() > 1) {
                app.KillDialog(Top());
                router->Back();
            }
            app.FlushDeletedWidgets();
        }
    }
    ::alarm(0);
    fs::remove_all(lock);
}

TEST_F(ProfilesDlgTest, RemovingWithNothingSelectedRemovesNothing)
{
    WriteBytes(folder / "users.dat", Users({"ABC"}));
    Kit::ProfilesDlg& dialog = Show();
    ASSERT_EQ(Selected(dialog), L"");
    Click(dialog, "idRemoveBtn");
    ASSERT_EQ(Top()->mName, "YesNoMenu"); // it asks all the same
    Click(*Top(), "idYesBtn");
    EXPECT_EQ(Lines(dialog), std::vector<std::wstring>{L"ABC"});
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"ABC"}));
}

TEST_F(ProfilesDlgTest, RemovingTheLastAsksForANewPlayerThatCannotBeCancelled)
{
    WriteBytes(folder / "users.dat", Users({"ABC"}));
    profiles.mUserName = L"ABC";
    Kit::ProfilesDlg& dialog = Show();
    Click(dialog, "idRemoveBtn");
    Click(*Top(), "idYesBtn");
    EXPECT_EQ(Top(), &dialog);
    dialog.OnUpdate(); // the name popup comes at the next update
    dialog.OnUpdate();
    ASSERT_EQ(Top()->mName, "EnterNameMenu");
    auto& popup = dynamic_cast<Kit::EnterNameDlg&>(*Top());
    EXPECT_EQ(popup.GetPurpose(), "need_one_profile");
    EXPECT_EQ(popup.GetName(), LookupString("DEFAULT_USER_NAME"));
    popup.OnKeyDown(27);
    EXPECT_EQ(Top(), &popup);
    Answer(L"QRS");
    EXPECT_EQ(Lines(dialog), std::vector<std::wstring>{L"QRS"});
    EXPECT_EQ(Selected(dialog), L"QRS");
    EXPECT_EQ(profiles.GetUserName(), L"QRS");
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"QRS"}));
}

TEST_F(ProfilesDlgTest, ANewPlayerIsAddedAndChosen)
{
    WriteBytes(folder / "users.dat", Users({"XYZ"}));
    Kit::ProfilesDlg& dialog = Show();
    Click(dialog, "idNewBtn");
    ASSERT_EQ(Top()->mName, "EnterNameMenu");
    Answer(L"ABC");
    EXPECT_EQ(Top(), &dialog);
    EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ABC", L"XYZ"}));
    EXPECT_EQ(Selected(dialog), L"ABC");
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"XYZ", "ABC"}));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
}

TEST_F(ProfilesDlgTest, RenamingKeepsTheLinesPlaceAndMovesTheProfile)
{
    WriteBytes(folder / "users.dat", Users({"XYZ", "ABC"}));
    WriteBytes(folder / "profile_ABC.dat", {2, 7});
    profiles.mUserName = L"ABC";
    Kit::ProfilesDlg& dialog = Show();
    Click(dialog, "idEditBtn");
    ASSERT_EQ(Top()->mName, "EnterNameMenu");
    EXPECT_EQ(dynamic_cast<Kit::EnterNameDlg&>(*Top()).GetName(), L"ABC");
    EXPECT_EQ(router->mEditedName, L"ABC");
    Answer(L"ZZZ");
    EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ZZZ", L"XYZ"})); // not sorted again
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"ZZZ", "XYZ"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
    EXPECT_EQ(ReadBytes(folder / "profile_ZZZ.dat"), (Bytes{2, 7}));
    EXPECT_EQ(profiles.GetUserName(), L"ZZZ");

    Click(dialog, "idOkBtn");
    std::string stored;
    ASSERT_TRUE(app.ConfigReadString("UserName", stored));
    EXPECT_EQ(stored, "ZZZ");
    EXPECT_FALSE(IsOpen(&dialog));
}

// What stands under a name's profile, as the rename cases find it and must leave it: its type
// ("file", "folder", "link" to a file elsewhere, "dangling" link, or "none") and a regular file's
// bytes.
std::string Entry(const std::filesystem::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "none";
    if (S_ISLNK(info.st_mode))
        return std::filesystem::exists(path) ? "link" : "dangling";
    if (S_ISDIR(info.st_mode))
        return "folder";
    std::string text = "file";
    for (uint8_t byte : ReadBytes(path))
        text += " " + std::to_string(byte);
    return text;
}

// Players -> Rename ABC -> NEW, with something under "profile_NEW.dat" that no listed player owns
// (left there by a player removed while another copy played it, a folder, a link): the rename is
// refused, the name popup closes and a message names the file in the way; the list, the lines,
// both profiles and the current player stay as they were, and stderr names the whole path. ABC
// with no profile of its own is refused as well: it would take up the leftover's progress.
TEST_F(ProfilesDlgTest, ARenameOntoAProfileNoListedPlayerOwnsIsRefusedAndTold)
{
    const std::filesystem::path leftover = folder / "profile_NEW.dat";
    const std::filesystem::path own = folder / "profile_ABC.dat";
    WriteBytes(folder.Root() / "elsewhere.dat", {2, 5});
    const struct
    {
        const char* what;
        const char* in_the_way; // "file", "folder", "link", "dangling"
        bool ownProfile;
    } cases[] = {
        {"a leftover profile", "file", true},
        {"a leftover profile, ABC without one", "file", false},
        {"a folder", "folder", true},
        {"a link to a file elsewhere", "link", true},
        {"a link to nothing", "dangling", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(leftover);
        std::filesystem::remove(own);
        const std::string kind = c.in_the_way;
        if (kind == "file")
            WriteBytes(leftover, {2, 9});
        else if (kind == "folder")
            std::filesystem::create_directory(leftover);
        else
            std::filesystem::create_symlink(kind == "link" ? folder.Root() / "elsewhere.dat" : folder.Root() / "missing.dat",
                                            leftover);
        if (c.ownProfile)
            WriteBytes(own, {2, 7});
        WriteBytes(folder / "users.dat", Users({"XYZ", "ABC"}));
        profiles.mUserName = L"ABC";
        boxes.clear();
        const std::string leftoverBefore = Entry(leftover), ownBefore = Entry(own);
        Kit::ProfilesDlg& dialog = Show();
        Click(dialog, "idEditBtn");
        testing::internal::CaptureStderr();
        Answer(L"NEW");
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(Top()->mName, "MessageMenu") << ::testing::PrintToString(TopNames());
        EXPECT_EQ(dynamic_cast<Kit::MsgDlg&>(*Top()).mHeaderText->mText,
                  L"The file profile_NEW.dat is in the way: the player was not renamed.");
        EXPECT_NE(told.find(apptest::QuotedPath(leftover.string()) + " is in the way"), std::string::npos) << told;
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        Click(*Top(), "idOkBtn");
        EXPECT_EQ(Top(), &dialog);
        EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ABC", L"XYZ"}));
        EXPECT_EQ(Selected(dialog), L"ABC");
        EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"XYZ", "ABC"}));
        EXPECT_EQ(Entry(leftover), leftoverBefore);
        EXPECT_EQ(Entry(own), ownBefore);
        EXPECT_EQ(profiles.GetUserName(), L"ABC");
        EXPECT_EQ(ReadBytes(folder.Root() / "elsewhere.dat"), (Bytes{2, 5}));
        // Another name is taken as before.
        Click(dialog, "idEditBtn");
        Answer(L"QRS");
        EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"QRS", "XYZ"}));
        EXPECT_EQ(Entry(folder / "profile_QRS.dat"), c.ownProfile ? "file 2 7" : "none");
        EXPECT_EQ(Entry(leftover), leftoverBefore);
        EXPECT_EQ(profiles.GetUserName(), L"QRS");
        std::filesystem::remove(folder / "profile_QRS.dat");
        while (router->GetStackSize() > 1) {
            app.KillDialog(Top());
            router->Back();
        }
        app.FlushDeletedWidgets();
    }
}

// What a rename of ABC to NEW stopped before its list's write left under "profile_NEW.dat" (a second
// name of ABC's profile, or a copy of its bytes) is ABC's own profile: renaming ABC to NEW again
// goes through, silently, and leaves the progress under NEW alone.
TEST_F(ProfilesDlgTest, ARenameOntoItsOwnLeftoverGoesThrough)
{
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a second name" : "a copy");
        std::filesystem::remove(folder / "profile_NEW.dat");
        WriteBytes(folder / "users.dat", Users({"XYZ", "ABC"}));
        WriteBytes(folder / "profile_ABC.dat", {2, 7});
        if (link)
            std::filesystem::create_hard_link(folder / "profile_ABC.dat", folder / "profile_NEW.dat");
        else
            WriteBytes(folder / "profile_NEW.dat", {2, 7});
        profiles.mUserName = L"ABC";
        boxes.clear();
        Kit::ProfilesDlg& dialog = Show();
        Click(dialog, "idEditBtn");
        Answer(L"NEW");
        EXPECT_EQ(Top(), &dialog);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"NEW", "XYZ"}));
        EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
        EXPECT_EQ(ReadBytes(folder / "profile_NEW.dat"), (Bytes{2, 7}));
        EXPECT_EQ(profiles.GetUserName(), L"NEW");
        while (router->GetStackSize() > 1) {
            app.KillDialog(Top());
            router->Back();
        }
        app.FlushDeletedWidgets();
    }
}

// A rename or a removal whose list cannot be written (here "users.dat" turns into a folder once
// the popup has read it) leaves the profile as it was, told: a rename moves it back. (Two tests:
// the reason is told once a run.)
void ProfilesDlgTest::ExpectTheListNotTakenLeavesTheProfile(const std::vector<std::string>& presses)
{
    const std::filesystem::path users = folder / "users.dat";
    WriteBytes(users, Users({"XYZ", "ABC"}));
    WriteBytes(folder / "profile_ABC.dat", {2, 7});
    profiles.mUserName = L"ABC";
    Kit::ProfilesDlg& dialog = Show();
    std::filesystem::remove(users);
    std::filesystem::create_directory(users);
    boxes.clear();
    for (const std::string& press : presses) {
        if (press.rfind("type ", 0) == 0)
            Answer(ToWide(press.substr(5)));
        else
            Click(*Top(), press);
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Could not read contents of " + apptest::QuotedPath(users.string())), std::string::npos)
        << boxes[0];
    EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), (Bytes{2, 7}));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_QRS.dat"));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
    EXPECT_TRUE(Lines(dialog).empty()); // read again: the list cannot be read now
}

TEST_F(ProfilesDlgTest, ARenameTheListDoesNotTakeMovesTheProfileBack)
{
    ExpectTheListNotTakenLeavesTheProfile({"idEditBtn", "type QRS"});
}

TEST_F(ProfilesDlgTest, ARemovalTheListDoesNotTakeLeavesTheProfile)
{
    ExpectTheListNotTakenLeavesTheProfile({"idRemoveBtn", "idYesBtn"});
}

// The changes a stopped process makes on disk: every change up to the chosen one is made, and the
// process ends (as a kill or a power cut ends it) just before that one.
int gStopAtChange = 0;
int gChangesMade = 0;
constexpr int kStopped = 77;
void StopAtTheChosenChange(std::string_view /*path*/)
{
    if (++gChangesMade == gStopAtChange) ::_exit(kStopped);
}

// A profile with the given levels won, each for `score` points.
Bytes WonProfile(std::initializer_list<int> levels, int32_t score)
{
    Kit::ProfileBlock block;
    for (int level : levels) {
        Kit::LevelRecord record;
        record.SetState(1);
        record.SetScore(score);
        block.SetRecord(level, record);
    }
    Bytes bytes{Kit::ProfileManager::kFileVersion};
    bytes.insert(bytes.end(), block.mBytes.begin(), block.mBytes.end());
    return bytes;
}

// A rename and a removal in the players popup (XYZ the current player, with levels 1 and 2 won, on
// the popup's second line; ABC with level 1 on its first), stopped just before each change they
// make on disk in turn, then to their end (the popup's OK included); after each, a fresh start (a
// new profile manager, the settings read again from disk) and the save that opening the map makes.
// Whatever the moment: each player's progress is under a name the list holds (a removed player's
// is under its name or gone), no profile is left that no listed player owns, a listed player is
// played with its own progress (XYZ, under its old or new name, unless XYZ was removed or OK chose
// another), and no message is shown: nothing was put back, nothing is blamed on another copy.
TEST_F(ProfilesDlgTest, ARenameOrARemovalStoppedAtAnyStepHidesNoPlayer)
{
    namespace fs = std::filesystem;
    const std::map<std::string, Bytes> progress = {{"XYZ", WonProfile({1, 2}, 5000)},
                                                   {"ABC", WonProfile({1}, 700)}};
    const struct
    {
        const char* what;
        const char* selected;
        std::vector<std::string> presses;
        const char* renamedTo; // the new name of the selected player
        bool removed;          // the selected player is removed
    } cases[] = {
        {"the current player renamed", "XYZ", {"idEditBtn", "type NEW", "idOkBtn"}, "NEW", false},
        {"another player renamed", "ABC", {"idEditBtn", "type QRS", "idOkBtn"}, "QRS", false},
        {"the current player removed", "XYZ", {"idRemoveBtn", "idYesBtn", "idOkBtn"}, nullptr, true},
        {"another player removed", "ABC", {"idRemoveBtn", "idYesBtn", "idOkBtn"}, nullptr, true},
    };
    for (const auto& c : cases) {
        bool finished = false;
        for (int stop = 1; !finished; ++stop) {
            ASSERT_LT(stop, 40) << c.what;
            SCOPED_TRACE(std::string(c.what) + ", stopped before change " + std::to_string(stop));
            for (const auto& entry : fs::directory_iterator(folder.Data()))
                fs::remove_all(entry.path());
            WriteBytes(folder / "users.dat", Users({"ABC", "XYZ"}));
            for (const auto& [player, bytes] : progress)
                WriteBytes(folder / ("profile_" + player + ".dat"), bytes);
            app.ConfigWriteString("UserName", "XYZ");
            profiles.mUserName = L"XYZ";
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                gStopAtChange = stop;
                plat::SetFileChangeHook(StopAtTheChosenChange);
                Kit::ProfilesDlg& dialog = Show();
                dialog.SelectUser(ToWide(c.selected));
                for (const std::string& press : c.presses) {
                    if (press.rfind("type ", 0) == 0)
                        Answer(ToWide(press.substr(5)));
                    else
                        Click(*Top(), press);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_TRUE(WEXITSTATUS(status) == kStopped || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
            finished = WEXITSTATUS(status) == 0;

            // The next start.
            boxes.clear();
            std::string configured;
            app.ConfigReadString("UserName", configured);
            Kit::ProfileManager fresh;
            fresh.StartWithUser(ToWide(configured));
            std::vector<std::string> listed;
            ASSERT_TRUE(fresh.ReadUserFile(listed));
            const auto isListed = [&](const std::string& name) {
                return std::find(listed.begin(), listed.end(), name) != listed.end();
            };
            const auto profileOf = [&](const std::string& name) {
                return ReadBytes(folder / ("profile_" + name + ".dat"));
            };
            for (const auto& [player, bytes] : progress) {
                SCOPED_TRACE(player);
                const bool changed = player == c.selected;
                if (changed && c.removed) {
                    if (isListed(player)) {
                        EXPECT_EQ(profileOf(player), bytes);
                    }
                    continue;
                }
                const std::string other = changed ? c.renamedTo : "";
                EXPECT_NE(isListed(player), !other.empty() && isListed(other)); // listed under one name
                EXPECT_EQ(profileOf(isListed(player) ? player : other), bytes);
            }
            // Nothing is left that no listed player owns.
            for (const auto& entry : fs::directory_iterator(folder.Data())) {
                const std::string file = entry.path().filename().string();
                if (file.rfind("profile_", 0) != 0) continue;
                EXPECT_EQ(file.size() > 12 && file.compare(file.size() - 4, 4, ".dat") == 0 &&
                              isListed(file.substr(8, file.size() - 12)),
                          true)
                    << file;
            }
            // The player played: XYZ (or its new name) until XYZ is removed or OK chose ABC.
            const std::string played = ToNarrow(fresh.GetUserName());
            EXPECT_TRUE(isListed(played)) << played;
            const std::string who = c.renamedTo && played == c.renamedTo ? c.selected : played;
            if (std::string(c.selected) == "XYZ" && !c.removed) {
                EXPECT_EQ(who, "XYZ");
            }
            const Bytes own = profileOf(played);
            ASSERT_EQ(own.size(), Kit::ProfileManager::kProfileFileSize) << played;
            EXPECT_TRUE(
                std::equal(fresh.mProfile.mBytes.begin(), fresh.mProfile.mBytes.end(), own.begin() + 1))
                << played;
            ASSERT_EQ(progress.count(who), 1u) << played;
            EXPECT_EQ(own, progress.at(who)) << played;
            // Opening the map saves the profile: nothing is put back, nothing is told.
            const Bytes users = ReadBytes(folder / "users.dat");
            EXPECT_TRUE(fresh.SaveProfile());
            EXPECT_EQ(ReadBytes(folder / "users.dat"), users);
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            while (router->GetStackSize() > 1) {
                app.KillDialog(Top());
                router->Back();
            }
            app.FlushDeletedWidgets();
        }
    }
}

// A rename the system refuses (here the data folder cannot be written) names the two files in
// their order, from the old name to the new, and changes nothing.
TEST_F(ProfilesDlgTest, ARenameTheSystemRefusesNamesBothFilesFromOldToNew)
{
    WriteBytes(folder / "users.dat", Users({"XYZ", "ABC"}));
    WriteBytes(folder / "profile_ABC.dat", {2, 7});
    WriteBytes(folder / "users.dat.lock", {});
    profiles.mUserName = L"ABC";
    Kit::ProfilesDlg& dialog = Show();
    Click(dialog, "idEditBtn");
    std::filesystem::permissions(folder.Data(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    {
        testsupport::WithoutPermissionOverride asOwner;
        ASSERT_TRUE(asOwner.Ok());
        Answer(L"NEW");
    }
    std::filesystem::permissions(folder.Data(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Could not rename " + apptest::QuotedPath((folder / "profile_ABC.dat").string()) +
                            " to " + apptest::QuotedPath((folder / "profile_NEW.dat").string()) +
                            ": Permission denied; the player keeps the old name"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(ReadBytes(folder / "users.dat"), Users({"XYZ", "ABC"}));
    EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), (Bytes{2, 7}));
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_NEW.dat"));
    EXPECT_EQ(Lines(dialog), (std::vector<std::wstring>{L"ABC", L"XYZ"}));
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
}

// One copy of the game plays ABC while the players popup of another removes or renames it (or the
// list is lost): the playing copy's next save keeps its progress and puts the name back in the
// list, with a box saying so; nothing that no list names is left behind. With the list's lock held
// by another program the profile is still written and the box says the name is not listed.
TEST_F(ProfilesDlgTest, AProfileSavedAfterItsPlayerWasRemovedElsewhereIsListedAgainAndTold)
{
    const std::filesystem::path users = folder / "users.dat";
    const struct
    {
        const char* what;
        std::vector<std::string> presses; // in the players popup, with ABC selected
        bool deleteList;
        bool lockHeld;
        std::vector<std::string> listed; // after the playing copy's save
        const char* told;                // the start of the box's text after the path; empty: none
    } cases[] = {
        {"nothing done elsewhere", {}, false, false, {"XYZ", "ABC"}, ""},
        {"removed",
         {"idRemoveBtn", "idYesBtn"},
         false,
         false,
         {"XYZ", "ABC"},
         " (removed or renamed by another copy"},
        {"renamed",
         {"idEditBtn", "type NEW"},
         false,
         false,
         {"NEW", "XYZ", "ABC"},
         " (removed or renamed by another copy"},
        {"the list lost", {}, true, false, {"ABC"}, " (the list was not there)"},
        {"removed, the list's lock held",
         {"idRemoveBtn", "idYesBtn"},
         false,
         true,
         {"XYZ"},
         " (removed or renamed by another copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "profile_NEW.dat");
        WriteBytes(users, Users({"XYZ", "ABC"}));
        Bytes stored(Kit::ProfileManager::kProfileFileSize, 0);
        stored[0] = Kit::ProfileManager::kFileVersion;
        WriteBytes(folder / "profile_ABC.dat", stored);
        // The playing copy chose ABC before the other copy's change.
        Kit::ProfileManager playing;
        playing.SetUser(L"ABC");
        profiles.mUserName = L"XYZ";
        Kit::ProfilesDlg& dialog = Show();
        dialog.SelectUser(L"ABC");
        for (const std::string& press : c.presses) {
            if (press.rfind("type ", 0) == 0)
                Answer(ToWide(press.substr(5)));
            else
                Click(*Top(), press);
        }
        if (c.deleteList)
            std::filesystem::remove(users);
        boxes.clear();
        int holder = -1;
        if (c.lockHeld) {
            holder = ::open((users.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        Kit::LevelRecord result;
        result.SetState(1);
        result.SetScore(4321);
        playing.mCurrentResult = result;
        playing.mResultLevel = 1;
        playing.StoreLevelResult();
        if (holder >= 0)
            ::close(holder);
        EXPECT_EQ(playing.mResultNotStored, L"");
        // The progress is on disk under the player's name, and the list names it (or the box says
        // it does not).
        const Bytes saved = ReadBytes(folder / "profile_ABC.dat");
        ASSERT_EQ(saved.size(), Kit::ProfileManager::kProfileFileSize);
        Kit::ProfileBlock block;
        std::copy(saved.begin() + 1, saved.end(), block.mBytes.begin());
        EXPECT_EQ(block.GetRecord(1).GetScore(), 4321);
        EXPECT_EQ(ReadBytes(users), Users(c.listed));
        const std::string told = c.told;
        if (told.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            const std::string start = "The player ABC is not in the list of players " + apptest::QuotedPath(users.string()) + told;
            EXPECT_EQ(boxes[0].rfind(start, 0), 0u) << boxes[0];
            EXPECT_NE(boxes[0].find(c.lockHeld ? "could not be put back in the list" : "was put back in the list"),
                      std::string::npos)
                << boxes[0];
            EXPECT_NE(boxes[0].find(apptest::QuotedPath((folder / "profile_ABC.dat").string())), std::string::npos)
                << boxes[0];
        }
        while (router->GetStackSize() > 1) {
            app.KillDialog(Top());
            router->Back();
        }
        app.FlushDeletedWidgets();
    }
}

TEST_F(ProfilesDlgTest, EscapeAndEnterChooseTheSelectedPlayer)
{
    for (int key : {27, 13}) {
        WriteBytes(folder / "users.dat", Users({"ABC", "XYZ"}));
        profiles.mUserName.clear();
        Kit::ProfilesDlg& dialog = Show();
        dialog.mList->SetSelect(1);
        dialog.OnKeyDown(key);
        EXPECT_FALSE(IsOpen(&dialog));
        EXPECT_EQ(profiles.GetUserName(), L"XYZ");
        EXPECT_EQ(router->GetStackSize(), 1u);
    }
}

// Where each control of the players popup, and of the popups it opens, leaves the player, and who
// the current player and the stored players are then. The popup opens over the main menu with ABC
// the current player and XYZ selected.
TEST_F(ProfilesDlgTest, EachControlLeadsToItsPlace)
{
    router->ShowMainMenu(false);
    FinishFades();
    auto* menu = dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
    ASSERT_NE(menu, nullptr);
    struct Case
    {
        // "type NAME" types the name into the name popup, "field Enter" is Enter in its field.
        std::vector<std::string> presses;
        std::string where;
        std::wstring player;
        std::vector<std::string> stored;
    };
    const std::vector<std::string> both = {"ABC", "XYZ"};
    const Case cases[] = {
        {{"idOkBtn"}, "MainMenu", L"XYZ", both},
        {{"Escape"}, "MainMenu", L"XYZ", both},
        {{"Enter"}, "MainMenu", L"XYZ", both},
        {{"idNewBtn"}, "EnterNameMenu", L"ABC", both},
        {{"idNewBtn", "type QRS", "idOkBtn"}, "ProfilesMenu", L"QRS", {"ABC", "XYZ", "QRS"}},
        {{"idNewBtn", "type QRS", "idOkBtn", "idOkBtn"}, "MainMenu", L"QRS", {"ABC", "XYZ", "QRS"}},
        {{"idNewBtn", "type QRS", "field Enter"}, "ProfilesMenu", L"QRS", {"ABC", "XYZ", "QRS"}},
        {{"idNewBtn", "type QRS", "idCancelBtn"}, "ProfilesMenu", L"ABC", both},
        {{"idNewBtn", "type QRS", "Escape"}, "ProfilesMenu", L"ABC", both},
        {{"idNewBtn", "type XYZ", "idOkBtn"}, "MessageMenu", L"ABC", both},
        {{"idNewBtn", "type XYZ", "idOkBtn", "idOkBtn"}, "EnterNameMenu", L"ABC", both},
        {{"idEditBtn"}, "EnterNameMenu", L"ABC", both},
        {{"idEditBtn", "type QRS", "idOkBtn"}, "ProfilesMenu", L"ABC", {"ABC", "QRS"}},
        {{"idEditBtn", "type QRS", "idCancelBtn"}, "ProfilesMenu", L"ABC", both},
        {{"idRemoveBtn"}, "YesNoMenu", L"ABC", both},
        {{"idRemoveBtn", "idNoBtn"}, "ProfilesMenu", L"ABC", both},
        {{"idRemoveBtn", "idYesBtn"}, "ProfilesMenu", L"ABC", {"ABC"}},
        {{"idRemoveBtn", "idYesBtn", "idOkBtn"}, "MainMenu", L"ABC", {"ABC"}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& press : c.presses)
            trace += " " + press;
        SCOPED_TRACE(trace);
        WriteBytes(folder / "users.dat", Users(both));
        profiles.mUserName = L"ABC";
        app.ConfigWriteString("UserName", "ABC");
        Kit::ProfilesDlg& dialog = Show();
        dialog.mList->SetSelect(1);
        for (const std::string& press : c.presses) {
            if (press.rfind("type ", 0) == 0)
                Control<Kit::NEdit>(*Top(), "idEdit").SetText(std::wstring(press.begin() + 5, press.end()));
            else if (press == "field Enter")
                Control<Kit::NEdit>(*Top(), "idEdit").OnKeyDown(13);
            else
                Press(*Top(), press);
        }
        EXPECT_EQ(Where(), c.where);
        EXPECT_TRUE(Top()->mVisible);
        EXPECT_EQ(profiles.GetUserName(), c.player);
        EXPECT_EQ(ReadBytes(folder / "users.dat"), Users(c.stored));
        if (c.where == "MainMenu") {
            // The menu greets the chosen player, and the choice is stored.
            EXPECT_NE(menu->mHelloText->mText.find(c.player), std::wstring::npos);
            std::string stored;
            ASSERT_TRUE(app.ConfigReadString("UserName", stored));
            EXPECT_EQ(std::wstring(stored.begin(), stored.end()), c.player);
        }
        // The next case starts from the menu alone.
        while (router->GetStackSize() > 1) {
            app.KillDialog(Top());
            router->Back();
        }
        app.FlushDeletedWidgets();
    }
}

// The players popup as the game shows it: the shipped dialogs file and pictures, opened by the main
// menu's Players button, the mouse and the keys going through the widget tree, and the screen
// drawn. A list of more players than the popup shows (put back by a save, or added by two copies
// at once) scrolls: each of them can be chosen.
class LongPlayersList : public playertest::DataFolderFirst, public frontendtest::FrontEnd
{
protected:
    // The list's lines as the layout places them: from 4 + margin_y pixels down, each as high as
    // the selection bar (list_sel.png); the list (list_back.png, 240 pixels) shows eight whole
    // ones. The scroll marks (list_arrows.png, two cels) sit 6 pixels in from the right end of the
    // rows (margin_x 10), on the top row shown while lines are hidden above, on the bottom one
    // while lines are hidden below, and take the presses 6 pixels to their either side.
    static constexpr int kFirstRow = 6, kRowHeight = 28, kRowsShown = 8, kMarginX = 10;

    Kit::MainMenuDlg* menu = nullptr;
    Kit::Image* marks = nullptr;
    // The pictures of lists of eight, by their names, selected row and the mouse's row.
    std::map<std::string, std::vector<uint32_t>> expected;

    LongPlayersList() : FrontEnd("../../../res/xml/dialogs.xml")
    {
        for (const char* group : {"MAIN_MENU", "MAIN_MENU_ONLY"})
            EXPECT_TRUE(app.mResourceManager->LoadResources(group)) << group;
        marks = LookupImage("IMAGE_LIST_ARROWS");
        router->ShowMainMenu(false);
        FinishFades();
        menu = dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
    }

    // "P01" to "P<n>", in the order the list shows them.
    static std::vector<std::string> Names(int n)
    {
        std::vector<std::string> names;
        for (int i = 1; i <= n; ++i)
            names.push_back((i < 10 ? "P0" : "P") + std::to_string(i));
        return names;
    }

    // The names stored, the current player, and the main menu's Players button.
    Kit::ProfilesDlg& Open(const std::vector<std::string>& names, const std::string& current)
    {
        WriteBytes(folder / "users.dat", Users(names));
        profiles.mUserName = ToWide(current);
        Tree().OnMouseMove(2, 2); // away from where the list will be
        Click(*menu, "idChangePlayer");
        return dynamic_cast<Kit::ProfilesDlg&>(*router->GetStackDialog(router->GetStackSize() - 1));
    }
    Kit::NDialog* Top() { return router->GetStackDialog(router->GetStackSize() - 1); }
    void CloseAll()
    {
        while (router->GetStackSize() > 1) {
            app.KillDialog(router->GetStackDialog(router->GetStackSize() - 1));
            router->Back();
        }
        app.FlushDeletedWidgets();
    }

    // The middle of the list's row (0 the top one shown) on the screen.
    static Kit::Point Row(Kit::ProfilesDlg& dialog, int row)
    {
        const Kit::Point list = dialog.mList->GetAbsolutePos();
        return Kit::Point(list.mX + 100, list.mY + kFirstRow + row * kRowHeight + kRowHeight / 2);
    }
    // The top left of the scroll mark on the row, on the screen.
    Kit::Point Mark(Kit::ProfilesDlg& dialog, int row) const
    {
        const Kit::Point list = dialog.mList->GetAbsolutePos();
        return Kit::Point(list.mX + dialog.mList->mWidth - kMarginX - 6 - marks->GetCelWidth(),
                          list.mY + kFirstRow + row * kRowHeight + (kRowHeight - marks->GetCelHeight()) / 2);
    }
    void ClickAt(const Kit::Point& at)
    {
        Tree().OnMouseMove(at.mX, at.mY);
        Tree().OnMouseDown(at.mX, at.mY, 1);
        Tree().OnMouseUp(at.mX, at.mY, 1);
    }

    // Whether every opaque pixel of the mark's cel shows on the screen at the point.
    bool MarkShown(const std::vector<uint32_t>& screen, const Kit::Point& at, int cel) const
    {
        auto* image = dynamic_cast<Kit::MemoryImage*>(marks);
        const int w = marks->GetCelWidth(), h = marks->GetCelHeight();
        int opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t pixel = image->GetPixels()[y * image->GetWidth() + cel * w + x];
                if (pixel >> 24 != 0xFFu)
                    continue;
                ++opaque;
                if (screen[size_t((at.mY + y) * 1024 + at.mX + x)] != pixel)
                    return false;
            }
        return opaque > 0;
    }

    // What the screen shows: the list's eight whole lines left of where the marks go and the list's
    // last 4 rows of pixels (below where its lines are drawn), and which marks show ("above",
    // "below").
    struct Shown
    {
        std::vector<uint32_t> lines;
        std::string marks;
    };
    Shown ListShown(Kit::ProfilesDlg& dialog)
    {
        const std::vector<uint32_t> screen = DrawTree();
        const Kit::Point list = dialog.mList->GetAbsolutePos();
        Shown shown;
        const int width = dialog.mList->mWidth - kMarginX - 6 - marks->GetCelWidth() - 6;
        for (int y = 0; y < kFirstRow + kRowsShown * kRowHeight; ++y)
            for (int x = 0; x < width; ++x)
                shown.lines.push_back(screen[size_t((list.mY + y) * 1024 + list.mX + x)]);
        for (int y = dialog.mList->mHeight - 4; y < dialog.mList->mHeight; ++y)
            for (int x = 0; x < width; ++x)
                shown.lines.push_back(screen[size_t((list.mY + y) * 1024 + list.mX + x)]);
        const bool above = MarkShown(screen, Mark(dialog, 0), 0);
        const bool below = MarkShown(screen, Mark(dialog, kRowsShown - 1), 1);
        shown.marks = std::string(above ? "above" : "") + (above && below ? " " : "") + (below ? "below" : "");
        return shown;
    }
    // The lines a popup shows that lists just the eight names, the row selected (-1: none) and the
    // mouse over the row `mouseRow` (-1: elsewhere).
    const std::vector<uint32_t>& Expected(const std::vector<std::string>& shown, int selectedRow, int mouseRow)
    {
        std::string key = std::to_string(selectedRow) + " " + std::to_string(mouseRow);
        for (const std::string& name : shown)
            key += " " + name;
        if (expected.count(key))
            return expected[key];
        Kit::ProfilesDlg& dialog = Open(shown, selectedRow >= 0 ? shown[size_t(selectedRow)] : "");
        if (mouseRow >= 0) {
            const Kit::Point at = Row(dialog, mouseRow);
            Tree().OnMouseMove(at.mX, at.mY);
        }
        Shown lines = ListShown(dialog);
        EXPECT_EQ(lines.marks, "");
        CloseAll();
        return expected[key] = lines.lines;
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    }
    // The list of the names showed the lines from `first` on, as a list of those eight alone does
    // (with the selected line, when it is one of them), with the marks of the lines hidden above
    // and below.
    void ExpectShown(const Shown& shown, const std::vector<std::string>& names, int first, int selectedRow, int mouseRow)
    {
        const std::vector<std::string> eight(names.begin() + first, names.begin() + first + kRowsShown);
        const std::vector<uint32_t>& lines =
            Expected(eight, selectedRow >= 0 && selectedRow < kRowsShown ? selectedRow : -1, mouseRow);
        EXPECT_TRUE(shown.lines == lines) << Differing(shown.lines, lines) << " pixels differ";
        const int n = int(names.size());
        const bool above = first > 0, below = first + kRowsShown < n;
        EXPECT_EQ(shown.marks, std::string(above ? "above" : "") + (above && below ? " " : "") + (below ? "below" : ""));
    }

    // The popup has closed on the chosen player, and the main menu greets it.
    void ExpectChosen(const std::string& name)
    {
        app.FlushDeletedWidgets();
        EXPECT_EQ(Where(), "MainMenu");
        EXPECT_EQ(profiles.GetUserName(), ToWide(name));
        EXPECT_NE(menu->mHelloText->mText.find(ToWide(name)), std::wstring::npos) << ToNarrow(menu->mHelloText->mText);
        CloseAll();
    }
};

// With nine or twelve players the wheel (a line a notch), and with twelve the mark at the bottom
// (a line a click), scrolls the list until the wanted player shows on the bottom row; a click
// there selects it, and OK chooses it. The list then shows the eight lines from the first one
// scrolled to, as a list of those eight alone would, with a mark at the top while lines are hidden
// above and one at the bottom while lines are hidden below.
TEST_F(LongPlayersList, EachPlayerCanBeChosenByTheMouse)
{
    for (const char* way : {"wheel", "mark"}) {
        for (int n : {9, 12}) {
            if (std::string(way) == "mark" && n == 9)
                continue; // the twelve take the mark's one click and more
            const std::vector<std::string> names = Names(n);
            for (int wanted = 0; wanted < n; ++wanted) {
                SCOPED_TRACE(std::string(way) + ", " + std::to_string(n) + " players, " + names[size_t(wanted)]);
                Kit::ProfilesDlg& dialog = Open(names, "P01");
                const Kit::Point middle = Row(dialog, 3);
                Tree().OnMouseMove(middle.mX, middle.mY);
                const int steps = std::max(wanted - (kRowsShown - 1), 0);
                for (int i = 0; i < steps; ++i) {
                    if (std::string(way) == "wheel") {
                        Tree().OnMouseWheel(-1);
                    } else {
                        const Kit::Point mark = Mark(dialog, kRowsShown - 1);
                        ClickAt(Kit::Point(mark.mX + marks->GetCelWidth() / 2, mark.mY + marks->GetCelHeight() / 2));
                    }
                }
                const int row = wanted - steps;
                ClickAt(Row(dialog, row));
                const Shown shown = ListShown(dialog);
                Click(dialog, "idOkBtn");
                ExpectChosen(names[size_t(wanted)]);
                ExpectShown(shown, names, steps, row, row);
            }
        }
    }
}

// With nine or twelve players, Down moves the selection a line and the list follows it, so that the
// selected line is always shown; Enter chooses it.
TEST_F(LongPlayersList, EachPlayerCanBeChosenByTheArrowKeys)
{
    for (int n : {9, 12}) {
        const std::vector<std::string> names = Names(n);
        for (int wanted = 0; wanted < n; ++wanted) {
            SCOPED_TRACE(std::to_string(n) + " players, " + names[size_t(wanted)]);
            Kit::ProfilesDlg& dialog = Open(names, "P01");
            for (int i = 0; i < wanted; ++i)
                Tree().OnKeyDown(int(plat::VK_DOWN));
            const Shown shown = ListShown(dialog);
            Tree().OnKeyDown(13);
            ExpectChosen(names[size_t(wanted)]);
            const int first = std::max(wanted - (kRowsShown - 1), 0);
            ExpectShown(shown, names, first, wanted - first, -1);
        }
    }
}

// The other keys of a list, the way back up, the marks' edges and the current player shown when
// the popup opens, with twelve players: the player chosen and the first line shown.
TEST_F(LongPlayersList, PagesHomeEndMarksAndTheCurrentPlayerShown)
{
    const std::vector<std::string> names = Names(12);
    const struct
    {
        const char* what;
        const char* current;
        // key names; "wheel up", "wheel down"; "click row N", "mouse row N" (moved there), "press"
        // (where the mouse is); "click y N" (N pixels into the list); "mark above", "mark below" (a
        // click on the mark's place, whether or not it shows); "right click mark below"; "hover
        // mark below" (the mouse moved onto it, where it shows); "remove"
        // (Remove, Yes)
        std::vector<std::string> presses;
        const char* chosen;
        int first;
        const char* removed = "";
    } cases[] = {
        {"the current player far down is shown", "P11", {}, "P11", 3},
        {"Up at the first line stays", "P01", {"Up"}, "P01", 0},
        {"End", "P01", {"End"}, "P12", 4},
        {"Down at the last line stays", "P01", {"End", "Down"}, "P12", 4},
        {"Home", "P12", {"Home"}, "P01", 0},
        {"Up within the view", "P12", {"Up", "Up", "Up"}, "P09", 4},
        {"Up past the view's top", "P12", {"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up"}, "P04", 3},
        {"Page Down", "P01", {"PageDown"}, "P09", 1},
        {"Page Down twice", "P01", {"PageDown", "PageDown"}, "P12", 4},
        {"Page Up", "P12", {"PageUp"}, "P04", 3},
        {"the wheel stops at the last page",
         "P01",
         {"wheel down", "wheel down", "wheel down", "wheel down", "wheel down", "click row 7"},
         "P12",
         4},
        {"the wheel back up", "P12", {"wheel up", "wheel up", "click row 0"}, "P03", 2},
        {"the wheel stops at the first line",
         "P12",
         {"wheel up", "wheel up", "wheel up", "wheel up", "wheel up", "click row 0"},
         "P01",
         0},
        {"the mark above scrolls back up", "P12", {"mark above", "click row 0"}, "P04", 3},
        {"the mark below, gone at the last page, selects the row",
         "P01",
         {"mark below", "mark below", "mark below", "mark below", "mark below"},
         "P12",
         4},
        {"the place of the mark above is the top row's at the first line", "P02", {"mark above"}, "P01", 0},
        {"a right click on a mark does not scroll", "P01", {"right click mark below", "click row 7"}, "P08", 0},
        {"a mark under the mouse hilites no line", "P01", {"PageDown", "hover mark below"}, "P09", 1},
        {"the wheel under a still mouse", "P01", {"mouse row 3", "wheel down", "wheel down", "press"}, "P06", 2},
        {"a click on the line partly shown below selects nothing", "P01", {"click y 233"}, "P01", 0},
        {"a selected line scrolled to the bottom edge stays inside the list",
         "P01",
         {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "wheel up"},
         "P09",
         0},
        {"a removal at the end keeps the last page full", "P12", {"remove"}, "P11", 3, "P12"},
        {"a removal brings the line selected next into view",
         "P01",
         {"wheel down", "wheel down", "wheel down", "wheel down", "remove"},
         "P02",
         0,
         "P01"},
    };
    const std::map<std::string, uint32_t> keys = {{"Up", plat::VK_UP},       {"Down", plat::VK_DOWN},
                                                  {"PageUp", plat::VK_PRIOR}, {"PageDown", plat::VK_NEXT},
                                                  {"Home", plat::VK_HOME},   {"End", plat::VK_END}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kit::ProfilesDlg& dialog = Open(names, c.current);
        int mouseRow = -1;
        for (const std::string& press : c.presses) {
            if (press == "wheel up" || press == "wheel down") {
                Tree().OnMouseWheel(press == "wheel up" ? 1 : -1);
            } else if (press.rfind("click row ", 0) == 0) {
                mouseRow = std::stoi(press.substr(10));
                ClickAt(Row(dialog, mouseRow));
            } else if (press.rfind("mouse row ", 0) == 0) {
                mouseRow = std::stoi(press.substr(10));
                const Kit::Point at = Row(dialog, mouseRow);
                Tree().OnMouseMove(at.mX, at.mY);
            } else if (press == "press") {
                const Kit::Point at(Tree().mLastMouseX, Tree().mLastMouseY);
                Tree().OnMouseDown(at.mX, at.mY, 1);
                Tree().OnMouseUp(at.mX, at.mY, 1);
            } else if (press.rfind("click y ", 0) == 0) {
                const Kit::Point list = dialog.mList->GetAbsolutePos();
                ClickAt(Kit::Point(list.mX + 100, list.mY + std::stoi(press.substr(8))));
            } else if (press == "remove") {
                Click(dialog, "idRemoveBtn");
                Click(*Top(), "idYesBtn");
            } else if (press.find("mark ") != std::string::npos) {
                mouseRow = press.find("above") != std::string::npos ? 0 : kRowsShown - 1;
                const Kit::Point mark = Mark(dialog, mouseRow);
                const Kit::Point at(mark.mX + marks->GetCelWidth() / 2, mark.mY + marks->GetCelHeight() / 2);
                Tree().OnMouseMove(at.mX, at.mY);
                if (press.rfind("hover ", 0) == 0) {
                    mouseRow = -1; // the mark shows there: no line is under the mouse
                    continue;
                }
                const int code = press.rfind("right ", 0) == 0 ? -1 : 1;
                Tree().OnMouseDown(at.mX, at.mY, code);
                Tree().OnMouseUp(at.mX, at.mY, code);
            } else {
                Tree().OnKeyDown(int(keys.at(press)));
            }
        }
        const Shown shown = ListShown(dialog);
        Tree().OnKeyDown(13);
        ExpectChosen(c.chosen);
        std::vector<std::string> listed = names;
        listed.erase(std::remove(listed.begin(), listed.end(), std::string(c.removed)), listed.end());
        const int selected = int(std::find(listed.begin(), listed.end(), c.chosen) - listed.begin());
        ExpectShown(shown, listed, c.first, selected - c.first, mouseRow);
    }
}

} // namespace
