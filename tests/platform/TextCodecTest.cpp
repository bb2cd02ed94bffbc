/*
 * Checks the conversions between Windows-1251 bytes, wide characters and UTF-8, along with the
 * case, comparison and space helpers built on them. Fixed pairs pin individual code points first,
 * then a round trip over the whole byte range shows that no two bytes collapse into one. Later
 * tests cover what cannot be mapped: a replacement character, -1 or U+FFFD, depending on the
 * direction. The tests share only a constant table, so their order does not matter.
 */
#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

struct CodePoint
{
    wchar_t wide;
    unsigned char byte;
};

// Positions in the code page: capitals from 0xC0, small letters from 0xE0, the rest by hand.
const CodePoint kCodePoints[] = {
    {L'\u0410', 0xC0}, {L'\u042F', 0xDF}, {L'\u0430', 0xE0}, {L'\u044F', 0xFF}, {L'\u0401', 0xA8},
    {L'\u0451', 0xB8}, {L'\u0490', 0xA5}, {L'\u0491', 0xB4}, {L'\u2116', 0xB9}, {L'\u20AC', 0x88},
    {L'\u00A0', 0xA0}, {L'\u2014', 0x97}, {L'\u0098', 0x98}, {L'A', 0x41},
};

TEST(TextCodec, KnownCodePoints)
{
    for (const auto& c : kCodePoints) {
        EXPECT_EQ(plat::Cp1251ToWideChar(c.byte), c.wide) << int(c.byte);
        // The result is an int so that -1 stays distinct from byte 0xFF, which is a real letter
        // here and must come back as 255.
        EXPECT_EQ(plat::WideCharToCp1251(c.wide), int(c.byte)) << int(c.byte);
    }
}

TEST(TextCodec, EveryByteSurvivesARoundTrip)
{
    // The string holds a zero byte and 0x98, which Windows-1251 leaves unassigned, so the codec
    // must go by length and give 0x98 a wide value of its own.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::wstring wide = plat::Cp1251ToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(plat::WideToCp1251(wide), all);
    EXPECT_EQ(plat::Utf8ToCp1251(plat::Cp1251ToUtf8(all)), all);
}

TEST(TextCodec, MissingCharactersBecomeTheReplacement)
{
    // CJK, Latin small e with acute, a surrogate half and a character above the BMP.
    EXPECT_EQ(plat::WideToCp1251(L"a\u4E2Db\u00E9"), "a?b?");
    EXPECT_EQ(plat::WideCharToCp1251(wchar_t(0xD800)), -1);
    // Where wchar_t has 16 bits the cast leaves 0xF600, which is not in the code page either, so
    // -1 holds on both widths.
    EXPECT_EQ(plat::WideCharToCp1251(wchar_t(0x1F600)), -1);
    EXPECT_EQ(plat::WideToCp1251(L"\u4E2D", '_'), "_");
}

TEST(TextCodec, CaseTablesCoverLatinAndCyrillic)
{
    struct Case
    {
        unsigned char lower, upper;
    };
    // The distance between the cases varies: 0x20 for 0xE0, 0x10 for 0xB8, 0x0F for 0xB4 and 1 for
    // 0xB3, so no single offset can replace the table.
    const Case cases[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xFF, 0xDF}, {0xB8, 0xA8},
                          {0xB4, 0xA5}, {0xB3, 0xB2}, {0x9A, 0x8A}, {0xA2, 0xA1}, {0xBF, 0xAF}};
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Cp1251ToUpper(c.lower), c.upper) << int(c.lower);
        EXPECT_EQ(plat::Cp1251ToLower(c.upper), c.lower) << int(c.upper);
        EXPECT_EQ(plat::Cp1251ToUpper(c.upper), c.upper);
        EXPECT_EQ(plat::Cp1251ToLower(c.lower), c.lower);
    }
    // Micro sign: its capital is Greek and not in the code page; digits and signs stay.
    for (unsigned char b : std::initializer_list<unsigned char>{0xB5, '1', '_', 0xB9}) {
        EXPECT_EQ(plat::Cp1251ToUpper(b), b);
        EXPECT_EQ(plat::Cp1251ToLower(b), b);
    }
    EXPECT_EQ(plat::Cp1251CompareNoCase("\xCF\xF0\xE8", "\xEF\xD0\xC8"), 0);
    EXPECT_LT(plat::Cp1251CompareNoCase("ab", "abc"), 0);
    EXPECT_GT(plat::Cp1251CompareNoCase("b", "A"), 0);
}

TEST(TextCodec, WideCase)
{
    EXPECT_EQ(plat::WideToUpper(L'\u0436'), L'\u0416');
    EXPECT_EQ(plat::WideToUpper(L'\u00FF'), L'\u0178');
    EXPECT_EQ(plat::WideToLower(L'\u0178'), L'\u00FF');
    // Final sigma shares its capital with the ordinary one, so lowering that capital gives U+03C3
    // and not the letter started from.
    EXPECT_EQ(plat::WideToUpper(L'\u03C2'), L'\u03A3');
    EXPECT_EQ(plat::WideToLower(L'\u03A3'), L'\u03C3');
    EXPECT_EQ(plat::WideToUpper(L'\u0131'), L'\u0131');
    EXPECT_EQ(plat::WideToUpper(L'\u017E'), L'\u017D');
    EXPECT_EQ(plat::WideToUpper(L'\u0101'), L'\u0100');
    EXPECT_EQ(plat::WideToLower(L'\u0406'), L'\u0456');
}

TEST(TextCodec, SpaceClasses)
{
    for (unsigned char b : std::initializer_list<unsigned char>{'\t', '\n', '\v', '\f', '\r', ' ', 0xA0})
        EXPECT_TRUE(plat::Cp1251IsSpace(b)) << int(b);
    for (unsigned char b : std::initializer_list<unsigned char>{'a', 0x00, 0x08, 0x0E, 0xAD, 0xC0})
        EXPECT_FALSE(plat::Cp1251IsSpace(b)) << int(b);
    EXPECT_TRUE(plat::WideIsSpace(L'\u3000'));
    EXPECT_FALSE(plat::WideIsSpace(L'\u200B'));
}

TEST(TextCodec, Utf8)
{
    struct Case
    {
        const char* utf8;
        std::wstring wide;
    };
    // Each malformed sequence yields a single U+FFFD, even the four-byte one. The split literals
    // keep the hex escape from swallowing the following A or b as another digit.
    const Case cases[] = {
        {"A\xD0\x90", L"A\u0410"},
        {"\xE2\x82\xAC", L"\u20AC"},
        {"\xC3", L"\uFFFD"},             // truncated
        {"\xC0\x80", L"\uFFFD"},         // overlong
        {"\xED\xA0\x80", L"\uFFFD"},     // surrogate
        {"\xF0\x9F\x98\x80", L"\uFFFD"}, // outside the BMP
        {"\xE2\x82"
         "A",
         L"\uFFFD"
         "A"}, // cut short, next byte kept
        {"\xFF"
         "b",
         L"\uFFFD"
         "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(plat::WideToUtf8(L"\u0410\u20AC"), "\xD0\x90\xE2\x82\xAC");
    EXPECT_EQ(plat::WideToUtf8(std::wstring(1, wchar_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(plat::Cp1251ToUtf8("\xC0\xB9"), "\xD0\x90\xE2\x84\x96");
}

} // namespace
