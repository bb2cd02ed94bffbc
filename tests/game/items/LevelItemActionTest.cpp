// The level item's behaviour: the timed action and its events, the flags, the blink, the sway and
// the animation counter, the tooltips and the overlay pass.
#include "ItemTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelBoard.h"
#include "game/items/Animal.h"
#include "game/LevelTask.h"
#include "game/managers/AnimalsManager.h"
#include "game/managers/LevelManager.h"
#include "game/units/BaseUnit.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using namespace itemtest;
using Kit::LevelItem;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

// The id registered for SND_CHECK. The sound log shows it as "Play 4#", which the check mark tests
// count.
constexpr int kCheck = 4;

// Most tests load the small board with Stone(), set the fields of the item directly and then look
// at one result: the events through Sent(), the tooltip, or the pixels through Canvas(). Setting
// fields by hand lets a test reach a state without playing up to it.
class LevelItemAction : public BoardFixture
{
protected:
    // The app's sound manager is set to this object. The pointer is kept here so that the tests
    // can read the log.
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    LevelItemAction()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_CHECK", kCheck}});
        // Short marker texts, so that a whole tooltip can be compared, colour codes included.
        // EXTRA holds a backslash and an n as two characters, not a line break; the hover tooltip
        // has to turn them into line breaks.
        for (const auto& [id, text] :
             std::vector<std::pair<std::string, std::wstring>>{{"HEAD_COLOR", L"<h>"},
                                                               {"LINES_COLOR", L"<l>"},
                                                               {"STONE", L"Stone"},
                                                               {"GAME_PATH_BLOCKED", L"blocked"},
                                                               {"GAME_NOT_ENOUGH_RESOURCES", L"short"},
                                                               {"GAME_NOT_ENOUGH_UNITS", L"busy"},
                                                               {"GAME_ANIMAL_ON_MAP", L"animal"},
                                                               {"GAME_TIP_NEED", L"need"},
                                                               {"GAME_TIP_GIVES", L"gives"},
                                                               {"EXTRA", L"a\\nb\\nc"}})
            app->SetString(id, text);
    }
    // Resetting here destroys the board before the images member, so the items on it do not
    // outlast the images they point to.
    ~LevelItemAction() override { board.reset(); }

    // A board with the castle and a stone (needs 2 food, gives 3 stones) beside it.
    SharedPtr<LevelItem> Stone(const std::string& extra = "")
    {
        // The stone stands in column 3 of row 0. With cells of 16 pixels its cel begins at x = 48,
        // which is why the drawing tests read the pixel at 56, 8, the middle of the cel. Calling
        // this again loads the same board anew, and a test can then go on with a fresh stone.
        InitBoard(*board, 6, 5, 0,
                  Level(Body(Item("castle", 0, 0) + Item("stone", 3, 0, "tag=\"s1\" text=\"STONE\" " + extra),
                             std::vector<std::string>(5, FreeRow(6)))));
        SharedPtr<LevelItem> stone = board->FindItemByTag("s1");
        EXPECT_TRUE(stone);
        return stone;
    }
    // The codes delivered meanwhile whose sender is the item.
    template <class Call> std::vector<int32_t> Sent(const LevelItem* item, Call call)
    {
        // Delivers what is still queued, for example from loading, so that the clearing below
        // drops it and only events caused by the call are returned. They are returned in the order
        // of delivery.
        Kit::GetEventsManager()->Update();
        recorder.events.clear();
        call();
        Kit::GetEventsManager()->Update();
        std::vector<int32_t> codes;
        for (const auto& e : recorder.events)
            if (e.sender == item) codes.push_back(e.type);
        return codes;
    }
    void AddFreeWorker() { board->unitsManager->units.push_back(Kit::MakeShared<Kit::BaseUnit>()); }
    // Gives the item a flat 16 x 16 image of the colour (kept to the end of the case).
    void Flat(const SharedPtr<LevelItem>& item, uint32_t argb)
    {
        // The item holds a plain pointer to its image, so the fixture keeps the image itself. Zero
        // offsets put the cel exactly at the item's position, and the cel height matches the 16
        // pixels.
        images.push_back(drawtest::Solid(16, 16, argb));
        item->image = images.back().get();
        item->frame = 0;
        item->imageOffsetX = item->imageOffsetY = 0;
        item->celHeight = 16.0f;
    }
    // A black canvas the item is drawn on by the call.
    template <class Call> std::unique_ptr<Kit::MemoryImage> Canvas(Call call)
    {
        // Wide enough for six cells and high enough for three, so the stone's cel at x = 48 has
        // room on both sides.
        auto canvas = drawtest::Solid(96, 48, drawtest::kBlack);
        std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
        call(*g);
        return canvas;
    }
    static bool Blank(Kit::MemoryImage& canvas)
    {
        // Compares exactly, without a tolerance, so a single faintly tinted pixel already counts
        // as drawn.
        for (int y = 0; y < canvas.mHeight; ++y)
            for (int x = 0; x < canvas.mWidth; ++x)
                if (drawtest::Pixel(canvas, x, y) != drawtest::kBlack) return false;
        return true;
    }
    static bool Same(Kit::MemoryImage& a, Kit::MemoryImage& b)
    {
        // Goes by the size of the first image, so the second must be at least as large. Colours
        // are compared with the tolerance of SameColour().
        for (int y = 0; y < a.mHeight; ++y)
            for (int x = 0; x < a.mWidth; ++x)
                if (!drawtest::SameColour(drawtest::Pixel(a, x, y), drawtest::Pixel(b, x, y))) return false;
        return true;
    }
    std::vector<std::unique_ptr<Kit::MemoryImage>> images;
};

