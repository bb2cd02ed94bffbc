/*
 * Turns attribute text into integers, floats and booleans without depending on the process locale.
 * The getters check the handle and pass the raw value to the static parsers. Both integer parsers
 * share ScanNumber, which collects sign and magnitude and leaves the final range rule to its
 * caller. Number parsing stops quietly at the first character that does not fit, so "12px" reads
 * as 12.
 */
#include "tavro/XmlAttribute.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace Kit {

namespace detail {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 99 is above every accepted base, so the digit loop stops at any other character, the terminating
// zero included.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// The common part of strtol and strtoul: white space, sign, base prefix and the magnitude, which
// saturates at `limit` (overflow is then set).
struct ScannedNumber
{
    bool negative = false;
    bool overflow = false;
    uint64_t magnitude = 0;
};

// The limit must be small enough that limit * base + digit fits in 64 bits; the callers here pass
// at most 2^32. A null text or an unsupported base yields 0.
ScannedNumber ScanNumber(const char* text, int base, uint64_t limit)
{
    ScannedNumber result;
    if (!text) return result;
    if (base != 0 && (base < 2 || base > 36)) return result;
    const char* p = text;
    while (IsCSpace(*p))
        ++p;
    if (*p == '+' || *p == '-') {
        result.negative = *p == '-';
        ++p;
    }
    // "0x" counts as a prefix only when a hexadecimal digit follows; otherwise the 0 is the number.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is left in place as an octal digit: "010" gives 8, while "08" stops at the
        // 8 and gives 0.
        base = p[0] == '0' ? 8 : 10;
    }
    for (; DigitValue(*p) < base; ++p) {
        // Later digits are consumed but no longer change the saturated value.
        if (result.overflow) continue;
        uint64_t next =
            result.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*p));
        if (next > limit) {
            result.overflow = true;
            result.magnitude = limit;
        } else {
            result.magnitude = next;
        }
    }
    return result;
}

locale_t CLocale()
{
    // Created once on first use and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace detail

std::string XmlAttribute::GetName() const
{
    return mAttribute ? std::string(mAttribute.name()) : std::string();
}

std::string XmlAttribute::GetString() const
{
    return mAttribute ? std::string(mAttribute.value()) : std::string();
}

int32_t XmlAttribute::GetInt() const
{
    return mAttribute ? ParseInt(mAttribute.value()) : 0;
}

uint32_t XmlAttribute::GetUInt() const
{
    return mAttribute ? ParseUInt(mAttribute.value()) : 0;
}

float XmlAttribute::GetFloat() const
{
    return mAttribute ? ParseFloat(mAttribute.value()) : 0.0f;
}

bool XmlAttribute::GetBool() const
{
    return mAttribute ? ParseBool(mAttribute.value()) : false;
}

int32_t XmlAttribute::ParseInt(const char* text, int base)
{
    // The magnitude may reach 2^31 so that the negative limit is exact.
    detail::ScannedNumber n = detail::ScanNumber(text, base, uint64_t{1} << 31);
    if (n.negative) return static_cast<int32_t>(-static_cast<int64_t>(n.magnitude));
    // "-2147483648" comes out exact above, while "3000000000" saturates at 2^31 and is cut to
    // 2147483647 here.
    if (n.magnitude > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(n.magnitude);
}

uint32_t XmlAttribute::ParseUInt(const char* text, int base)
{
    const uint64_t max = std::numeric_limits<uint32_t>::max();
    detail::ScannedNumber n = detail::ScanNumber(text, base, max + 1);
    // Overflow is tested before the sign, so a negative text that is too large also gives the
    // maximum, while "-1" wraps to 4294967295.
    if (n.overflow || n.magnitude > max) return std::numeric_limits<uint32_t>::max();
    uint32_t value = static_cast<uint32_t>(n.magnitude);
    return n.negative ? static_cast<uint32_t>(0u - value) : value;
}

float XmlAttribute::ParseFloat(const char* text)
{
    if (!text) return 0.0f;
    const char* p = text;
    while (detail::IsCSpace(*p))
        ++p;
    // Copy the accepted form only, so the C library never sees hexadecimal, "inf" or "nan".
    std::string number;
    if (*p == '+' || *p == '-') number += *p++;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        number += *p++;
        digits = true;
    }
    if (*p == '.') {
        number += *p++;
        while (*p >= '0' && *p <= '9') {
            number += *p++;
            digits = true;
        }
    }
    if (!digits) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // The exponent is taken only with a digit behind it, so "2em" reads as 2.
        if (*q >= '0' && *q <= '9') {
            while (p != q)
                number += *p++;
            while (*p >= '0' && *p <= '9')
                number += *p++;
        }
    }
    double value = strtod_l(number.c_str(), nullptr, detail::CLocale());
    // Beyond the float range the conversion gives infinity, as the hardware does.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    // Casting a double outside the float range is undefined behaviour in C++, so such values must
    // not reach the cast below.
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool XmlAttribute::ParseBool(const char* text)
{
    if (!text) return false;
    // No white space is skipped here, so " 1" is false; an empty text yields its terminator and is
    // false too.
    char c = text[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

} // namespace Kit
