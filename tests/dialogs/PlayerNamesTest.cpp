// The player-name rules: which names may stand for a player file, and that no name, typed or read
// from a file, makes any operation touch a file outside the data folder.
#include "dialogs/PlayerNames.h"
#include "dialogs/ProfileManager.h"

#include "tests/dialogs/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using playertest::Bytes;
using playertest::DataFolder;
using playertest::ReadBytes;
using playertest::RecordingApp;
using playertest::WriteBytes;

// Every name here breaks a rule.
const std::vector<std::wstring>& RefusedNames()
{
    // The explicit length keeps the zero inside the name, where a plain literal would end at "A".
    // The run of letters is sixteen long, one more than the fifteen the rules table accepts.
    static const std::vector<std::wstring> names = {
        L"", L"..", L".", L"../X", L"A/B", L"A\\B", L"C:X", L"ABCDEFGHIJKLMNOP", L"A B", L"A.B", L"A*",
        std::wstring(L"A\0B", 3), L"A\x001F", L"A\x007F", L"\x00C9", L"\x4E2D", L"A\x0098", L"|", L"A?", L"<X>",
    };
    return names;
}

TEST(PlayerNames, TheRulesTable)
{
    const struct {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"ABC", true}, {L"abc", true}, {L"ABCDEFGHIJKLMNO", true}, {L"ABCDEFGHIJKLMNOP", false},
        {L"\x0416\x0423\x041A", true}, {L"\x0401\x0451", true}, // Cyrillic with Ё ё
        {L"!'=[]{}_~", true}, {L"A\x00A9", true},                // © is in the code page
        {L"", false}, {L"\x00C9", false}, {L"\x4E2D", false}, {L"A\x0001", false}, {L"A\x007F", false},
        {L"A\x0098", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kit::IsValidPlayerName(c.name), c.valid) << testing::PrintToString(c.name);
    // Each of the 24 refused characters, alone and inside a name.
    const std::wstring refused = L" \"#$%&()*+,-./:;<>?@\\^`|";
    // The count guards the literal itself: a character lost from it would otherwise just shorten
    // the loop below.
    ASSERT_EQ(refused.size(), 24u);
    for (wchar_t ch : refused) {
        EXPECT_TRUE(Kit::IsRefusedNameChar(ch)) << int(ch);
        EXPECT_FALSE(Kit::IsValidPlayerName(std::wstring(L"A") + ch + L"B")) << int(ch);
    }
    // Counting over the whole 7-bit range shows there are no others. Control characters are not
    // among the 24, though a name holding one is refused all the same, as the table's case with
    // character 1 shows.
    int count = 0;
    for (wchar_t ch = 0; ch < 0x80; ++ch)
        count += Kit::IsRefusedNameChar(ch);
    EXPECT_EQ(count, 24);
    // The narrow overload judges a name as single bytes; the three here are the first Cyrillic
    // name of the table in code page 1251.
    EXPECT_TRUE(Kit::IsValidPlayerName(std::string("\xC6\xD3\xCA")));
    EXPECT_FALSE(Kit::IsValidPlayerName(std::string("A\0B", 3)));
}

TEST(PlayerNames, PathsLieInTheDataFolder)
{
    DataFolder folder;
    const std::string data = folder.Data().string();
    EXPECT_EQ(Kit::ProfileFilePath(L"ABC"), data + "/profile_ABC.dat");
    EXPECT_EQ(Kit::BadProfileFilePath(L"ABC"), data + "/profile_ABC.dat.bad");
    EXPECT_EQ(Kit::PlayerFilePath("scores.dat"), data + "/scores.dat");
    // A refused name gives no path at all, so a caller is left with nothing to open.
    for (const std::wstring& name : RefusedNames()) {
        EXPECT_FALSE(Kit::ProfileFilePath(name)) << testing::PrintToString(name);
        EXPECT_FALSE(Kit::BadProfileFilePath(name));
    }
    // Without a data folder even a good name has no path. The setting is global, and DataFolder's
    // destructor puts back the one from before the test.
    SetAppDataFolder("");
    EXPECT_FALSE(Kit::ProfileFilePath(L"ABC"));
    EXPECT_FALSE(Kit::PlayerFilePath("users.dat"));
}

