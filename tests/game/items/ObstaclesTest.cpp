// Obstacles (the fade by subtype, the dust from the board's particle effects, ground obstacles'
// hit test, tooltip and blink, the drawing while fading, the completion) and trees (the sway and
// fall geometry, the fall side the worker gives, the completion by the end of the fall).
#include "ClearingTestSupport.h"

#include "game/items/Obstacle.h"
#include "game/items/Tree.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "effects/NPyroEffect.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace cleartest;
using Kit::Obstacle;
using Kit::Tree;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class ObstacleBoard : public ClearingBoard
{
protected:
    // "stones", "res_stones", "ice", "wood", "swamp" and "bush" obstacles; the action times are
    // the test's own.
    void InitObstacles(const std::string& items)
    {
        Init(items, Template("stones", "obstacle", "stones", "time_for_action_ms=\"3000\"") +
                        Template("heap", "obstacle", "res_stones",
                                 "time_for_action_ms=\"3000\" gives_stones=\"2\"") +
                        Template("ice", "obstacle", "ice", "time_for_action_ms=\"3000\"") +
                        Template("logs", "obstacle", "wood", "time_for_action_ms=\"3000\"") +
                        Template("swamp", "obstacle", "swamp", "time_for_action_ms=\"500\"") +
                        Template("shrub", "obstacle", "bush", "time_for_action_ms=\"3000\""));
    }
    // The progress (ms) at which the hide effect was running first, stepping the item alone in
    // 100 ms updates from the start of its action; -1 when it never ran.
    static int32_t FadeStart(Obstacle& obstacle)
    {
        obstacle.StartAction();
        for (int i = 0; i < 40 && obstacle.actionRunning; ++i) {
            obstacle.Update(100);
            if (obstacle.hideEffect.mRunning) return obstacle.actionProgressMs;
        }
        return -1;
    }
    int ActiveEffects() const
    {
        return int(std::count_if(board->itemEffects.items.begin(), board->itemEffects.items.end(),
                                 [](Kit::NPyroEffect* effect) { return effect->IsActive(); }));
    }
};

using Obstacles = ObstacleBoard;

