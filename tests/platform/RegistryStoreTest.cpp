/*
 * Runs a registry kept in a text file against real files in a scratch folder. The fixture makes a
 * fresh folder for each test and removes it afterwards, so a test starts with no stored values.
 * Values are written through one store and read through another on the same path, which proves
 * they went through the file. The remaining tests cover writes that must be refused and
 * hand-written files with broken lines.
 */
#include "platform/sys/RegistryStore.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class SettingsRegistryStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = QUORVALE_BINARY_DIR "/registry_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    void TearDown() override { plat::RemoveTree(mRoot); }

    std::string mRoot;
};

TEST_F(SettingsRegistryStore, ValuesSurviveInAFolderMadeOnFirstWrite)
{
    plat::RegistryStore store(mRoot + "/Quorvale/registry.txt");
    // The starting text shows that a failed lookup leaves the caller's string untouched.
    std::string text = "x";
    EXPECT_FALSE(store.GetString("SOFTWARE\\Quorvale", "UserName", text));
    EXPECT_EQ(text, "x");

    ASSERT_TRUE(store.SetString("SOFTWARE\\Quorvale", "UserName", "\xC8\xE2\xE0\xED"));
    // Four different bytes make the stored order visible: on a little-endian machine they come
    // back as 4, 3, 2, 1.
    const uint32_t dword = 0x01020304;
    ASSERT_TRUE(store.SetValue("SOFTWARE\\Quorvale\\Test3D", "Result", plat::REG_DWORD, &dword, 4));
    // Names compare without case; writing again replaces.
    ASSERT_TRUE(store.SetString("software\\quorvale", "username", ""));

    // The first store is still alive here, so this one can get the values from nowhere but the
    // file.
    plat::RegistryStore again(mRoot + "/Quorvale/registry.txt");
    // A value that is present but empty is still found, unlike a missing one.
    EXPECT_TRUE(again.GetString("SOFTWARE\\Quorvale", "UserName", text));
    EXPECT_EQ(text, "");
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(again.GetValue("SOFTWARE\\QUORVALE\\TEST3D", "result", type, data));
    EXPECT_EQ(type, plat::REG_DWORD);
    EXPECT_EQ(data, (std::vector<uint8_t>{4, 3, 2, 1}));

    EXPECT_TRUE(again.DeleteValue("SOFTWARE\\Quorvale\\Test3D", "Result"));
    EXPECT_FALSE(again.DeleteValue("SOFTWARE\\Quorvale\\Test3D", "Result"));
    EXPECT_FALSE(again.GetValue("SOFTWARE\\Quorvale\\Test3D", "Result", type, data));
    EXPECT_TRUE(again.GetString("SOFTWARE\\Quorvale", "UserName", text));
}

TEST_F(SettingsRegistryStore, FailuresAreReported)
{
    plat::RegistryStore store(mRoot + "/registry.txt");
    // An empty key is refused, as are a tab and a newline, which separate fields and lines in the
    // file.
    EXPECT_FALSE(store.SetString("", "UserName", "a"));
    EXPECT_FALSE(store.SetString("SOFTWARE\\Quorvale", "User\tName", "a"));
    EXPECT_FALSE(store.SetString("SOFTWARE\\Quorvale\n", "UserName", "a"));
    // A file where the folder should be: the write fails and says so.
    FILE* f = std::fopen((mRoot + "/blocked").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    plat::RegistryStore blocked(mRoot + "/blocked/registry.txt");
    EXPECT_FALSE(blocked.SetString("SOFTWARE\\Quorvale", "UserName", "a"));
}

TEST_F(SettingsRegistryStore, MalformedLinesAreSkipped)
{
    const std::string path = mRoot + "/registry.txt";
    // A line is key, name, type and data in hex pairs, separated by tabs. The first is good even
    // with its carriage return: 6869 gives "hi". The others have no fields, half a hex pair, a
    // type that is no number, digits that are not hex, an empty key, and a fifth field.
    ASSERT_TRUE(plat::WriteFileAtomic(path, "SOFTWARE\\Q\ta\t1\t6869\r\n"
                                            "garbage\n"
                                            "SOFTWARE\\Q\tb\t1\t6\n"
                                            "SOFTWARE\\Q\tc\tx\t00\n"
                                            "SOFTWARE\\Q\td\t1\tzz\n"
                                            "\tnokey\t1\t00\n"
                                            "SOFTWARE\\Q\te\t1\t6869\textra\n"));
    plat::RegistryStore store(path);
    std::string text;
    EXPECT_TRUE(store.GetString("SOFTWARE\\Q", "a", text));
    EXPECT_EQ(text, "hi");
    for (const char* name : {"b", "c", "d", "nokey", "e"})
        EXPECT_FALSE(store.GetString("SOFTWARE\\Q", name, text)) << name;
}

} // namespace
