/*
 * Checks how item templates are read from XML, gathered into a level's table and followed along
 * their upgrade chains. Small XML texts go through ReadOne for a single template or through
 * WithTemplates for a whole table, and the cases then compare fields, footprints and lookups. In
 * the table the first entry of a name wins, so file order and group order matter throughout. The
 * chain cases share one set of templates that includes circles, where the searches have to end by
 * themselves. The last case swaps global hooks and has to put them back.
 */
#include "game/ItemTemplate.h"
#include "game/LevelData.h"
#include "game/TemplateMap.h"

#include "ContentRoot.h"

#include "tavro/FatalDataError.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using testing_content::ContentRoot;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

// Reads the first element of the text as a template. The document ends with this function while
// the template is returned, so the template must hold its own copies and no XML nodes.
ItemTemplate ReadOne(const std::string& xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    ItemTemplate t;
    EXPECT_TRUE(t.ReadTemplate(doc.first_child()));
    return t;
}

// A record whose table holds the templates of the given xml for the episode.
LevelData WithTemplates(const std::string& xml, const std::string& episode = "EP01")
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    LevelData data;
    // The text needs an outer element named "root"; its children are the templates elements.
    data.LoadEpisodeTemplates(doc.child("root"), episode);
    return data;
}

// Lists the names in the table's own order of iteration, which is what the order case checks.
std::vector<std::string> Names(const LevelData& data)
{
    std::vector<std::string> names;
    for (const auto& entry : data.templates)
        names.push_back(entry.first);
    return names;
}

TEST(ItemTemplate, FootprintFromPatterns)
{
    // Each 1 in a pattern marks a cell, counted to the right from sx: "1101" at 2, 1 gives columns
    // 2, 3 and 5 of row 1. Elements not named tile are passed over. These numbers follow the C
    // prefixes, so 0x10 is 16 and 010 is 8.
    ItemTemplate t = ReadOne(R"(<template name="a"><tiles>
        <tile sx="2" sy="1" pattern="1101"/><other sx="0" sy="0" pattern="1"/><tile sx="0x10" sy="010" pattern="1"/>
      </tiles></template>)");
    EXPECT_EQ((Cells{{2, 1}, {3, 1}, {5, 1}, {16, 8}}), t.tiles);
}

TEST(ItemTemplate, BoundsFromTilesOrFromTheBoundsElement)
{
    // Cells are 16 units wide and high, and the box is grown from cell 0, 0. A single tile at 3,
    // -2 therefore spans columns 0 to 3 and rows -2 to 0, which is 64 by 48 with its top at -32.
    // Without tiles that one cell remains, hence halves of 8. A bounds element replaces the tiles'
    // box entirely, and the center is left or top plus the half size.
    struct Case
    {
        const char* body;
        int32_t left, top, halfWidth, halfHeight, centerX, centerY;
    } cases[] = {
        {"<tiles><tile sx='0' sy='0' pattern='11'/><tile sx='0' sy='1' pattern='11'/></tiles>", 0, 0, 16, 16,
         16, 16},
        {"<tiles><tile sx='0' sy='0' pattern='11'/><tile sx='0' sy='1' pattern='11'/>"
         "<tile sx='0' sy='2' pattern='11'/></tiles>",
         0, 0, 16, 24, 16, 24},
        {"<tiles><tile sx='-1' sy='0' pattern='1'/></tiles>", -16, 0, 16, 8, 0, 8},
        {"<tiles><tile sx='3' sy='-2' pattern='1'/></tiles>", 0, -32, 32, 24, 32, -8},
        {"<bounds x='4' y='6' w='15' h='10'/>", 4, 6, 7, 5, 11, 11},
        {"<bounds x='-4' w='-3' h='0x20'/>", -4, 0, -2, 16, -6, 16}, // w >> 1 halves toward minus infinity
        {"<tiles><tile sx='5' sy='5' pattern='1'/></tiles><bounds w='2' h='2'/>", 0, 0, 1, 1, 1, 1},
        {"", 0, 0, 8, 8, 8, 8},
    };
    for (const Case& c : cases) {
        ItemTemplate t = ReadOne(std::string("<template name='a'>") + c.body + "</template>");
        EXPECT_EQ(c.left, t.left) << c.body;
        EXPECT_EQ(c.top, t.top) << c.body;
        EXPECT_EQ(c.halfWidth, t.halfWidth) << c.body;
        EXPECT_EQ(c.halfHeight, t.halfHeight) << c.body;
        EXPECT_EQ(c.centerX, t.centerX) << c.body;
        EXPECT_EQ(c.centerY, t.centerY) << c.body;
        // The squares are stored beside the halves and have to match them, also for a negative
        // half such as -2.
        EXPECT_EQ(c.halfWidth * c.halfWidth, t.halfWidthSq) << c.body;
        EXPECT_EQ(c.halfHeight * c.halfHeight, t.halfHeightSq) << c.body;
    }
}

