/*
 * Checks how the text of an XML attribute turns into integers, floats, booleans and strings. The
 * number and boolean tests run tables of texts, each put into a small document of its own and read
 * back through the attribute handle; a few call the static parsers directly. Unreadable text gives
 * zero or false instead of an error, and a handle without an attribute reads the same way.
 */
#include "tavro/XmlAttribute.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// One attribute "v" with the given text in a document the test keeps.
struct OneAttribute
{
    explicit OneAttribute(const std::string& text)
    {
        doc.append_child("e").append_attribute("v").set_value(text.c_str());
        attribute = Kit::XmlAttribute(doc.child("e").attribute("v"));
    }
    // Owns the memory that the attribute handle points into, so it has to live as long as the
    // handle is read.
    pugi::xml_document doc;
    Kit::XmlAttribute attribute;
};

TEST(XmlAttribute, IntReadsBaseZeroClampedTo32Bits)
{
    struct Case
    {
        const char* text;
        // With base zero the prefix picks the base: "010" is octal 8, while "08" stops at the 8,
        // which is no octal digit, and leaves 0. Values past either limit stay at that limit.
        int32_t expected;
    } cases[] = {
        {"0x10", 16},
        {"010", 8},
        {"08", 0},
        {"12px", 12},
        {"", 0},
        {" -7", -7},
        {"0x", 0},
        {"2147483648", 2147483647},
        {"0xFF000000", 2147483647},
        {"-2147483648", -2147483648LL},
        {"-2147483649", -2147483648LL},
        {"+42", 42},
        {"\t\n 9", 9},
        {"-0x10", -16},
        {"0X1f", 31},
        {"abc", 0},
        {"- 5", 0},
        {"99999999999999999999999", 2147483647},
        {"0xg", 0},
        {"017", 15},
        {"1e5", 1},
    };
    for (const Case& c : cases) {
        OneAttribute a(c.text);
        EXPECT_EQ(c.expected, a.attribute.GetInt()) << '"' << c.text << '"';
    }
}

TEST(XmlAttribute, IntWithAGivenBase)
{
    // The text control's colour keys are read with base 16 and stop at the signed limit.
    EXPECT_EQ(0xff0000, Kit::XmlAttribute::ParseInt("ff0000", 16));
    EXPECT_EQ(0xff0000, Kit::XmlAttribute::ParseInt("0xff0000", 16));
    EXPECT_EQ(0x7FFFFFFF, Kit::XmlAttribute::ParseInt("0xFF000000", 16));
    EXPECT_EQ(10, Kit::XmlAttribute::ParseInt("010", 10));
    EXPECT_EQ(0, Kit::XmlAttribute::ParseInt("12", 1)); // not a base
    EXPECT_EQ(0, Kit::XmlAttribute::ParseInt(nullptr));
}

TEST(XmlAttribute, UIntReadsBaseZeroModulo32Bits)
{
    struct Case
    {
        const char* text;
        // A minus sign negates modulo 2^32, so "-4294967295" becomes 1. A magnitude that does not
        // fit gives the maximum whatever its sign, as "-4294967296" shows.
        uint32_t expected;
    } cases[] = {
        {"0xffffff", 16777215u},
        {"ffffff", 0u},
        {"-1", 4294967295u},
        {"0x100000000", 4294967295u},
        {"0xFF000000", 4278190080u},
        {"4294967295", 4294967295u},
        {"-4294967295", 1u},
        {"-4294967296", 4294967295u},
        {"010", 8u},
        {"", 0u},
        {" 12px", 12u},
    };
    for (const Case& c : cases) {
        OneAttribute a(c.text);
        EXPECT_EQ(c.expected, a.attribute.GetUInt()) << '"' << c.text << '"';
    }
}

TEST(XmlAttribute, FloatReadsDecimalFormsOnly)
{
    struct Case
    {
        const char* text;
        // An exponent without digits is dropped, so "1e+" is 1; "0x10" ends at the x and gives 0.
        float expected;
    } cases[] = {
        {"250.5", 250.5f}, {"1e2", 100.0f}, {"-3.5x", -3.5f}, {"abc", 0.0f}, {"", 0.0f},
        {"  .25", 0.25f},  {"+2.", 2.0f},   {"1e", 1.0f},     {"1e+", 1.0f}, {"2E-1", 0.2f},
        {"0x10", 0.0f},    {"inf", 0.0f},   {"nan", 0.0f},    {"-.", 0.0f},  {"0.1", 0.1f},
    };
    for (const Case& c : cases) {
        OneAttribute a(c.text);
        EXPECT_EQ(c.expected, a.attribute.GetFloat()) << '"' << c.text << '"';
    }
    // 1e300 is beyond the range of float, and the overflow keeps its sign.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Kit::XmlAttribute::ParseFloat("1e300"));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), Kit::XmlAttribute::ParseFloat("-1e300"));
}

TEST(XmlAttribute, BoolLooksAtTheFirstCharacter)
{
    for (const char* text : {"yes", "true", "1", "T", "Y", "t0", "y n"}) {
        OneAttribute a(text);
        EXPECT_TRUE(a.attribute.GetBool()) << '"' << text << '"';
    }
    // Leading blanks are not skipped here, unlike for numbers, so " yes" is false; "on" fails
    // because it starts with an o.
    for (const char* text : {"no", "false", "0", "", " yes", "N", "on"}) {
        OneAttribute a(text);
        EXPECT_FALSE(a.attribute.GetBool()) << '"' << text << '"';
    }
}

TEST(XmlAttribute, AnEmptyHandleReadsAsNothing)
{
    Kit::XmlAttribute none;
    EXPECT_EQ("", none.GetString());
    EXPECT_EQ("", none.GetName());
    EXPECT_EQ(0, none.GetInt());
    EXPECT_EQ(0u, none.GetUInt());
    EXPECT_EQ(0.0f, none.GetFloat());
    EXPECT_FALSE(none.GetBool());

    pugi::xml_document doc;
    doc.append_child("e");
    // Looking up an absent name yields a null pugixml handle, which must read like the
    // default-built one above.
    Kit::XmlAttribute missing(doc.child("e").attribute("absent"));
    EXPECT_EQ("", missing.GetString());
    EXPECT_EQ(0, missing.GetInt());
}

TEST(XmlAttribute, ReadsTheDocumentsCurrentText)
{
    OneAttribute a("text with spaces");
    EXPECT_EQ("v", a.attribute.GetName());
    EXPECT_EQ("text with spaces", a.attribute.GetString());
}

} // namespace
