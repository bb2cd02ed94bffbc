// The heads-up panel: the counters' format and the gain bonus, the bonus icon and its cover, the
// moon, the intro and its event 55, the bars' and task list's refresh rhythm, the top tips' hot
// areas and their leaving with the cursor, the mouse passed on to the board, and the menu button.
#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/FakeGameApp.h"
#include "game/SoundFakes.h"

#include "game/interface/CriticalBar.h"
#include "game/interface/MainWidget.h"
#include "game/interface/ProgressBar.h"
#include "game/interface/StaticTextWidget.h"
#include "game/interface/TasksList.h"
#include "game/managers/BuildingsManager.h"
#include "game/managers/LevelManager.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
namespace EventCode = Kit::EventCode;
using Kit::LevelBoard;
using Kit::SharedPtr;

// A board that records the mouse it is handed.
class MouseBoard : public LevelBoard
{
public:
    std::vector<std::string> mouse;
    void OnMouseMove(int32_t x, int32_t y) override
    {
        mouse.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnMouseDown(int32_t x, int32_t y, int32_t, int32_t) override
    {
        mouse.push_back("down " + std::to_string(x) + " " + std::to_string(y));
    }
};

class StorehouseBuildings : public Kit::BuildingsManager
{
public:
    int32_t bonus = 0;
    int32_t GetStorehouseBonus() override { return bonus; }
};

class HudPanel : public BoardFixture
{
protected:
    gametest::FakeGameApp game;
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::vector<SharedPtr<Kit::BuildingsManager>> retired; // replaced managers still listen
    SharedPtr<MouseBoard> board;
    std::unique_ptr<Kit::MainWidget> panel;

    HudPanel()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_BONUS_END", 7}, {"SND_BTN_SEL_METAL", 8}, {"SND_BTN_CLICK_METAL", 9}});
        for (const char* id : {"TOPTIP_TOTAL_TIME", "TOPTIP_FOOD", "TOPTIP_WOOD", "TOPTIP_GOLD", "TOPTIP_STONES"})
            app->SetString(id, std::wstring(id, id + std::strlen(id)));
        board = SharedPtr<MouseBoard>(new MouseBoard());
        InitBoard(*board, 6, 5, 4, Level(Body(Item("castle", 0, 0), std::vector<std::string>(5, FreeRow(6)))));
        Kit::GetEventsManager()->Update();
        panel = std::make_unique<Kit::MainWidget>();
        panel->StartLevel(SharedPtr<LevelBoard>(board));
        recorder.events.clear();
    }
    ~HudPanel() override
    {
        panel.reset();
        board = SharedPtr<MouseBoard>();
    }

