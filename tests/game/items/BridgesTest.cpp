// Bridges (built at the start or by a worker, the tooltip by level and state, the draw row) and
// artefacts (the fade during the digging, the dug-out cel and its sound, the tooltip).
#include "ClearingTestSupport.h"

#include "game/items/Artefakt.h"
#include "game/items/Bridge.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace cleartest;
using Kit::Artefakt;
using Kit::Bridge;

// Checks how bridges and artefacts start, how a worker's action changes them, and what their
// tooltips and pictures show. InitItems loads a clearing board whose level holds the given items
// and four templates; an item is either buildable or, through Built, finished from the start. A
// test then sets a worker to the item, steps the board until the awaited event has been counted,
// and reads the item's fields, the board's cells and the task reports. kTall gives the two tall
// templates three tiles one below the other, which the draw row test needs.
const char* const kTall = "<tile sx=\"0\" sy=\"0\" pattern=\"1\"/><tile sx=\"0\" sy=\"1\" pattern=\"1\"/>"
                          "<tile sx=\"0\" sy=\"2\" pattern=\"1\"/>";

class BridgeBoard : public ClearingBoard
{
protected:
    // The tests count on these numbers: "plank" starts on frame 2, so a built one shows 3, and
    // "relic" starts on frame 0, so a dug-out one shows 1. The relic's 2000 ms leave 1400 ms of
    // digging before its 600 ms fade.
    void InitItems(const std::string& items)
    {
        Init(items, Template("plank", "bridge", "wooden", "time_for_action_ms=\"500\"", "frame=\"2\"") +
                        Template("longplank", "bridge", "wooden", "time_for_action_ms=\"500\"", "frame=\"2\"",
                                 kTall) +
                        Template("relic", "artefakt", "relic", "time_for_action_ms=\"2000\"", "frame=\"0\"") +
                        Template("tallrelic", "artefakt", "relic", "time_for_action_ms=\"2000\"", "", kTall));
    }
    // The item's own "action_complete" value puts it into its finished state during set-up,
    // without a worker or any stepping.
    static std::string Built(const std::string& name, int x, int y, const std::string& tag)
    {
        return "<item name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" tag=\"" + tag + "\"><gamevalues action_complete=\"true\"/></item>";
    }
};

using Bridges = BridgeBoard;
using Artefacts = BridgeBoard;

TEST_F(Bridges, ABridgeBuiltFromTheStartShowsItsBuiltCelAndIsOpenGround)
{
    InitItems(Built("plank", 5, 3, "done") + Item("plank", 7, 3, "tag=\"open\""));
    Bridge& done = As<Bridge>("done");
    EXPECT_EQ("BRIDGE", done.kind);
    EXPECT_EQ(3, done.frame);
    EXPECT_FALSE(done.active);
    EXPECT_FALSE(board->IsItemAvailable(Tagged("done")));
    // IsCellKind takes the row first, so the plank at x 5, y 3 is asked for as (3, 5).
    EXPECT_TRUE(board->IsCellKind(3, 5, 1)) << "it occupies no cell";
    Bridge& open = As<Bridge>("open");
    EXPECT_EQ(2, open.frame);
    EXPECT_TRUE(open.active);
    EXPECT_FALSE(board->IsCellKind(3, 7, 1));
}

TEST_F(Bridges, AWorkerBuildsItAndTakesItOffTheBoard)
{
    InitItems(Item("plank", 1, 3, "tag=\"b\""));
    SharedPtr<LevelItem> item = Tagged("b");
    Bridge& bridge = As<Bridge>("b");
    StartWork(item, 0);
    ASSERT_TRUE(StepUntil([&] { return Events(Kit::EventCode::BridgeBuilt) > 0; }));
    EXPECT_EQ(3, bridge.frame);
    EXPECT_FALSE(bridge.active);
    EXPECT_TRUE(bridge.actionDone);
    EXPECT_EQ(1, completes.Count(Kit::EventCode::TaskItemDone, "b"));
    EXPECT_FALSE(OnBoard(item));
    EXPECT_TRUE(board->IsCellKind(3, 1, 1));
    // The action is completed a second time by hand and the events are delivered, so a repeated
    // report would raise the count to 2.
    bridge.CompleteAction();
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, completes.Count(Kit::EventCode::TaskItemDone, "b")) << "reported once";
}

TEST_F(Bridges, TheTooltipFollowsTheLevelAndTheBuild)
{
    InitItems(Item("plank", 5, 3, "tag=\"b\""));
    app->SetString("VALLEY_BRIDGE_BROKEN", L"broken");
    Bridge& bridge = As<Bridge>("b");
    // The qualified call goes past the bridge's own GetTooltip and gives the plain level item text
    // that the cases below build on.
    const std::wstring itemTip = bridge.LevelItem::GetTooltip(false).text;
    ASSERT_FALSE(itemTip.empty());
    const struct
    {
        bool inLevel, built, active;
        const char* expected; // "item", "broken" (its name and that it is broken) or ""
    } cases[] = {
        {true, false, true, "item"},     {true, false, false, ""},         {true, true, false, ""},
        {false, false, true, "broken"}, {false, false, false, "broken"}, {false, true, false, "item"},
    };
    // On the level a text shows only while the bridge is unbuilt and active. Off the level the
    // build alone decides, whatever "active" says: unbuilt adds the broken line, built gives the
    // plain text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inLevel) + std::to_string(c.built) + std::to_string(c.active));
        bridge.inLevel = c.inLevel;
        bridge.actionDone = c.built;
        bridge.active = c.active;
        const Kit::TooltipText tip = bridge.GetTooltip(false);
        const std::string expected = c.expected;
        if (expected == "item")
            EXPECT_EQ(bridge.LevelItem::GetTooltip(false).text, tip.text);
        else if (expected == "broken")
            EXPECT_EQ(bridge.LevelItem::GetTooltip(false).text + L"\nbroken", tip.text) << "off the level a bridge is no road section";
        else
            EXPECT_TRUE(tip.text.empty());
        EXPECT_EQ(0, tip.kind);
    }
}

