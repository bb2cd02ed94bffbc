/*
 * These tests cover how an effect script is read, from the text helpers up to whole files. The
 * first group calls the static parsers of XmlEffectAction directly, or feeds a single element
 * through ParseAction. The second loads scripts by name through XmlEffect::Load, either from the
 * test data or from files the test writes itself. Loading goes through a program-wide script
 * cache, so the file tests derive from ScriptFixture, which empties it before and after each test.
 * Playback is not run here: commands are read but stay unbound.
 */
#include "tavro/effects/xml/XmlEffectAction.h"

#include "ScriptFixture.h"
#include "game/ContentRoot.h"

#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <clocale>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_effects::ScriptFixture;

// The document is destroyed on return, so the tests see just what Parse stored in the action. A
// bad document is reported with EXPECT because an ASSERT can't be used in a function that returns
// a value.
Kit::XmlEffectAction ParseAction(const std::string& xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    Kit::XmlEffectAction action;
    action.Parse(doc.first_child());
    return action;
}

TEST(EffectScript, ValueListsSplitAtEveryComma)
{
    const struct
    {
        const char* text;
        std::vector<float> values;
    } cases[] = {
        {"1,2,", {1, 2, 0}}, // a trailing comma is one more item
        {"", {}},            // no items at all
        {",", {0, 0}},       //
        {" 5", {5}},         // leading blanks skipped
        {"5abc", {5}},       // the rest of an item ignored
        {"abc", {0}},        // no number: 0
        {"-1.5,2e2, .25", {-1.5f, 200, 0.25f}},
        {"255", {255}},
    };
    for (auto c : cases) {
        // The old contents show that the list is replaced, not added to: for "" the result must be
        // empty, not {99, 98}.
        std::vector<float> out = {99, 98};
        Kit::XmlEffectAction::ParseValues(c.text, out);
        EXPECT_EQ(c.values, out) << '"' << c.text << '"';
    }
}

// A program-wide locale whose decimal point is a comma and whose thousands are grouped.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds group sizes as character codes, not digits, so "\3" means groups of three:
    // this locale writes 1000.5 as 1.000,5.
    std::string do_grouping() const override { return "\3"; }
};

TEST(EffectScript, ValuesReadTheSameInAnyLocale)
{
    // The locale object takes ownership of the new facet, so it isn't deleted here. A stream made
    // from now on picks up this locale, and would stop at the point in "0.5" if the parser relied
    // on it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    std::vector<float> out;
    Kit::XmlEffectAction::ParseValues("0.5,1.25,1000.5", out);
    std::locale::global(previous);
    EXPECT_EQ((std::vector<float>{0.5f, 1.25f, 1000.5f}), out);

    // The C library's locale, where one with a decimal comma is installed.
    const char* before = std::setlocale(LC_ALL, nullptr);
    // A copy is needed, because the text setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = before ? before : "C";
    // A setlocale call that fails leaves the locale as it was, so this early return has nothing to
    // restore. The test then passes with the first half alone checked.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "ru_RU.UTF-8")) return;
    // Parsing has to happen between the two setlocale calls. A reader that followed the decimal
    // comma would stop at the point and give 250 and 0.
    Kit::XmlEffectAction a = ParseAction(R"(<action id="a" time="250.5" to="0.5"/>)");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_FLOAT_EQ(250.5f, a.time);
    EXPECT_EQ(std::vector<float>{0.5f}, a.toValues);
}

// Names are matched with the from and to values by position, so an empty name must keep its place:
// in "x,,y" the third value belongs to y.
TEST(EffectScript, ParamNamesKeepEveryCharacter)
{
    const struct
    {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"x,,y", {"x", "", "y"}}, {"x, y", {"x", " y"}}, // the blank belongs to the name
        {"alpha", {"alpha"}},     {"x,", {"x", ""}},     {"", {}},
    };
    for (auto c : cases) {
        std::vector<std::string> out = {"old"};
        Kit::XmlEffectAction::ParseParams(c.text, out);
        EXPECT_EQ(c.names, out) << '"' << c.text << '"';
    }
}

