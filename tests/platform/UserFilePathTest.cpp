/*
 * Checks how a folder and a name from data or a user are joined into one path. Each test feeds
 * UserFilePath a table of names and compares the optional result: a joined path with forward
 * slashes, or nothing when the name is refused. The tables hold no state between rows, so a row
 * can be added on its own.
 */
#include "platform/sys/UserFilePath.h"

#include <gtest/gtest.h>

using plat::UserFilePath;

namespace {

TEST(UserFilePath, BuildsNamesInsideTheFolder)
{
    struct Case
    {
        const char* folder;
        std::string_view name;
        const char* expected;
    };
    // Either slash separates parts, empty and "." parts drop out, and a separator ending the
    // folder is not doubled: "/data\" with "a//b/./c" gives "/data/a/b/c". Dots inside a longer
    // part, as in "a..b", are ordinary characters.
    const Case cases[] = {
        {"/home/u/.local/share/Quorvale", "cached\\res\\sounds\\axe.wav", "/home/u/.local/share/Quorvale/cached/res/sounds/axe.wav"},
        {"/data/", "config.ini", "/data/config.ini"},
        {"/data\\", "a//b/./c", "/data/a/b/c"},
        {"/data", "users\\Ann.dat", "/data/users/Ann.dat"},
        {"/data", "a..b/..c", "/data/a..b/..c"},
        {"/", "x", "/x"},
        {"rel", "x/y", "rel/x/y"},
    };
    for (const Case& c : cases) {
        const auto path = UserFilePath(c.folder, c.name);
        ASSERT_TRUE(path.has_value()) << c.name;
        EXPECT_EQ(*path, c.expected) << c.name;
    }
}

TEST(UserFilePath, RefusesNamesThatCouldLeaveTheFolder)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of "a/\0b" at four; a plain literal would end at the zero
    // byte.
    const std::string_view refused[] = {
        "", "/x", "\\x", "c:x", "C:\\x", "..", "a/../../x", "a\\..\\b", "../x", "x/..", ".", "./", "a/\0b"sv, "a/b:c", "a/\x01b",
    };
    for (std::string_view name : refused)
        EXPECT_FALSE(UserFilePath("/data", name).has_value()) << name;
    EXPECT_FALSE(UserFilePath("", "config.ini").has_value()) << "no folder";
}

// Single names from outside (a user name, an entry of a data file), with and without a trailing
// separator on the folder.
TEST(UserFilePath, SingleOutsideNamesNeverEscapeTheirFolder)
{
    struct Case
    {
        const char* name;
        const char* path; // "" when refused
    };
    const Case cases[] = {
        {"profile_Bob.dat", "/data/profile_Bob.dat"},
        {"\xC8\xE2\xE0\xED.dat", "/data/\xC8\xE2\xE0\xED.dat"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"../x", ""},
        {"a\\..\\..\\x", ""},
        {"/etc/passwd", ""},
        {"c:x", ""},
        {"a\nb", ""},
        {"..dat", "/data/..dat"},
    };
    for (const auto& c : cases) {
        for (const char* folder : {"/data", "/data/"}) {
            const auto path = UserFilePath(folder, c.name);
            // A refusal is turned into "" here, so it matches rows whose path is empty.
            EXPECT_EQ(path.value_or(""), c.path) << folder << " " << c.name;
        }
    }
}

} // namespace