TEST_F(LevelItemAction, TheTimedActionAndItsEvents)
{
    auto stone = Stone();
    stone->timeForActionMs = 300;
    EXPECT_EQ(std::vector<int32_t>{EventCode::ActionStarted},
              Sent(stone.Get(), [&] { stone->StartAction(); }));
    EXPECT_TRUE(stone->actionRunning);
    EXPECT_FALSE(stone->IsIdle());
    EXPECT_TRUE(stone->IsActionStartedOrDone());
    EXPECT_EQ(3, stone->progressBar.kind);
    // 500 ms exceed the duration of 300, and the progress stops at 300. The update does not finish
    // the action, which the test does by itself below.
    stone->Update(500);
    EXPECT_EQ(300, stone->actionProgressMs);
    // The level item's own completion (an obstacle's adds its task item, event 51).
    EXPECT_EQ(std::vector<int32_t>{EventCode::ClicksActionComplete},
              Sent(stone.Get(), [&] { stone->LevelItem::CompleteAction(); }));
    // Completion marks the action as done and also clears the running flag, the progress and the
    // indicator, so nothing of the old run is left for another start.
    EXPECT_TRUE(stone->actionDone);
    EXPECT_FALSE(stone->actionRunning);
    EXPECT_EQ(0, stone->progressBar.kind);
    EXPECT_EQ(0, stone->actionProgressMs);

    // Without a tag: no 53, but 52 in play; not in play: nothing.
    stone->tag.clear();
    EXPECT_TRUE(Sent(stone.Get(), [&] { stone->StartAction(); }).empty());
    EXPECT_EQ(std::vector<int32_t>{EventCode::ClicksActionComplete},
              Sent(stone.Get(), [&] { stone->CompleteAction(); }));
    stone->inLevel = false;
    EXPECT_TRUE(Sent(stone.Get(), [&] { stone->CompleteAction(); }).empty());
}

TEST_F(LevelItemAction, TheBottomSwapNeedsASecondImage)
{
    // The first half has no second image: the swap is asked for by removeMethod, but the item
    // keeps the image it has.
    auto stone = Stone();
    Kit::Image* first = LookupImage("IMAGE_CASTLE", true);
    stone->image = first;
    stone->removeMethod = 1;
    stone->CompleteAction();
    EXPECT_EQ(first, stone->image);
    Kit::Image* second = LookupImage("IMG_II_TASK_C", true);
    stone->image2 = second;
    // The swap takes over the frame along with the image, and it also makes an invisible item
    // visible.
    stone->frame2 = 1;
    stone->invisible = true;
    stone->CompleteAction();
    EXPECT_EQ(second, stone->image);
    EXPECT_EQ(1, stone->frame);
    EXPECT_FALSE(stone->invisible);
}