    void Deliver(int32_t code, intptr_t param1 = 0)
    {
        Kit::GetEventsManager()->Send(code, this, param1);
        Kit::GetEventsManager()->Update();
    }
    // Runs the panel's update and delivers what it sent.
    void Update()
    {
        panel->OnUpdate();
        Kit::GetEventsManager()->Update();
    }
    int Plays(int soundId) const
    {
        const std::string prefix = "Play " + std::to_string(soundId) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // The panel drawn into a 1024 x 94 image.
    std::unique_ptr<Kit::MemoryImage> Draw()
    {
        auto target = drawtest::Solid(1024, 94, 0xFF000000);
        std::unique_ptr<Kit::Graphics> g(target->CreateGraphics());
        panel->OnDraw(g.get());
        return target;
    }
};

TEST_F(HudPanel, CountersShowTheAmountAndTheGainBonusInRed)
{
    struct Case
    {
        int amount, bonus;
        const wchar_t* text;
    };
    for (const Case& c : {Case{15, 2, L"15 ^ff0000^(2)"}, Case{15, 0, L"15"}, Case{0, -1, L"0"}, Case{7, 1, L"7 ^ff0000^(1)"}})
        EXPECT_EQ(Kit::MainWidget::FormatCounter(c.amount, c.bonus), c.text) << c.amount << " " << c.bonus;

    // A storehouse that adds one to every gain shows beside every counter after event 46.
    auto buildings = Kit::MakeShared<StorehouseBuildings>();
    retired.push_back(board->buildingsManager);
    board->buildingsManager = buildings;
    Kit::GetResources()->SetFood(20);
    buildings->bonus = 1;
    Deliver(EventCode::BuildingComplete);
    EXPECT_EQ(panel->foodCounter->text, L"20 ^ff0000^(1)");
    EXPECT_EQ(panel->stonesCounter->text, L"0 ^ff0000^(1)");
    // A stock change alone rereads the amounts.
    Kit::GetResources()->SetWood(10);
    Deliver(EventCode::WoodChanged);
    EXPECT_EQ(panel->woodCounter->text, L"10 ^ff0000^(1)");

    // Without a board the gain bonus cannot be read.
    Kit::MainWidget lonely;
    EXPECT_THROW(lonely.UpdateGainBonus(), yasper::NullPointerException);
}

TEST_F(HudPanel, TheBonusIconTheCoverAndTheBonusBarFollowTheBonusEvents)
{
    // The fixture's icon strip: one column of four 20 x 20 cels (red, green, blue, yellow) round
    // (910, 24); the cover (dark brown) at (754, 0).
    auto idle = Draw();
    EXPECT_TRUE(drawtest::SameColour(0xFF402010, drawtest::Pixel(*idle, 910, 24)));
    EXPECT_FALSE(panel->bonusBar->mVisible);
    panel->bonusActive = true; // look under the cover: cel 0 while no kind is set
    EXPECT_TRUE(drawtest::SameColour(0xFFFF0000, drawtest::Pixel(*Draw(), 910, 24)));
    panel->bonusActive = false;

    board->levelManager->bonusMs = 1000;
    board->levelManager->bonusRemainingMs = 1000;
    Deliver(EventCode::BonusActivated, 3);
    EXPECT_TRUE(panel->bonusActive);
    EXPECT_EQ(panel->bonusKind, 3);
    EXPECT_TRUE(panel->bonusBar->mVisible);
    EXPECT_FLOAT_EQ(panel->bonusBar->value.current, 1.0f);
    auto shown = Draw();
    EXPECT_TRUE(drawtest::SameColour(0xFF0000FF, drawtest::Pixel(*shown, 910, 24)));
    EXPECT_TRUE(drawtest::SameColour(0xFF0000FF, drawtest::Pixel(*shown, 901, 15)));

    Deliver(EventCode::BonusEnded, 3);
    EXPECT_FALSE(panel->bonusActive);
    EXPECT_EQ(panel->bonusKind, 0);
    EXPECT_FALSE(panel->bonusBar->mVisible);
    EXPECT_EQ(Plays(7), 1);
    EXPECT_TRUE(drawtest::SameColour(0xFF402010, drawtest::Pixel(*Draw(), 910, 24)));
}

// The counters are light figures on the dark strip; the gain bonus beside them is red.
// Each bonus kind shows its own cel of the icon strip in the slot (kind n: cel n - 1).
TEST_F(HudPanel, EachBonusKindShowsItsOwnIcon)
{
    board->levelManager->bonusMs = 1000;
    board->levelManager->bonusRemainingMs = 1000;
    for (int32_t kind = 1; kind <= 4; ++kind) {
        // The cel's own middle pixel, drawn alone.
        auto reference = drawtest::Solid(40, 40, 0xFF000000);
        {
            std::unique_ptr<Kit::Graphics> g(reference->CreateGraphics());
            g->DrawImageCel(panel->bonusIcons, 0, 0, kind - 1);
        }
        const uint32_t celMiddle = drawtest::Pixel(*reference, panel->bonusIcons->GetCelWidth() / 2,
                                                   panel->bonusIcons->GetCelHeight() / 2);
        Deliver(EventCode::BonusActivated, kind);
        EXPECT_TRUE(drawtest::SameColour(celMiddle, drawtest::Pixel(*Draw(), 910, 24), 0)) << kind;
        Deliver(EventCode::BonusEnded, kind);
    }
}

// The menu button shows cel 0 at rest, cel 1 under the mouse and cel 2 while pressed; its label
// stays white in every state.
TEST_F(HudPanel, TheMenuButtonShowsACelForEachStateWithAWhiteLabel)
{
    std::vector<interfacetest::DrawnText> drawn;
    interfacetest::RecordingFont font(&drawn);
    panel->menuButton->SetFont(&font);
    panel->menuButton->mLabel = L"Menu";
    Kit::Image* strip = panel->menuButton->mButtonImage;
    ASSERT_NE(strip, nullptr);
    struct Case
    {
        bool over, down;
        int32_t cel;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 2}}) {
        panel->menuButton->mIsOver = c.over;
        panel->menuButton->mIsDown = c.down;
        drawn.clear();
        auto target = drawtest::Solid(78, 48, 0xFF000000);
        {
            std::unique_ptr<Kit::Graphics> g(target->CreateGraphics());
            panel->menuButton->OnDraw(g.get());
        }
        auto reference = drawtest::Solid(78, 48, 0xFF000000);
        {
            std::unique_ptr<Kit::Graphics> g(reference->CreateGraphics());
            g->DrawImageCel(strip, 0, 0, c.cel);
        }
        int differing = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 78; ++x)
                differing += drawtest::Pixel(*target, x, y) != drawtest::Pixel(*reference, x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "over " << c.over << " down " << c.down;
        ASSERT_EQ(drawn.size(), 1u) << "over " << c.over << " down " << c.down;
        EXPECT_EQ(drawn[0].color, Kit::Color(255, 255, 255, 255)) << "over " << c.over << " down " << c.down;
    }
    panel->menuButton->mIsOver = panel->menuButton->mIsDown = false;
}

