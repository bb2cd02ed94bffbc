// Text, number, path and file helpers.
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace {

// Never destroyed: exit-time work (the leak report) may still ask for it.
std::string& AppDataFolder()
{
    static std::string* folder = new std::string;
    return *folder;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Reads an optional minus and then decimal digits, or hexadecimal ones after "0x". Blanks, a plus
// sign and trailing text make it fail, and value is then 0 because it is cleared first and set
// only on success.
template <class C> bool ParseIntT(const std::basic_string<C>& text, int32_t& value)
{
    value = 0;
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == C('-')) {
        negative = true;
        i = 1;
    }
    // Unsigned arithmetic: an over-long number wraps instead of overflowing a signed type.
    uint32_t v = 0;
    uint32_t radix = 10;
    for (; i < text.size(); ++i) {
        C c = text[i];
        uint32_t digit;
        if (c >= C('0') && c <= C('9')) {
            digit = uint32_t(c - C('0'));
        } else if (radix == 10 && (c == C('x') || c == C('X')) && i == 1 && v == 0) {
            // The x counts only at index 1 after a zero, so "0x1F" gives 31 while "10x2" fails.
            // The radix test keeps a second x from being accepted.
            radix = 16;
            continue;
        } else if (radix == 16 && c >= C('a') && c <= C('f')) {
            digit = uint32_t(c - C('a')) + 10;
        } else if (radix == 16 && c >= C('A') && c <= C('F')) {
            digit = uint32_t(c - C('A')) + 10;
        } else {
            return false;
        }
        v = v * radix + digit;
    }
    // Negating while still unsigned gives "-2147483648" its exact value: 0x80000000 stays the same
    // and converts to the lowest int32_t.
    if (negative) v = 0u - v;
    value = int32_t(v);
    return true;
}

// Reads an optional minus, digits and at most one point; a second point, an exponent or a blank
// makes it fail with value left at 0. The point is fixed, so the C locale has no influence.
template <class C> bool ParseDoubleT(const std::basic_string<C>& text, double& value)
{
    value = 0.0;
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == C('-')) {
        negative = true;
        i = 1;
    }
    double v = 0.0;
    for (; i < text.size(); ++i) {
        C c = text[i];
        if (c == C('.')) {
            ++i;
            break;
        }
        if (c < C('0') || c > C('9')) return false;
        v = v * 10.0 + double(c - C('0'));
    }
    // Each digit after the point weighs a tenth of the one before: "1.25" adds 2 * 0.1 and 5 *
    // 0.01 to 1.
    double scale = 0.1;
    for (; i < text.size(); ++i) {
        C c = text[i];
        if (c < C('0') || c > C('9')) return false;
        v += double(c - C('0')) * scale;
        scale /= 10.0;
    }
    value = negative ? -v : v;
    return true;
}

// ---- printf-style formatting ------------------------------------------------------------------

struct Spec
{
    std::string flags;
    // -1 stands for "not given", here and in precision. A precision of 0 is a real one: it cuts a
    // string to nothing.
    int width = -1;
    int precision = -1;
    std::string length; // "", "hh", "h", "l", "ll", "L", "j", "z", "t", "w", "I64", "I32", "I"
    char conv = 0;
};

// A va_list may be an array type, which changes how it behaves as a parameter. Inside a struct it
// can go to the helpers by reference, so what they fetch also advances the list Format goes on
// reading.
struct ArgList
{
    va_list ap;
};

// Widens byte by byte without a code page, so it suits only ASCII text such as the output of
// CFormat.
template <class C> void AppendAscii(std::basic_string<C>& out, const std::string& s)
{
    for (char c : s)
        out += C(static_cast<unsigned char>(c));
}

// Formats one conversion of plain C meaning with the C library into narrow (ASCII) text.
template <class T> std::string CFormat(const Spec& s, const char* lengthAndConv, T value)
{
    // Rebuilds a format from the parsed parts. The type of value must match lengthAndConv, since
    // snprintf trusts the format: "lld" goes with long long, "Lf" with long double.
    std::string f = "%" + s.flags;
    if (s.width >= 0) f += std::to_string(s.width);
    if (s.precision >= 0) {
        f += '.';
        f += std::to_string(s.precision);
    }
    f += lengthAndConv;
    // The first call only measures. The buffer gets one more byte for the terminator that the
    // second call writes, and the resize then drops it. An error or an empty result gives an empty
    // string.
    int n = std::snprintf(nullptr, 0, f.c_str(), value);
    if (n <= 0) return {};
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), f.c_str(), value);
    out.resize(size_t(n));
    return out;
}

