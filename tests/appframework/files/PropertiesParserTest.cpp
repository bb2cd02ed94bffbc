/*
 * Feeds small XML documents to Kit::PropertiesParser from memory and checks which values reach the
 * caller and how errors are worded. Parse copies the text into a Kit::Buffer, gives the parser a
 * set of callbacks that write into a Store, and returns the success flag, the error text and the
 * stored values together in a Parsed. Two parameterized suites cover single values and single
 * errors. The tests after them cover repeated arrays, values read before an error, invalid UTF-8
 * and the byte-order mark.
 */
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PropertiesParser.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// The values a parse stored, written as sorted "kind id=value" lines.
struct Store
{
    // The kind is part of the key, so a String and an Integer with the same id stay apart, and a
    // value sent to the wrong setter shows up as a wrong key.
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> arrays;

    // The callbacks capture this, so the Store must stay alive and in place for as long as a
    // parser may call them.
    Kit::PropertyTables Tables()
    {
        Kit::PropertyTables t;
        // Narrows each wide character to one char, so U+00E9 arrives as the single byte E9, not as
        // UTF-8. Characters above U+00FF would not survive this.
        t.setString = [this](const std::string& id, const std::wstring& v) {
            values["S " + id] = std::string(v.begin(), v.end());
        };
        // emplace leaves an id that is already present alone, so the first array wins here, while
        // the scalar setters assign through operator[] and let the last value win.
        t.addStringArray = [this](const std::string& id, const std::vector<std::string>& items) {
            arrays.emplace(id, items);
        };
        t.setBoolean = [this](const std::string& id, bool v) { values["B " + id] = v ? "1" : "0"; };
        t.setInteger = [this](const std::string& id, int32_t v) { values["I " + id] = std::to_string(v); };
        t.setDouble = [this](const std::string& id, double v) {
            // The stream's default format drops trailing zeros and keeps six significant digits,
            // so -1.25 becomes "-1.25"; std::to_string would give "-1.250000".
            std::ostringstream s;
            s << v;
            values["D " + id] = s.str();
        };
        return t;
    }
};

// What one parse left behind. The store is filled even when ok is false, which lets tests look at
// the values read before an error.
struct Parsed
{
    bool ok;
    std::wstring error;
    Store store;
};

Parsed Parse(const std::string& utf8)
{
    Parsed p;
    Kit::Buffer buffer;
    // The size is passed explicitly, so zero bytes inside the text, as in the UTF-16 cases, reach
    // the parser instead of ending the string.
    buffer.SetData(utf8.data(), utf8.size());
    Kit::PropertiesParser parser(p.store.Tables());
    p.ok = parser.ParseBuffer(buffer);
    p.error = parser.GetErrorText();
    return p;
}

std::string Doc(const std::string& body) { return "<Properties>\n" + body + "\n</Properties>"; }

// ASCII text as UTF-16LE, with or without its byte-order mark.
std::string Utf16(const std::string& ascii, bool mark)
{
    std::string bytes = mark ? std::string("\xFF\xFE") : std::string();
    for (char c : ascii) {
        bytes += c;
        // A zero high byte is right for ASCII only. Without the mark, '<' is at offset 0 and the
        // first zero byte at offset 1, the offset the expected error names.
        bytes += '\0';
    }
    return bytes;
}

