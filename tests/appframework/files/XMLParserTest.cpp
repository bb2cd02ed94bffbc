/*
 * Runs Kit::XMLParser over strings, loose files and a packed file, and compares the elements it
 * returns with short text lines. Each source ends in ReadAll, which pulls elements until the
 * reader stops, turns each into a line with Describe and then notes the failure flag, error text
 * and line number. String cases cover the syntax and its errors; the file fixture writes raw bytes
 * to a scratch folder to cover byte-order marks, UTF-16 and illegal sequences.
 */
#include "duzeze/appframework/files/PakInterface.h"
#include "duzeze/appframework/files/XMLParser.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace testfiles;

// One element as a short line: S (start), E (end), T (text), P (instruction), then the value,
// the attributes in braces and the section after '@'.
std::wstring Describe(const XMLElementRecord& r)
{
    // Indexed by the numeric value of the element kind, so the letters must follow the order of
    // the enum. The '-' fills index 0, and S stands at 1.
    static const wchar_t* kinds = L"-SETPC";
    std::wstring s(1, kinds[static_cast<int>(r.kind)]);
    s += L":" + r.value;
    if (!r.attributes.empty()) {
        s += L"{";
        for (const auto& [k, v] : r.attributes)
            s += k + L"=" + v + L";";
        s += L"}";
    }
    if (r.kind == XMLElementKind::Instruction)
        s += L"[" + r.instruction + L"]";
    if (!r.section.empty())
        s += L"@" + r.section;
    return s;
}

// Everything a test can compare after a source has been read to its end. The error text and line
// are those the parser reports once reading has stopped.
struct Outcome
{
    std::vector<std::wstring> elements;
    bool failed = false;
    std::wstring error;
    int line = 0;
};

Outcome ReadAll(Kit::XMLParser& p)
{
    Outcome o;
    XMLElementRecord r;
    int guard = 0;
    // The guard ends the loop if the reader never reports an end: at most 999 elements are kept.
    // It is tested after the read, so it counts only successful calls.
    while (p.ReadNextElement(&r) && ++guard < 1000)
        o.elements.push_back(Describe(r));
    // ReadNextElement returns false both at a normal end and on an error, so the flag is what
    // tells the two apart.
    o.failed = p.HasFailed();
    o.error = p.GetErrorText();
    o.line = p.GetLineNumber();
    return o;
}

Outcome ReadString(const std::wstring& text)
{
    Kit::XMLParser p;
    p.SetString(text);
    return ReadAll(p);
}

using List = std::vector<std::wstring>;

struct StringCase
{
    const char* label;
    std::wstring text;
    // Elements expected before the end or the error; a failing case still lists those that were
    // read first.
    List elements;
    std::wstring error; // empty: the source ends without an error
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.label; }

class XmlReaderString : public testing::TestWithParam<StringCase>
{};

TEST_P(XmlReaderString, ReadsTheElements)
{
    const auto& c = GetParam();
    const Outcome o = ReadString(c.text);
    EXPECT_EQ(o.elements, c.elements);
    // Checks the flag against the presence of an expected text, so a failure without a message, or
    // a message without a failure, is caught.
    EXPECT_EQ(o.failed, !c.error.empty());
    EXPECT_EQ(o.error, c.error);
}