TEST(EffectScript, NamesReadAsTheirCodesAndUnknownAsZero)
{
    const struct
    {
        const char* text;
        // A -1 means that the text is not tried with that parser. The type is checked in each row,
        // so "bounce" must give easing 9 and yet type 0.
        int type, easing, subtype;
    } cases[] = {
        {"move", 0, -1, -1},  {"cycle", 1, -1, -1},    {"pingpong", 2, -1, -1}, {"wait", 3, -1, -1},
        {"set", 4, -1, -1},   {"setimage", 5, -1, -1}, {"spline", 6, -1, -1},   {"bounce", 0, 9, -1},
        {"linear", 0, 0, -1}, {"sine", 0, 1, -1},      {"quint", 0, 2, -1},     {"quart", 0, 3, -1},
        {"quad", 0, 4, -1},   {"expo", 0, 5, -1},      {"elastic", 0, 6, -1},   {"cubic", 0, 7, -1},
        {"circ", 0, 8, -1},   {"back", 0, 10, -1},     {"in", 0, 0, 0},         {"out", 0, 0, 1},
        {"inout", 0, 0, 2},   {"in-out", 0, 0, 0},     {"Move", 0, 0, 0},       {"", 0, 0, 0},
        {" set", 0, 0, 0},
    };
    // Code 0 is also the code of "move", "linear" and "in", so a 0 alone doesn't tell a known name
    // from an unknown one. The telling row is " set": it gives 0 rather than 4, so blanks are not
    // trimmed from a name.
    for (auto c : cases) {
        EXPECT_EQ(c.type, Kit::XmlEffectAction::ParseType(c.text)) << c.text;
        if (c.easing >= 0) {
            EXPECT_EQ(c.easing, Kit::XmlEffectAction::ParseEasing(c.text)) << c.text;
        }
        if (c.subtype >= 0) {
            EXPECT_EQ(c.subtype, Kit::XmlEffectAction::ParseSubtype(c.text)) << c.text;
        }
    }
}

TEST(EffectScript, ActionElementReadsEveryAttribute)
{
    struct Case
    {
        const char* xml;
        // The easing child fills two fields: its type goes to transition and its subtype to
        // equation, so "sine" with "inout" reads as 1 and 2.
        int type, transition, equation;
        // Times follow the leading-number rule of the value lists: "250.5ms" reads as 250.5, " 40"
        // as 40 and "soon" as 0.
        float time;
        std::vector<std::string> params;
        std::vector<float> from, to;
        // For setimage the whole to text is the image id: "IMAGE_ARROW,2" is not split at its
        // comma, and toValues stays empty.
        const char* imageId;
    };
    const Case cases[] = {
        {R"(<action id="a" type="move" params="x,y" from="1,2" to="3,4" time="250.5ms">
              <easing type="sine" subtype="inout"/></action>)",
         0,
         1,
         2,
         250.5f,
         {"x", "y"},
         {1, 2},
         {3, 4},
         ""},
        // No easing: linear, in.
        {R"(<action id="a" params="alpha" to="1,2," time="100"/>)",
         0,
         0,
         0,
         100,
         {"alpha"},
         {},
         {1, 2, 0},
         ""},
        // "in-out" is no subtype name; "bounce" is no action type.
        {R"(<action id="a" type="bounce" params="x" to="1"><easing type="back" subtype="in-out"/></action>)",
         0,
         10,
         0,
         0,
         {"x"},
         {},
         {1},
         ""},
        {R"(<action id="a" type="setimage" to="IMAGE_ARROW,2"/>)", 5, 0, 0, 0, {}, {}, {}, "IMAGE_ARROW,2"},
        {R"(<action id="a" type="wait" time=" 40"/>)", 3, 0, 0, 40, {}, {}, {}, ""},
        {R"(<action id="a" type="set" params="x" to="7" time="soon"/>)", 4, 0, 0, 0, {"x"}, {}, {7}, ""},
    };
    for (const Case& c : cases) {
        Kit::XmlEffectAction a = ParseAction(c.xml);
        EXPECT_EQ("a", a.id);
        EXPECT_EQ(c.type, a.type) << c.xml;
        EXPECT_EQ(c.transition, a.transition) << c.xml;
        EXPECT_EQ(c.equation, a.equation) << c.xml;
        EXPECT_FLOAT_EQ(c.time, a.time) << c.xml;
        EXPECT_EQ(c.params, a.params) << c.xml;
        EXPECT_EQ(c.from, a.fromValues) << c.xml;
        EXPECT_EQ(c.to, a.toValues) << c.xml;
        EXPECT_EQ(std::string(c.imageId), a.imageId) << c.xml;
    }
}