TEST(ItemTemplate, HugeNumbersSaturate)
{
    // Results that leave the 32-bit range stop at its end and do not wrap. The center would be
    // 2147483647 + 1073741823 and both squares about 2 to the power of 60, so all three stop at
    // 2147483647. The second cell would lie one past the largest column, so it stops at the same
    // column and the cell appears twice.
    ItemTemplate t = ReadOne("<template><bounds x='2147483647' w='2147483647' h='-2147483648'/>"
                             "<tiles><tile sx='2147483647' pattern='11'/></tiles></template>");
    EXPECT_EQ(1073741823, t.halfWidth);
    EXPECT_EQ(2147483647, t.centerX);
    EXPECT_EQ(2147483647, t.halfWidthSq);
    EXPECT_EQ(-1073741824, t.halfHeight);
    EXPECT_EQ(2147483647, t.halfHeightSq);
    EXPECT_EQ((Cells{{2147483647, 0}, {2147483647, 0}}), t.tiles);
}

TEST(ItemTemplate, NumbersOfTextsAreLeadingDecimals)
{
    // Unlike the tile numbers, these know no prefixes: 0x10 stops at the x and gives 0, and 010 is
    // ten. Leading blanks and a sign are accepted, text without leading digits gives 0, and too
    // large a number stops at the limit.
    struct Case
    {
        const char* text;
        int32_t value;
    } cases[] = {{"12abc", 12}, {"abc", 0},  {" 7", 7},
                 {"-3", -3},    {"0x10", 0}, {"010", 10},
                 {"", 0},       {"+4", 4},   {"99999999999", 2147483647},
                 {"- 1", 0}};
    for (const Case& c : cases) {
        // The same text goes in as a game value and as an attribute, so the cached field and both
        // readers must agree on it.
        ItemTemplate t = ReadOne(std::string("<template n='") + c.text + "'><gamevalues gives_wood='" +
                                 c.text + "'/></template>");
        EXPECT_EQ(c.value, t.givesWood) << c.text;
        EXPECT_EQ(c.value, t.GetGameValueInt("gives_wood")) << c.text;
        EXPECT_EQ(c.value, t.GetAttributeInt("n")) << c.text;
    }
}