TEST_F(HudPanel, TheCountersAreDrawnWhiteWithTheBonusInRed)
{
    std::vector<interfacetest::DrawnText> drawn;
    interfacetest::RecordingFont font(&drawn);
    panel->foodCounter->font = &font;
    panel->foodCounter->text = Kit::MainWidget::FormatCounter(15, 2);
    Kit::Graphics g(nullptr);
    panel->foodCounter->OnDraw(&g);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, L"15 ");
    EXPECT_EQ(drawn[0].color, Kit::Color(255, 255, 255, 255));
    EXPECT_EQ(drawn[1].text, L"(2)");
    EXPECT_EQ(drawn[1].color, Kit::Color(255, 0, 0, 255));
    panel->foodCounter->font = nullptr;
}

// Every event by which a storehouse starts or stops adding to the gains rereads the gain bonus:
// one completed, one repaired, one broken by the breakdown schedule.
TEST_F(HudPanel, TheCountersFollowTheStorehousesState)
{
    auto buildings = Kit::MakeShared<StorehouseBuildings>();
    retired.push_back(board->buildingsManager);
    board->buildingsManager = buildings;
    Kit::GetResources()->SetFood(20);
    struct Case
    {
        int32_t code;
        int32_t storehouseBonus;
        const wchar_t* food;
    };
    const Case cases[] = {
        {EventCode::BuildingComplete, 2, L"20 ^ff0000^(2)"}, {EventCode::BuildingBroken, 0, L"20"},
        {EventCode::BuildingRepaired, 2, L"20 ^ff0000^(2)"}, {EventCode::BuildingBroken, 0, L"20"},
        {EventCode::BuildingComplete, 1, L"20 ^ff0000^(1)"},
    };
    for (const Case& c : cases) {
        buildings->bonus = c.storehouseBonus;
        Deliver(c.code);
        EXPECT_EQ(panel->foodCounter->text, c.food) << c.code;
        EXPECT_EQ(panel->goldCounter->text, std::wstring(c.food).replace(0, 2, L"0")) << c.code;
    }
}