TEST_F(LevelItemAction, AccessAndTaskEventsComeOnce)
{
    auto stone = Stone();
    // Both flags are reset, as if the wave had not reached the item yet. One is the present state,
    // the other remembers that the event was sent.
    stone->accessible = false;
    stone->accessibleReported = false;
    EXPECT_EQ(std::vector<int32_t>{EventCode::ItemAccessible},
              Sent(stone.Get(), [&] { stone->OnWaveReached(true); }));
    // The item is cut off and reached again. The state follows, but the remembered report holds
    // back a second event.
    EXPECT_TRUE(Sent(stone.Get(), [&] {
                    stone->OnWaveReached(false);
                    stone->OnWaveReached(true);
                }).empty());
    EXPECT_EQ(std::vector<int32_t>{EventCode::TaskItemDone},
              Sent(stone.Get(), [&] { stone->NotifyTaskItemDone(); }));
    EXPECT_TRUE(Sent(stone.Get(), [&] { stone->NotifyTaskItemDone(); }).empty());

    auto untagged = Stone();
    untagged->tag.clear();
    untagged->accessible = false;
    untagged->accessibleReported = false;
    // Without a tag there is nothing to report, yet the item still has to become accessible.
    EXPECT_TRUE(Sent(untagged.Get(), [&] {
                    untagged->OnWaveReached(true);
                    untagged->NotifyTaskItemDone();
                }).empty());
    EXPECT_TRUE(untagged->accessible);
}

TEST_F(LevelItemAction, TheCheckMarkShowsOnAnIdleItemThatIsNoLongerActive)
{
    auto stone = Stone("has_check=\"true\"");
    ASSERT_NE(nullptr, stone->checkImage);
    EXPECT_FALSE(stone->ShowsCheck());
    // Switching the item off while it is idle shows the mark and plays its sound once.
    stone->SetActive(false);
    EXPECT_TRUE(stone->ShowsCheck());
    EXPECT_EQ(1, int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                   [](const std::string& l) { return l.rfind("Play 4#", 0) == 0; })));
    stone->StartAction();
    EXPECT_FALSE(stone->ShowsCheck());
    // The action is running, so the mark does not show and the count of sounds must stay at 1.
    stone->SetActive(false);
    EXPECT_EQ(1, int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                   [](const std::string& l) { return l.rfind("Play 4#", 0) == 0; })));
}

TEST_F(LevelItemAction, TheCheckMarkNeedsAllFourConditions)
{
    auto stone = Stone("has_check=\"true\"");
    Kit::Image* check = stone->checkImage;
    ASSERT_NE(nullptr, check);
    enum Action
    {
        Idle,
        Running,
        Done
    };
    struct Case
    {
        bool checkImage;
        bool active;
        bool enabled;
        Action action;
        bool shows;
    };
    // The first row meets all four conditions. Each other row breaks one of them; being idle can
    // be broken in two ways, by a running and by a finished action, so there are six rows.
    const Case cases[] = {{true, false, true, Idle, true},     {false, false, true, Idle, false},
                          {true, true, true, Idle, false},     {true, false, false, Idle, false},
                          {true, false, true, Running, false}, {true, false, true, Done, false}};
    for (const Case& c : cases) {
        stone->checkImage = c.checkImage ? check : nullptr;
        stone->active = c.active;
        stone->enabled = c.enabled;
        stone->actionRunning = c.action == Running;
        stone->actionDone = c.action == Done;
        EXPECT_EQ(c.shows, stone->ShowsCheck())
            << c.checkImage << " " << c.active << " " << c.enabled << " " << int(c.action);
    }
}

TEST_F(LevelItemAction, ATaskItemStartsItsCometOnlyForAnOpenTask)
{
    RecordingEffects effects;
    auto stone = Stone();
    // Set after Stone() has loaded the board, here and again in the loop below.
    board->effectsLayer = &effects;
    auto task = Kit::MakeShared<LevelTask>();
    // The third value matches the stone's tag, which links the task with the item. The anchor set
    // next is the x position the comet must fly to.
    task->Set(1, "STONE", "s1");
    task->anchorX = 300;
    board->GetLevelManager()->SetTasks({task});
    EXPECT_EQ(std::vector<int32_t>{EventCode::TaskItemDone},
              Sent(stone.Get(), [&] { stone->NotifyTaskItemDone(); }));
    ASSERT_EQ(1u, effects.comets.size());
    EXPECT_EQ("s1", effects.comets[0].name);
    EXPECT_EQ(float(stone->GetImageCenterX()), effects.comets[0].from.x);
    EXPECT_EQ(float(stone->GetImageCenterY()), effects.comets[0].from.y);
    EXPECT_EQ(300.0f, effects.comets[0].to.x);
    EXPECT_EQ(10.0f, effects.comets[0].to.y);
    // Reported once: no second event, no second comet.
    EXPECT_TRUE(Sent(stone.Get(), [&] { stone->NotifyTaskItemDone(); }).empty());
    EXPECT_EQ(1u, effects.comets.size());

    // A done task of the tag, or none: the event but no comet.
    for (bool done : {true, false}) {
        auto other = Stone();
        board->effectsLayer = &effects;
        task->done = done;
        // The first round leaves a task with the right tag that is already done, the second an
        // empty list. Both must send the event without starting a comet.
        board->GetLevelManager()->tasks =
            done ? std::vector<SharedPtr<LevelTask>>{task} : std::vector<SharedPtr<LevelTask>>{};
        effects.comets.clear();
        EXPECT_EQ(std::vector<int32_t>{EventCode::TaskItemDone},
                  Sent(other.Get(), [&] { other->NotifyTaskItemDone(); }));
        EXPECT_TRUE(effects.comets.empty()) << done;
    }
    // The effects object is local and ends with the test, while the board lives until the fixture
    // is destroyed, so the pointer must not stay behind.
    board->effectsLayer = nullptr;
}