TEST(ItemTemplate, FieldsAndCachedValues)
{
    // type and gives_food are repeated on purpose. For a template the first gives_food counts, so
    // 1 and not 77, whereas the item record further down takes the last one.
    ItemTemplate t = ReadOne(R"(<template name="farm" type="building" subtype="food" type="x" extra="e">
        <gamevalues gives_food="1" gives_wood="2" gives_stones="3" gives_gold="4" need_food="5" need_wood="6"
                    need_stones="7" need_gold="8" time_for_action_ms="900" gives_food="77"/></template>)");
    EXPECT_EQ("farm", t.GetName());
    EXPECT_EQ("x", t.GetType()); // the field takes every "type"; the table keeps the first
    EXPECT_EQ("building", t.GetAttribute("type"));
    EXPECT_EQ("food", t.GetSubtype());
    EXPECT_EQ("farm", t.GetAttribute("name"));
    EXPECT_EQ("e", t.GetAttribute("extra"));
    EXPECT_EQ("", t.GetAttribute("absent"));
    EXPECT_EQ("", t.GetGameValue("absent"));
    // Same order as the expected numbers below. Every value is different, so two swapped fields
    // would be noticed.
    const int32_t cached[] = {t.givesFood, t.givesWood,  t.givesStones, t.givesGold,      t.needFood,
                              t.needWood,  t.needStones, t.needGold,    t.timeForActionMs};
    const int32_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 900};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], cached[i]) << i;

    // An item record: no type fields, no tiles; of a repeated game value the last counts.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<item name="farm" type="t" x="3"><tiles><tile pattern="11"/></tiles>
        <gamevalues gives_food="1" gives_food="9"/></item>)"));
    ItemTemplate item;
    ASSERT_TRUE(item.ReadItem(doc.first_child()));
    EXPECT_EQ("farm", item.name);
    EXPECT_EQ("", item.type);
    EXPECT_EQ("t", item.GetAttribute("type"));
    EXPECT_TRUE(item.tiles.empty());
    EXPECT_EQ(9, item.givesFood);
    // The tiles of an item record are not read, so the box is the single default cell: half size
    // 8, and 8 times 8 is 64.
    EXPECT_EQ(8, item.centerX);
    EXPECT_EQ(64, item.halfHeightSq);

    ItemTemplate none;
    EXPECT_FALSE(none.ReadTemplate(pugi::xml_node()));
    EXPECT_FALSE(none.ReadItem(pugi::xml_node()));
}

TEST(ItemTemplate, TableOrderAndEpisodes)
{
    // The name "a" appears in four places, so the entry that survives tells which one was read
    // first. Elements without an episode, or with an empty one, count for every episode; the
    // others only for their own.
    const char* xml = R"(<root>
      <templates episode="EP02"><buildings><template name="a" type="ep2"/></buildings></templates>
      <templates><animals><template name="wolf"/></animals>
        <buildings><template name="a" type="first"/><template type="noname1"/><template type="noname2"/></buildings>
        <different><template name="a" type="later"/><template name="tree"/></different>
        <resources><template name="res"/></resources></templates>
      <junk/>
      <templates episode=""><different><template name="b"/></different></templates>
      <templates episode="EP01"><buildings><template name="a" type="ep1"/><template name="c"/></buildings></templates>
    </root>)";
    LevelData data = WithTemplates(xml);
    // Templates elements in file order, then the groups buildings, resources, different, animals.
    EXPECT_EQ((std::vector<std::string>{"a", "", "res", "tree", "wolf", "b", "c"}), Names(data));
    // For EP01 the general element comes before the EP01 one, so "first" stays and "ep1" is
    // ignored.
    EXPECT_EQ("first", data.templates.Find("a")->type);
    // Templates without a name share the empty key, where again the first one stays.
    EXPECT_EQ("noname1", data.templates.Find("")->type);

    LevelData ep2 = WithTemplates(xml, "EP02");
    // The EP02 element stands first in the file, so here it beats the general "a".
    EXPECT_EQ("ep2", ep2.templates.Find("a")->type);
    EXPECT_FALSE(ep2.templates.Find("c"));

    // Loading again empties the table first.
    data.LoadEpisodeTemplates(pugi::xml_node(), "EP01");
    EXPECT_TRUE(data.templates.Empty());
}

