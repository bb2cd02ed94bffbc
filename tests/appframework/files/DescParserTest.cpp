/*
 * Feeds small command texts to Kit::DescParser and checks what comes out at each stage: the
 * cutting of a file into commands, the tokens and nested lists of a command, and the values names
 * resolve to through the define map. A Recorder stands in as the command handler and logs what it
 * is handed, so file tests compare that log while the token and value tests parse text straight
 * into lists. Elements are compared mostly through their printed form, where lists show as
 * parentheses and items are joined by a comma and a blank. The last tests check that copied
 * element trees own their nodes.
 */
#include "duzeze/appframework/files/DescParser.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace testfiles;
using Kit::DataElement;
using Kit::ListDataElement;
using Kit::SingleDataElement;

// Records each command as written and its line; "Define name value" fills the defines and
// "Fail" fails.
class Recorder : public Kit::DescParser
{
public:
    // Both vectors grow by one entry per executed command, so equal indices belong together.
    std::vector<std::string> commands;
    std::vector<int> lines;

    bool ExecuteCommand(ListDataElement& params) override
    {
        // Logged before the name is looked at, so a failing command appears in the log too.
        commands.push_back(DataElementToString(&params));
        lines.push_back(mCurrentLineNum);
        const std::string name = static_cast<SingleDataElement*>(params.elements[0].get())->token;
        // The command name is element 0, so "Define name value" makes three elements.
        if (name == "Define" && params.elements.size() == 3) {
            const auto* key = static_cast<SingleDataElement*>(params.elements[1].get());
            mDefineMap[key->token == "lower" ? "LOWER" : key->token] = params.elements[2]->Clone();
        }
        if (name == "Fail")
            return ReportError("Failed");
        return true;
    }

    // Puts a define into the map without running a command. The key must be given in upper case,
    // as the lookup of "size" finds "SIZE". Only the first parsed element is kept, so a list value
    // needs its parentheses.
    void Define(const std::string& upperName, const std::string& text)
    {
        ListDataElement list;
        ASSERT_TRUE(ParseToList(text, list, false, nullptr));
        mDefineMap[upperName] = list.elements[0]->Clone();
    }
};

// Parses without executing anything. The caller gets the list even when parsing fails, since
// EXPECT does not leave the function.
std::unique_ptr<ListDataElement> Tokens(Kit::DescParser& p, const std::string& text)
{
    auto list = std::make_unique<ListDataElement>();
    EXPECT_TRUE(p.ParseToList(text, *list, false, nullptr)) << text;
    return list;
}

TEST(DescParser, FileIsCutIntoCommands)
{
    ScratchFolder folder("descfile");
    const std::string path = folder / "font.txt";
    // Semicolons inside quotes do not end a command, and '#' opens a comment only at the start of
    // a line, so x#y survives. The last command ends with the file instead of a semicolon.
    WriteFile(path, ToBytes("First 1; Second 'a;b' \"c;d\";\r\n"
                            "  # a comment line\n"
                            "Third (1,\n"
                            "  # inside the command\n"
                            "   2) x#y;\n"
                            "\n"
                            "Last \"q\\\"s\"\n"));
    Recorder r;
    ASSERT_TRUE(r.LoadDescriptor(path));
    EXPECT_EQ(r.commands, (std::vector<std::string>{"(First, 1)", "(Second, 'a;b', \"c;d\")", "(Third, (1, 2), x#y)",
                                                    "(Last, \"q\"s\")"}));
    EXPECT_EQ(r.lines, (std::vector<int>{1, 1, 3, 7}));
    EXPECT_EQ(r.GetCurrentLineNumber(), 0);
}

TEST(DescParser, FirstFailingCommandStopsTheFile)
{
    ScratchFolder folder("descfail");
    WriteFile(folder / "f.txt", ToBytes("A;\nFail;\nB;"));
    Recorder r;
    EXPECT_FALSE(r.LoadDescriptor(folder / "f.txt"));
    EXPECT_EQ(r.commands, (std::vector<std::string>{"(A)", "(Fail)"}));
    EXPECT_EQ(r.GetErrorText(), "Failed");
    EXPECT_FALSE(r.LoadDescriptor(folder / "missing.txt"));
    // The missing file fails without a text, and the "Failed" of the load before must not linger.
    EXPECT_EQ(r.GetErrorText(), "");
}