TEST_F(Obstacles, TheSubtypeChoosesTheFadeAndTheDust)
{
    InitObstacles(Item("stones", 4, 3, "tag=\"stones\"") + Item("heap", 5, 3, "tag=\"heap\"") +
                  Item("ice", 6, 3, "tag=\"ice\"") + Item("logs", 7, 3, "tag=\"logs\"") +
                  Item("swamp", 8, 3, "tag=\"swamp\"") + Item("shrub", 9, 3, "tag=\"shrub\""));
    const struct
    {
        const char* tag;
        bool ground, hiding, fades, dust;
        float fadeTime;
        int32_t fadeStart; // progress when the fade runs; -1 never
    } cases[] = {
        {"stones", false, true, true, true, 500.0f, 2500}, {"ice", false, true, true, true, 500.0f, 2500},
        {"logs", false, true, true, true, 500.0f, 2500},   {"heap", false, true, true, false, 600.0f, 2400},
        {"swamp", true, false, false, false, 0.0f, -1},    {"shrub", false, false, false, false, 0.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Obstacle& obstacle = As<Obstacle>(c.tag);
        EXPECT_EQ("OBSTACLE", obstacle.kind);
        EXPECT_EQ(c.ground, obstacle.ground);
        EXPECT_EQ(c.hiding, obstacle.hiding);
        EXPECT_EQ(c.fades, obstacle.FadesOut());
        EXPECT_EQ(c.dust, obstacle.PlaysBlockerOut());
        EXPECT_FLOAT_EQ(c.fadeTime, obstacle.fadeTime);
        EXPECT_EQ(255, obstacle.alpha);
        const int before = ActiveEffects();
        EXPECT_EQ(c.fadeStart, FadeStart(obstacle));
        EXPECT_EQ(before + (c.dust ? 1 : 0), ActiveEffects()) << "\"BlockerOut\" from the board's array";
        if (c.dust) {
            Kit::NPyroEffect* dust = board->itemEffects.items.back();
            EXPECT_EQ("./res/fx/BlockerOut.pyro", dust->fileName);
            EXPECT_FLOAT_EQ(float(obstacle.GetImageCenterX()), dust->x);
            EXPECT_FLOAT_EQ(float(obstacle.GetImageCenterY()), dust->y);
        }
    }

    // A fade longer than the action starts at the first update.
    Obstacle& quick = As<Obstacle>("stones");
    quick.CompleteAction();
    quick.timeForActionMs = 300;
    quick.hideEffect.Stop();
    quick.StartAction();
    quick.Update(10);
    EXPECT_TRUE(quick.hideEffect.mRunning);
}

TEST_F(Obstacles, AGroundObstacleGoesAtOnceAndIsNeitherHitNorTippedOnceDone)
{
    InitObstacles(Item("swamp", 4, 3, "tag=\"swamp\"") + Item("stones", 6, 3, "tag=\"stones\""));
    Obstacle& swamp = As<Obstacle>("swamp");
    Obstacle& stones = As<Obstacle>("stones");
    EXPECT_TRUE(swamp.HitTest(72, 56));
    EXPECT_FALSE(swamp.GetTooltip(false).text.empty());
    swamp.CompleteAction();
    EXPECT_FALSE(swamp.HitTest(72, 56)) << "done, not yet flushed";
    EXPECT_TRUE(swamp.GetTooltip(false).text.empty());
    EXPECT_TRUE(swamp.GetTooltip(true).text.empty());
    EXPECT_EQ(0, swamp.GetTooltip(false).kind);
    // Another obstacle stays hit and tipped while it waits for the flush.
    stones.CompleteAction();
    EXPECT_TRUE(stones.HitTest(104, 56));
    EXPECT_FALSE(stones.GetTooltip(false).text.empty());
    // An inactive ground obstacle has no tooltip either.
    swamp.actionDone = false;
    swamp.active = false;
    EXPECT_TRUE(swamp.GetTooltip(false).text.empty());
}

TEST_F(Obstacles, AWorkerDigsASwampAwayInOneRemoval)
{
    InitObstacles(Item("swamp", 1, 2, "tag=\"swamp\""));
    SharedPtr<LevelItem> swamp = Tagged("swamp");
    EXPECT_FALSE(board->IsCellKind(2, 1, 1));
    const int changed = Events(Kit::EventCode::CellsChanged);
    StartWork(swamp, 2);
    ASSERT_TRUE(StepUntil([&] { return Events(Kit::EventCode::DigDone) > 0; }));
    EXPECT_FALSE(OnBoard(swamp)) << "the worker removed it at once";
    EXPECT_TRUE(board->IsCellKind(2, 1, 1));
    Step(10);
    Step(10);
    EXPECT_EQ(changed + 1, Events(Kit::EventCode::CellsChanged))
        << "the queued removal does not free its cells again";
    EXPECT_EQ(1, completes.Count(Kit::EventCode::TaskItemDone, "swamp"));
}

TEST_F(Obstacles, CompletionQueuesTheRemovalAndReportsTheTaskItemOnce)
{
    InitObstacles(Item("stones", 4, 3, "tag=\"a\"") + Item("swamp", 5, 3, "tag=\"b\"") +
                  Item("shrub", 6, 3, "tag=\"c\""));
    for (const char* tag : {"a", "b", "c"}) {
        SCOPED_TRACE(tag);
        SharedPtr<LevelItem> item = Tagged(tag);
        auto& obstacle = dynamic_cast<Obstacle&>(*item);
        obstacle.StartAction();
        obstacle.alpha = 40;
        obstacle.CompleteAction();
        obstacle.CompleteAction();
        EXPECT_FALSE(obstacle.active);
        EXPECT_TRUE(obstacle.actionDone);
        EXPECT_EQ(255, obstacle.alpha);
        EXPECT_EQ(1, int(std::count(board->removalQueue.begin(), board->removalQueue.end(), item)));
        Kit::GetEventsManager()->Update();
        EXPECT_EQ(1, completes.Count(Kit::EventCode::TaskItemDone, tag));
        EXPECT_TRUE(OnBoard(item));
    }
    Step(10);
    for (const char* tag : {"a", "b", "c"})
        EXPECT_FALSE(Tagged(tag)) << tag << " removed at the flush";
}

TEST_F(Obstacles, AGroundObstacleBlinksFaintlyWithoutTurningWhite)
{
    InitObstacles(Item("swamp", 4, 3, "tag=\"swamp\"") + Item("stones", 6, 3, "tag=\"stones\""));
    Obstacle& swamp = As<Obstacle>("swamp");
    Obstacle& stones = As<Obstacle>("stones");
    EXPECT_FLOAT_EQ(0.0f, swamp.blink.minimum);
    EXPECT_FLOAT_EQ(64.0f, swamp.blink.maximum);
    EXPECT_FALSE(swamp.blink.colorize);
    EXPECT_FLOAT_EQ(160.0f, stones.blink.maximum) << "others keep the item's blink";
    EXPECT_TRUE(stones.blink.colorize);

    auto red = drawtest::Solid(16, 16, kRed);
    swamp.image = red.get();
    swamp.StartBlink();
    int highest = 0;
    for (int t = 0; t < 900; t += 30) {
        swamp.Update(30);
        highest = std::max(highest, swamp.blink.value);
        EXPECT_LE(swamp.blink.value, 64);
        auto canvas = drawtest::Solid(128, 96, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        swamp.Draw(g);
        const uint32_t pixel = drawtest::Pixel(*canvas, 72, 56);
        EXPECT_EQ(0, drawtest::Green(pixel)) << "t " << t;
        EXPECT_EQ(0, drawtest::Blue(pixel)) << "t " << t;
    }
    EXPECT_GT(highest, 32) << "it did blink";
}

TEST_F(Obstacles, WhileFadingTheSecondPictureLiesBeneathAndTheAlphaNeverRises)
{
    InitObstacles(Item("stones", 4, 3, "tag=\"stones\"") + Item("heap", 8, 3, "tag=\"heap\""));
    auto red = drawtest::Solid(16, 16, kRed);
    auto blue = drawtest::Solid(16, 16, kBlue);
    Obstacle& stones = As<Obstacle>("stones");
    Obstacle& heap = As<Obstacle>("heap");
    for (Obstacle* o : {&stones, &heap}) {
        o->image = red.get();
        o->image2 = blue.get();
        o->frame2 = 0;
    }
    auto draw = [](Obstacle& o, bool highlight = false) {
        auto canvas = drawtest::Solid(192, 96, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        o.DrawBody(g, highlight);
        return canvas;
    };
    // Before the fade: the plain picture, no second one.
    ASSERT_EQ(2500, FadeStart(stones));
    EXPECT_TRUE(drawtest::SameColour(kRed, drawtest::Pixel(*draw(stones), 65, 49)));
    // Half way through the fixture's fade: alpha 127, scale 0.75 about the centre moved by (2, -3):
    // the 12 x 12 square around (74, 53), the blue cel beneath it.
    stones.Update(250);
    const uint32_t mixed = 0xFF7F0080;
    {
        auto canvas = draw(stones);
        EXPECT_EQ(127, stones.alpha);
        EXPECT_TRUE(drawtest::SameColour(mixed, drawtest::Pixel(*canvas, 74, 53), 2));
        EXPECT_TRUE(drawtest::SameColour(mixed, drawtest::Pixel(*canvas, 70, 49), 2));
        EXPECT_TRUE(drawtest::SameColour(kBlue, drawtest::Pixel(*canvas, 65, 61)));
        EXPECT_TRUE(drawtest::SameColour(kBlue, drawtest::Pixel(*canvas, 66, 50)));
        EXPECT_TRUE(drawtest::SameColour(drawtest::kBlack, drawtest::Pixel(*canvas, 63, 53)));
    }
    // The script's alpha rising again changes nothing.
    stones.hideEffect.alpha = 250.0f;
    EXPECT_TRUE(drawtest::SameColour(mixed, drawtest::Pixel(*draw(stones), 74, 53), 2));
    EXPECT_EQ(127, stones.alpha);
    // The highlight pass draws the plain picture.
    EXPECT_TRUE(drawtest::SameColour(kRed, drawtest::Pixel(*draw(stones, true), 65, 49)));
    // A shaded obstacle's cleared ground is shaded as well: black at alpha 32 over the blue.
    stones.shaded = true;
    EXPECT_TRUE(drawtest::SameColour(0xFF0000DF, drawtest::Pixel(*draw(stones), 65, 61), 2));
    stones.shaded = false;

    // A script that does not scale: the item's own drawing at the faded alpha, full size.
    ASSERT_EQ(2400, FadeStart(heap));
    heap.Update(300);
    {
        auto canvas = draw(heap);
        EXPECT_TRUE(drawtest::SameColour(mixed, drawtest::Pixel(*canvas, 129, 49), 2));
        EXPECT_TRUE(drawtest::SameColour(mixed, drawtest::Pixel(*canvas, 142, 62), 2));
    }
    // Done: the plain picture again.
    heap.CompleteAction();
    EXPECT_TRUE(drawtest::SameColour(kRed, drawtest::Pixel(*draw(heap), 129, 49)));
}

TEST_F(Obstacles, TwoFadesTakeTwoEffectsAndAFinishedOneIsReused)
{
    InitObstacles(Item("stones", 4, 3, "tag=\"a\"") + Item("ice", 6, 3, "tag=\"b\"") +
                  Item("logs", 8, 3, "tag=\"c\""));
    for (const char* tag : {"a", "b", "c"})
        Tagged(tag)->timeForActionMs = 600;
    Tagged("a")->StartAction();
    Tagged("b")->StartAction();
    Step(100);
    ASSERT_EQ(2u, board->itemEffects.items.size());
    EXPECT_EQ(2, ActiveEffects());
    // The dust settles: both effects end by themselves.
    ASSERT_TRUE(StepUntil([&] { return ActiveEffects() == 0; }, 10000));
    Kit::NPyroEffect* first = board->itemEffects.items[0];
    Tagged("c")->StartAction();
    Step(100);
    ASSERT_EQ(2u, board->itemEffects.items.size()) << "no new effect";
    EXPECT_EQ(first, board->itemEffects.items[0]);
    EXPECT_TRUE(first->IsActive());
    EXPECT_FLOAT_EQ(float(Tagged("c")->GetImageCenterX()), first->x);
}

class TreeBoard : public ClearingBoard
{
protected:
    std::unique_ptr<Kit::MemoryImage> trunk = drawtest::Solid(16, 88, kGreen);
    std::unique_ptr<Kit::MemoryImage> stump = drawtest::Solid(16, 16, kBlue);

    void InitTrees(const std::string& items)
    {
        Init(items, Template("pine", "tree", "pine", "time_for_action_ms=\"1500\" gives_wood=\"3\""));
    }
    Tree& Pictured(const std::string& tag)
    {
        Tree& tree = As<Tree>(tag);
        tree.image = trunk.get();
        tree.image2 = stump.get();
        tree.frame2 = 0;
        tree.swayValue = 0.0f;
        return tree;
    }
    static std::unique_ptr<Kit::MemoryImage> Draw(Tree& tree)
    {
        auto canvas = drawtest::Solid(256, 192, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        tree.DrawBody(g, false);
        return canvas;
    }
    // Green pixels left and right of the column.
    static std::pair<int, int> GreenBeside(Kit::MemoryImage& canvas, int column)
    {
        int left = 0, right = 0;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                if (drawtest::Green(drawtest::Pixel(canvas, x, y)) > 40) (x < column ? left : right) += 1;
        return {left, right};
    }
};

using Trees = TreeBoard;

TEST_F(Trees, SwayAboutTheTrunkAndReadTheFallScript)
{
    InitTrees(Item("pine", 6, 4, "tag=\"t\""));
    Tree& tree = As<Tree>("t");
    EXPECT_EQ("TREE", tree.kind);
    EXPECT_TRUE(tree.swayOn);
    EXPECT_FLOAT_EQ(88.0f, tree.celHeight);
    EXPECT_FLOAT_EQ(400.0f, tree.fallTime);
    EXPECT_EQ(255, tree.alpha);
    EXPECT_FALSE(tree.fallSide);
    // Standing, unfallen: the picture upright on its cell.
    Pictured("t");
    auto canvas = Draw(tree);
    EXPECT_TRUE(drawtest::SameColour(kGreen, drawtest::Pixel(*canvas, 100, 100)));
    EXPECT_TRUE(drawtest::SameColour(kGreen, drawtest::Pixel(*canvas, 100, 66)));
    EXPECT_TRUE(drawtest::SameColour(drawtest::kBlack, drawtest::Pixel(*canvas, 120, 100)));
}

// The side a tree falls to by the way the worker faces: down, down-right, right and up-right (0 to
// 3) give one side, up, up-left, left and down-left (4 to 7) the other.
TEST_F(Trees, TheFallSideFollowsTheWorkersDirection)
{
    InitTrees(Item("pine", 6, 4, "tag=\"t\""));
    SharedPtr<LevelItem> item = Tagged("t");
    Tree& tree = As<Tree>("t");
    const bool firstSide[8] = {true, true, true, true, false, false, false, false};
    for (int32_t direction = 0; direction < 8; ++direction) {
        SCOPED_TRACE(direction);
        tree.fallSide = !firstSide[direction];
        Kit::UserUnit& worker = StartWork(item, direction);
        EXPECT_EQ(firstSide[direction], tree.fallSide);
        worker.GetStateMachine().Clear();
    }
}

TEST_F(Trees, FallAwayFromTheWorkerAndCompleteAtTheEndOfTheFall)
{
    InitTrees(Item("pine", 6, 4, "tag=\"up\"") + Item("pine", 6, 2, "tag=\"down\""));
    const struct
    {
        const char* tag;
        int32_t direction; // the worker came walking up (4) or down (0)
        bool fallSide;
        bool fallsRight;
    } cases[] = {{"up", 4, false, false}, {"down", 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        sounds->log.clear();
        const int delivered = Events(Kit::EventCode::UnitDeliveredGoods);
        SharedPtr<LevelItem> item = Tagged(c.tag);
        Tree& tree = Pictured(c.tag);
        Kit::UserUnit& worker = StartWork(item, c.direction);
        EXPECT_EQ(c.fallSide, tree.fallSide);
        // The chopping ends 700 ms before the tree's action: the worker only plays the fall.
        ASSERT_TRUE(StepUntil([&] { return Played("SND_TREE_FALL") > 0; }));
        EXPECT_GE(tree.actionProgressMs, 800);
        EXPECT_LE(tree.actionProgressMs, 810);
        EXPECT_FALSE(tree.actionDone);
        EXPECT_TRUE(OnBoard(item));
        // The fall starts 400 ms before the end of the action.
        ASSERT_TRUE(StepUntil([&] { return tree.fallEffect.mRunning; }));
        EXPECT_EQ(1100, tree.actionProgressMs);
        Step(200);
        // Half way down (45 degrees, at alpha 127) about the foot of the trunk at x 103.5.
        const auto [left, right] = GreenBeside(*Draw(tree), 104);
        if (c.fallsRight)
            EXPECT_GT(right, 10 * std::max(left, 1));
        else
            EXPECT_GT(left, 10 * std::max(right, 1));
        EXPECT_TRUE(tree.swayOn);
        // The end of the fall completes it and the flush takes it away.
        ASSERT_TRUE(StepUntil([&] { return !OnBoard(item); }, 300));
        EXPECT_TRUE(tree.actionDone);
        EXPECT_FALSE(tree.swayOn);
        EXPECT_EQ(1, Played("SND_TREE_FALL"));
        // The worker brings the wood home and is free for the next tree.
        ASSERT_TRUE(StepUntil(
            [&] { return Events(Kit::EventCode::UnitDeliveredGoods) > delivered && !worker.busy; }));
    }
}

TEST_F(Trees, TurnAboutTheFootOfTheTrunkWithTheStumpBeneath)
{
    InitTrees(Item("pine", 6, 4, "tag=\"t\""));
    Tree& tree = Pictured("t");
    tree.drawScale = 0.5f;
    tree.fallEffect.Start();
    tree.fallEffect.angle = 90.0f;
    // At half scale the picture (95.5, 63.5) 8 x 44 turns about (99.5, 107.5).
    const struct
    {
        bool fallSide;
        int greenX, blackX;
    } cases[] = {{true, 120, 80}, {false, 80, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fallSide);
        tree.fallSide = c.fallSide;
        auto canvas = Draw(tree);
        EXPECT_TRUE(drawtest::SameColour(kGreen, drawtest::Pixel(*canvas, c.greenX, 107)));
        EXPECT_TRUE(drawtest::SameColour(kGreen, drawtest::Pixel(*canvas, c.fallSide ? 141 : 58, 105)));
        EXPECT_TRUE(drawtest::SameColour(drawtest::kBlack, drawtest::Pixel(*canvas, c.blackX, 107)));
        EXPECT_TRUE(drawtest::SameColour(drawtest::kBlack, drawtest::Pixel(*canvas, c.greenX, 100)));
        // The stump, full size at the item's picture position.
        EXPECT_TRUE(drawtest::SameColour(kBlue, drawtest::Pixel(*canvas, 97, 66)));
        EXPECT_TRUE(drawtest::SameColour(kBlue, drawtest::Pixel(*canvas, 110, 78)));
    }
    // The fall's alpha is kept at its lowest.
    tree.fallEffect.alpha = 100.0f;
    EXPECT_TRUE(drawtest::SameColour(0xFF006400, drawtest::Pixel(*Draw(tree), 80, 107), 2));
    tree.fallEffect.alpha = 200.0f;
    EXPECT_TRUE(drawtest::SameColour(0xFF006400, drawtest::Pixel(*Draw(tree), 80, 107), 2));
    EXPECT_EQ(100, tree.alpha);
    // Without the fall running there is no stump.
    tree.fallEffect.Stop();
    EXPECT_TRUE(drawtest::SameColour(drawtest::kBlack, drawtest::Pixel(*Draw(tree), 110, 78)));
}

// A shaded tree is darkened by the shade pass, black at alpha 32, while it sways and while it
// falls: the falling trunk and the stump beneath it alike.
TEST_F(Trees, AShadedTreeAndItsStumpAreDarkenedAsItFalls)
{
    InitTrees(Item("pine", 6, 4, "tag=\"t\""));
    Tree& tree = Pictured("t");
    tree.drawScale = 0.5f;
    tree.fallSide = true;
    constexpr uint32_t kShadedGreen = 0xFF00DF00, kShadedBlue = 0xFF0000DF;
    struct Case
    {
        bool shaded;
        uint32_t trunk, stump;
    };
    for (const Case& c : {Case{false, kGreen, kBlue}, Case{true, kShadedGreen, kShadedBlue}}) {
        SCOPED_TRACE(c.shaded ? "shaded" : "plain");
        tree.shaded = c.shaded;
        // Upright: the trunk at (95.5, 63.5), 8 x 44.
        tree.fallEffect.Stop();
        tree.fallEffect.angle = 0.0f;
        EXPECT_TRUE(drawtest::SameColour(c.trunk, drawtest::Pixel(*Draw(tree), 99, 90), 2));
        // Fallen to the right: the trunk across (120, 107), the stump at the picture's place.
        tree.fallEffect.Start();
        tree.fallEffect.angle = 90.0f;
        auto canvas = Draw(tree);
        EXPECT_TRUE(drawtest::SameColour(c.trunk, drawtest::Pixel(*canvas, 120, 107), 2));
        EXPECT_TRUE(drawtest::SameColour(c.stump, drawtest::Pixel(*canvas, 97, 66), 2));
        EXPECT_TRUE(drawtest::SameColour(c.stump, drawtest::Pixel(*canvas, 110, 78), 2));
    }
}

TEST_F(Trees, OnlyTheEndOfTheFallCompletesTheTree)
{
    InitTrees(Item("pine", 6, 4, "tag=\"t\""));
    SharedPtr<LevelItem> item = Tagged("t");
    Tree& tree = As<Tree>("t");
    tree.OnEffectComplete("res_in", "stop", "pop");
    EXPECT_FALSE(tree.actionDone);
    EXPECT_TRUE(board->removalQueue.empty());
    for (const char* onComplete : {"", "stop"}) {
        tree.actionDone = false;
        tree.swayOn = true;
        tree.OnEffectComplete("tree_fall", onComplete, "fade_out");
        EXPECT_TRUE(tree.actionDone);
        EXPECT_FALSE(tree.swayOn);
        EXPECT_EQ(1, int(std::count(board->removalQueue.begin(), board->removalQueue.end(), item)));
    }
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(2, Events(Kit::EventCode::ClicksActionComplete));
}

} // namespace