// While a bonus runs the bar shortens with the bonus's remaining time (read every second update).
TEST_F(HudPanel, TheBonusBarDrainsWhileTheBonusRuns)
{
    board->running = true;
    board->levelManager->bonusMs = 1000;
    board->levelManager->bonusRemainingMs = 1000;
    Deliver(EventCode::BonusActivated, 1);
    auto barWidth = [this] {
        // The 20-pixel fixture bar drawn on black once it has settled at its target (each draw
        // moves it one step).
        auto scratch = drawtest::Solid(40, 8, 0xFF000000);
        std::unique_ptr<Kit::Graphics> settle(scratch->CreateGraphics());
        for (int i = 0; i < 59; ++i)
            panel->bonusBar->OnDraw(settle.get());
        auto target = drawtest::Solid(40, 8, 0xFF000000);
        std::unique_ptr<Kit::Graphics> g(target->CreateGraphics());
        panel->bonusBar->OnDraw(g.get());
        int width = 0;
        while (width < 40 && !drawtest::SameColour(0xFF000000, drawtest::Pixel(*target, width, 1)))
            ++width;
        return width;
    };
    EXPECT_EQ(barWidth(), 20);
    board->levelManager->bonusRemainingMs = 400;
    Update();
    Update();
    EXPECT_EQ(barWidth(), 8); // (int)(20 x 0.4 + 0.5)
    board->levelManager->bonusRemainingMs = 100;
    Update();
    Update();
    EXPECT_EQ(barWidth(), 2);
}

TEST_F(HudPanel, TheMoonShowsOnceTheTimeBarIsAtThreeTenthsOrLess)
{
    // The fixture moon: a pale square at (20..39, 25..44) of a transparent strip.
    struct Case
    {
        float value;
        bool moon;
    };
    for (const Case& c : {Case{0.31f, false}, Case{0.3f, true}, Case{0.0f, true}, Case{1.0f, false}}) {
        panel->timeBar->value.current = c.value;
        const uint32_t pixel = drawtest::Pixel(*Draw(), 30, 35);
        EXPECT_EQ(drawtest::SameColour(0xFFF0F0C0, pixel), c.moon) << c.value;
    }
}

TEST_F(HudPanel, TheIntroSlidesTheButtonInFillsTheBarAndSendsFiftyFiveOnce)
{
    Deliver(EventCode::LevelStarted);
    EXPECT_EQ(panel->menuButton->mX, 1024);
    EXPECT_FLOAT_EQ(panel->timeBar->value.current, 0.0f);
    int updates = 0, doneAt = -1;
    int lastX = 1024;
    while (updates < 200) {
        Update();
        ++updates;
        if (recorder.Count(EventCode::PanelTweenDone) > 0 && doneAt < 0) doneAt = updates;
        if (doneAt < 0) {
            // The button follows the offset (a step behind: the kit notifies before it eases).
            EXPECT_GE(panel->menuButton->mX, int(panel->buttonOffset) + 1024) << updates;
            EXPECT_LE(panel->menuButton->mX, lastX);
            EXPECT_GE(panel->menuButton->mX, 946);
            lastX = panel->menuButton->mX;
        }
    }
    EXPECT_GE(doneAt, 100);
    EXPECT_LE(doneAt, 102);
    EXPECT_EQ(panel->menuButton->mX, 946);
    EXPECT_FLOAT_EQ(panel->timeBar->value.current, 1.0f);
    EXPECT_EQ(recorder.Count(EventCode::PanelTweenDone), 1);
    for (const auto& e : recorder.events)
        if (e.type == EventCode::PanelTweenDone) {
            EXPECT_EQ(e.sender, static_cast<void*>(panel.get()));
        }

    // A second 63 restarts it from the start.
    recorder.events.clear();
    Deliver(EventCode::LevelStarted);
    EXPECT_FLOAT_EQ(panel->timeBar->value.current, 0.0f);
    for (int i = 0; i < 50; ++i)
        Update();
    EXPECT_GT(panel->menuButton->mX, 946);
    EXPECT_LT(panel->menuButton->mX, 1024);
    EXPECT_EQ(recorder.Count(EventCode::PanelTweenDone), 0);

    // While the board runs the intro waits.
    board->running = true;
    const int heldX = panel->menuButton->mX;
    for (int i = 0; i < 200; ++i)
        Update();
    EXPECT_EQ(panel->menuButton->mX, heldX);
    EXPECT_EQ(recorder.Count(EventCode::PanelTweenDone), 0);
}