TEST_F(LevelItemAction, AnAccessibleItemBlinksTwiceEveryTenSeconds)
{
    auto stone = Stone();
    stone->blinkOnAccess = true;
    stone->accessible = true;
    stone->active = true;
    // The item is in its rest between two blinks. 9990 ms fall short of the 10 seconds by one
    // step, and the next 10 ms complete them and set the cycle count back to 0.
    stone->Update(9990);
    EXPECT_EQ(2, stone->blinkCyclesDone);
    stone->Update(10);
    EXPECT_EQ(0, stone->blinkCyclesDone);
    int ms = 0;
    // Small steps measure how long the blink takes. The bound of 5000 ms keeps a blink that does
    // not end from hanging the test.
    while (stone->blinkCyclesDone < 2 && ms < 5000) {
        stone->Update(10);
        ms += 10;
    }
    // Two cycles at 4.5 pi a second take about 0.9 s.
    EXPECT_GE(ms, 800);
    EXPECT_LE(ms, 1000);
    // The rest starts with the step that ends the blink.
    EXPECT_LE(stone->blinkTimerMs, 10);

    // A started blink runs also without blink on access.
    auto plain = Stone();
    plain->blinkOnAccess = false;
    plain->StartBlink();
    ms = 0;
    while (plain->blinkCyclesDone < 2 && ms < 5000) {
        plain->Update(10);
        ms += 10;
    }
    EXPECT_GE(ms, 800);
    EXPECT_LE(ms, 1000);

    // Outside play no blink is stepped: neither the pulse nor the rest.
    auto outside = Stone();
    outside->inLevel = false;
    outside->blinkOnAccess = outside->accessible = outside->active = true;
    outside->StartBlink();
    // Twice the length of the rest, so both a running pulse and an elapsed rest would show if the
    // time were counted.
    outside->Update(20000);
    EXPECT_EQ(0, outside->blinkCyclesDone);
    EXPECT_EQ(0, outside->blink.value);
    EXPECT_EQ(0, outside->blinkTimerMs);
}

TEST_F(LevelItemAction, TheSwayTurnsAtItsEndsAndTheFramesCount)
{
    // The pulse needs no board, so a bare item is enough here.
    LevelItem item;
    item.swayOn = true;
    item.swayMax = 5.0f;
    item.swayValue = 4.0f;
    item.swayRiseSpeed = 10.0f;
    item.swayFallSpeed = 5.0f;
    item.swaySpeed = 10.0f;
    // 4 + 10 * 0.2 = 6 goes past the maximum. The value is held at 5 and the speed becomes the
    // fall speed with a minus sign.
    item.UpdatePulse(200);
    EXPECT_EQ(5.0f, item.swayValue);
    EXPECT_EQ(-5.0f, item.swaySpeed);
    // 5 - 5 * 2 = -5 goes below the lower end. The value is held at 0 and the speed returns to the
    // rise speed, 10.
    item.UpdatePulse(2000);
    EXPECT_EQ(0.0f, item.swayValue);
    EXPECT_EQ(10.0f, item.swaySpeed);

    item.animRunning = true;
    // 95 ms give 9 frames, not 10: this fits one frame for 10 ms with the remainder cut off.
    item.UpdatePulse(95);
    EXPECT_EQ(9, item.animFrame);
}

