// The level item's behaviour: the timed action and its events, the flags, the blink, the sway and
// the animation counter, the tooltips and the overlay pass.
#include "ItemTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelBoard.h"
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

constexpr int kCheck = 4;

class LevelItemAction : public BoardFixture
{
protected:
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    LevelItemAction()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_CHECK", kCheck}});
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
    ~LevelItemAction() override { board.reset(); }

    // A board with the castle and a stone (needs 2 food, gives 3 stones) beside it.
    SharedPtr<LevelItem> Stone(const std::string& extra = "")
    {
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
    stone->Update(500);
    EXPECT_EQ(300, stone->actionProgressMs);
    EXPECT_EQ(std::vector<int32_t>{EventCode::ClicksActionComplete},
              Sent(stone.Get(), [&] { stone->CompleteAction(); }));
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
    auto stone = Stone();
    Kit::Image* first = LookupImage("IMAGE_CASTLE", true);
    stone->image = first;
    stone->removeMethod = 1;
    stone->CompleteAction();
    EXPECT_EQ(first, stone->image);
    Kit::Image* second = LookupImage("IMG_II_TASK_C", true);
    stone->image2 = second;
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
    stone->accessible = false;
    stone->accessibleReported = false;
    EXPECT_EQ(std::vector<int32_t>{EventCode::ItemAccessible},
              Sent(stone.Get(), [&] { stone->OnWaveReached(true); }));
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
    stone->SetActive(false);
    EXPECT_TRUE(stone->ShowsCheck());
    EXPECT_EQ(1, int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                   [](const std::string& l) { return l.rfind("Play 4#", 0) == 0; })));
    stone->StartAction();
    EXPECT_FALSE(stone->ShowsCheck());
    stone->SetActive(false);
    EXPECT_EQ(1, int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                   [](const std::string& l) { return l.rfind("Play 4#", 0) == 0; })));
}

TEST_F(LevelItemAction, AnAccessibleItemBlinksTwiceEveryTenSeconds)
{
    auto stone = Stone();
    stone->blinkOnAccess = true;
    stone->accessible = true;
    stone->active = true;
    stone->Update(9990);
    EXPECT_EQ(2, stone->blinkCyclesDone);
    stone->Update(10);
    EXPECT_EQ(0, stone->blinkCyclesDone);
    int ms = 0;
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
}

TEST_F(LevelItemAction, TheSwayTurnsAtItsEndsAndTheFramesCount)
{
    LevelItem item;
    item.swayOn = true;
    item.swayMax = 5.0f;
    item.swayValue = 4.0f;
    item.swayRiseSpeed = 10.0f;
    item.swayFallSpeed = 5.0f;
    item.swaySpeed = 10.0f;
    item.UpdatePulse(200);
    EXPECT_EQ(5.0f, item.swayValue);
    EXPECT_EQ(-5.0f, item.swaySpeed);
    item.UpdatePulse(2000);
    EXPECT_EQ(0.0f, item.swayValue);
    EXPECT_EQ(10.0f, item.swaySpeed);

    item.animRunning = true;
    item.UpdatePulse(95);
    EXPECT_EQ(9, item.animFrame);
}

TEST_F(LevelItemAction, AClickOnAnUnreachableItemSaysOnlyThatItIsBlocked)
{
    auto stone = Stone();
    stone->accessible = false;
    Kit::TooltipText tip = stone->GetTooltip(true);
    EXPECT_EQ(L"<l>blocked", tip.text);
    EXPECT_EQ(1, tip.kind);

    stone->accessible = true;
    tip = stone->GetTooltip(true);
    EXPECT_EQ(1, tip.kind);
    EXPECT_EQ(L"<l>short\n^ff0000^   2|IMG_II_FOOD|", tip.text);

    Kit::GetResources()->food = 5;
    tip = stone->GetTooltip(true);
    EXPECT_EQ(L"<l>busy", tip.text);
    AddFreeWorker();
    tip = stone->GetTooltip(true);
    EXPECT_EQ(0, tip.kind);
}

TEST_F(LevelItemAction, AHoverTooltipListsNeedsGivesAndWhatIsMissing)
{
    auto stone = Stone("extra_text=\"EXTRA\"");
    Kit::TooltipText tip = stone->GetTooltip(false);
    EXPECT_EQ(
        L"<h>Stone\n<l>need   2|IMG_II_FOOD|\n<l>gives   3|IMG_II_STONES|\n^ff0000^short   2|IMG_II_FOOD|"
        L"\n<l>a\n<l>b\n<l>c",
        tip.text);
    EXPECT_EQ(1, tip.kind);

    Kit::GetResources()->food = 2;
    tip = stone->GetTooltip(false);
    EXPECT_EQ(0, tip.kind);

    // On the world map: the title alone.
    stone->inLevel = false;
    tip = stone->GetTooltip(false);
    EXPECT_EQ(L"Stone", tip.text);
    EXPECT_EQ(0, tip.kind);

    stone->SetTooltipText(L"fixed");
    tip = stone->GetTooltip(true);
    EXPECT_EQ(L"fixed", tip.text);
    EXPECT_EQ(0, tip.kind);
}

TEST_F(LevelItemAction, TheOverlayShowsTheRunningActionAsARoundIndicator)
{
    drawtest::EnableTriangles();
    auto stone = Stone();
    stone->image = LookupImage("IMAGE_CASTLE", true);
    stone->timeForActionMs = 300;
    stone->StartAction();
    stone->Update(500);
    auto canvas = drawtest::Solid(96, 80, drawtest::kBlack);
    std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
    stone->DrawOverlay(*g);
    EXPECT_EQ(1.0f, stone->progressBar.progress);
    // A fixture round strip of three 8 x 8 cels: the second (0x445566) under a full arc (0xFFFF00).
    EXPECT_TRUE(drawtest::SameColour(0xFFFFFF00u, drawtest::Pixel(*canvas, stone->centerX, stone->centerY)));
    // An action without a duration shows as complete.
    stone->timeForActionMs = 0;
    stone->DrawOverlay(*g);
    EXPECT_EQ(1.0f, stone->progressBar.progress);
    stone->progressBarHidden = true;
    stone->progressBar.progress = 0.25f;
    stone->DrawOverlay(*g);
    EXPECT_EQ(0.25f, stone->progressBar.progress);
}

} // namespace
