// Outside text as a message quotes it: whole up to 80 characters, else cut there with an
// ellipsis; control characters escaped, and in UTF-8 every byte that is no character's.
#include "platform/sys/Excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

TEST(Excerpt, Utf8TextIsCutAfterEightyCharactersWithItsControlsEscaped)
{
    const std::string a80(80, 'a');
    const std::string e40 = [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += "\xC3\xA9"; // é, one character of two bytes
        return s;
    }();
    const struct
    {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"empty", "", ""},
        {"short", "screen MainMenu", "screen MainMenu"},
        {"eighty characters, whole", a80, a80},
        {"eighty-one characters, cut", a80 + "b", a80 + kEllipsis},
        {"a megabyte, cut", std::string(1 << 20, 'x'), std::string(80, 'x') + kEllipsis},
        {"two-byte characters count once", e40 + e40 + "z", e40 + e40 + kEllipsis},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"NUL, escape and delete", std::string("a\0b\x1B[2J\x7F", 8), "a\\x00b\\x1B[2J\\x7F"},
        {"a C1 control character",
         "a\xC2\x9B"
         "b",
         "a\\x9Bb"},
        {"bytes of no character",
         "\xFF\xFE\x80"
         "ok\xC3",
         "\\xFF\\xFE\\x80ok\\xC3"},
        {"an overlong form and a surrogate", "\xC0\x80\xED\xA0\x80", "\\xC0\\x80\\xED\\xA0\\x80"},
        {"a character beyond 16 bits stands", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
        // An escape counts as the characters it is written with: 20 of them fill the 80.
        {"escapes fill the length", std::string(30, '\0'),
         [] {
             std::string s;
             for (int i = 0; i < 20; ++i)
                 s += "\\x00";
             return s + kEllipsis;
         }()},
        {"an escape that would not fit is left out whole", std::string(79, 'a') + "\x01",
         std::string(79, 'a') + kEllipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plat::ExcerptUtf8(c.text), c.quoted);
    }
}

TEST(Excerpt, WideAndCodePageTextAreQuotedTheSameWay)
{
    EXPECT_EQ(plat::ExcerptWide(L"short"), L"short");
    EXPECT_EQ(plat::ExcerptWide(std::wstring(81, L'\x0416')), std::wstring(80, L'\x0416') + L"\u2026");
    EXPECT_EQ(plat::ExcerptWide(std::wstring(L"a\0\x1B\x85\x9F\xA0z", 7)), L"a\\x00\\x1B\\x85\\x9F\xA0z");
    // In the code page the ellipsis is 0x85; its letters stand, and 0x98 (U+0098) is a control.
    EXPECT_EQ(plat::ExcerptCp1251(std::string(100, '\xC6')), std::string(80, '\xC6') + "\x85");
    EXPECT_EQ(plat::ExcerptCp1251("\xE9\x80\x98\n"), "\xE9\x80\\x98\\n");
}

// A path keeps its start and its end, where the file's name is: a folder of the environment's
// thousands of characters does not hide which file it is.
TEST(Excerpt, ALongPathKeepsItsStartAndTheEndFromASeparatorOn)
{
    const std::string e = "\x85"; // the code page's ellipsis
    const std::string a80 = "/" + std::string(79, 'a');
    const struct
    {
        const char* what;
        std::string path;
        std::string quoted;
    } cases[] = {
        {"short, whole", "/home/\xC8\xE2\xE0\xED/.local/share/Quorvale/config.ini",
         "/home/\xC8\xE2\xE0\xED/.local/share/Quorvale/config.ini"},
        {"eighty characters, whole", a80, a80},
        {"a control character of a short path escaped", "/tmp/\x1B[2J/Quorvale", "/tmp/\\x1B[2J/Quorvale"},
        {"thousands of characters and an escape in the folder",
         "/tmp/" + std::string(5300, 'x') + "\x1B[2J/Quorvale/users.dat",
         "/tmp/" + std::string(15, 'x') + e + "/Quorvale/users.dat"},
        {"the end from its first separator on",
         "/" + std::string(100, 'a') + "/" + std::string(30, 'b') + "/f\x1B.dat",
         "/" + std::string(19, 'a') + e + "/" + std::string(30, 'b') + "/f\\x1B.dat"},
        {"no separator in the end: its last sixty characters",
         "/" + std::string(100, 'a') + std::string(60, 'b'),
         "/" + std::string(19, 'a') + e + std::string(60, 'b')},
        {"an escape that would cross the start's end is left out whole",
         std::string(18, 'a') + "\x01" + std::string(100, 'c'),
         std::string(18, 'a') + e + std::string(60, 'c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plat::ExcerptPathCp1251(c.path), c.quoted);
    }
}

} // namespace