// A self-closing tag yields a start and an end element. The section of a start names only its
// parents, while that of an end still includes the element itself: "S:b{x=1;}@a" is followed by
// "E:b@a/b". Only double quotes delimit a value, so e='q' keeps its single quotes, and a slash at
// the end of a quoted value both closes the element and is dropped from the value. An unknown
// entity vanishes from the text. Input that stops inside a tag, a text or a comment is an error,
// but elements merely left open are not.
INSTANTIATE_TEST_SUITE_P(
    XmlReader, XmlReaderString,
    testing::Values(
        StringCase{"self-closing",
                   L"<a><b x=\"1\"/><c /></a>",
                   {L"S:a", L"S:b{x=1;}@a", L"E:b@a/b", L"S:c@a", L"E:c@a/c", L"E:a@a"},
                   L""},
        StringCase{"quoted value ending in slash closes the element",
                   L"<r><b x=\"v/\"></r>",
                   {L"S:r", L"S:b{x=v;}@r", L"E:b@r/b", L"E:r@r"},
                   L""},
        StringCase{"unquoted, spaced, bare and empty values",
                   L"<e a=1 b = \"2\" c d=\"\" e='q'></e>",
                   {L"S:e{a=1;b=2;c=;d=;e='q';}", L"E:e@e"},
                   L""},
        StringCase{"an attribute given twice keeps its last value",
                   L"<e a=\"1\" a=\"2\"/>",
                   {L"S:e{a=2;}", L"E:e@e"},
                   L""},
        StringCase{"entities in values, attributes and text",
                   L"<a t=\"&lt;&amp;&quot;\">&gt;x&unknown;y</a>",
                   {L"S:a{t=<&\";}", L"T:>x&y@a", L"E:a@a"},
                   L""},
        StringCase{"white space in text folds", L"<a>  x\n   y  </a>", {L"S:a", L"T:x y@a", L"E:a@a"}, L""},
        StringCase{"a quote makes angle brackets ordinary",
                   L"<a>say \"<b>\" now</a>",
                   {L"S:a", L"T:say \"<b>\" now@a", L"E:a@a"},
                   L""},
        StringCase{"comment with a space is skipped",
                   L"<r><!-- note <x> --><a/></r>",
                   {L"S:r", L"S:a@r", L"E:a@r/a", L"E:r@r"},
                   L""},
        // Every well-formed comment is one, whatever follows its "<!--".
        StringCase{"comment without a space is skipped", L"<r><!--x--></r>", {L"S:r", L"E:r@r"}, L""},
        StringCase{"empty comment is skipped", L"<!----><r/>", {L"S:r", L"E:r@r"}, L""},
        StringCase{"comment of dashes, quotes and brackets is skipped",
                   L"<r><!--a-b\"<x>--></r>",
                   {L"S:r", L"E:r@r"},
                   L""},
        StringCase{"comment of a dash and a bracket runs on to its end",
                   L"<r><!--->--></r>",
                   {L"S:r", L"E:r@r"},
                   L""},
        StringCase{"elements left open end without an error", L"<r><!--x-->", {L"S:r"}, L""},
        StringCase{
            "comment left open ends the source in it", L"<r><!--x->", {L"S:r"}, L"Unexpected End of File"},
        StringCase{"declaration",
                   L"<?xml version=\"1.0\"?><a/>",
                   {L"P:xml[ version=\"1.0\"]", L"S:a", L"E:a@a"},
                   L""},
        StringCase{"top-level end tag", L"</a>", {}, L"Unexpected End"},
        StringCase{"mismatched end", L"<a><b></a>", {L"S:a", L"S:b@a"}, L"End 'a' Doesn't Match Start 'b'"},
        // The names an error quotes: 80 characters, then an ellipsis; control characters escaped.
        StringCase{"mismatched end of a long name",
                   L"<" + std::wstring(200, L'b') + L"></a\"\x1B\">",
                   {L"S:" + std::wstring(200, L'b')},
                   L"End 'a\\x1B' Doesn't Match Start '" + std::wstring(80, L'b') + L"\u2026'"},
        StringCase{"only white space", L"  \n\t ", {}, L""},
        StringCase{"ends inside a tag", L"<a><b", {L"S:a"}, L"Unexpected End of File"},
        StringCase{"text after the last element", L"<a/>tail", {L"S:a", L"E:a@a"}, L"Unexpected End of File"},
        StringCase{"angle bracket inside a tag", L"<a<", {}, L"Unexpected '<'"},
        StringCase{"stray closing bracket", L"x>", {}, L"Unexpected '>'"},
        StringCase{"control character", L"<a>\x01</a>", {L"S:a"}, L"Illegal Character"},
        StringCase{"control character inside quotes is kept",
                   L"<a v=\"\x01\"/>",
                   {L"S:a{v=\x01;}", L"E:a@a"},
                   L""}));

TEST(XmlReader, CountsLinesAndReportsTheLineOfTheError)
{
    const Outcome o = ReadString(L"<a>\n<b>\n</c>");
    EXPECT_TRUE(o.failed);
    // The end tag that does not match b stands on the third line, and the count stays there once
    // reading has failed.
    EXPECT_EQ(o.line, 3);
}

class XmlReaderFile : public testing::Test
{
protected:
    // Named after the running test, so tests do not share their f.xml. The fixture is constructed
    // while its test is current, which current_test_info() needs in order not to return null.
    ScratchFolder folder{testing::UnitTest::GetInstance()->current_test_info()->name()};

    // Writes the bytes unchanged, so each test decides on the mark and encoding itself, then reads
    // the file back through OpenSourceFile.
    Outcome ReadFileBytes(const Bytes& bytes)
    {
        const std::string path = folder / "f.xml";
        WriteFile(path, bytes);
        Kit::XMLParser p;
        EXPECT_TRUE(p.OpenSourceFile(path));
        EXPECT_EQ(p.GetFileName(), path);
        return ReadAll(p);
    }

