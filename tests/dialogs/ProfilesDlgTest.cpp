// The players popup: the list in code order, new, rename and remove through the popups it opens,
// and choosing a player.
#include "PlayerDialogsSupport.h"
#include "tests/WithoutPermissionOverride.h"

#include "dialogs/EnterNameDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/ProfilesDlg.h"

#include "tavro/NButton.h"
#include "tavro/NEdit.h"
#include "tavro/NList.h"
#include "tavro/NText.h"

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/file.h>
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

} // namespace
