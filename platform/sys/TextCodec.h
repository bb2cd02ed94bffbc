// The program's single-byte code page (Windows-1251), its case and space tables, wide-character
// case mapping, and UTF-8 for the operating-system boundary (file names, window title, stderr).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The wide character of one code-page byte. Every byte has one (0x98, unassigned in the code
// page, maps to U+0098 so that any byte string survives a round trip).
wchar_t Cp1251ToWideChar(unsigned char byte);
// The code-page byte of a wide character, or -1 when the code page lacks it.
int WideCharToCp1251(wchar_t ch);

// Whole strings. A wide character the code page lacks becomes `replacement`.
std::wstring Cp1251ToWide(std::string_view text);
std::string WideToCp1251(std::wstring_view text, char replacement = '?');

// Case mapping and space class of code-page text: Latin and Cyrillic letters map, everything else
// stays. Space: tab, line feed, vertical tab, form feed, carriage return, blank and no-break space.
unsigned char Cp1251ToUpper(unsigned char byte);
unsigned char Cp1251ToLower(unsigned char byte);
bool Cp1251IsSpace(unsigned char byte);
// Compares after lower-casing each byte: <0, 0 or >0 like strcmp.
int Cp1251CompareNoCase(std::string_view a, std::string_view b);

// Case mapping of wide characters (Latin, Latin-1, Latin Extended-A, Greek, Cyrillic) and the
// Unicode space class.
wchar_t WideToUpper(wchar_t ch);
wchar_t WideToLower(wchar_t ch);
bool WideIsSpace(wchar_t ch);

// UTF-8. Decoding replaces malformed sequences and characters outside the Basic Multilingual
// Plane with U+FFFD; encoding writes surrogates and characters above U+10FFFF as U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// What DecodeUtf8Char gives for bytes that are not a well-formed character.
inline constexpr uint32_t kNotUtf8 = 0xFFFFFFFFu;
// The UTF-8 character at the start of `bytes` (not empty): its length in bytes, with its code
// point in `c`. Bytes that are no well-formed character (a stray continuation byte, an overlong
// form, a surrogate, past U+10FFFF, a sequence cut short) give kNotUtf8 and the length of the lead
// byte and the continuation bytes that follow it, so that decoding goes on after them.
size_t DecodeUtf8Char(std::string_view bytes, uint32_t& c);
std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text, char replacement = '?');

} // namespace plat