TEST_F(LevelItemAction, AClickOnAnUnreachableItemSaysOnlyThatItIsBlocked)
{
    auto stone = Stone();
    // At this point food and a free worker are missing too, but only the first obstacle is named.
    // The test then removes one obstacle after another and so fixes their order: the way, the
    // resources, the workers, the animal.
    stone->accessible = false;
    Kit::TooltipText tip = stone->GetTooltip(true);
    EXPECT_EQ(L"<l>blocked", tip.text);
    EXPECT_EQ(1, tip.kind);

    stone->accessible = true;
    tip = stone->GetTooltip(true);
    EXPECT_EQ(1, tip.kind);
    // The stone needs 2 food and there is none, so the missing amount is the full 2.
    EXPECT_EQ(L"<l>short\n^ff0000^   2|IMG_II_FOOD|", tip.text);

    Kit::GetResources()->food = 5;
    tip = stone->GetTooltip(true);
    EXPECT_EQ(L"<l>busy", tip.text);
    AddFreeWorker();
    board->animalsManager->currentAnimal = Kit::MakeShared<Kit::Animal>();
    tip = stone->GetTooltip(true);
    EXPECT_EQ(L"<l>animal", tip.text);
    EXPECT_EQ(1, tip.kind);
    board->animalsManager->currentAnimal = SharedPtr<Kit::Animal>();
    // With the last obstacle gone the kind drops from 1 to 0, the value that goes with an action
    // that can be started.
    tip = stone->GetTooltip(true);
    EXPECT_EQ(0, tip.kind);
}

TEST_F(LevelItemAction, AHoverTooltipListsNeedsGivesAndWhatIsMissing)
{
    // The extra text comes last, split into its three lines, each with the line colour in front.
    auto stone = Stone("extra_text=\"EXTRA\"");
    Kit::TooltipText tip = stone->GetTooltip(false);
    EXPECT_EQ(
        L"<h>Stone\n<l>need   2|IMG_II_FOOD|\n<l>gives   3|IMG_II_STONES|\n^ff0000^short   2|IMG_II_FOOD|"
        L"\n<l>a\n<l>b\n<l>c",
        tip.text);
    EXPECT_EQ(1, tip.kind);

    Kit::GetResources()->food = 2;
    // With 2 food nothing is short and the kind is 0, although there is still no free worker.
    // Hovering does not report that, unlike a click.
    tip = stone->GetTooltip(false);
    EXPECT_EQ(0, tip.kind);

    // On the world map: the title alone.
    stone->inLevel = false;
    tip = stone->GetTooltip(false);
    EXPECT_EQ(L"Stone", tip.text);
    EXPECT_EQ(0, tip.kind);

    // A fixed text replaces the composed one, even for a click.
    stone->SetTooltipText(L"fixed");
    tip = stone->GetTooltip(true);
    EXPECT_EQ(L"fixed", tip.text);
    EXPECT_EQ(0, tip.kind);
}

// What the hover tooltip lists by the kind of item: a cave names what it needs and never what it
// gives (what a worker finds inside is told by its dialog); other items name both.
TEST_F(LevelItemAction, ACavesTooltipListsWhatItNeedsButNotWhatItGives)
{
    app->SetString("CAVE", L"Cave");
    app->SetString("FOOD", L"Food");
    // The first cave overrides its template with a need of 1 food, the second is used as the
    // template has it. This gives one cave with a need line and one without.
    InitBoard(*board, 6, 5, 0,
              Level(Body(Item("castle", 0, 0) + Item("stone", 3, 0, "tag=\"s1\" text=\"STONE\"") +
                             "<item name=\"cave\" x=\"3\" y=\"2\" tag=\"c1\" text=\"CAVE\">"
                             "<gamevalues need_food=\"1\"/></item>" +
                             Item("cave", 5, 2, "tag=\"c2\" text=\"CAVE\"") +
                             Item("food", 5, 4, "tag=\"f1\" text=\"FOOD\""),
                         std::vector<std::string>(5, FreeRow(6)))));
    // Enough for the needs in the table, so no line about missing resources gets into the texts.
    Kit::GetResources()->food = 10;
    const struct
    {
        const char* tag;
        std::wstring text;
    } rows[] = {
        {"s1", L"<h>Stone\n<l>need   2|IMG_II_FOOD|\n<l>gives   3|IMG_II_STONES|"},
        {"c1", L"<h>Cave\n<l>need   1|IMG_II_FOOD|"}, // gives 2 gold, unsaid
        {"c2", L"<h>Cave"},                             // needs nothing, gives 2 gold
        {"f1", L"<h>Food\n<l>gives   3|IMG_II_FOOD|"},
    };
    for (const auto& row : rows) {
        SharedPtr<LevelItem> item = board->FindItemByTag(row.tag);
        ASSERT_TRUE(item) << row.tag;
        EXPECT_EQ(row.text, item->GetTooltip(false).text) << row.tag;
    }
}