TEST(ItemTemplate, LoadTemplatesReadsOnlyTheDifferentGroup)
{
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    // Kept outside the table as well, so the check can compare the pointer and not merely find
    // some entry named "tree".
    auto kept = Kit::MakeShared<ItemTemplate>();
    data.templates.Add("tree", kept);
    data.templates.Add("mine", Kit::MakeShared<ItemTemplate>());
    ASSERT_TRUE(LoadTemplates(data));
    // Not emptied first: "tree" keeps the entry that was there.
    EXPECT_EQ(kept, data.templates.Find("tree"));
    EXPECT_TRUE(data.templates.Find("mine"));
    EXPECT_TRUE(data.templates.Find("stone"));    // EP01's "different"
    EXPECT_FALSE(data.templates.Find("snowman")); // EP02's
    EXPECT_FALSE(data.templates.Find("castle"));  // buildings
    EXPECT_FALSE(data.templates.Find("wolf"));    // animals

    ContentRoot empty(ContentRoot::Fresh());
    LevelData other;
    other.templates.Add("x", Kit::MakeShared<ItemTemplate>());
    // From this root the load fails. It must report that and leave the table with its one entry.
    EXPECT_FALSE(LoadTemplates(other));
    EXPECT_EQ(1u, other.templates.Size());
}

// A leads to B and B to C, with C_broken and B2 also naming C. X and Y name each other, as do P
// and Q, but only the first pair has an offset to give. The differing image_sx values show which
// template an answer came from.
const char* const kChain = R"(<root><templates><buildings>
    <template name="C_broken" image_sx="99"><gamevalues next_level="C" status="broken"/></template>
    <template name="C"/>
    <template name="A" image_sx="3" image_sy="4"><gamevalues next_level="B"/></template>
    <template name="B"><gamevalues next_level="C"/></template>
    <template name="B2" image_sx="7"><gamevalues next_level="C"/></template>
    <template name="X" image_sx="5"><gamevalues next_level="Y"/></template>
    <template name="Y"><gamevalues next_level="X"/></template>
    <template name="P"><gamevalues next_level="Q"/></template>
    <template name="Q"><gamevalues next_level="P"/></template>
  </buildings></templates></root>)";

TEST(ItemTemplate, UpgradeChains)
{
    LevelData data = WithTemplates(kChain);
    // Turns an empty pointer into readable text, so a failed check prints a name and does not
    // crash.
    auto name = [](const Kit::SharedPtr<ItemTemplate>& t) { return t ? t->name : std::string("<empty>"); };
    // The broken variant naming "C" comes first in the file but never counts; of two plain templates
    // naming "C" the first in the file does.
    EXPECT_EQ("B", name(TemplateMap::FindPreviousLevel(data, "C")));
    // The search steps down from C to B and from B to A, and ends there because nothing names A.
    // Asked for A itself it finds no lower level and returns an empty pointer.
    EXPECT_EQ("A", name(TemplateMap::FindBaseLevel(data, "C")));
    EXPECT_EQ("A", name(TemplateMap::FindBaseLevel(data, "B")));
    EXPECT_EQ("<empty>", name(TemplateMap::FindBaseLevel(data, "A")));
    EXPECT_EQ("<empty>", name(TemplateMap::FindBaseLevel(data, "nobody")));
    // A circle ends at the last template met before one repeats.
    EXPECT_EQ("X", name(TemplateMap::FindBaseLevel(data, "X")));
    // From Y the steps are X, then Y, then X again, so Y is the last one before the repeat.
    EXPECT_EQ("Y", name(TemplateMap::FindBaseLevel(data, "Y")));
}