// Cuts the text to the precision first and then fills with blanks to the width: "abcdef" under
// "%-6.3s" becomes "abc" and three blanks. Sizes count characters of the output type, so callers
// convert the text before they call this.
template <class C> void AppendPadded(std::basic_string<C>& out, const Spec& s, std::basic_string_view<C> text)
{
    if (s.precision >= 0 && size_t(s.precision) < text.size()) text = text.substr(0, size_t(s.precision));
    size_t pad = (s.width > 0 && size_t(s.width) > text.size()) ? size_t(s.width) - text.size() : 0;
    bool left = s.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, C(' '));
    out.append(text);
    if (left) out.append(pad, C(' '));
}

// The unnamed pointer is never read; its type selects the overload for the output character type,
// so the template code can pass a null C*.
std::string ConvertText(std::string_view narrow, char*)
{
    return std::string(narrow);
}
std::wstring ConvertText(std::string_view narrow, wchar_t*)
{
    return plat::Cp1251ToWide(narrow);
}
std::string ConvertText(std::wstring_view wide, char*)
{
    return plat::WideToCp1251(wide);
}
std::wstring ConvertText(std::wstring_view wide, wchar_t*)
{
    return std::wstring(wide);
}

// Wide formats come from code written for 32-bit 'long': there 'l' reads a 32-bit integer, which
// also reads a 64-bit long argument correctly for every value that fits.
template <class C> std::string IntLength(const Spec& s)
{
    if constexpr (sizeof(C) != 1) {
        if (s.length == "l") return "";
    }
    return s.length;
}

template <class C> void FormatSigned(std::basic_string<C>& out, const Spec& s, ArgList& a)
{
    // The argument is fetched in the type it was passed as, with char and short promoted to int,
    // and then narrowed: "%hhd" with 300 prints 44. Fetching a wrong size would put the later
    // arguments out of step.
    long long v;
    const std::string l = IntLength<C>(s);
    if (l == "hh")
        v = static_cast<signed char>(va_arg(a.ap, int));
    else if (l == "h")
        v = static_cast<short>(va_arg(a.ap, int));
    else if (l == "l")
        v = va_arg(a.ap, long);
    else if (l == "ll" || l == "I64" || l == "q")
        v = va_arg(a.ap, long long);
    else if (l == "j")
        v = va_arg(a.ap, intmax_t);
    else if (l == "z" || l == "I")
        v = va_arg(a.ap, ptrdiff_t);
    else if (l == "t")
        v = va_arg(a.ap, ptrdiff_t);
    else
        v = va_arg(a.ap, int);
    // After widening, one conversion serves all lengths; the length letters in the Spec are not
    // used by CFormat.
    AppendAscii(out, CFormat(s, "lld", v));
}

template <class C> void FormatUnsigned(std::basic_string<C>& out, const Spec& s, ArgList& a)
{
    // Narrowing before widening matters for the hexadecimal forms: "%hhx" with 0x1FF prints ff.
    unsigned long long v;
    const std::string l = IntLength<C>(s);
    if (l == "hh")
        v = static_cast<unsigned char>(va_arg(a.ap, unsigned));
    else if (l == "h")
        v = static_cast<unsigned short>(va_arg(a.ap, unsigned));
    else if (l == "l")
        v = va_arg(a.ap, unsigned long);
    else if (l == "ll" || l == "I64" || l == "q")
        v = va_arg(a.ap, unsigned long long);
    else if (l == "j")
        v = va_arg(a.ap, uintmax_t);
    else if (l == "z" || l == "I" || l == "t")
        v = va_arg(a.ap, size_t);
    else
        v = va_arg(a.ap, unsigned);
    const char* conv = s.conv == 'u' ? "llu" : s.conv == 'o' ? "llo" : s.conv == 'x' ? "llx" : "llX";
    AppendAscii(out, CFormat(s, conv, v));
}