TEST_F(LevelItemAction, TheOverlayShowsTheRunningActionAsARoundIndicator)
{
    drawtest::EnableTriangles();
    auto stone = Stone();
    stone->image = LookupImage("IMAGE_CASTLE", true);
    stone->timeForActionMs = 300;
    stone->StartAction();
    // More time than the action lasts, so the progress shown must be exactly 1 and not 500 / 300.
    stone->Update(500);
    auto canvas = drawtest::Solid(96, 80, drawtest::kBlack);
    std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
    stone->DrawOverlay(*g);
    EXPECT_EQ(1.0f, stone->progressBar.progress);
    // A fixture round strip of three 8 x 8 cels: the second (0x445566) under a full arc (0xFFFF00).
    EXPECT_TRUE(drawtest::SameColour(0xFFFFFF00u, drawtest::Pixel(*canvas, stone->centerX, stone->centerY)));
    // An action without a duration shows as complete.
    stone->actionTimeMs = 0;
    stone->DrawOverlay(*g);
    EXPECT_EQ(1.0f, stone->progressBar.progress);
    // Hidden, the overlay must leave the progress alone. The 0.25 is a marker: if it were worked
    // out again, it would return to 1.
    stone->progressBarHidden = true;
    stone->progressBar.progress = 0.25f;
    stone->DrawOverlay(*g);
    EXPECT_EQ(0.25f, stone->progressBar.progress);
}

// ----- drawing: flat-coloured 16 x 16 cels on a black canvas -----

TEST_F(LevelItemAction, ADisabledItemOrOneWithoutAnImageDrawsNothing)
{
    auto stone = Stone();
    Flat(stone, 0xFF4080C0);
    // Remembered because the cases set the item's image to null and back.
    Kit::Image* flat = stone->image;
    struct Case
    {
        bool enabled;
        bool image;
        bool drawn;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        stone->enabled = c.enabled;
        stone->image = c.image ? flat : nullptr;
        auto canvas = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
        EXPECT_EQ(!c.drawn, Blank(*canvas)) << c.enabled << " " << c.image;
        if (c.drawn) {
            // The stone's cel starts at x = 48, so this reads a pixel in its middle.
            EXPECT_TRUE(drawtest::SameColour(0xFF4080C0u, drawtest::Pixel(*canvas, 48 + 8, 8)));
        }
    }
}

TEST_F(LevelItemAction, TheHoverHighlightAddsWhiteAtSeventy)
{
    auto stone = Stone();
    Flat(stone, 0xFF402010);
    stone->accessible = stone->active = true;
    // The highlight needs an item that could be worked on now: reachable, active, with a free
    // worker and enough food.
    AddFreeWorker();
    Kit::GetResources()->food = 2; // what the stone needs: it is available
    board->hoveredItem = stone;
    EXPECT_EQ(70, int32_t(stone->blink.maximum * stone->highlightFactor));
    auto canvas = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    // Additive, colourised by white at alpha 70: the cel's own colour added at 70/255.
    EXPECT_TRUE(drawtest::SameColour(0xFF402010u + 0x110804u, drawtest::Pixel(*canvas, 56, 8), 2));
    // Not available (no longer accessible): the plain cel.
    stone->accessible = false;
    canvas = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    EXPECT_TRUE(drawtest::SameColour(0xFF402010u, drawtest::Pixel(*canvas, 56, 8)));
}

// Also on a swaying item (at sway 0 its cel stands where the plain one does).
TEST_F(LevelItemAction, TheShadePassDarkensByThirtyTwoOrHalfTheAlpha)
{
    drawtest::EnableTriangles();
    auto stone = Stone();
    Flat(stone, 0xFF4080C0);
    struct Case
    {
        int32_t alpha;
        int32_t shade;
    };
    for (const bool sway : {false, true})
        for (const Case& c : {Case{255, 32}, Case{65, 32}, Case{64, 32}, Case{60, 30}}) {
            stone->swayOn = sway;
            stone->swayValue = 0.0f;
            auto draw = [&](Kit::Graphics& g) {
                g.SetColorAlpha(c.alpha);
                stone->Draw(g);
            };
            stone->shaded = false;
            auto plain = Canvas(draw);
            stone->shaded = true;
            auto shaded = Canvas(draw);
            // The expected colour starts from the unshaded picture at the same alpha, since a cel
            // drawn at alpha 60 is already dark before the shade.
            const uint32_t below = drawtest::Pixel(*plain, 56, 8);
            ASSERT_NE(below, drawtest::kBlack) << sway << " " << c.alpha;
            uint32_t expected = 0xFF000000u;
            for (int shift : {0, 8, 16})
                expected |= uint32_t((int((below >> shift) & 0xFF) * (255 - c.shade) + 127) / 255) << shift;
            EXPECT_TRUE(drawtest::SameColour(expected, drawtest::Pixel(*shaded, 56, 8), 2))
                << (sway ? "swaying, alpha " : "alpha ") << c.alpha;
        }
    stone->swayOn = false;
}