struct LineErrorCase
{
    std::string command, error;
};

// GoogleTest finds this by the argument's type and prints the command for a failing case instead
// of raw bytes.
void PrintTo(const LineErrorCase& c, std::ostream* os) { *os << c.command; }

class DescParserErrors : public testing::TestWithParam<LineErrorCase>
{};

TEST_P(DescParserErrors, ReportTheirText)
{
    Recorder r;
    EXPECT_FALSE(r.ParseLine(GetParam().command));
    EXPECT_EQ(r.GetErrorText(), GetParam().error);
    // A malformed line must be refused before ExecuteCommand sees any of it.
    EXPECT_TRUE(r.commands.empty());
}

// The last case is also an unterminated list, yet the depth limit has to be what reports it. In
// "Cmd a(1)" the list is refused because nothing separates it from the word before.
INSTANTIATE_TEST_SUITE_P(DescParser, DescParserErrors,
                         testing::Values(LineErrorCase{"Cmd a )", "Unexpected List End"},
                                         LineErrorCase{"Cmd a(1)", "Unexpected List Start"},
                                         LineErrorCase{"Cmd (1, 2", "Unterminated List"},
                                         LineErrorCase{"(a) b", "Missing Command"},
                                         LineErrorCase{"Cmd 'x", "Unterminated Single Quotes"},
                                         LineErrorCase{"Cmd \"x", "Unterminated Double Quotes"},
                                         LineErrorCase{"Cmd " + std::string(100000, '('), "Lists Nested Too Deeply"}));

struct UnquoteCase
{
    std::string token, text;
};

void PrintTo(const UnquoteCase& c, std::ostream* os) { *os << c.token; }

class DescParserUnquote : public testing::TestWithParam<UnquoteCase>
{};

TEST_P(DescParserUnquote, DropsQuotesAndKeepsDoubledOnes)
{
    EXPECT_EQ(Kit::DescParser::Unquote(GetParam().token), GetParam().text);
}

// In the "hi" case the three closing quotes leave two: the first pair gives one and the third
// stays. A quote of the other kind, as in 'mixed"', is plain text.
INSTANTIATE_TEST_SUITE_P(DescParser, DescParserUnquote,
                         testing::Values(UnquoteCase{"'it''s'", "it's"}, UnquoteCase{"\"a b\"", "a b"},
                                         UnquoteCase{"plain", "plain"},
                                         // A quote right after a doubled one stays too.
                                         UnquoteCase{"\"say \"\"hi\"\"\"", "say \"hi\"\""},
                                         UnquoteCase{"'mixed\"'", "mixed\""}, UnquoteCase{"", ""}));

TEST(DescParser, TokensKeepQuotesAndEscapes)
{
    Recorder r;
    auto list = Tokens(r, "a,b  'c d' \"e,f\" x\\,y (1 (2)) z");
    // An escaped comma does not separate, so "x,y" without a blank is one element, while "a, b" is
    // two.
    EXPECT_EQ(Kit::DescParser::DataElementToString(list.get()), "(a, b, 'c d', \"e,f\", x,y, (1, (2)), z)");
}

