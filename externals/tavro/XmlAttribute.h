// A handle to one attribute of a parsed XML document and its typed readings (32-bit, C locale).
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace Kit {

// Reads the text of an attribute that lives in a document owned elsewhere: the document must
// outlive the handle. A handle that refers to no attribute reads as "", 0, 0, 0.0 and false.
class XmlAttribute
{
public:
    XmlAttribute() = default;
    explicit XmlAttribute(pugi::xml_attribute attribute) : mAttribute(attribute) {}
    virtual ~XmlAttribute() = default;

    // The attribute's name, "" for an empty handle.
    std::string GetName() const;
    // The value text as written.
    std::string GetString() const;
    // Base 0 ("0x" hexadecimal, a leading 0 octal, else decimal), clamped to the 32-bit range.
    int32_t GetInt() const;
    // Base 0, unsigned 32-bit: a leading '-' negates modulo 2^32; too large gives 4294967295.
    uint32_t GetUInt() const;
    // Decimal with optional point and exponent; no number gives 0.
    float GetFloat() const;
    // True when the text begins with 1, t, T, y or Y.
    bool GetBool() const;

    // The conversions on their own, for other readers of attribute texts. A null text reads as "".
    // ParseInt: as a 32-bit strtol with the given base (0, or 2 to 36): leading white space and
    // a sign, the digits that fit, the nearest limit when out of range.
    static int32_t ParseInt(const char* text, int base = 0);
    // As a 32-bit strtoul with the given base.
    static uint32_t ParseUInt(const char* text, int base = 0);
    // As atof, limited to leading white space, a sign, decimal digits, a point and an exponent
    // (no hexadecimal, infinity or not-a-number), converted to float.
    static float ParseFloat(const char* text);
    static bool ParseBool(const char* text);

private:
    pugi::xml_attribute mAttribute;
};

} // namespace Kit
