// Code-page and UTF-8 conversion tables and routines.
#include "platform/sys/TextCodec.h"

#include <array>
#include <cstdint>
#include <vector>

namespace plat {
namespace {

// Bytes 0x80..0xFF of the code page; the lower half is ASCII.
constexpr uint16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

// Upper case of a wide character by rule (the lower-case table is built as its inverse).
uint32_t UpperByRule(uint32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // Nothing between 'z' and 0xB5 has a capital, so this range leaves early.
    if (c < 0xB5) return c;
    // 0xF7 is the division sign, not a letter; subtracting 0x20 would turn it into the
    // multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs of capital and small letter.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // In some runs the capital is the even code (0x101 gives 0x100), in others the odd one
        // (0x13A gives 0x139). The dotted and dotless i, 0x130 and 0x131, are no such pair and
        // stay, as do 0x138, 0x149, 0x178 and 0x17F, which lie in neither kind of run.
        bool evenUpper = (c >= 0x100 && c <= 0x137 && c != 0x130 && c != 0x131) || (c >= 0x14A && c <= 0x177);
        if (evenUpper && (c & 1)) return c - 1;
        if (oddUpper && !(c & 1)) return c - 1;
        return c;
    }
    // Final sigma is left out because 0x3C2 - 0x20 is 0x3A2, which is no letter; the next line
    // gives it the ordinary capital sigma.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c == 0x3C2) return 0x3A3; // final sigma
    if (c == 0x3AC) return 0x386;
    // The accented vowels lie at other distances from their capitals: 0x3AD - 0x25 is 0x388 here,
    // and 0x3CD - 0x3F is 0x38E below.
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    // The gaps between these ranges hold signs and combining marks (from 0x482) and a block that
    // does not follow the even-capital pattern (from 0x4C0); characters there stay unchanged.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF)) {
        return (c & 1) ? c - 1 : c;
    }
    return c;
}

// Direct lookups filled once by the constructor and only read afterwards, so threads can share
// them without a lock. The byte tables are derived from the wide ones, which keeps both kinds of
// case mapping in agreement.
struct Tables
{
    std::array<int16_t, 0x10000> fromWide{};
    std::vector<uint16_t> upper, lower;
    unsigned char narrowUpper[256];
    unsigned char narrowLower[256];

    Tables() : upper(0x10000), lower(0x10000)
    {
        // -1 marks characters the code page lacks. The loop below may call Cp1251ToWideChar
        // because that function reads only kHighHalf; one that went through GetTables would
        // re-enter the static's initialisation.
        fromWide.fill(-1);
        for (int b = 0; b < 256; ++b)
            fromWide[Cp1251ToWideChar(uint8_t(b))] = int16_t(b);
        // The identity mapping needs its own pass. 0xFF has its capital at the higher code 0x178,
        // so in a merged loop the later identity step for 0x178 would overwrite lower[0x178] =
        // 0xFF.
        for (uint32_t c = 0; c < 0x10000; ++c) {
            upper[c] = uint16_t(c);
            lower[c] = uint16_t(c);
        }
        for (uint32_t c = 0; c < 0x10000; ++c) {
            uint32_t u = UpperByRule(c);
            upper[c] = uint16_t(u);
            // Two small sigmas share the capital 0x3A3; skipping the final one makes its lower
            // case 0x3C3 whatever the loop order.
            if (u != c && c != 0x3C2) lower[u] = uint16_t(c);
        }
        for (int b = 0; b < 256; ++b) {
            wchar_t w = Cp1251ToWideChar(uint8_t(b));
            // Goes from byte to wide character, maps the case and comes back: 0xE0 is 0x430, its
            // capital is 0x410, and that is byte 0xC0. Where the way back gives -1, the byte keeps
            // its own value.
            int u = fromWide[upper[uint32_t(w)]];
            int l = fromWide[lower[uint32_t(w)]];
            narrowUpper[b] = uint8_t(u >= 0 ? u : b);
            narrowLower[b] = uint8_t(l >= 0 ? l : b);
        }
    }
};

