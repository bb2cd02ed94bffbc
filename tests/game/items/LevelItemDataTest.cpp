// The level item's data and set-up: the merged tables, the tag, the flags read at set-up, the
// centre and draw cells, the number reading and the pixel position.
#include "ItemTestSupport.h"

#include "duzeze/appframework/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace boardtest;
using namespace itemtest;
using Kit::LevelItem;

using LevelItemData = BoardFixture;

// Builds level items from small inline XML snippets and checks the fields that set-up leaves on
// them. A template gives the type, tiles and default values, while a record names the template,
// places the item on a cell and may override some values. MakeItem joins the two in most tests;
// the failure test calls Init and ApplyTemplate on a bare item instead. Expected cells and pixels
// follow from the record's x and y at 16 pixels a cell.
TEST_F(LevelItemData, TheRecordsGameValuesWinOverTheTemplates)
{
    auto t = Template(R"(<template name="bush" type="resource" subtype="food" tag="shared">
        <gamevalues need_food="5" need_wood="2" gives_gold="4" time_for_action_ms="900"/></template>)");
    // The record overrides only need_food, so 3 replaces 5 while wood 2, gold 4 and 900 ms still
    // come from the template. The merge therefore works value by value, not block by block.
    auto item = MakeItem(t, Record(R"(<item name="bush" x="2" y="3"><gamevalues need_food="3"/></item>)"));
    EXPECT_EQ(3, item->needs.food);
    // The base copy holds the merged 3 as well, not the template's 5.
    EXPECT_EQ(3, item->baseNeeds.food);
    EXPECT_EQ(2, item->needs.wood);
    EXPECT_EQ(4, item->gives.gold);
    EXPECT_EQ(4, item->baseGives.gold);
    EXPECT_EQ(900, item->timeForActionMs);
    EXPECT_EQ("shared", item->tag);
    EXPECT_EQ("resource", item->templateType);
    EXPECT_EQ("food", item->templateSubtype);
}

TEST_F(LevelItemData, TheItemsOwnTagSurvivesALaterTemplate)
{
    auto t = Template(R"(<template name="hut" type="building" tag="theirs"/>)");
    auto item = MakeItem(t, Record(R"(<item name="hut" x="1" y="1" tag="mine"/>)"));
    EXPECT_EQ("mine", item->tag);
    auto upgrade = Template(R"(<template name="hut2" type="building" tag="upgraded" frame="2"/>)");
    // The second template replaces name and frame, but its tag loses to the record's "mine". In
    // the test above the record had no tag, so the template's was taken.
    item->ApplyTemplate(upgrade, false);
    EXPECT_EQ("mine", item->tag);
    EXPECT_EQ("hut2", item->name);
    EXPECT_EQ(2, item->frame);
}

TEST_F(LevelItemData, SelectionSizesAndRemoveMethods)
{
    struct Case
    {
        const char* selection;
        int32_t size;
    };
    // The match is exact and case-sensitive: "Big" and the empty text both fall back to 0, the
    // same size as "small". Only "none" gives -1.
    for (const Case& c : {Case{"none", -1}, Case{"small", 0}, Case{"middle", 1}, Case{"big", 2},
                          Case{"Big", 0}, Case{"", 0}}) {
        auto t =
            Template(std::string(R"(<template name="x" type="tree" selection=")") + c.selection + "\"/>");
        EXPECT_EQ(c.size, MakeItem(t, Record(R"(<item name="x" x="0" y="0"/>)"))->selectionSize)
            << c.selection;
    }
    struct Method
    {
        const char* text;
        int32_t method;
    };
    for (const Method& m : {Method{"bottom", 1}, Method{"visible", 2}, Method{"other", 0}}) {
        auto t = Template(std::string(R"(<template name="x" type="tree"><gamevalues remove_method=")") +
                          m.text + "\"/></template>");
        EXPECT_EQ(m.method, MakeItem(t, Record(R"(<item name="x" x="0" y="0"/>)"))->removeMethod) << m.text;
    }
}

