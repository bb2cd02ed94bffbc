/*
 * Exercises the shared helpers for parsing numbers, converting and formatting text, handling paths
 * and working on folders. Most tests walk a table of inputs and expected results, and where a
 * helper has narrow and wide forms, several tables feed the same text to both so that they cannot
 * drift apart. Narrow text is in the program's code page, so bytes above 0x7F stand for Cyrillic
 * letters. The file tests at the end work on real folders through a fixture that creates and
 * removes its own root.
 */
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// The value is checked for refused texts too, where it must be 0.
struct IntCase
{
    const char* text;
    bool ok;
    int32_t value;
};

TEST(CommonParse, ParseInt)
{
    // In the accepted hexadecimal rows the x is the second character, so "-x1F" is -31 while
    // "-0x1F" and "x1F" are refused. A lone sign or prefix counts as 0. For the wrapping rows,
    // 4294967297 is 2^32 + 1 and leaves 1.
    const IntCase cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-45", true, -45},
        {"0X10", true, 16},
        {"0x1F", true, 31},
        {"0xff", true, 255},
        {"-x1F", true, -31},
        {"x1F", false, 0},
        {"-0x1F", false, 0},
        {"1x", false, 0},
        {"12a", false, 0},
        {"", false, 0},
        {"-", true, 0},
        {"0x", true, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+1", false, 0},
        {"0xG", false, 0},
        // Wraps modulo 2^32 instead of overflowing.
        {"2147483648", true, INT32_MIN},
        {"4294967297", true, 1},
        {"-2147483648", true, INT32_MIN},
    };
    for (const auto& c : cases) {
        // Starting from 77 shows that a refused text sets the output to 0 rather than leaving the
        // old value.
        int32_t v = 77;
        EXPECT_EQ(ParseInt(std::string(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        int32_t w = 77;
        // Widening char by char is enough because the texts in the table are plain ASCII.
        std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(ParseInt(wide, w), c.ok) << c.text;
        EXPECT_EQ(w, c.value) << c.text;
    }
}

TEST(CommonParse, ParseDouble)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Digits may be missing on either side of the point, or altogether as in "." and "-", which
    // give 0. Exponents, a plus sign and surrounding blanks are refused, as is a sign after the
    // point.
    const Case cases[] = {
        {"-1.25", true, -1.25}, {"0.5", true, 0.5}, {"3.", true, 3.0}, {"12", true, 12.0},
        {".", true, 0.0},       {"-", true, 0.0},   {"1e5", false, 0}, {"", false, 0},
        {"1.2.3", false, 0},    {"1.-2", false, 0}, {"+1", false, 0},  {" 1", false, 0},
        {".75", true, 0.75},
    };
    for (const auto& c : cases) {
        double v = 9.0;
        EXPECT_EQ(ParseDouble(std::string(c.text), v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        double w = 9.0;
        std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(ParseDouble(wide, w), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(w, c.value) << c.text;
    }
}

// The literals are cut before the final 1 because a hexadecimal escape takes in every hex digit
// that follows it: "\xB91" would be read as one escape too large for a char.
TEST(CommonText, CodePageConversions)
{
    // "Привет, Ёж №1" in the program's code page and as wide text.
    const std::string narrow = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9"
                               "1";
    const std::wstring wide = L"\u041F\u0440\u0438\u0432\u0435\u0442, \u0401\u0436 \u2116"
                              "1";
    EXPECT_EQ(ToWide(narrow), wide);
    EXPECT_EQ(ToNarrow(wide), narrow);
    EXPECT_EQ(ToNarrow(ToWide(narrow)), narrow);
    // A character the code page lacks becomes '?', never an empty result.
    EXPECT_EQ(ToNarrow(L"Bob\u4E2D"), "Bob?");
    // Each character that cannot be converted gives its own '?', so the length of the text is
    // kept.
    EXPECT_EQ(ToNarrow(L"\u00E9\u00E8"), "??");
    EXPECT_EQ(ToNarrow(L""), "");
}

TEST(CommonText, CaseMapping)
{
    // Most Cyrillic pairs lie 0x20 apart, as 0xE0 and 0xC0 do, but 0xB8 and 0xA8 are only 0x10
    // apart. A mapping by one fixed offset would get that letter wrong.
    EXPECT_EQ(ToUpper(std::string("abc \xE0\xFF\xB8 1")), "ABC \xC0\xDF\xA8 1");
    EXPECT_EQ(ToLower(std::string("ABC \xC0\xDF\xA8 1")), "abc \xE0\xFF\xB8 1");
    EXPECT_EQ(ToUpper(std::wstring(L"abc \u0436\u0451")), L"ABC \u0416\u0401");
    EXPECT_EQ(ToLower(std::wstring(L"ABC \u0416\u0401")), L"abc \u0436\u0451");
    EXPECT_EQ(CopyWide(L"x\u0436"), L"x\u0436");
}

TEST(CommonText, Trim)
{
    EXPECT_EQ(Trim(std::string("  a b  ")), "a b");
    // The byte 0xA0 is the no-break space of the code page and is trimmed like a blank; the wide
    // form also trims U+3000, the ideographic space.
    EXPECT_EQ(Trim(std::string("\t\r\n x\xA0")), "x");
    EXPECT_EQ(Trim(std::string("   ")), "");
    EXPECT_EQ(Trim(std::string("")), "");
    EXPECT_EQ(Trim(std::wstring(L" \u3000w ")), L"w");
}

TEST(CommonText, FormatWithCommas)
{
    struct Case
    {
        int32_t n;
        const wchar_t* text;
    };
    // Commas are placed every three digits from the right, so 1234567 becomes 1,234,567. A
    // negative number gives an empty text instead of a signed one.
    const Case cases[] = {{0, L"0"},
                          {7, L"7"},
                          {999, L"999"},
                          {1000, L"1,000"},
                          {123456, L"123,456"},
                          {1234567, L"1,234,567"},
                          {INT32_MAX, L"2,147,483,647"},
                          {-1, L""},
                          {INT32_MIN, L""}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatWithCommas(c.n), c.text) << c.n;
}

TEST(CommonText, DecodeXmlEntities)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* out;
    };
    // An ampersand with no semicolon after it is copied as it stands. With one, "&D;" and even
    // "&;" shrink to a bare ampersand, and the name and semicolon are lost.
    const Case cases[] = {
        {L"&amp;&amp;", L"&&"},
        {L"a &lt;b&gt; &quot;c&apos;", L"a <b> \"c'"},
        {L"x&D;y", L"x&y"},
        {L"&nbsp;", L" "},
        {L"1&cr;2&#xA;3&#xD;", L"1\n2\n3\r"},
        {L"a & b", L"a & b"},
        {L"tail &amp", L"tail &amp"},
        {L"&AMP;", L"&"},
        {L"&;", L"&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeXmlEntities(c.in), c.out);
}

TEST(CommonText, StringFindNoCase)
{
    struct Case
    {
        const char* haystack;
        const char* needle;
        int32_t index;
    };
    // An empty needle is found at 0, except in an empty haystack, where the result is -1. In the
    // last row the bytes E2 E5, the lower-case forms of C2 C5, begin at index 3.
    const Case cases[] = {
        {"hello world", "WORLD", 6},
        {"hello world", "world", 6},
        {"abc", "", 0},
        {"", "", -1},
        {"", "a", -1},
        {"abc", "abcd", -1},
        {"aab", "AB", 1},
        {"\xEF\xF0\xE8\xE2\xE5\xF2", "\xC2\xC5", 3}, // Cyrillic letters match across case
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringFindNoCase(c.haystack, c.needle), c.index) << c.haystack;
    EXPECT_EQ(StringCompareNoCase("Config.INI", "config.ini"), 0);
    EXPECT_NE(StringCompareNoCase("a", "b"), 0);
}

// Covers flags, widths and length modifiers. In the %hd case 70000 keeps its low 16 bits: 70000 -
// 65536 = 4464.
TEST(CommonFormat, NarrowFormatting)
{
    EXPECT_EQ(FormatString("%d-%s-%5.2f|%-4s|%4s|%c", 42, "ab", 3.14159, "x", "y", 'z'),
              "42-ab- 3.14|x   |   y|z");
    EXPECT_EQ(FormatString("%x %X %o %u %%", 255u, 255u, 8u, 4000000000u), "ff FF 10 4000000000 %");
    // %hd narrows the int it is given, as printf does (the compiler's format check would flag it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    EXPECT_EQ(FormatString("%lld %ld %hd", -5LL, 7L, 70000), "-5 7 4464");
#pragma GCC diagnostic pop
    // The width of 8 includes the sign, and the zeros go between the sign and the digits.
    EXPECT_EQ(FormatString("%08.3f", -1.5), "-001.500");
    // Each star takes an int from the arguments before the value itself: 4 is the width for 7, and
    // 2 cuts "abcdef" to "ab".
    EXPECT_EQ(FormatString("%*d|%.*s", 4, 7, 2, "abcdef"), "   7|ab");
    // Wide text in a narrow format is converted to the code page.
    EXPECT_EQ(FormatString("%ls/%S", L"\u0416", L"\u0401"), "\xC6/\xA8");
    // A null string pointer is printed as a fixed word instead of being read.
    EXPECT_EQ(FormatString(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)");
    // Far longer than any fixed buffer.
    std::string big(5000, 'q');
    EXPECT_EQ(FormatString("<%s>", big.c_str()), "<" + big + ">");
}

// Texts from data files: only the first "%d" becomes the number, everything else stays.
TEST(CommonFormat, SubstituteNumberReplacesOnlyTheFirstD)
{
    struct Case
    {
        const char* text;
        int32_t value;
        const char* expected;
    };
    // The text is never treated as a format: "%s%n" comes back unchanged, and "100%%" keeps both
    // percent signs. Given to printf, such a text would make it fetch arguments nobody passed.
    const Case cases[] = {
        {"%s%n", 5, "%s%n"}, {"%d%d", 2, "2%d"}, {"%", 7, "%"}, {"no number", 3, "no number"},
        {"(%d left)", -4, "(-4 left)"}, {"100%% %d", 1, "100%% 1"}, {"", 9, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, SubstituteNumber(std::string(c.text), c.value)) << c.text;
        // The expected texts are ASCII, so copying them char by char gives the wide form.
        const std::string narrow = c.expected;
        EXPECT_EQ(std::wstring(narrow.begin(), narrow.end()),
                  SubstituteNumber(std::wstring(c.text, c.text + std::char_traits<char>::length(c.text)), c.value))
            << c.text;
    }
}

TEST(CommonFormat, WideFormattingTakesWideStrings)
{
    struct Case
    {
        std::wstring got;
        std::wstring expected;
    };
    const std::wstring key = L"\u043A\u043B\u044E\u0447";
    const std::wstring long200(200, L'\u044F');
    // In a wide format %s means a wide string and %S a narrow one, the Microsoft convention;
    // standard C reads %s as narrow in both. The shift gives 2^40, too large for 32 bits, which is
    // why it goes through %I64d.
    const Case cases[] = {
        {FormatString(L"%s=%d", key.c_str(), 5), key + L"=5"},
        {FormatString(L"%ls", key.c_str()), key},
        {FormatString(L"%s", long200.c_str()), long200},
        {FormatString(L"[%-6s]", L"ab"), L"[ab    ]"},
        {FormatString(L"[%.1s]", L"ab"), L"[a]"},
        // Narrow arguments through %S and %hs are read in the code page.
        {FormatString(L"%S|%hs", "\xC0", "\xE6"), L"\u0410|\u0436"},
        {FormatString(L"%c%C%hc", L'\u0416', 'a', '\xE0'), L"\u0416a\u0430"},
        {FormatString(L"%d%%%u %.1f %I64d", -3, 3u, 0.25, 1LL << 40), L"-3%3 0.2 1099511627776"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // The index refers to the 200-character row, so a row added above it has to move this number
    // too.
    EXPECT_EQ(cases[2].got.size(), 200u);
}

TEST(CommonPath, ResolveRelativePath)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* result;
    };
    // Each ".." removes the last name of the base: from C:\game\bin one step up leaves C:\game,
    // then data\x.png is added. A leading backslash keeps only the drive of the base, and a path
    // with its own drive or a leading '/' ignores the base.
    const Case cases[] = {
        {"..\\data\\x.png", "C:\\game\\bin", "C:\\game\\data\\x.png"},
        {"\\pics\\a.png", "C:\\game", "C:\\pics\\a.png"},
        {"x/y.txt", "data", "data/x/y.txt"},
        {"./a/./b.txt", "res/", "res/a/b.txt"},
        {"D:\\other.txt", "C:\\game", "D:\\other.txt"},
        {"../../b", "a", "../b"},            // the folder ran out: further ".." stay
        {"../x", "../", "../../x"},          // the last name is itself ".."
        {"a/b\\c", "base", "base\\a\\b\\c"}, // any '\' picks '\' for the result
        {"x.txt", "", "x.txt"},
        {"/abs/y", "base", "/abs/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveRelativePath(c.path, c.base), c.result) << c.path << " on " << c.base;
}

TEST(CommonPath, NamesAndSlashes)
{
    // Only the last extension goes, so name.tar.gz becomes name.tar. A dot in a folder name, as in
    // a.b/c, is not taken for an extension.
    EXPECT_EQ(GetFileName("dir\\name.tar.gz", true), "name.tar");
    EXPECT_EQ(GetFileName("dir\\name.tar.gz"), "name.tar.gz");
    EXPECT_EQ(GetFileName("a.b/c", true), "c");
    EXPECT_EQ(GetFileName("plain"), "plain");
    EXPECT_EQ(GetFileName("a/b\\c.x", true), "c");
    EXPECT_EQ(GetFileDirectory("a/b\\c.x"), "a/b");
    // The separator that is kept is the one found in the path, not a preferred one.
    EXPECT_EQ(GetFileDirectory("a/b\\c.x", true), "a/b\\");
    EXPECT_EQ(GetFileDirectory("c.x", true), "");
    EXPECT_EQ(RemoveTrailingSlash("a/"), "a");
    // One separator is removed per call, so the first of the two stays.
    EXPECT_EQ(RemoveTrailingSlash("a\\\\"), "a\\");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
    // The flag picks the kind of separator only when one has to be added; "a/" stays as it is. An
    // empty path stays empty, since a lone separator would turn it into the root.
    EXPECT_EQ(AddTrailingSlash("a", true), "a\\");
    EXPECT_EQ(AddTrailingSlash("a", false), "a/");
    EXPECT_EQ(AddTrailingSlash("a/", true), "a/");
    EXPECT_EQ(AddTrailingSlash("", true), "");
}

TEST(CommonPath, AppDataFolderGetsASeparator)
{
    SetAppDataFolder("/tmp/x");
    EXPECT_EQ(GetAppDataFolder(), "/tmp/x/");
    SetAppDataFolder("/tmp/y\\");
    EXPECT_EQ(GetAppDataFolder(), "/tmp/y\\");
    // The folder is held outside the test and outlives it, and this last call leaves it empty.
    SetAppDataFolder("");
    EXPECT_EQ(GetAppDataFolder(), "");
    EXPECT_FALSE(IsWindows9x());
    EXPECT_TRUE(IsWindowsVersion5OrLater());
}

// Gives each test a fresh folder below the build directory, so tests do not meet each other's
// files.
class CommonFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so the template must be a
        // writable array and not a pointer to a literal.
        char tmpl[] = QUORVALE_BINARY_DIR "/common_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    void TearDown() override { plat::RemoveTree(mRoot); }
    std::string mRoot;
};

TEST_F(CommonFiles, MakeAndDeleteTrees)
{
    // Both kinds of separator may be mixed in one path, and the missing parent folders are created
    // on the way.
    MakeDirectoryTree(mRoot + "\\one/two\\three");
    EXPECT_TRUE(plat::IsFolder(mRoot + "/one/two/three"));
    FILE* f = std::fopen((mRoot + "/one/two/f.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The fields are access time, then modification time. They differ by design of the check: only
    // a GetFileDate that reads the modification time returns 86400 * 365.
    utimbuf times{86400, 86400 * 365};
    ASSERT_EQ(utime((mRoot + "/one/two/f.txt").c_str(), &times), 0);
    EXPECT_EQ(GetFileDate(mRoot + "\\one\\two\\f.txt"), 86400 * 365);
    EXPECT_EQ(GetFileDate(mRoot + "/none.txt"), 0);

    // A link inside the tree pointing outside must not take the outside with it.
    MakeDirectoryTree(mRoot + "/keep");
    f = std::fopen((mRoot + "/keep/k.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The link sits inside the tree about to be deleted and its target outside, so a deletion that
    // followed links would remove k.txt.
    ASSERT_EQ(symlink((mRoot + "/keep").c_str(), (mRoot + "/one/two/link").c_str()), 0);

    // A trailing separator on the folder to delete is accepted.
    EXPECT_TRUE(DeleteDirectoryTree(mRoot + "/one/"));
    EXPECT_FALSE(plat::PathExists(mRoot + "/one"));
    EXPECT_TRUE(plat::IsFile(mRoot + "/keep/k.txt"));
    // The folder is already gone, which counts as a failure and not as a success with nothing to
    // do. The root and the empty path are refused outright, so a path that was built wrongly
    // cannot take the whole disk with it.
    EXPECT_FALSE(DeleteDirectoryTree(mRoot + "/one"));
    EXPECT_FALSE(DeleteDirectoryTree("/"));
    EXPECT_FALSE(DeleteDirectoryTree(""));
}

} // namespace
