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
    const std::string_view refused[] = {
        "", "/x", "\\x", "c:x", "C:\\x", "..", "a/../../x", "a\\..\\b", "../x", "x/..", ".", "./", "a/\0b"sv, "a/b:c", "a/\x01b",
    };
    for (std::string_view name : refused)
        EXPECT_FALSE(UserFilePath("/data", name).has_value()) << name;
    EXPECT_FALSE(UserFilePath("", "config.ini").has_value()) << "no folder";
}

} // namespace