// Whether a %s/%c conversion takes the wide kind of argument, by the format's own character type.
template <class C> bool TakesWide(const Spec& s)
{
    // A length prefix decides before the letter's case does. Without one, lower case takes the
    // format's own character kind and upper case the other: "%s" is narrow in a narrow format and
    // wide in a wide one, while "%hs" is narrow in both.
    bool upper = s.conv == 'S' || s.conv == 'C';
    if (s.length == "l" || s.length == "w") return true;
    if (s.length == "h") return false;
    if constexpr (sizeof(C) == 1)
        return upper;
    else
        return !upper;
}

// Copies plain text and handles each '%' in the order flags, width, precision, length, conversion
// letter. Arguments must be fetched in exactly the order the format names them, a '*' before the
// value it applies to. A null format gives an empty string.
template <class C> std::basic_string<C> Format(const C* format, va_list args)
{
    std::basic_string<C> out;
    if (!format) return out;
    ArgList a;
    // Works on a copy, so the caller's list is not advanced and stays the caller's to end.
    va_copy(a.ap, args);
    const C* p = format;
    while (*p) {
        if (*p != C('%')) {
            out += *p++;
            continue;
        }
        // Remembers the '%' so that an unfinished or unknown conversion can be copied out as
        // written.
        const C* start = p++;
        Spec s;
        while (*p == C('-') || *p == C('+') || *p == C(' ') || *p == C('#') || *p == C('0') ||
               *p == C('\'')) {
            s.flags += char(*p++);
        }
        if (*p == C('*')) {
            int w = va_arg(a.ap, int);
            // A negative '*' width means left-aligned with its absolute value. INT32_MIN has no
            // positive counterpart in an int, so the largest int takes its place.
            if (w < 0) {
                s.flags += '-';
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            s.width = w;
            ++p;
        } else {
            while (*p >= C('0') && *p <= C('9')) {
                s.width = (s.width < 0 ? 0 : s.width);
                // Further digits are skipped once the width reaches 100000000, so it is at most
                // 999999999 and the multiplication cannot overflow an int.
                if (s.width < 100000000) s.width = s.width * 10 + int(*p - C('0'));
                ++p;
            }
        }
        if (*p == C('.')) {
            ++p;
            // A point without digits means precision 0, as in C.
            s.precision = 0;
            if (*p == C('*')) {
                int pr = va_arg(a.ap, int);
                // A negative '*' precision counts as not given, so the whole text or the default
                // number of digits is printed.
                s.precision = pr < 0 ? -1 : pr;
                ++p;
            } else {
                while (*p >= C('0') && *p <= C('9')) {
                    if (s.precision < 100000000) s.precision = s.precision * 10 + int(*p - C('0'));
                    ++p;
                }
            }
        }
        // The longer prefixes are tried first; otherwise "I64" would be taken as a plain "I" and
        // "ll" as "l". Each comparison stops at the first mismatch, so none reads past the
        // terminator.
        if (p[0] == C('I') && p[1] == C('6') && p[2] == C('4')) {
            s.length = "I64", p += 3;
        } else if (p[0] == C('I') && p[1] == C('3') && p[2] == C('2')) {
            s.length = "", p += 3;
        } else if ((p[0] == C('h') && p[1] == C('h')) || (p[0] == C('l') && p[1] == C('l'))) {
            s.length = std::string(2, char(p[0])), p += 2;
        } else if (*p == C('h') || *p == C('l') || *p == C('L') || *p == C('j') || *p == C('z') ||
                   *p == C('t') || *p == C('w') || *p == C('q') || *p == C('I')) {
            s.length = std::string(1, char(*p++));
        }
        C conv = *p;
        if (conv == C(0)) {
            // A lone '%' at the end: keep it as text.
            out.append(start, p);
            break;
        }
        ++p;
        // Characters outside ASCII become 0 and reach the default case. A plain cast could turn
        // them into a valid letter: 0x0164 would be cut to 0x64, which is 'd'.
        s.conv = (conv > 0 && conv < 128) ? char(conv) : 0;
        switch (s.conv) {
        case '%':
            out += C('%');
            break;
        case 'd':
        case 'i':
            FormatSigned(out, s, a);
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            FormatUnsigned(out, s, a);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            char conv2[3] = {s.conv, 0, 0};
            // A long double must be fetched as its own type; the other lengths all read a double,
            // which is also what a float argument is promoted to.
            if (s.length == "L") {
                char lconv[3] = {'L', s.conv, 0};
                AppendAscii(out, CFormat(s, lconv, va_arg(a.ap, long double)));
            } else {
                AppendAscii(out, CFormat(s, conv2, va_arg(a.ap, double)));
            }
            break;
        }
        case 'p': {
            Spec ps = s;
            // C defines no precision for 'p', so it is dropped before the C library sees the
            // format.
            ps.precision = -1;
            AppendAscii(out, CFormat(ps, "p", va_arg(a.ap, void*)));
            break;
        }
        case 'c':
        case 'C': {
            std::basic_string<C> ch;
            if (TakesWide<C>(s)) {
                wchar_t w = wchar_t(va_arg(a.ap, wint_t));
                ch = ConvertText(std::wstring_view(&w, 1), static_cast<C*>(nullptr));
            } else {
                char n = char(va_arg(a.ap, int));
                ch = ConvertText(std::string_view(&n, 1), static_cast<C*>(nullptr));
            }
            Spec cs = s;
            // A precision would cut the character itself away, for example under "%.0c", so only
            // width and flags are kept.
            cs.precision = -1;
            AppendPadded(out, cs, std::basic_string_view<C>(ch));
            break;
        }
        case 's':
        case 'S': {
            std::basic_string<C> text;
            if (TakesWide<C>(s)) {
                const wchar_t* w = va_arg(a.ap, const wchar_t*);
                // A view cannot be built from a null pointer, so null prints as "(null)", still
                // subject to width and precision.
                text = ConvertText(std::wstring_view(w ? w : L"(null)"), static_cast<C*>(nullptr));
            } else {
                const char* n = va_arg(a.ap, const char*);
                text = ConvertText(std::string_view(n ? n : "(null)"), static_cast<C*>(nullptr));
            }
            AppendPadded(out, s, std::basic_string_view<C>(text));
            break;
        }
        // Takes the pointer to keep later arguments in step, but stores nothing through it and
        // prints nothing.
        case 'n':
            (void)va_arg(a.ap, void*);
            break;
        default:
            // Not a conversion this formatter knows: the text stays as written.
            out.append(start, p);
            break;
        }
    }
    va_end(a.ap);
    return out;
}

} // namespace