TEST(DescParser, ImmediatesAndNumbersResolve)
{
    Recorder r;
    EXPECT_TRUE(Kit::DescParser::IsImmediate("-5"));
    EXPECT_TRUE(Kit::DescParser::IsImmediate("+3"));
    EXPECT_FALSE(Kit::DescParser::IsImmediate("name"));
    EXPECT_FALSE(Kit::DescParser::IsImmediate(""));

    auto list = Tokens(r, "(1, 2, 3) (-5 '7') (0.5, 2) (+3 -5) (1 x)");
    std::vector<int32_t> ints;
    ASSERT_TRUE(r.DataToIntVector(list->elements[0].get(), ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(r.DataToIntVector(list->elements[1].get(), ints));
    // The same vector is passed again and holds just the new numbers, so a conversion replaces old
    // content. Quotes around '7' do not keep it from being a number.
    EXPECT_EQ(ints, (std::vector<int32_t>{-5, 7}));
    std::vector<double> doubles;
    ASSERT_TRUE(r.DataToDoubleVector(list->elements[2].get(), doubles));
    EXPECT_EQ(doubles, (std::vector<double>{0.5, 2.0}));

    ListDataElement resolved;
    ASSERT_TRUE(r.ResolveList(*static_cast<ListDataElement*>(list->elements[3].get()), resolved));
    EXPECT_EQ(Kit::DescParser::DataElementToString(&resolved), "(+3, -5)");
    // "+3" is immediate but not a number; an unknown name is not either.
    EXPECT_FALSE(r.DataToIntVector(list->elements[3].get(), ints));
    EXPECT_FALSE(r.DataToIntVector(list->elements[4].get(), ints));
}

TEST(DescParser, NamesResolveThroughDefines)
{
    Recorder r;
    r.Define("SIZE", "12");
    r.Define("COLORS", "(255, 128, 'x')");
    r.Define("NAME", "'Arial Bold'");
    auto list = Tokens(r, "(size, 3) colors name missing (missing)");

    ListDataElement resolved;
    ASSERT_TRUE(r.ResolveList(*static_cast<ListDataElement*>(list->elements[0].get()), resolved));
    // The lower-case "size" is found under its upper-case key, while the 3 passes through as it
    // is.
    EXPECT_EQ(Kit::DescParser::DataElementToString(&resolved), "(12, 3)");

    std::vector<std::string> strings;
    ASSERT_TRUE(r.DataToList(list->elements[1].get(), strings));
    // Conversion to a list leaves the quotes on its strings; DataToString below strips them,
    // giving Arial Bold.
    EXPECT_EQ(strings, (std::vector<std::string>{"255", "128", "'x'"}));
    EXPECT_TRUE(r.TryDataToList(list->elements[1].get(), resolved));
    EXPECT_EQ(Kit::DescParser::DataElementToString(&resolved), "(255, 128, 'x')");
    EXPECT_FALSE(r.TryDataToList(list->elements[2].get(), resolved));

    std::string text;
    ASSERT_TRUE(r.DataToString(list->elements[2].get(), text));
    EXPECT_EQ(text, "Arial Bold");
    EXPECT_FALSE(r.DataToString(list->elements[1].get(), text)); // a list define
    // A name without a define is its own text, but cannot be resolved.
    ASSERT_TRUE(r.DataToString(list->elements[3].get(), text));
    EXPECT_EQ(text, "missing");
    EXPECT_FALSE(r.ResolveList(*static_cast<ListDataElement*>(list->elements[4].get()), resolved));
    EXPECT_EQ(r.GetErrorText(), "Unable to Dereference \"missing\"");
    EXPECT_FALSE(r.DataToList(list->elements[3].get(), strings));
    // The vector still held three strings from the earlier call, so a failed conversion must empty
    // it.
    EXPECT_TRUE(strings.empty());
}

TEST(DataElement, CloneOfANestedListIsIndependent)
{
    Recorder r;
    auto list = Tokens(r, "a (b (c d))");
    std::unique_ptr<DataElement> clone = list->Clone();
    // Destroying the source first means a clone that shared nodes with it would show up in the
    // next line.
    list.reset();
    EXPECT_EQ(Kit::DescParser::DataElementToString(clone.get()), "(a, (b, (c, d)))");
}

TEST(DataElement, AssignmentReplacesElementsWithClones)
{
    Recorder r;
    auto source = Tokens(r, "x (y z)");
    auto target = Tokens(r, "old1 old2 old3");
    *target = *source;
    EXPECT_EQ(Kit::DescParser::DataElementToString(target.get()), "(x, (y, z))");
    // Equal text is not enough: the nested list must be a separate object, or releasing the source
    // would take it away.
    EXPECT_NE(target->elements[1].get(), source->elements[1].get());
    source.reset();
    EXPECT_EQ(Kit::DescParser::DataElementToString(target.get()), "(x, (y, z))");

    // A list given one of its own elements.
    auto nested = Tokens(r, "(p q) r");
    *nested = *static_cast<ListDataElement*>(nested->elements[0].get());
    // The source list here is owned by the target, so its elements must be cloned before the old
    // ones are released.
    EXPECT_EQ(Kit::DescParser::DataElementToString(nested.get()), "(p, q)");
}

} // namespace