TEST_F(HudPanel, WhileTheBoardRunsTheBarsFollowOnEvenUpdatesAndTheTasksEveryTenth)
{
    board->running = true;
    board->levelManager->totalMs = 1000;
    board->levelManager->remainingMs = 250;
    panel->updateCount = 0;
    panel->timeBar->value.target = 0.9f;
    Update(); // update 1: odd
    EXPECT_FLOAT_EQ(panel->timeBar->value.target, 0.9f);
    Update(); // update 2
    EXPECT_FLOAT_EQ(panel->timeBar->value.target, 0.25f);
    board->levelManager->remainingMs = 2000; // clamped to 1
    Update();
    Update();
    EXPECT_FLOAT_EQ(panel->timeBar->value.target, 1.0f);

    // The task list is rebuilt on every tenth update: an empty level manager throws there only.
    const SharedPtr<Kit::LevelManager> kept = board->levelManager;
    board->levelManager = SharedPtr<Kit::LevelManager>();
    while (panel->updateCount < 9)
        EXPECT_NO_THROW(panel->OnUpdate()) << panel->updateCount;
    EXPECT_THROW(panel->OnUpdate(), yasper::NullPointerException);
    board->levelManager = kept;
}

TEST_F(HudPanel, TopTipsHaveHotAreasLeftOfAndAboveEachCounter)
{
    // The time bar made 200 pixels wide at (54, 28), as the content's.
    panel->timeBar->mWidth = 200;
    ASSERT_EQ(panel->timeBar->mX, 54);
    struct Case
    {
        int x, y;
        const wchar_t* tip; // null: none
    };
    const Case cases[] = {
        {350, 30, L"TOPTIP_FOOD"}, {345, 30, nullptr},         {443, 30, nullptr},        {400, 19, nullptr},
        {400, 20, L"TOPTIP_FOOD"}, {400, 46, nullptr},         {545, 30, L"TOPTIP_STONES"}, {639, 30, nullptr},
        {640, 30, L"TOPTIP_GOLD"}, {450, 30, L"TOPTIP_WOOD"},  {100, 30, L"TOPTIP_TOTAL_TIME"},
    };
    for (const Case& c : cases) {
        panel->OnMouseMove(600, 5); // away first: nothing shows
        EXPECT_TRUE(panel->topTipText.empty());
        panel->OnMouseMove(c.x, c.y);
        if (c.tip)
            EXPECT_EQ(panel->topTipText, c.tip) << c.x << "," << c.y;
        else
            EXPECT_TRUE(panel->topTipText.empty()) << c.x << "," << c.y;
    }
    // The time tip stands at (x, 50) with the colour of the tips' lines in front.
    panel->OnMouseMove(600, 5);
    panel->OnMouseMove(120, 30);
    EXPECT_EQ(panel->tooltip.anchor.mX, 120);
    EXPECT_EQ(panel->tooltip.anchor.mY, 50);
    EXPECT_EQ(panel->tooltip.text, L"^00ff00^TOPTIP_TOTAL_TIME");
    // Moving within one counter shows nothing new; an empty place hides the tip.
    panel->OnMouseMove(400, 30);
    const int32_t stateAfterShow = panel->tooltip.state;
    panel->OnMouseMove(410, 32);
    EXPECT_EQ(panel->tooltip.state, stateAfterShow);
    EXPECT_EQ(panel->tooltip.anchor.mX, 400);
    panel->OnMouseMove(600, 5);
    EXPECT_TRUE(panel->topTipText.empty());
    EXPECT_EQ(panel->tooltip.state, Kit::TooltipFadingOut);
}