TEST_F(Bridges, BridgesAndArtefactsAreDrawnInTheRowOfTheirOwnCell)
{
    InitItems(Item("longplank", 5, 1, "tag=\"b\"") + Item("tallrelic", 7, 1, "tag=\"a\"") +
              Item("tall", 9, 1, "tag=\"t\""));
    for (const char* tag : {"b", "a", "t"}) {
        SCOPED_TRACE(tag);
        std::pair<int32_t, int32_t> cell;
        Tagged(tag)->GetDrawCell(cell);
        EXPECT_EQ(Tagged(tag)->cellColumn, cell.second);
        // GetDrawCell gives the row first, then the column. All three items start in row 1 and are
        // three tiles high, so the tree answers 1 + 2 = 3 while the bridge and the artefact stay
        // at 1.
        EXPECT_EQ(std::string(tag) == "t" ? 3 : 1, cell.first) << "a tree is drawn in its lowest row";
    }
}

TEST_F(Artefacts, TheDiggingFadesItThenItShowsTheDugOutSpotAndStays)
{
    InitItems(Item("relic", 4, 2, "tag=\"relic\""));
    SharedPtr<LevelItem> item = Tagged("relic");
    Artefakt& relic = As<Artefakt>("relic");
    EXPECT_EQ("ARTEFAKT", relic.kind);
    EXPECT_TRUE(relic.hiding);
    EXPECT_FLOAT_EQ(600.0f, relic.fadeTime);
    const std::wstring tip = relic.GetTooltip(false).text;
    EXPECT_FALSE(tip.empty());
    board->RecomputeAccessibility();
    ASSERT_TRUE(board->unitsManager->OrderItem(item));
    // 2000 ms of digging with a 600 ms fade: the fade starts at 1400 ms.
    ASSERT_TRUE(StepUntil([&] { return relic.actionRunning; }));
    ASSERT_TRUE(StepUntil([&] { return relic.hideEffect.mRunning; }));
    EXPECT_EQ(1400, relic.actionProgressMs);
    // 300 ms are half of the 600 ms fade, so full red 0xFF comes out near 0x7F over black.
    Step(300);
    // Cel 0 (buried) red, cel 1 (dug out) green.
    auto cels = drawtest::Strip(2, 16, 16);
    // The item only borrows this strip; the pointer is cleared at the end of the test, before the
    // strip goes and while the board still holds the item.
    relic.image = cels.get();
    {
        auto canvas = drawtest::Solid(128, 96, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        relic.DrawBody(g, false);
        // The relic's cell is column 4, row 2, which covers x 64 to 79 and y 32 to 47, so (70, 38)
        // lies inside it.
        EXPECT_TRUE(drawtest::SameColour(0xFF7F0000, drawtest::Pixel(*canvas, 70, 38), 2)) << "half faded";
    }
    {
        // The highlight pass draws the plain picture, not the faded one.
        auto canvas = drawtest::Solid(128, 96, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        relic.DrawBody(g, true);
        EXPECT_TRUE(drawtest::SameColour(0xFFFF0000, drawtest::Pixel(*canvas, 70, 38))) << "the highlight";
    }
    EXPECT_EQ(0, Played("SND_ARTEFACT"));
    ASSERT_TRUE(StepUntil([&] { return Events(Kit::EventCode::ArtefactDugOut) > 0; }));
    EXPECT_EQ(1, Played("SND_ARTEFACT"));
    EXPECT_EQ(1, relic.frame);
    // The fade has to give the full alpha back, or the dug-out cel drawn below would be invisible
    // or dim.
    EXPECT_EQ(255, relic.alpha);
    EXPECT_FALSE(relic.active);
    EXPECT_EQ(1, completes.Count(Kit::EventCode::TaskItemDone, "relic"));
    EXPECT_TRUE(relic.GetTooltip(false).text.empty());
    {
        auto canvas = drawtest::Solid(128, 96, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        relic.DrawBody(g, false);
        EXPECT_TRUE(drawtest::SameColour(0xFF00FF00, drawtest::Pixel(*canvas, 70, 38)))
            << "cel 1 at full alpha";
    }
    // Carried home: delivered, without the sound again, and the spot stays on the board.
    ASSERT_TRUE(StepUntil([&] { return Events(Kit::EventCode::ArtefactDelivered) > 0; }));
    Step(10);
    EXPECT_EQ(1, Played("SND_ARTEFACT"));
    EXPECT_TRUE(OnBoard(item));
    relic.image = nullptr;
}

// Set-up alone must give the dug-out state here: the next cel, no activity and no fade prepared.
TEST_F(Artefacts, OneDugOutFromTheStartShowsTheSpotAndHasNoTooltip)
{
    InitItems(Built("relic", 4, 2, "relic"));
    Artefakt& relic = As<Artefakt>("relic");
    EXPECT_EQ(1, relic.frame);
    EXPECT_FALSE(relic.active);
    EXPECT_FALSE(relic.hiding);
    EXPECT_TRUE(relic.GetTooltip(false).text.empty());
    // An inactive buried one has none either.
    relic.actionDone = false;
    // With "actionDone" taken back by hand the item is still inactive, so the empty text now comes
    // from that alone.
    EXPECT_TRUE(relic.GetTooltip(false).text.empty());
}

} // namespace
