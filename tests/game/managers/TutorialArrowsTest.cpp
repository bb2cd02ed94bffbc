// The tutorial arrows beside items and the road, and the help signs over the help list's items, on
// small fixture boards with the fixture script "arrow" (fade in 100 ms, fade out 300 ms) and flat
// pictures of their own sizes: right 20 x 30, left 24 x 14, bottom 10 x 17, the sign 8 x 8.
#include "game/managers/HelpManager.h"
#include "game/managers/TutorialArrow.h"

#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/items/LevelItem.h"
#include "game/road/RoadSection.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using boardtest::BoardFixture;
using boardtest::FreeRow;
using drawtest::kBlack;
using drawtest::Pixel;
using drawtest::SameColour;
using drawtest::Solid;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;
using Kit::TutorialArrow;

const char* const kRoad = R"(
  <road tag="road1" texture_empty="IMAGE_ROAD_EMPTY" texture_normal="IMAGE_ROAD" texture_delim="IMAGE_ROAD_DELIM">
    <point x="8" y="40" type="builded"/><point x="40" y="40" type="builded"/><point x="72" y="56" type="empty"/>
    <point x="104" y="56" type="empty"/>
  </road>)";

class ArrowBoard : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();

    // A 10 x 8 board of free ground with a tree tagged "t1" and the extra level parts.
    void Start(const std::string& extra = "", const std::string& items = "")
    {
        board->SetBounds(0, 0, 160, 128);
        InitBoard(*board, 10, 8, 1,
                  Level(Body(Item("tree", 2, 2, "tag=\"t1\"") + items, std::vector<std::string>(8, FreeRow(10))) +
                        extra));
    }
    // The item with its click box centred at (x, y), half height hh.
    SharedPtr<LevelItem> Boxed(const std::string& itemTag, int x, int y, int hh)
    {
        SharedPtr<LevelItem> item = board->FindItemByTag(itemTag);
        EXPECT_TRUE(item);
        item->centerX = x;
        item->centerY = y;
        item->halfWidth = 12;
        item->halfHeight = hh;
        return item;
    }
};

class TutorialArrows : public ArrowBoard
{
};