class PlayerNamesTest : public ::testing::Test
{
protected:
    // Declared first, so the data folder is set before the application exists and outlives it.
    DataFolder folder;
    RecordingApp app;
};

TEST_F(PlayerNamesTest, ARefusedUserNameCountsAsAbsent)
{
    Kit::ProfileManager profiles;
    for (const std::wstring& name : {std::wstring(L""), std::wstring(L"../X"), std::wstring(L"A/B"),
                                      std::wstring(L"A\\B"), std::wstring(L"C:X"), std::wstring(16, L'A')}) {
        SCOPED_TRACE(testing::PrintToString(name));
        profiles.SetUser(name);
        EXPECT_EQ(profiles.GetUserName(), L"");
        std::string stored;
        EXPECT_FALSE(app.app.ConfigReadString("UserName", stored));
        EXPECT_TRUE(profiles.SaveProfile()); // no user: nothing to save
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "config.ini"));
}

TEST_F(PlayerNamesTest, RefusedRecordsAreLeftOutOfTheList)
{
    Bytes users;
    for (const std::string& name : {std::string("../X"), std::string("A/B"), std::string(), std::string("A"),
                                     std::string("A\0B", 3), std::string("B")}) {
        // A record is a two-byte length, low byte first, then the name's bytes: "../X" is 4, 0 and
        // four characters. The empty name gives a bare 0, 0, which must not end the list, as A and
        // B come after it.
        users.push_back(uint8_t(name.size()));
        users.push_back(0);
        users.insert(users.end(), name.begin(), name.end());
    }
    WriteBytes(folder / "users.dat", users);
    Kit::ProfileManager profiles;
    EXPECT_EQ(profiles.GetUserList(), (std::vector<std::wstring>{L"A", L"B"}));
}

TEST_F(PlayerNamesTest, NoOperationReachesOutsideTheDataFolder)
{
    // Taken before any call, as names with sizes, so the comparison at the end shows an entry
    // added, removed or resized.
    const std::vector<std::string> outside = folder.OutsideEntries();
    // Stored records that name the sentinel and the folder above.
    Bytes users;
    for (const std::string& name : {std::string("../sentinel"), std::string(".."), std::string("A")}) {
        users.push_back(uint8_t(name.size()));
        users.push_back(0);
        users.insert(users.end(), name.begin(), name.end());
    }
    WriteBytes(folder / "users.dat", users);
    // A real file for the valid player gives the renames from A something to move, so their
    // failure is not down to a missing source.
    WriteBytes(folder / "profile_A.dat", {2});

    Kit::ProfileManager profiles;
    for (const std::wstring& name : RefusedNames()) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_FALSE(profiles.AddUser(name));
        profiles.SetUser(name);
        EXPECT_EQ(profiles.GetUserName(), L"");
        profiles.mUserName = name; // even set directly, nothing is read or written
        profiles.LoadProfile();
        profiles.SaveProfile();
        profiles.mUserName.clear();
        profiles.DeleteProfile(name);
        if (!name.empty()) { // an empty name renames nothing and answers true
            EXPECT_FALSE(profiles.RenameProfile(L"A", name));
            EXPECT_FALSE(profiles.RenameProfile(name, L"A"));
        }
        profiles.FindUser(name);
    }
    // These two stand in the stored list, but being listed does not exempt a name from the rules.
    for (const std::wstring& name : {std::wstring(L"../sentinel"), std::wstring(L"..")}) {
        profiles.DeleteProfile(name);
        EXPECT_FALSE(profiles.RenameProfile(name, L"Z"));
    }
    EXPECT_EQ(ReadBytes(folder / "profile_A.dat"), Bytes{2});
    // The bytes are compared as well, since an overwrite of the same length would not show in the
    // sizes.
    EXPECT_EQ(ReadBytes(folder.Root() / "sentinel.dat"), (Bytes{1, 2, 3}));
    EXPECT_EQ(folder.OutsideEntries(), outside);
    EXPECT_EQ(profiles.GetUserList(), std::vector<std::wstring>{L"A"});
}

} // namespace