TEST_F(LevelItemData, AnItemThatStartsDoneDoesNotBlink)
{
    // Both action_complete and blink_on_access are set here, and the finished action wins.
    auto t = Template(R"(<template name="x" type="tree">
        <gamevalues action_complete="true" blink_on_access="true" is_invisible="true" shaded="true"/></template>)");
    auto item = MakeItem(t, Record(R"(<item name="x" x="0" y="0"/>)"));
    EXPECT_TRUE(item->actionDone);
    EXPECT_FALSE(item->blinkOnAccess);
    EXPECT_TRUE(item->invisible);
    EXPECT_TRUE(item->shaded);
    // The counterpart: the same blink flag without action_complete survives, which shows that the
    // completed action is what clears it above.
    auto blinking =
        Template(R"(<template name="y" type="tree"><gamevalues blink_on_access="true"/></template>)");
    EXPECT_TRUE(MakeItem(blinking, Record(R"(<item name="y" x="0" y="0"/>)"))->blinkOnAccess);
}

TEST_F(LevelItemData, TheCentreAndDrawCellsFollowTheTiles)
{
    auto t = Template(R"(<template name="x" type="tree"><tiles>
        <tile sx="0" sy="0" pattern="11"/><tile sx="0" sy="1" pattern="11"/></tiles></template>)");
    auto item = MakeItem(t, Record(R"(<item name="x" x="10" y="20"/>)"));
    EXPECT_EQ(10, item->centreColumn);
    // The tiles cover rows 20 and 21, and the centre of such an even span lands on the lower one.
    EXPECT_EQ(21, item->centreRow);
    EXPECT_EQ(21, item->drawRow);

    auto building = Template(R"(<template name="b" type="building" floor_y="2"><tiles>
        <tile sx="0" sy="0" pattern="1"/><tile sx="0" sy="3" pattern="1"/></tiles></template>)");
    auto house = MakeItem(building, Record(R"(<item name="b" x="4" y="6"/>)"));
    // For a building floor_y sets the draw row: 6 + 2 = 8, although its lowest tile lies at 6 + 3
    // = 9.
    EXPECT_EQ(8, house->drawRow);
    auto tree = Template(R"(<template name="t" type="tree" floor_y="2"><tiles>
        <tile sx="0" sy="0" pattern="1"/><tile sx="0" sy="3" pattern="1"/></tiles></template>)");
    // A tree with the same tiles and floor_y ignores floor_y and draws at its lowest tile, 6 + 3 =
    // 9.
    EXPECT_EQ(9, MakeItem(tree, Record(R"(<item name="t" x="4" y="6"/>)"))->drawRow);
}

TEST_F(LevelItemData, NumbersAreReadAsAStreamReadsThem)
{
    struct Case
    {
        const char* text;
        int32_t value;
    };
    // Leading blanks are skipped, a sign is accepted and reading stops at the first character that
    // is no digit. Text without a leading number gives 0 instead of an error.
    for (const Case& c : {Case{"12abc", 12}, Case{"abc", 0}, Case{"", 0}, Case{" 7", 7}, Case{"-4x", -4}})
        EXPECT_EQ(c.value, Kit::StringToInt(c.text)) << c.text;
}

TEST_F(LevelItemData, SetCellMovesThePixelPositionAndTheClickBox)
{
    auto t = Template(R"(<template name="x" type="tree"><bounds x="0" y="0" w="16" h="16"/></template>)");
    auto item = MakeItem(t, Record(R"(<item name="x" x="0" y="0"/>)"));
    // Taken while the item stands on cell (0, 0), so that the checks below measure only the shift
    // caused by the move.
    const int32_t cx = item->centerX, cy = item->centerY;
    // The column comes first, then the row: 3 * 16 = 48 for x and 4 * 16 = 64 for y.
    item->SetCell(3, 4);
    EXPECT_EQ(48, item->x);
    EXPECT_EQ(64, item->y);
    EXPECT_EQ(cx + 48, item->centerX);
    EXPECT_EQ(cy + 64, item->centerY);
    EXPECT_EQ(4, item->cellRow);
    EXPECT_EQ(3, item->cellColumn);
}