// "right" and "left" move the top middle of the click box sideways by half the picture's width
// and up by half its height; "bottom" stands the anchor half the picture's height (17 / 2 = 8)
// below the box's bottom edge.
TEST_F(TutorialArrows, EachSidePlacesThePictureBesideTheItem)
{
    Start();
    SharedPtr<LevelItem> tree = Boxed("t1", 100, 200, 10);
    struct Case
    {
        const char* side;
        const char* image;
        float x, y;
    };
    const Case cases[] = {
        {"right", "TUT_ARROW_RIGHT", 100.0f + 10.0f, 190.0f - 15.0f},
        {"left", "TUT_ARROW_LEFT", 100.0f - 12.0f, 190.0f - 7.0f},
        {"bottom", "TUT_ARROW_BOTTOM", 100.0f, 210.0f + 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        TutorialArrow arrow;
        arrow.ShowAtItem(c.side, tree.Get());
        EXPECT_FLOAT_EQ(c.x, arrow.x);
        EXPECT_FLOAT_EQ(c.y, arrow.y);
        EXPECT_EQ(c.image, arrow.animation->GetAction("img")->imageId);
        EXPECT_TRUE(arrow.animation->mVisible);
        arrow.Update(150); // the script's "img" has run
        EXPECT_EQ(::LookupImage(c.image, true), arrow.animation->mImage);
    }
}

TEST_F(TutorialArrows, TheShownArrowIsDrawnAtItsPlace)
{
    Start();
    TutorialArrow arrow;
    arrow.ShowAtItem("right", Boxed("t1", 60, 80, 10).Get());
    arrow.Update(100); // faded in, at the top of its bob
    auto canvas = Solid(160, 128, kBlack);
    Kit::Graphics g(canvas.get());
    arrow.Draw(g);
    // The red 20 x 30 picture centred on (70, 55).
    EXPECT_TRUE(SameColour(0xFFFF0000u, Pixel(*canvas, 70, 55), 2));
    EXPECT_TRUE(SameColour(0xFFFF0000u, Pixel(*canvas, 61, 42), 2));
    EXPECT_EQ(kBlack, Pixel(*canvas, 58, 55));
    EXPECT_EQ(kBlack, Pixel(*canvas, 82, 55));
}

// A side outside the three, a missing item, or a road without an unbuilt section: the arrow is
// made but stays hidden and draws nothing.
TEST_F(TutorialArrows, ArrowsWithoutPictureOrTargetStayHidden)
{
    Start(kRoad);
    SharedPtr<LevelItem> tree = Boxed("t1", 60, 80, 10);
    auto canvas = Solid(160, 128, kBlack);
    Kit::Graphics g(canvas.get());
    TutorialArrow up, none, noRoad;
    up.ShowAtItem("top", tree.Get());
    EXPECT_EQ("", up.animation->GetAction("img")->imageId);
    none.ShowAtItem("right", nullptr);
    for (auto& section : board->road.sections)
        section->kind = RoadPointBuilded;
    noRoad.ShowAtRoad("bottom", board->road);
    for (TutorialArrow* arrow : {&up, &none, &noRoad}) {
        arrow->Update(500);
        arrow->Draw(g);
        EXPECT_FALSE(arrow->animation->mVisible);
        EXPECT_EQ(nullptr, arrow->animation->mImage);
    }
    for (int y = 0; y < 128; y += 2)
        for (int x = 0; x < 160; x += 2)
            ASSERT_EQ(kBlack, Pixel(*canvas, x, y)) << x << "," << y;
}

TEST_F(TutorialArrows, ARoadArrowPointsAtTheCentreOfTheFirstUnbuiltSection)
{
    Start(kRoad);
    const SharedPtr<Kit::RoadSection> first = board->road.GetFirstEmptySection();
    ASSERT_TRUE(first);
    TutorialArrow arrow;
    arrow.ShowAtRoad("bottom", board->road);
    EXPECT_FLOAT_EQ(first->center.x, arrow.x);
    EXPECT_FLOAT_EQ(first->center.y + 8.0f, arrow.y); // extent 0: half the picture below
    EXPECT_TRUE(arrow.animation->mVisible);
    TutorialArrow side;
    side.ShowAtRoad("left", board->road);
    EXPECT_FLOAT_EQ(first->center.x - 12.0f, side.x);
    EXPECT_FLOAT_EQ(first->center.y - 7.0f, side.y);
}

// The end of "fade_out" finishes the arrow, the end of "fade_in" takes that back; a retired arrow
// plays "hide" and finishes when its 300 ms fade ends.
TEST_F(TutorialArrows, FadeOutFinishesAndFadeInClearsTheFlag)
{
    Start();
    TutorialArrow arrow;
    struct Case
    {
        const char* action;
        bool before, after;
    };
    const Case cases[] = {{"fade_out", false, true}, {"fade_in", true, false}, {"bob_down", true, true},
                          {"img", false, false}};
    for (const Case& c : cases) {
        arrow.finished = c.before;
        arrow.OnEffectComplete("arrow", "", c.action);
        EXPECT_EQ(c.after, arrow.finished) << c.action;
    }

    // Stepped by 10 ms, as the board steps it: a tween ends at the update after its time.
    const auto run = [&arrow](int32_t ms) {
        for (; ms > 0; ms -= 10)
            arrow.Update(10);
    };
    arrow.ShowAtItem("left", Boxed("t1", 60, 80, 10).Get());
    arrow.finished = true;
    run(90);
    EXPECT_TRUE(arrow.finished);
    run(30);
    EXPECT_FALSE(arrow.finished); // faded in
    arrow.Retire();
    run(250);
    EXPECT_FALSE(arrow.finished);
    EXPECT_TRUE(arrow.animation->mVisible);
    run(100);
    EXPECT_TRUE(arrow.finished);
    EXPECT_FALSE(arrow.animation->mVisible);
}

class HelpSigns : public ArrowBoard
{
protected:
    Kit::HelpManager& Help() { return *board->helpManager; }
    void FirstClick(const std::string& itemTag)
    {
        Kit::GetEventsManager()->SendComplete(Kit::EventCode::FirstClick, nullptr, itemTag, 0);
        Kit::GetEventsManager()->Update();
    }
    std::vector<LevelItem*> Items()
    {
        std::vector<LevelItem*> items;
        for (const auto& item : Help().helpItems)
            items.push_back(item.Get());
        return items;
    }
};

TEST_F(HelpSigns, TheHelpListNamesItemsByTagAndAFirstClickTakesOneEntryOff)
{
    // "t1" twice, a tag naming no item (skipped) and a second item.
    Start("<helplist><help item_tag=\"t1\"/><help item_tag=\"nothing\"/><help item_tag=\"t1\"/>"
          "<help item_tag=\"f1\"/></helplist>",
          Item("food", 5, 5, "tag=\"f1\""));
    LevelItem* tree = board->FindItemByTag("t1").Get();
    LevelItem* food = board->FindItemByTag("f1").Get();
    EXPECT_EQ((std::vector<std::string>{"t1", "nothing", "t1", "f1"}), Help().helpTags);
    EXPECT_EQ((std::vector<LevelItem*>{tree, tree, food}), Items());
    EXPECT_EQ(::LookupImage("IMAGE_II_SIGN_ARROW_2", true), Help().sign.mImage);

    FirstClick("t1");
    EXPECT_EQ((std::vector<LevelItem*>{tree, food}), Items());
    FirstClick("nothing");
    Kit::GetEventsManager()->SendTag(Kit::EventCode::ActionStarted, nullptr, "f1");
    Kit::GetEventsManager()->Update();
    EXPECT_EQ((std::vector<LevelItem*>{tree, food}), Items());
    FirstClick("t1");
    EXPECT_EQ((std::vector<LevelItem*>{food}), Items());

    // The list is set anew: the items are looked up again.
    Help().SetHelpList({"f1", "t1"});
    EXPECT_EQ((std::vector<LevelItem*>{food, tree}), Items());
}

TEST_F(HelpSigns, AnItemRemovedFromTheBoardKeepsItsSignUntilItsFirstClick)
{
    Start("<helplist><help item_tag=\"t1\"/></helplist>");
    SharedPtr<LevelItem> tree = board->FindItemByTag("t1");
    board->RemoveItem(tree);
    EXPECT_FALSE(board->FindItemByTag("t1"));
    ASSERT_EQ(1u, Help().helpItems.size());
    auto canvas = Solid(160, 128, kBlack);
    Kit::Graphics g(canvas.get());
    Help().Draw(g);
    EXPECT_TRUE(Help().sign.mRunning);
    FirstClick("t1");
    EXPECT_TRUE(Help().helpItems.empty());
    Help().Draw(g);
    EXPECT_FALSE(Help().sign.mRunning);
    EXPECT_FALSE(Help().sign.mVisible);
}

TEST_F(HelpSigns, ALevelWithoutAHelpListDrawsNothing)
{
    Start();
    EXPECT_TRUE(Help().helpItems.empty());
    auto canvas = Solid(160, 128, kBlack);
    Kit::Graphics g(canvas.get());
    for (int i = 0; i < 3; ++i) {
        Help().Update(100);
        Help().Draw(g);
    }
    EXPECT_FALSE(Help().sign.mRunning);
    for (int y = 0; y < 128; y += 2)
        for (int x = 0; x < 160; x += 2)
            ASSERT_EQ(kBlack, Pixel(*canvas, x, y)) << x << "," << y;
}

// The sign (yellow, 8 x 8) stands on the top middle of each help item's click box; at its start it
// hangs the amplitude (5 pixels) low, so it covers rows top - 4 + 5 - 4 ... top + 5 + 3.
TEST_F(HelpSigns, TheSignStandsOnTheTopMiddleOfEachHelpItem)
{
    Start("<helplist><help item_tag=\"t1\"/><help item_tag=\"f1\"/></helplist>", Item("food", 5, 5, "tag=\"f1\""));
    Boxed("t1", 40, 60, 10);  // top middle (40, 50)
    Boxed("f1", 120, 90, 20); // top middle (120, 70)
    auto canvas = Solid(160, 128, kBlack);
    Kit::Graphics g(canvas.get());
    Help().Draw(g);
    EXPECT_TRUE(Help().sign.mRunning);
    struct Top
    {
        int x, y;
    };
    for (const Top top : {Top{40, 50}, Top{120, 70}}) {
        SCOPED_TRACE(top.x);
        // Drawn centred on (x, top - 4 + 5): columns x - 4 .. x + 3, rows top - 3 .. top + 4.
        EXPECT_TRUE(SameColour(0xFFFFFF00u, Pixel(*canvas, top.x, top.y + 1), 2));
        EXPECT_TRUE(SameColour(0xFFFFFF00u, Pixel(*canvas, top.x - 4, top.y - 3), 2));
        EXPECT_TRUE(SameColour(0xFFFFFF00u, Pixel(*canvas, top.x + 3, top.y + 4), 2));
        EXPECT_EQ(kBlack, Pixel(*canvas, top.x - 6, top.y + 1));
        EXPECT_EQ(kBlack, Pixel(*canvas, top.x + 6, top.y + 1));
        EXPECT_EQ(kBlack, Pixel(*canvas, top.x, top.y - 6));
        EXPECT_EQ(kBlack, Pixel(*canvas, top.x, top.y + 7));
    }
}

} // namespace
