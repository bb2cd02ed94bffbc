/*
 * Pins the byte layout of Kit::Buffer and its two ways of decoding UTF-8. Writes append at the end
 * and leave the read position alone, so reads go through the bytes in the order they were stored.
 * Strings carry a 16-bit length before their bytes. ToWideString decodes the stored bytes and
 * keeps what came before the first bad sequence, while DecodeUtf8Char takes one character at a
 * time and reports how many bytes it used.
 */
#include "duzeze/appframework/core/Buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An empty buffer hands out a null pointer, which becomes an empty vector here so that results
// compare by value.
std::vector<uint8_t> Stored(const Kit::Buffer& b)
{
    const uint8_t* p = b.GetDataPtr();
    return p ? std::vector<uint8_t>(p, p + b.GetDataLen()) : std::vector<uint8_t>();
}

TEST(Buffer, WritesLittleEndianFieldsAndLengthPrefixedStrings)
{
    Kit::Buffer b;
    b.WriteShort(0x1234);
    // The extra parentheses keep the commas in the braces from being split into separate macro
    // arguments.
    EXPECT_EQ(Stored(b), (std::vector<uint8_t>{0x34, 0x12}));
    b.Clear();
    EXPECT_TRUE(b.WriteString("abc"));
    // Three characters give the length bytes 03 00, low byte first, and no terminating zero
    // follows the text.
    EXPECT_EQ(Stored(b), (std::vector<uint8_t>{0x03, 0x00, 0x61, 0x62, 0x63}));

    b.SeekFront();
    EXPECT_EQ(b.ReadString(), "abc");
    EXPECT_TRUE(b.AtEnd());
}

TEST(Buffer, ReadsShortBackFromItsBytes)
{
    Kit::Buffer b;
    const uint8_t bytes[] = {0x34, 0x12};
    b.SetData(bytes, 2);
    EXPECT_EQ(b.ReadShort(), 0x1234);
}

TEST(Buffer, ReadingPastTheEndGivesZeroAndKeepsThePosition)
{
    Kit::Buffer b;
    b.WriteByte(7);
    EXPECT_EQ(b.ReadByte(), 7);
    EXPECT_TRUE(b.AtEnd());
    // The zero looks the same as a stored zero byte, so only AtEnd tells a reader that the data
    // ran out.
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.ReadShort(), 0);
    // A byte written afterwards is read next: the position did not move past the end.
    b.WriteByte(9);
    EXPECT_FALSE(b.AtEnd());
    EXPECT_EQ(b.ReadByte(), 9);
}

TEST(Buffer, TruncatedStringIsZeroFilled)
{
    Kit::Buffer b;
    const uint8_t bytes[] = {0x05, 0x00, 'h', 'i'};
    b.SetData(bytes, sizeof bytes);
    // The length field promises 5 bytes but 2 follow, so three zeros fill the rest. The explicit 5
    // is needed because a plain literal would end at its first zero.
    EXPECT_EQ(b.ReadString(), std::string("hi\0\0\0", 5));
}

TEST(Buffer, RefusesAStringLongerThanItsLengthField)
{
    Kit::Buffer b;
    // 65536 needs 17 bits and the length field has 16. The refusal comes before anything is
    // stored, so the buffer stays empty; 65535 characters plus the 2 length bytes make 65537.
    EXPECT_FALSE(b.WriteString(std::string(65536, 'x')));
    EXPECT_EQ(b.GetDataLen(), 0u);
    EXPECT_TRUE(b.WriteString(std::string(65535, 'x')));
    EXPECT_EQ(b.GetDataLen(), 65537u);
    b.SeekFront();
    EXPECT_EQ(b.ReadString().size(), 65535u);
}

TEST(Buffer, EmptyBufferHasNoData)
{
    Kit::Buffer b;
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0u);
    EXPECT_TRUE(b.AtEnd());
}

struct WideCase
{
    std::vector<uint8_t> bytes;
    std::wstring expected;
};

class BufferToWideString : public testing::TestWithParam<WideCase>
{};

TEST_P(BufferToWideString, DecodesUpToTheFirstBadSequence)
{
    Kit::Buffer b;
    b.SetData(GetParam().bytes.data(), GetParam().bytes.size());
    EXPECT_EQ(b.ToWideString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buffer, BufferToWideString,
    testing::Values(WideCase{{0xEF, 0xBB, 0xBF, 0x41}, L"A"},         // mark dropped
                    WideCase{{0x41, 0xFF, 0x42}, L"A"},               // stops at a bad byte
                    WideCase{{0xC3, 0xA9, 0x62}, L"\u00E9b"},         // two-byte form
                    WideCase{{0xE2, 0x82, 0xAC}, L"\u20AC"},          // three-byte form
                    WideCase{{0x41, 0xEF, 0xBB, 0xBF}, L"A\uFEFF"},   // a later mark is kept
                    WideCase{{0x41, 0xE2, 0x82}, L"A"},               // cut short
                    WideCase{{0xF0, 0x9F, 0x98, 0x80}, L"\uF600"}));  // U+1F600 keeps 16 bits

// One input for DecodeUtf8Char; the length is both the expected return value and the distance the
// pointer moves.
struct Utf8Case
{
    const char* label;
    std::vector<uint8_t> bytes;
    int length;      // 0 = refused
    wchar_t value;
};

// GoogleTest finds this through the namespace of Utf8Case and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }

class Utf8 : public testing::TestWithParam<Utf8Case>
{};

TEST_P(Utf8, DecodesOneCharacterOrRefuses)
{
    const auto& c = GetParam();
    const uint8_t* p = c.bytes.data();
    wchar_t out = L'?';
    const int n = DecodeUtf8Char(p, c.bytes.size(), out);
    EXPECT_EQ(n, c.length) << c.label;
    // The pointer is taken by reference and moves past the character; with n at 0 it must stay
    // where it was.
    EXPECT_EQ(p, c.bytes.data() + n) << c.label;
    if (n > 0) {
        EXPECT_EQ(out, c.value) << c.label;
    }
}

// Overlong forms are refused though their bits give a value: E0 80 AF would be 0x2F, which fits
// one byte. The five-byte form is accepted, and its value 0x200000 keeps only the low 16 bits,
// hence 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    testing::Values(Utf8Case{"ascii", {0x41}, 1, L'A'}, Utf8Case{"e acute", {0xC3, 0xA9}, 2, 0xE9},
                    Utf8Case{"overlong nul", {0xC0, 0x80}, 0, 0},
                    Utf8Case{"overlong three", {0xE0, 0x80, 0xAF}, 0, 0},
                    Utf8Case{"surrogate D800", {0xED, 0xA0, 0x80}, 0, 0},
                    Utf8Case{"FFFE", {0xEF, 0xBF, 0xBE}, 0, 0}, Utf8Case{"FFFF", {0xEF, 0xBF, 0xBF}, 0, 0},
                    Utf8Case{"bad continuation", {0xC3, 0x41}, 0, 0},
                    Utf8Case{"lone continuation", {0x80}, 0, 0},
                    Utf8Case{"five bytes", {0xF8, 0x88, 0x80, 0x80, 0x80}, 5, 0x0000},
                    Utf8Case{"six-byte lead", {0xFC, 0x80, 0x80, 0x80, 0x80, 0x80}, 0, 0},
                    Utf8Case{"cut short", {0xE2, 0x82}, 0, 0}, Utf8Case{"nothing", {}, 0, 0}));

} // namespace