TEST_F(LevelItemData, EmptyRecordsAndTemplatesThrow)
{
    TemplateMap templates;
    LevelItem item;
    EXPECT_THROW(item.Init(templates, Kit::SharedPtr<ItemTemplate>()), yasper::NullPointerException);
    EXPECT_THROW(item.ApplyTemplate(Kit::SharedPtr<ItemTemplate>(), true), yasper::NullPointerException);
    // Here the record is valid but the template map is empty, so an unknown name ends in the same
    // exception as an empty pointer.
    EXPECT_THROW(item.Init(templates, Record(R"(<item name="nosuch" x="0" y="0"/>)")),
                 yasper::NullPointerException);
}

TEST_F(LevelItemData, TheSwayStartsWithinItsRanges)
{
    auto t = Template(R"(<template name="x" type="tree"/>)");
    // Over 50 items the draws spread over both ranges, not only part of them.
    float lowValue = 5.0f, highValue = 0.0f, lowSpeed = 10.0f, highSpeed = 0.0f;
    // The lows start at or above the top of their range and the highs at or below the bottom, so
    // the first item already replaces them.
    for (int i = 0; i < 50; ++i) {
        auto item = MakeItem(t, Record(R"(<item name="x" x="0" y="0"/>)"));
        lowValue = std::min(lowValue, item->swayValue);
        highValue = std::max(highValue, item->swayValue);
        lowSpeed = std::min(lowSpeed, item->swayRiseSpeed);
        highSpeed = std::max(highSpeed, item->swayRiseSpeed);
        EXPECT_GE(item->swayValue, 0.0f);
        EXPECT_LT(item->swayValue, 5.0f);
        // The speed lies within 1 of two pi, from about 5.28 up to but not including 7.28.
        EXPECT_GE(item->swayRiseSpeed, 6.2831855f - 1.0f);
        EXPECT_LT(item->swayRiseSpeed, 6.2831855f + 1.0f);
        EXPECT_EQ(item->swayRiseSpeed, item->swaySpeed);
        EXPECT_EQ(item->swayRiseSpeed * 0.5f, item->swayFallSpeed);
        EXPECT_FALSE(item->swayOn);
    }
    // These four checks depend on chance. If the draws are uniform, 50 of them all miss the lowest
    // fifth of the value range about once in 70,000 runs.
    EXPECT_LT(lowValue, 1.0f);
    EXPECT_GT(highValue, 4.0f);
    EXPECT_LT(lowSpeed, 6.2831855f - 0.5f);
    EXPECT_GT(highSpeed, 6.2831855f + 0.5f);
}

TEST_F(LevelItemData, ImagesTextsAndCentresOfTheImage)
{
    // The string is stored with quotation marks around it, and GetText is expected to return it
    // without them.
    app->SetString("NAME_X", L"\"Castle\"");
    auto t = Template(R"(<template name="x" type="building" image="IMAGE_CASTLE" image_sx="-4" image_sy="-8"
        text="NAME_X" check_x="3" check_y="5" has_check="true"/>)");
    auto item = MakeItem(t, Record(R"(<item name="x" x="1" y="2"/>)"));
    // An ASSERT, because the lines below dereference the image and must not run without one.
    ASSERT_NE(nullptr, item->image);
    EXPECT_EQ(L"Castle", item->GetText());
    // Column 1 starts at pixel 16, image_sx moves that to 12, and half the cel width is added,
    // rounded down for an odd width. The y value works alike from row 2: 32 - 8 = 24.
    EXPECT_EQ(16 - 4 + (item->image->GetCelWidth() >> 1), item->GetImageCenterX());
    EXPECT_EQ(32 - 8 + (item->image->GetCelHeight() >> 1), item->GetImageCenterY());
    EXPECT_EQ(float(item->image->GetCelHeight()), item->celHeight);
    EXPECT_EQ(3, item->checkOffsetX);
    EXPECT_EQ(5, item->checkOffsetY);
    EXPECT_EQ(LookupImage("IMAGE_II_RES_CHECK", true), item->checkImage);
    EXPECT_EQ(LookupImage("IMG_II_ROUND_BAR", false), item->progressBar.firstImage);
    EXPECT_EQ(0, item->progressBar.kind);
}

} // namespace