const Tables& GetTables()
{
    // Never destroyed, so text can still be converted during the end of the process.
    static const Tables* tables = new Tables;
    return *tables;
}

void AppendUtf8(std::string& out, uint32_t c)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // For example 0x416 gives 0xD0 0x96: the upper bits 0x10 go into the lead byte and the low
        // six, 0x16, into the continuation byte.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

wchar_t Cp1251ToWideChar(unsigned char byte)
{
    return byte < 0x80 ? wchar_t(byte) : wchar_t(kHighHalf[byte - 0x80]);
}

int WideCharToCp1251(wchar_t ch)
{
    // The unsigned cast turns a negative wchar_t into a large number, so the range check below
    // rejects it before it can index the table.
    uint32_t c = uint32_t(ch);
    if (c < 0x80) return int(c);
    if (c > 0xFFFF) return -1;
    return GetTables().fromWide[c];
}

std::wstring Cp1251ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char ch : text)
        out += Cp1251ToWideChar(uint8_t(ch));
    return out;
}

std::string WideToCp1251(std::wstring_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        int b = WideCharToCp1251(ch);
        out += b >= 0 ? char(b) : replacement;
    }
    return out;
}

unsigned char Cp1251ToUpper(unsigned char byte)
{
    return GetTables().narrowUpper[byte];
}

unsigned char Cp1251ToLower(unsigned char byte)
{
    return GetTables().narrowLower[byte];
}

bool Cp1251IsSpace(unsigned char byte)
{
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0xA0;
}

int Cp1251CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ca = Cp1251ToLower(uint8_t(a[i]));
        int cb = Cp1251ToLower(uint8_t(b[i]));
        // Orders by lower-case byte value, not by alphabet: 0xB8 (U+0451) sorts before 0xE0
        // (U+0430), the first letter.
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

wchar_t WideToUpper(wchar_t ch)
{
    uint32_t c = uint32_t(ch);
    // The table covers 16 bits; anything above is returned unchanged.
    return c < 0x10000 ? wchar_t(GetTables().upper[c]) : ch;
}

wchar_t WideToLower(wchar_t ch)
{
    uint32_t c = uint32_t(ch);
    return c < 0x10000 ? wchar_t(GetTables().lower[c]) : ch;
}

bool WideIsSpace(wchar_t ch)
{
    uint32_t c = uint32_t(ch);
    // U+0085 is a space here, while byte 0x85 of the code page is the ellipsis and so is missing
    // from Cp1251IsSpace.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text)
        AppendUtf8(out, uint32_t(ch));
    return out;
}

size_t DecodeUtf8Char(std::string_view text, uint32_t& c)
{
    const uint32_t b = uint8_t(text[0]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    int extra;
    uint32_t min;
    if ((b & 0xE0) == 0xC0) {
        // `min` is the smallest code point that needs this length; a smaller result is an overlong
        // form. The bytes C0 80 decode to 0, below 0x80, and are refused at the end.
        extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, min = 0x10000;
    } else {
        c = kNotUtf8;
        return 1;
    }
    size_t j = 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= text.size() || (uint8_t(text[j]) & 0xC0) != 0x80) {
            // Resynchronise at the first byte that did not continue the sequence.
            c = kNotUtf8;
            // For E2 82 41 this returns 2, so the 41 is decoded next as a character of its own.
            return j;
        }
        c = (c << 6) | (uint8_t(text[j]) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kNotUtf8;
    return j;
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        // The length is at least 1 even for malformed bytes, so the loop always advances.
        i += DecodeUtf8Char(text.substr(i), c);
        out += wchar_t(c == kNotUtf8 || c > 0xFFFF ? 0xFFFD : c);
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        AppendUtf8(out, uint32_t(Cp1251ToWideChar(uint8_t(ch))));
    return out;
}

std::string Utf8ToCp1251(std::string_view text, char replacement)
{
    // Malformed input becomes U+FFFD on the way, which the code page lacks, so it ends up as
    // `replacement` too.
    return WideToCp1251(Utf8ToWide(text), replacement);
}

} // namespace plat