TEST_F(LevelItemAction, TheSwayShearsTheCelAboutTheCelHeightLine)
{
    drawtest::EnableTriangles();
    auto stone = Stone();
    Flat(stone, 0xFF4080C0);
    // Away from the canvas border, so that pixels pushed to the left or above the cel would still
    // be seen.
    stone->SetCell(2, 1); // the cel covers (32, 16) to (47, 31)
    auto plain = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    stone->swayOn = true;
    stone->swayValue = 0.0f;
    auto still = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    EXPECT_TRUE(Same(*plain, *still)) << "sway 0 is the plain cel";

    auto coloured = [](Kit::MemoryImage& canvas, int x, int y) {
        return drawtest::Pixel(canvas, x, y) != drawtest::kBlack;
    };
    // Sway 5 with the cel height field at the cel's height: the top edge moves 5 pixels, the
    // bottom stays.
    stone->swayValue = 5.0f;
    // The shift shrinks from the full sway at the top to 0 at the cel height line. The left edge
    // of the top row moves from 32 to 37, so x = 35 is empty and x = 38 is filled.
    auto swayed = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    EXPECT_FALSE(coloured(*swayed, 32 + 3, 16));
    EXPECT_TRUE(coloured(*swayed, 32 + 6, 16));
    EXPECT_TRUE(coloured(*swayed, 47 + 5, 16));
    EXPECT_TRUE(coloured(*swayed, 32, 31));
    EXPECT_FALSE(coloured(*swayed, 47 + 2, 31));
    // With the field at 8 the line 8 below the top stays: the bottom moves the other way.
    stone->celHeight = 8.0f;
    // Below the line the shift changes its sign. In the last row, 15 below the top, it is 5 * (1 -
    // 15 / 8), about -4.4, so x = 29 is filled and x = 45 is empty.
    auto sheared = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    EXPECT_TRUE(coloured(*sheared, 32 + 6, 16));
    EXPECT_FALSE(coloured(*sheared, 32 + 3, 16));
    EXPECT_TRUE(coloured(*sheared, 32 + 1, 24));
    EXPECT_TRUE(coloured(*sheared, 47 - 1, 24));
    EXPECT_FALSE(coloured(*sheared, 32 - 2, 24));
    EXPECT_FALSE(coloured(*sheared, 47 + 2, 24));
    EXPECT_TRUE(coloured(*sheared, 32 - 3, 31));
    EXPECT_FALSE(coloured(*sheared, 47 - 2, 31));
}

TEST_F(LevelItemAction, AnUntransformedFrameIsThePlainCel)
{
    auto stone = Stone();
    // Each cel of the strip has its own colour, so drawing the wrong one would show. The strip is
    // local and must last while the item is drawn.
    auto strip = drawtest::Strip(3, 16, 16);
    stone->image = strip.get();
    auto frame = Canvas([&](Kit::Graphics& g) { stone->DrawFrame(g, 1); });
    auto cel = Canvas([&](Kit::Graphics& g) { g.DrawImageCel(strip.get(), stone->x, stone->y, 1); });
    EXPECT_TRUE(Same(*cel, *frame));
    // Comparing the two canvases would not notice if both showed the wrong cel, so the colour is
    // checked as well.
    EXPECT_TRUE(drawtest::SameColour(drawtest::CelColour(1), drawtest::Pixel(*frame, 56, 8)));
}

TEST_F(LevelItemAction, AnInvisibleItemShowsOnlyItsHighlightOrBlink)
{
    auto stone = Stone();
    Flat(stone, 0xFF4080C0);
    stone->invisible = true;
    EXPECT_TRUE(Blank(*Canvas([&](Kit::Graphics& g) { stone->Draw(g); })));
    // Hovered: the cel colourised by white at the blink maximum (160).
    board->hoveredItem = stone;
    auto hovered = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    // 160/255 of 0x40, 0x80 and 0xC0 is 0x28, 0x50 and 0x78. Neither food nor a free worker is
    // provided here, so an invisible item lights up under the mouse without being available.
    EXPECT_TRUE(drawtest::SameColour(0xFF285078u, drawtest::Pixel(*hovered, 56, 8), 2));
    EXPECT_TRUE(drawtest::SameColour(drawtest::kBlack, drawtest::Pixel(*hovered, 64 + 1, 8)));
    // Blinking on access: added at the blink's value.
    board->hoveredItem = SharedPtr<LevelItem>();
    stone->blinkOnAccess = true;
    stone->blink.value = 100;
    auto blinking = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    // The background is black, so adding at 100/255 leaves just that share of the cel: 0x19, 0x32
    // and 0x4B.
    EXPECT_TRUE(drawtest::SameColour(0xFF19324Bu, drawtest::Pixel(*blinking, 56, 8), 2));
}