    // Encodes one 16-bit unit per character without surrogate pairs, so the text must stay within
    // U+FFFF. For example U+0416 gives 16 04 in little-endian order and 04 16 in big-endian order.
    static Bytes Utf16(const std::wstring& text, bool bigEndian)
    {
        Bytes out = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
        for (wchar_t c : text) {
            const auto lo = static_cast<uint8_t>(c & 0xFF), hi = static_cast<uint8_t>(c >> 8);
            out.push_back(bigEndian ? hi : lo);
            out.push_back(bigEndian ? lo : hi);
        }
        return out;
    }
};

TEST_F(XmlReaderFile, Utf8MarkDecidesHowBytesRead)
{
    // The bytes C3 A9 are one character, U+00E9, when read as UTF-8. Without the mark each byte
    // becomes a character of its own, U+00C3 and U+00A9.
    const Bytes body = {'<', 'a', '>', 0xC3, 0xA9, '<', '/', 'a', '>'};
    Bytes marked = {0xEF, 0xBB, 0xBF};
    marked.insert(marked.end(), body.begin(), body.end());
    EXPECT_EQ(ReadFileBytes(marked).elements, (List{L"S:a", L"T:\u00E9@a", L"E:a@a"}));
    EXPECT_EQ(ReadFileBytes(body).elements, (List{L"S:a", L"T:\u00C3\u00A9@a", L"E:a@a"}));
}

struct IllegalCase
{
    const char* label;
    Bytes bytes;
};

void PrintTo(const IllegalCase& c, std::ostream* os) { *os << c.label; }

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class XmlReaderIllegal : public XmlReaderFile, public testing::WithParamInterface<IllegalCase>
{};

TEST_P(XmlReaderIllegal, StopsWithIllegalCharacter)
{
    const Outcome o = ReadFileBytes(GetParam().bytes);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.error, L"Illegal Character");
}

// The last three cases start with the UTF-8 mark, since otherwise their bytes would be read one by
// one as characters and not decoded. They hold a two-byte form of U+0000, a surrogate, and a
// three-byte sequence without its last byte.
INSTANTIATE_TEST_SUITE_P(XmlReader, XmlReaderIllegal,
                         testing::Values(IllegalCase{"byte 01", {'<', 'a', '>', 0x01}},
                                         IllegalCase{"overlong C0 80", {0xEF, 0xBB, 0xBF, '<', 'a', '>', 0xC0, 0x80}},
                                         IllegalCase{"encoded D800", {0xEF, 0xBB, 0xBF, '<', 'a', '>', 0xED, 0xA0, 0x80}},
                                         IllegalCase{"cut short", {0xEF, 0xBB, 0xBF, '<', 'a', '>', 0xE2, 0x82}}));

TEST_F(XmlReaderFile, Utf16WithCarriageReturnLineFeedInBothByteOrders)
{
    const std::wstring text = L"<a>\r\n<b k=\"\uF900\">\uFFFD\u0416</b>\r\n</a>";
    const List expected = {L"S:a", L"S:b{k=\uF900;}@a", L"T:\uFFFD\u0416@a/b", L"E:b@a/b", L"E:a@a"};
    for (bool bigEndian : {false, true}) {
        const Outcome o = ReadFileBytes(Utf16(text, bigEndian));
        EXPECT_EQ(o.elements, expected) << bigEndian;
        EXPECT_FALSE(o.failed);
        EXPECT_EQ(o.line, 3);
    }
}

TEST_F(XmlReaderFile, PackedUtf16FileReadsTheSame)
{
    const std::string pakPath = folder / "x.pak";
    // The entry is stored with a backslash and opened below with a forward slash, so the lookup
    // has to treat the two as the same name. The test writes no loose file of that name.
    WritePak(pakPath, {{"xmltest\\packed16.xml", Utf16(L"<a>\r\n<b/>\r\n</a>", false)}});
    ASSERT_TRUE(gPakInterface->AddPakFile(pakPath));
    Kit::XMLParser p;
    ASSERT_TRUE(p.OpenSourceFile("xmltest/packed16.xml"));
    const Outcome o = ReadAll(p);
    EXPECT_EQ(o.elements, (List{L"S:a", L"S:b@a", L"E:b@a/b", L"E:a@a"}));
    EXPECT_FALSE(o.failed);
}

TEST_F(XmlReaderFile, MissingFileIsReported)
{
    Kit::XMLParser p;
    EXPECT_FALSE(p.OpenSourceFile(folder / "none.xml"));
    EXPECT_TRUE(p.HasFailed());
    // The path is widened character by character, which suits plain ASCII folder names.
    EXPECT_EQ(p.GetErrorText(), L"Unable to open file " + std::wstring(folder.rel.begin(), folder.rel.end()) +
                                    L"/none.xml");
    // Lines count from 1 once a source is read, so 0 means that no source was opened.
    EXPECT_EQ(p.GetLineNumber(), 0);
}

} // namespace