struct ValueCase
{
    const char* label;
    std::string body;
    std::map<std::string, std::string> values;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

class PropertiesValues : public testing::TestWithParam<ValueCase>
{};

TEST_P(PropertiesValues, AreStored)
{
    const Parsed p = Parse(Doc(GetParam().body));
    EXPECT_TRUE(p.ok) << std::string(p.error.begin(), p.error.end());
    // Compares the whole map, so a value stored in addition to the expected ones fails the case
    // too.
    EXPECT_EQ(p.store.values, GetParam().values);
}

// Bodies are wrapped by Doc, and the expected keys use the Store's "kind id" form; an element
// without an id is stored under "S " with nothing after the blank. In the folding case, the line
// break and blanks between a and b become one blank, while the line feed from &cr; survives,
// giving "a b\nc". In the last case "<!---->" is a complete empty comment, but "<!--->" is not yet
// closed and needs the "-->" that follows.
INSTANTIATE_TEST_SUITE_P(
    Properties, PropertiesValues,
    testing::Values(
        ValueCase{"booleans in any case",
                  "<Boolean id=\"a\">yes</Boolean><Boolean id=\"b\">On</Boolean><Boolean id=\"c\">true</Boolean>"
                  "<Boolean id=\"d\">off</Boolean><Boolean id=\"e\">0</Boolean>",
                  {{"B a", "1"}, {"B b", "1"}, {"B c", "1"}, {"B d", "0"}, {"B e", "0"}}},
        ValueCase{"false and no in any case",
                  "<Boolean id=\"f\">FALSE</Boolean><Boolean id=\"g\">False</Boolean><Boolean id=\"h\">false</Boolean>"
                  "<Boolean id=\"n\">No</Boolean><Boolean id=\"o\">OFF</Boolean>",
                  {{"B f", "0"}, {"B g", "0"}, {"B h", "0"}, {"B n", "0"}, {"B o", "0"}}},
        ValueCase{"integers", "<Integer id=\"h\">0x1F</Integer><Integer id=\"n\">-12</Integer>",
                  {{"I h", "31"}, {"I n", "-12"}}},
        ValueCase{"double", "<Double id=\"d\">-1.25</Double>", {{"D d", "-1.25"}}},
        ValueCase{"a second String replaces the first",
                  "<String id=\"s\">one</String><String id=\"s\">two</String>",
                  {{"S s", "two"}}},
        ValueCase{"text is folded and entities decoded",
                  "<String id=\"t\">  a\n   b&cr;c </String>",
                  {{"S t", "a b\nc"}}},
        ValueCase{"missing id and empty text",
                  "<String>x</String><String id=\"e\"></String>",
                  {{"S ", "x"}, {"S e", ""}}},
        ValueCase{"comments split a text: the last piece counts",
                  "<String id=\"c\">first<!-- note -->last</String>",
                  {{"S c", "last"}}},
        ValueCase{"comments without blanks, empty or of dashes are comments too",
                  "<!--yyy--><String id=\"c\"><!--a-->first<!---->last<!--b-c--></String><!--->-->",
                  {{"S c", "last"}}}));

struct ErrorCase
{
    const char* label;
    // The complete text, not just a body, so that cases can also break the top level or the
    // encoding.
    std::string document;
    std::wstring error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

class PropertiesErrors : public testing::TestWithParam<ErrorCase>
{};

TEST_P(PropertiesErrors, StopWithTheirText)
{
    const Parsed p = Parse(GetParam().document);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Properties, PropertiesErrors,
    testing::Values(
        ErrorCase{"boolean", Doc("<Boolean id=\"b\">maybe</Boolean>"),
                  L"Invalid Boolean Value: 'MAYBE' on Line 2"},
        ErrorCase{"integer", Doc("\n<Integer id=\"i\">12abc</Integer>"),
                  L"Invalid Integer Value: '12abc' on Line 3"},
        ErrorCase{"double", Doc("<Double id=\"d\">1e5</Double>"), L"Invalid Double Value: '1e5' on Line 2"},
        ErrorCase{"empty integer", Doc("<Integer id=\"i\"/>"), L"Invalid Integer Value: '' on Line 2"},
        ErrorCase{"child in a value", Doc("<String id=\"s\"><x/></String>"),
                  L"Unexpected Section: 'x' on Line 2"},
        ErrorCase{"unknown value element", Doc("<Float id=\"f\">1</Float>"),
                  L"Invalid Section 'Float' on Line 2"},
        ErrorCase{"array child", Doc("<StringArray id=\"a\"><Item>1</Item></StringArray>"),
                  L"Invalid Section 'Item' on Line 2"},
        ErrorCase{"top-level element", "<Props/>", L"Invalid Section 'Props' on Line 1"},
        ErrorCase{"top-level text", "hello <Properties/>", L"Element Not Expected 'hello' on Line 1"},
        ErrorCase{"text in Properties", Doc("loose"), L"Element Not Expected 'loose' on Line 3"},
        ErrorCase{"cut inside an element", "<Properties><String id=\"s\">x</Str",
                  L"Unexpected End of File on Line 1"},
        ErrorCase{"reader error", "<Properties></Other>",
                  L"End 'Other' Doesn't Match Start 'Properties' on Line 1"},
        // A value or name quoted by an error: 80 characters at most, control characters escaped.
        ErrorCase{"a long value", Doc("<Integer id=\"i\">" + std::string(100, '7') + "x</Integer>"),
                  L"Invalid Integer Value: '" + std::wstring(80, L'7') + L"\u2026' on Line 2"},
        ErrorCase{"a name with a control character",
                  Doc("<Flo\x7F"
                      "at id=\"f\">1</Flo\x7F"
                      "at>"),
                  L"Invalid Section 'Flo\\x7Fat' on Line 2"},
        ErrorCase{"UTF-16 with its byte-order mark", Utf16(Doc("<String id=\"s\">x</String>"), true),
                  L"the file could not be read as text (it starts with a UTF-16 byte-order mark); it must be "
                  L"UTF-8"},
        ErrorCase{
            "UTF-16 without a byte-order mark", Utf16(Doc("<String id=\"s\">x</String>"), false),
            L"the file could not be read as text (it holds a zero byte at offset 1); it must be UTF-8"}));

TEST(Properties, StringArraysKeepTheFirstDefinition)
{
    const Parsed p = Parse(Doc("<StringArray id=\"a\"><String>x</String><String>y</String></StringArray>"
                               "<StringArray id=\"a\"><String>z</String></StringArray>"));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.store.arrays, (std::map<std::string, std::vector<std::string>>{{"a", {"x", "y"}}}));
}

TEST(Properties, ReadsEveryPropertiesElementAndKeepsValuesBeforeAnError)
{
    const Parsed p = Parse("<Properties><Integer id=\"a\">1</Integer></Properties>"
                           "<Properties><Integer id=\"b\">2</Integer><Integer id=\"c\">x</Integer></Properties>");
    EXPECT_FALSE(p.ok);
    // Values are handed over as they are read and not taken back: a and b stand, and only the
    // element that failed, c, is absent.
    EXPECT_EQ(p.store.values, (std::map<std::string, std::string>{{"I a", "1"}, {"I b", "2"}}));
}

TEST(Properties, InvalidUtf8EndsTheTextThere)
{
    // Cut between elements: the values read so far stand and the parse succeeds.
    Parsed p = Parse("<Properties><Integer id=\"a\">1</Integer>\xFF<Integer id=\"b\">2</Integer></Properties>");
    // FF cannot occur in UTF-8, so the text ends before b. The Properties element is still open at
    // that point, which does not count as an error.
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.store.values, (std::map<std::string, std::string>{{"I a", "1"}}));
    // Cut inside an element: the reader meets the end of its text there.
    p = Parse("<Properties><String id=\"a\">ab\xC0\x80</String></Properties>");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, L"Unexpected End of File on Line 1");
}

TEST(Properties, ByteOrderMarkAndUtf8TextAreRead)
{
    const Parsed p = Parse("\xEF\xBB\xBF<Properties><String id=\"u\">\xC3\xA9</String></Properties>");
    EXPECT_TRUE(p.ok);
    // The mark is not taken for top-level text, and the two bytes C3 A9 arrive as the one
    // character U+00E9, which the Store narrows to E9.
    EXPECT_EQ(p.store.values.at("S u"), "\xE9");
}

} // namespace