TEST(ItemTemplate, ItemOffsets)
{
    // The offset functions take the item's own attributes, its template name, the table to search
    // and, in the general form, the two keys. The search begins at the level below the named one.
    LevelData data = WithTemplates(kChain);
    using Table = ItemTemplate::Table;
    using Offset = std::pair<int32_t, int32_t>;
    // The item's own keyX wins, a missing keyY reads 0.
    EXPECT_EQ(Offset(11, 0), GetItemOffset(Table{{"image_sx", "11"}}, "C", data, "image_sx", "image_sy"));
    // The short form must give the same answer as the call above with the image keys spelled out.
    EXPECT_EQ(Offset(11, 0), GetImageOffset(Table{{"image_sx", "11"}}, "C", data));
    // Else the nearest lower level that gives it: C -> B (none) -> A (3, 4).
    EXPECT_EQ(Offset(3, 4), GetImageOffset(Table{{"image_sy", "9"}}, "C", data));
    // B's lower level is A, so the answer is found after one step.
    EXPECT_EQ(Offset(3, 4), GetImageOffset(Table{}, "B", data));
    // Nothing anywhere.
    EXPECT_EQ(Offset(0, 0), GetImageOffset(Table{}, "A", data));
    // No template of this chain has animation offsets, and the image offsets must not stand in for
    // them.
    EXPECT_EQ(Offset(0, 0), GetAnimOffset(Table{}, "C", data));
    EXPECT_EQ(Offset(0, 0), GetImageOffset(Table{}, "unknown", data));
    // Circles end: X gives its value to Y; P and Q give nothing.
    EXPECT_EQ(Offset(5, 0), GetImageOffset(Table{}, "Y", data));
    // P and Q have no offset at all, so the search goes once round the circle and has to stop with
    // zeros.
    EXPECT_EQ(Offset(0, 0), GetImageOffset(Table{}, "P", data));
    EXPECT_EQ(Offset(0, 0), GetImageOffset(Table{{"image_sx", ""}}, "Q", data));
}

TEST(ItemTemplate, LookupsNeverAdd)
{
    LevelData data = WithTemplates(kChain);
    // Taken before the searches. A lookup that created an entry for a missing name would raise it,
    // and later searches would then find an empty template.
    const size_t size = data.templates.Size();
    EXPECT_FALSE(TemplateMap::Get(data, "nosuch"));
    EXPECT_FALSE(TemplateMap::FindPreviousLevel(data, "nosuch"));
    EXPECT_FALSE(TemplateMap::FindBaseLevel(data, "nosuch"));
    EXPECT_EQ(size, data.templates.Size());
    EXPECT_FALSE(data.templates.Contains("nosuch"));
    EXPECT_EQ("A", TemplateMap::Get(data, "A")->name);
}

// Installs a hook for fatal data errors and puts the former one back when the scope ends, also
// when a check or an exception leaves the test early. The hook is global, so without this it would
// stay on for the cases that follow.
struct HookGuard
{
    explicit HookGuard(Kit::FatalDataErrorHook hook) : previous(Kit::SetFatalDataErrorHook(hook)) {}
    ~HookGuard() { Kit::SetFatalDataErrorHook(previous); }
    Kit::FatalDataErrorHook previous;
};

// Filled by RecordMaker, which is a plain function and so has no other place to leave what it was
// given.
Kit::SharedPtr<ItemTemplate> gMade;
// Notes the template and returns no item, so FindTemplate can run without a board.
Kit::SharedPtr<Kit::LevelItem> RecordMaker(Kit::LevelBoard*, LevelData&, bool,
                                           const Kit::SharedPtr<ItemTemplate>& t)
{
    gMade = t;
    return Kit::SharedPtr<Kit::LevelItem>();
}

TEST(ItemTemplate, FindTemplate)
{
    LevelData data = WithTemplates(kChain);
    // Turns the fatal error into an exception, which the test can catch and whose text it can
    // compare.
    HookGuard fatal(&Kit::ThrowFatalDataError);
    try {
        FindTemplate(data, nullptr, false, "nosuch");
        // Reached only if the missing template went unreported.
        ADD_FAILURE() << "no fatal error";
    } catch (const Kit::FatalDataException& e) {
        EXPECT_STREQ("Template 'nosuch' was not found", e.what());
    }
    detail::ItemMaker previous = detail::SetItemMaker(&RecordMaker);
    FindTemplate(data, nullptr, true, "B");
    // Restored before the check, so the recording maker is gone whatever the comparison gives.
    detail::SetItemMaker(previous);
    // Compares pointers: the maker must receive the table's own entry and not a copy.
    EXPECT_EQ(TemplateMap::Get(data, "B"), gMade);
    // The global would otherwise hold the template beyond this test.
    gMade.Reset();
}

} // namespace