// The cursor from a counter to the menu button, to the board and back, as the widget manager
// hands it on: a tip shows only while its counter is under the cursor. Each place is held for
// 0.9 s of updates, time enough for the tip to fade in or out.
TEST_F(HudPanel, ATopTipShowsOnlyWhileItsCounterIsUnderTheCursor)
{
    // The panel over the board, as the level screen stacks them, the menu button in its place.
    board->SetBounds(0, Kit::MainWidget::kBoardTop, 1024, 768 - Kit::MainWidget::kBoardTop);
    Kit::WidgetManager& widgets = *app->mWidgetManager;
    widgets.AddChild(board.Get());
    widgets.AddChild(panel.get());
    panel->menuButton->MoveTo(Kit::MainWidget::kButtonHomeX, 0);
    const struct
    {
        const char* where;
        int32_t x, y;
        const wchar_t* tip; // null: none
    } steps[] = {
        {"the food counter", 400, 30, L"TOPTIP_FOOD"},
        {"the menu button", Kit::MainWidget::kButtonHomeX + 39, 24, nullptr},
        {"the food counter again", 400, 30, L"TOPTIP_FOOD"},
        {"the board", 500, 400, nullptr},
        {"the wood counter", 500, 30, L"TOPTIP_WOOD"},
        {"the panel's lower edge over the board", 500, 80, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.where);
        widgets.OnMouseMove(step.x, step.y);
        for (int i = 0; i < 90; ++i)
            Update();
        if (step.tip) {
            EXPECT_EQ(panel->topTipText, step.tip);
            EXPECT_EQ(panel->tooltip.state, Kit::TooltipShown);
            EXPECT_EQ(panel->tooltip.alpha, 255.0f);
        } else {
            EXPECT_TRUE(panel->topTipText.empty());
            EXPECT_EQ(panel->tooltip.state, Kit::TooltipHidden);
            EXPECT_EQ(panel->tooltip.alpha, 0.0f);
        }
    }
    widgets.RemoveChild(panel.get());
    widgets.RemoveChild(board.Get());
}

TEST_F(HudPanel, TheLowerPartPassesTheMouseToTheBoard)
{
    panel->OnMouseMove(100, 54);
    panel->OnMouseMove(100, 55);
    panel->OnMouseDown(200, 54, 1, 1);
    panel->OnMouseDown(200, 80, 1, 1);
    EXPECT_EQ(board->mouse, (std::vector<std::string>{"move 100 1", "down 200 26"}));
}

TEST_F(HudPanel, TheMenuButtonAsksForThePauseMenu)
{
    game.Take();
    panel->OnButtonClicked(panel->menuButton);
    EXPECT_EQ(game.Take(), (std::vector<std::string>{"ShowGameMenu"}));
    panel->OnButtonClicked(nullptr);
    EXPECT_TRUE(game.Take().empty());
    EXPECT_EQ(panel->menuButton->mLabelJustify, 1);
    EXPECT_EQ(panel->menuButton->mOverCel, 1);
    EXPECT_EQ(panel->menuButton->mDownCel, 2);
    // The metal sounds: one on hovering, the click on a press.
    EXPECT_EQ(panel->menuButton->mHoverSoundId, 8);
    EXPECT_EQ(panel->menuButton->mPressSoundId, 9);
}

} // namespace