// A visible item: the blink on access is added over the cel at the blink's value, and the appear
// effect draws the cel at the effect's alpha.
TEST_F(LevelItemAction, TheBlinkOnAccessAndTheAppearAlphaShowOnAVisibleItem)
{
    auto stone = Stone();
    Flat(stone, 0xFF4080C0);
    // Marks a started blink as finished. From here blinkOnAccess alone decides whether the blink
    // value of 100 is drawn.
    stone->blinkCyclesDone = stone->blinkCyclesPerStart;
    stone->blinkOnAccess = false;
    stone->blink.value = 100;
    auto plain = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    EXPECT_TRUE(drawtest::SameColour(0xFF4080C0u, drawtest::Pixel(*plain, 56, 8)));
    // The blink's white-coloured cel at 100 added over the cel.
    stone->blinkOnAccess = true;
    auto blinking = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    // The cel plus 100/255 of itself: 0x40 + 0x19 = 0x59 and 0x80 + 0x32 = 0xB2, while 0xC0 + 0x4B
    // is more than a channel holds and stops at 0xFF.
    EXPECT_TRUE(drawtest::SameColour(0xFF59B2FFu, drawtest::Pixel(*blinking, 56, 8), 2));
    // Appearing at alpha 127: half the cel over the black.
    stone->blinkOnAccess = false;
    // The effect's fields are set directly, which freezes it at one alpha instead of letting it
    // run.
    stone->effect.mRunning = true;
    stone->effect.alpha = 127.0f;
    auto appearing = Canvas([&](Kit::Graphics& g) { stone->Draw(g); });
    stone->effect.mRunning = false;
    EXPECT_TRUE(drawtest::SameColour(0xFF204060u, drawtest::Pixel(*appearing, 56, 8), 2));
}

TEST_F(LevelItemAction, TheOverlayDrawsOnlyTheRunningIndicatorAndAShownCheck)
{
    drawtest::EnableTriangles();
    auto stone = Stone("has_check=\"true\"");
    Flat(stone, 0xFF4080C0);
    ASSERT_NE(nullptr, stone->checkImage);
    stone->timeForActionMs = 300;
    // Idle and active: neither.
    EXPECT_TRUE(Blank(*Canvas([&](Kit::Graphics& g) { stone->DrawOverlay(g); })));
    // Running: the indicator only.
    stone->StartAction();
    stone->Update(150);
    // With the item inactive, the running action is the one condition left that keeps the check
    // mark away.
    stone->active = false;
    EXPECT_FALSE(stone->ShowsCheck());
    auto running = Canvas([&](Kit::Graphics& g) { stone->DrawOverlay(g); });
    EXPECT_FALSE(Blank(*running));
    // 150 of 300 ms. The progress is worked out while the overlay is drawn, so it is read after
    // the drawing.
    EXPECT_EQ(0.5f, stone->progressBar.progress);
    // Done: neither.
    stone->CompleteAction();
    EXPECT_TRUE(Blank(*Canvas([&](Kit::Graphics& g) { stone->DrawOverlay(g); })));
    // Idle and not active: the check mark, centred on the check offset.
    stone->actionDone = false;
    ASSERT_TRUE(stone->ShowsCheck());
    auto checked = Canvas([&](Kit::Graphics& g) { stone->DrawOverlay(g); });
    auto alone = Canvas([&](Kit::Graphics& g) {
        // The offset names the middle of the mark, so half the cel size is taken off to get the
        // upper left corner. The overlay must match this picture and add nothing else.
        g.DrawImage(stone->checkImage, stone->x + stone->checkOffsetX - stone->checkImage->GetCelWidth() / 2,
                    stone->y + stone->checkOffsetY - stone->checkImage->GetCelHeight() / 2);
    });
    EXPECT_FALSE(Blank(*checked));
    EXPECT_TRUE(Same(*alone, *checked));
}

} // namespace