TEST(EffectScript, SetFromAndSetToChangeOnlyTheirPosition)
{
    // The position of a name in params picks the list entry to change, here 0 for x and 1 for y.
    Kit::XmlEffectAction a = ParseAction(R"(<action id="rotate_out" params="x,y" from="0,0" to="0,0"/>)");
    a.SetFrom("x", 3);
    a.SetTo("x", 1224);
    a.SetTo("y", -5);
    EXPECT_EQ((std::vector<float>{3, 0}), a.fromValues);
    EXPECT_EQ((std::vector<float>{1224, -5}), a.toValues);
    // An absent param changes nothing.
    a.SetFrom("angle", 9);
    a.SetTo("", 9);
    EXPECT_EQ((std::vector<float>{3, 0}), a.fromValues);
    EXPECT_EQ((std::vector<float>{1224, -5}), a.toValues);

    // Shorter lists grow with zeros up to the position.
    Kit::XmlEffectAction b = ParseAction(R"(<action id="b" params="alpha,x,y" to="1"/>)");
    // y is at position 2 and there is no from list, so two zeros are put before the 4. SetTo("x")
    // needs just position 1, so {1} becomes {1, 2} and y still has no target.
    b.SetFrom("y", 4);
    b.SetTo("x", 2);
    EXPECT_EQ((std::vector<float>{0, 0, 4}), b.fromValues);
    EXPECT_EQ((std::vector<float>{1, 2}), b.toValues);
}

// GoogleTest doesn't allow TEST and TEST_F to share a suite name, so the tests that need the
// fixture get a suite of their own.
class EffectScriptFile : public ScriptFixture
{
};

TEST_F(EffectScriptFile, LaterIdsReplaceEarlierOnesAndOnlyCommandsCount)
{
    Kit::XmlEffect e;
    e.Load("grammar");
    EXPECT_EQ("grammar", e.name);
    // Three actions with an id, whatever their element names; "dup" is the later one.
    ASSERT_EQ(2u, e.actions.size());
    EXPECT_EQ(4, e.actions["dup"]->type);
    EXPECT_FLOAT_EQ(2.0f, e.actions["dup"]->time);
    EXPECT_EQ(4, e.actions["named"]->type);
    // "twice" is the later block: its two "command" children; "other" has none.
    ASSERT_EQ(2u, e.blocks.size());
    const Kit::EffectBlock& twice = *e.blocks["twice"];
    ASSERT_EQ(2u, twice.commands.size());
    const Kit::EffectCommand& c = *twice.commands[0];
    EXPECT_EQ("named", c.action);
    EXPECT_EQ("tag", c.onComplete);
    EXPECT_EQ("other", c.blockOnComplete);
    EXPECT_EQ("kept", c.actionOnComplete);
    EXPECT_EQ("dup", twice.commands[1]->action);
    EXPECT_TRUE(e.blocks["other"]->commands.empty());
    // Nothing bound on loading.
    EXPECT_TRUE(e.commands.empty());
    // The id and the registry of commands are filled by binding, which happens on Reset or Start,
    // not on Load.
    EXPECT_EQ("", c.id);
}