bool IsWindows9x()
{
    return false;
}

bool IsWindowsVersion5OrLater()
{
    return true;
}

std::string GetAppDataFolder()
{
    return AppDataFolder();
}

void SetAppDataFolder(const std::string& path)
{
    std::string& folder = AppDataFolder();
    folder = path;
    // The stored folder ends with a separator, so a file name can be appended directly. An empty
    // path stays empty; a lone '/' would name the root instead.
    if (!path.empty() && !IsSeparator(path.back())) folder += '/';
}

std::string ToUpper(const std::string& text)
{
    std::string out(text);
    // Where char is signed, bytes from 0x80 up are negative; the cast hands them over as 128 to
    // 255. Each byte is replaced in place, so the length stays the same.
    for (char& c : out)
        c = char(plat::Cp1251ToUpper(uint8_t(c)));
    return out;
}

std::wstring ToUpper(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = plat::WideToUpper(c);
    return out;
}

std::string ToLower(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = char(plat::Cp1251ToLower(uint8_t(c)));
    return out;
}

std::wstring ToLower(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = plat::WideToLower(c);
    return out;
}

std::wstring ToWide(const std::string& text)
{
    return plat::Cp1251ToWide(text);
}

std::string ToNarrow(const std::wstring& text)
{
    return plat::WideToCp1251(text, '?');
}

std::wstring CopyWide(const std::wstring& text)
{
    return text;
}