TEST_F(EffectScriptFile, MissingScriptIsAParseError)
{
    // The expected text is built from pugixml's own description, so the test doesn't depend on the
    // library's wording.
    pugi::xml_parse_result notFound;
    notFound.status = pugi::status_file_not_found;
    Kit::XmlEffect e;
    EXPECT_EQ(std::string("animation 'nope' parse error: '") + notFound.description() + "'",
              FatalMessage([&] { e.Load("nope"); }));
}

// Scripts written by the test into a folder of its own.
class EffectScriptFresh : public ScriptFixture
{
protected:
    // The base must come first, since it remembers the current folder before mRoot sets up
    // another. TearDown undoes this in reverse, and the pointer lets mRoot live for exactly that
    // span.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        mRoot = std::make_unique<testing_content::ContentRoot>(testing_content::ContentRoot::Fresh());
    }
    void TearDown() override
    {
        mRoot.reset();
        ScriptFixture::TearDown();
    }
    std::unique_ptr<testing_content::ContentRoot> mRoot;
};

TEST_F(EffectScriptFresh, MalformedScriptIsAParseErrorAndNotKept)
{
    const char* broken = "<animation><commands></animation>";
    testing_content::ContentRoot::Write("res/animations/broken.xml", broken);
    pugi::xml_document doc;
    // The same text is parsed here to get the library's own error description for the message.
    const pugi::xml_parse_result expected = doc.load_string(broken);
    Kit::XmlEffect e;
    EXPECT_EQ(std::string("animation 'broken' parse error: '") + expected.description() + "'",
              FatalMessage([&] { e.Load("broken"); }));
    // Mended on disk: the next load reads it again.
    testing_content::ContentRoot::Write("res/animations/broken.xml",
                                        "<animation><commands><a id=\"k\"/></commands></animation>");
    // The cache isn't emptied in between, so this works only if a failed parse leaves no entry
    // behind.
    e.Load("broken");
    EXPECT_EQ(1u, e.actions.size());
}

TEST_F(EffectScriptFresh, EachScriptIsReadOnceAndEveryEffectGetsItsOwnRecords)
{
    testing_content::ContentRoot::Write("res/animations/once.xml",
                                        R"(<animation><commands><a id="dup" time="2"/></commands>
                                           <program><b id="twice"><command action="dup"/></b></program></animation>)");
    Kit::XmlEffect a, b;
    a.Load("once");
    // Gone from disk: the kept script still serves.
    std::filesystem::remove("res/animations/once.xml");
    b.Load("once");
    ASSERT_EQ(1u, b.actions.size());
    // Actions, blocks and commands are each compared by address: a copy that shared the inner
    // records would let one effect's changes reach the other.
    EXPECT_NE(a.actions["dup"].Get(), b.actions["dup"].Get());
    EXPECT_NE(a.blocks["twice"].Get(), b.blocks["twice"].Get());
    EXPECT_NE(a.blocks["twice"]->commands[0].Get(), b.blocks["twice"]->commands[0].Get());
    a.actions["dup"]->time = 77;
    EXPECT_FLOAT_EQ(2.0f, b.actions["dup"]->time);
    // Emptying the cache reads the file again: now it is missing.
    Kit::XmlEffect::ClearScriptCache();
    EXPECT_NE("", FatalMessage([&] { b.Load("once"); }));
}

TEST_F(EffectScriptFile, LoadingAgainReplacesTheScript)
{
    Kit::XmlEffect e;
    e.Load("grammar");
    e.Load("fade");
    EXPECT_EQ("fade", e.name);
    EXPECT_EQ(1u, e.actions.count("fade"));
    // The second load must not merge with the first: "dup" from "grammar" is gone and the single
    // block is that of "fade".
    EXPECT_EQ(0u, e.actions.count("dup"));
    EXPECT_EQ(1u, e.blocks.size());
}

} // namespace