std::string Trim(const std::string& text)
{
    // b and e bound the kept part, with e one past its end. Testing b < e first lets an all-blank
    // or empty text end as an empty string.
    size_t b = 0, e = text.size();
    while (b < e && plat::Cp1251IsSpace(uint8_t(text[b])))
        ++b;
    while (e > b && plat::Cp1251IsSpace(uint8_t(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

std::wstring Trim(const std::wstring& text)
{
    size_t b = 0, e = text.size();
    while (b < e && plat::WideIsSpace(text[b]))
        ++b;
    while (e > b && plat::WideIsSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool ParseInt(const std::string& text, int32_t& value)
{
    return ParseIntT(text, value);
}
bool ParseInt(const std::wstring& text, int32_t& value)
{
    return ParseIntT(text, value);
}
bool ParseDouble(const std::string& text, double& value)
{
    return ParseDoubleT(text, value);
}
bool ParseDouble(const std::wstring& text, double& value)
{
    return ParseDoubleT(text, value);
}

std::wstring FormatWithCommas(int32_t number)
{
    // Negative numbers give an empty text, not a signed one.
    if (number < 0) return {};
    std::wstring digits = std::to_wstring(number);
    std::wstring out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets them at index 1 and 4. The i > 0 test stops 123 from starting with
        // one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += L',';
        out += digits[i];
    }
    return out;
}

// Applies the folder parts of path to base one at a time and appends what is left: "../img/a.png"
// on "data/ui" goes from "data/ui/" to "data/" to "data/img/" and ends as "data/img/a.png".
std::string ResolveRelativePath(const std::string& path, const std::string& base)
{
    // A path with a drive is complete already and is returned unchanged, its separators included.
    if (path.size() >= 2 && path[1] == ':') return path;
    // One backslash in either input makes the whole result use backslashes.
    const char sep =
        (path.find('\\') != std::string::npos || base.find('\\') != std::string::npos) ? '\\' : '/';
    const char other = sep == '\\' ? '/' : '\\';

    std::string drive;
    std::string folder = base;
    // The drive is set aside so that ".." parts cannot remove it.
    if (folder.size() >= 2 && folder[1] == ':') {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    if (!folder.empty() && !IsSeparator(folder.back())) folder += sep;

    std::string rest = path;
    // Stops when the folder is used up, leaving further ".." parts in the rest: "../../b" on "a"
    // gives "../b". With an empty base the path changes only in its separators.
    while (!folder.empty()) {
        size_t pos = rest.find_first_of("\\/");
        if (pos == std::string::npos) break;
        std::string part = rest.substr(0, pos);
        rest.erase(0, pos + 1);
        if (part == "..") {
            // The folder ends with a separator; its last name runs from the one before.
            size_t prev =
                folder.size() >= 2 ? folder.find_last_of("\\/", folder.size() - 2) : std::string::npos;
            size_t nameStart = prev == std::string::npos ? 0 : prev + 1;
            std::string lastName = folder.substr(nameStart, folder.size() - 1 - nameStart);
            // A ".." at the end of the folder has no name to cancel, so another is added: "../x"
            // on ".." gives "../../x".
            if (lastName == "..") {
                folder += "..";
                folder += sep;
            } else {
                folder.erase(nameStart);
            }
        } else if (part.empty()) {
            // An empty part comes from a leading or doubled separator and restarts at the root,
            // with the drive kept: "/b" on "C:/a" gives "C:/b".
            folder = std::string(1, sep);
            break;
        } else if (part != ".") {
            folder += part;
            folder += sep;
        }
    }
    std::string result = drive + folder + rest;
    for (char& c : result) {
        if (c == other) c = sep;
    }
    return result;
}

bool DeleteDirectoryTree(const std::string& folder)
{
    // Refuses an empty path and single characters such as "/" or "." before anything is removed.
    if (folder.size() < 2) return false;
    return plat::RemoveTree(folder);
}

void MakeDirectoryTree(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        // Parents come before children: "a/b/c" creates "a", "a/b" and, after the loop, the full
        // path. A leading separator is skipped because the name before it is empty. Results are
        // ignored, so a caller learns of no failure here.
        if (IsSeparator(path[i]) && i > 0) plat::CreateFolder(path.substr(0, i));
    }
    plat::CreateFolder(path);
}

std::string GetFileName(const std::string& path, bool withoutExtension)
{
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    if (withoutExtension) {
        size_t dot = path.rfind('.');
        // The dot must lie after the last separator, or a dot in a folder name would count:
        // "v1.2/readme" keeps "readme".
        if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
            return path.substr(start, dot - start);
        }
    }
    return path.substr(start);
}

std::string GetFileDirectory(const std::string& path, bool withSlash)
{
    size_t sep = path.find_last_of("\\/");
    // A bare file name has no folder part, so the result is empty and not ".".
    if (sep == std::string::npos) return {};
    return path.substr(0, withSlash ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    // An empty path stays empty; adding a separator would turn it into the root.
    if (path.empty() || IsSeparator(path.back())) return path;
    return path + (backslash ? '\\' : '/');
}

int64_t GetFileDate(const std::string& path)
{
    return plat::FileModifiedTime(path);
}

std::string FormatStringV(const char* format, va_list args)
{
    // Format reads a copy of args, so the caller still has to call va_end on its own list.
    return Format(format, args);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = Format(format, args);
    va_end(args);
    return out;
}

std::wstring FormatStringV(const wchar_t* format, va_list args)
{
    return Format(format, args);
}

std::wstring FormatString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring out = Format(format, args);
    va_end(args);
    return out;
}

namespace detail {
namespace {
// Replaces only the first "%d" and interprets nothing else, so other percent signs in the text are
// harmless and no argument can be missing. Text without "%d" comes back unchanged.
template <typename Text>
Text SubstituteNumberIn(const Text& text, const Text& number)
{
    // Written as i + 1 < size because size - 1 would wrap around for an empty text.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] == 'd') return text.substr(0, i) + number + text.substr(i + 2);
    return text;
}
} // namespace
} // namespace detail

std::string SubstituteNumber(const std::string& text, int32_t value)
{
    return detail::SubstituteNumberIn(text, std::to_string(value));
}

std::wstring SubstituteNumber(const std::wstring& text, int32_t value)
{
    return detail::SubstituteNumberIn(text, std::to_wstring(value));
}

std::wstring DecodeXmlEntities(const std::wstring& text)
{
    std::wstring out;
    // Each entity shrinks to one character, so the output never outgrows the input.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c != L'&') {
            out += c;
            ++i;
            continue;
        }
        size_t semi = text.find(L';', i);
        // With no semicolon anywhere after it, the ampersand is ordinary text.
        if (semi == std::wstring::npos) {
            out += c;
            ++i;
            continue;
        }
        std::wstring name = text.substr(i + 1, semi - i - 1);
        if (name == L"lt")
            out += L'<';
        else if (name == L"amp")
            out += L'&';
        else if (name == L"gt")
            out += L'>';
        else if (name == L"quot")
            out += L'"';
        else if (name == L"apos")
            out += L'\'';
        else if (name == L"nbsp")
            out += L' ';
        else if (name == L"cr")
            out += L'\n';
        else if (name == L"#xD")
            out += L'\r';
        else if (name == L"#xA")
            out += L'\n';
        else
            out += L'&';
        // Goes on after the semicolon, so decoded characters are not decoded again: "&amp;lt;"
        // becomes "&lt;", not "<".
        i = semi + 1;
    }
    return out;
}

int32_t StringFindNoCase(const std::string& haystack, const std::string& needle)
{
    // An empty haystack gives -1 even for an empty needle, which otherwise matches at 0.
    if (haystack.empty()) return -1;
    for (size_t start = 0; start < haystack.size(); ++start) {
        size_t k = 0;
        // Both bounds are tested before the characters are compared, so a needle running over the
        // end stops short and does not match.
        while (k < needle.size() && start + k < haystack.size() &&
               plat::Cp1251ToLower(uint8_t(haystack[start + k])) == plat::Cp1251ToLower(uint8_t(needle[k]))) {
            ++k;
        }
        if (k == needle.size()) return int32_t(start);
    }
    return -1;
}

int StringCompareNoCase(const std::string& a, const std::string& b)
{
    return plat::Cp1251CompareNoCase(a, b);
}
