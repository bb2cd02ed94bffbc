// The level screen: level start and its order, the level settings, the finish and its resource
// groups, the pause; and the board's input: mouse, Escape and the developer keys.
#include "BoardTestSupport.h"
#include "FakeGameApp.h"

#include "game/Game.h"
#include "game/interface/EffectsLayer.h"
#include "game/interface/MainWidget.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

using Log = std::vector<std::string>;

// The fixture's resources, noting every group unloaded.
class UnloadRecordingResources : public FixtureResources
{
public:
    using FixtureResources::FixtureResources;
    // Group names in the order of the calls, repeats included. A test clears it just before the
    // step it measures, because a level start may unload groups too.
    Log unloaded;
    void UnloadGroup(const std::string& group) override
    {
        // Noted before the real unload, which still takes place, so the resources behave as in the
        // plain fixture.
        unloaded.push_back(group);
        FixtureResources::UnloadGroup(group);
    }
};

// Takes the place of the board's interaction manager. Neither override calls its base, so a click
// or a move leaves only a line in the log and gives no order in the level.
class LoggedInteraction : public Kit::InteractionManager
{
public:
    // The log is borrowed: it has to outlive this object, as the fixture's member does.
    explicit LoggedInteraction(Log* l) : log(l) {}
    void OnMouseDown(int32_t x, int32_t y) override { log->push_back("down " + Pos(x, y)); }
    void OnMouseMove(int32_t x, int32_t y) override { log->push_back("move " + Pos(x, y)); }
    // Shared by both handlers, so a press at 40, 30 reads "down 40,30" and a move there "move
    // 40,30".
    static std::string Pos(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    Log* log;
};

// Puts a real Game screen into the fixture's application, with the fake below as the game
// application. A case normally calls Start, acts on the screen or on Board(), and then reads
// game.Take(), the log or, after Deliver, the recorder. The fake is declared before the screen, so
// it is installed before the screen is built and still there when the screen goes.
class LevelScreen : public BoardFixture
{
protected:
    gametest::FakeGameApp game;
    // The same object as app->mResourceManager, kept under its own type so that cases can reach
    // the list of unloaded groups.
    UnloadRecordingResources* resources = nullptr;
    std::unique_ptr<Kit::Game> screen;
    Log log;

    LevelScreen()
    {
        // The application holds a plain pointer, so the old manager is deleted by hand before the
        // recording one takes its place. This happens before the Game is created, so that the
        // screen finds only the new one.
        delete app->mResourceManager;
        resources = new UnloadRecordingResources(app.get());
        app->mResourceManager = resources;
        // EXPECT and not ASSERT, because the fatal assertions of the test library cannot be used
        // in a constructor.
        EXPECT_TRUE(resources->ParseManifestFile("manifest.xml")) << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("BOARD")) << resources->GetErrorText();
        screen = std::make_unique<Kit::Game>(app.get());
        screen->SetBounds(0, 0, 1024, 768);
        app->mWidgetManager->AddChild(screen.get());
    }
    ~LevelScreen() override
    {
        // Taken out of the widget manager first; otherwise that would keep a pointer to a deleted
        // screen.
        app->mWidgetManager->RemoveChild(screen.get());
        screen.reset();
    }

    // Loads a level with these settings as the application's record and starts it.
    void Start(const std::string& settings = "", int levelIndex = 2)
    {
        // The level is a castle at 0, 0 on 44 rows of 64 free cells. The record has to be in the
        // fake before StartLevel, which fetches it from the game application. The settings text is
        // a run of attributes, such as food="50".
        game.levelData = Level(Body(Item("castle", 0, 0), std::vector<std::string>(44, FreeRow(64)), settings));
        screen->StartLevel(levelIndex);
    }
    // Delivers what is queued to the recorder (the level start forgot it).
    void Deliver()
    {
        Kit::GetEventsManager()->AddListener(&recorder);
        Kit::GetEventsManager()->Update();
    }
    // Valid only after Start: a new screen has no board yet.
    LevelBoard& Board() { return *screen->board; }
    // The replaced manager listens to the queue: it stays alive to the end of the case.
    void LogInteraction()
    {
        // Saved before the assignment below, which gives up the board's own reference to the old
        // manager.
        retired.push_back(Board().interactionManager);
        Board().interactionManager = Kit::MakeShared<LoggedInteraction>(&log);
    }
    std::vector<Kit::SharedPtr<Kit::BaseManager>> retired;
};

// ----- level start -----

TEST_F(LevelScreen, StartLevelBuildsTheScreenInOrderAndSends63Last)
{
    // A stock other than zero gives the level start something to reset, and the event queued next
    // must not survive that start. Both are checked once the queue is delivered.
    Kit::GetResources()->food = 5;
    Kit::GetEventsManager()->Send(EventCode::HourElapsed, this);
    Start("", 3);
    ASSERT_TRUE(screen->board);
    LevelBoard* board = screen->board.Get();
    EXPECT_EQ(Kit::Rect(0, 54, 1024, 714), board->GetBounds());
    EXPECT_EQ(board, gCurrentBoard);
    EXPECT_TRUE(board->mVisible);
    EXPECT_EQ(64, board->columns);
    EXPECT_EQ(44, board->rows);
    EXPECT_EQ(3, board->levelIndex);
    EXPECT_EQ(screen->effectsLayer, board->effectsLayer);
    EXPECT_EQ(board, screen->effectsLayer->board);
    EXPECT_TRUE(screen->mainWidget->board == screen->board);
    const std::vector<Kit::Widget*> order(screen->mChildren.begin(), screen->mChildren.end());
    // Comparing the whole list checks the order and also that no further child was added.
    EXPECT_EQ((std::vector<Kit::Widget*>{board, screen->mainWidget, screen->effectsLayer}), order);
    EXPECT_EQ(screen->mainWidget, app->mWidgetManager->mFocusWidget);
    EXPECT_FALSE(board->inputLocked);

    Deliver();
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(0, recorder.Count(EventCode::HourElapsed)) << "the earlier event was dropped";
    EXPECT_EQ(EventCode::FoodChanged, recorder.events.front().type) << "the stock's reset comes first";
    EXPECT_EQ(EventCode::LevelStarted, recorder.events.back().type);
    // Senders are untyped addresses, so the comparison shows that the screen itself sent the
    // event.
    EXPECT_EQ(static_cast<void*>(screen.get()), recorder.events.back().sender);
    EXPECT_EQ(1, recorder.Count(EventCode::LevelStarted));
}

TEST_F(LevelScreen, TheNextLevelReusesTheBoard)
{
    Start();
    LevelBoard* board = screen->board.Get();
    // Finishing hides the board but leaves it in the screen. The second start must show that same
    // object again with the new level index.
    screen->FinishLevel(false);
    EXPECT_FALSE(board->mVisible);
    Start("", 5);
    EXPECT_EQ(board, screen->board.Get());
    EXPECT_TRUE(board->mVisible);
    EXPECT_EQ(5, board->levelIndex);
    // Still the board, the main widget and the effects layer: the second start must not add them
    // again.
    EXPECT_EQ(3u, screen->mChildren.size());
}

// The food setting, the stock expected after the start and the number of FoodChanged events
// expected.
struct StockCase
{
    const char* settings;
    int32_t food;
    int events;
};

TEST_F(LevelScreen, StartingStockSendsItsEventOnlyWhenItChanges)
{
    const StockCase cases[] = {{"food=\"0\"", 0, 0}, {"food=\"50\"", 50, 1}, {"", 0, 0}};
    for (const auto& c : cases) {
        recorder.events.clear();
        // Written straight into the field, so the case starts from zero whatever the one before
        // left. From there food="0" changes nothing and sends no event, while food="50" sends
        // exactly one.
        Kit::GetResources()->food = 0;
        Start(c.settings);
        Deliver();
        EXPECT_EQ(c.food, Kit::GetResources()->food) << c.settings;
        EXPECT_EQ(c.events, recorder.Count(EventCode::FoodChanged)) << c.settings;
        // A stock event must name the stock as its sender, not the screen that applied the
        // settings.
        for (const auto& e : recorder.events) {
            if (e.type == EventCode::FoodChanged) {
                EXPECT_EQ(static_cast<void*>(Kit::GetResources().Get()), e.sender);
            }
        }
    }
}

TEST_F(LevelScreen, OtherAmountsSendTheirOwnEvents)
{
    Start("wood=\"4\" gold=\"3\" stones=\"2\"");
    Deliver();
    EXPECT_EQ(4, Kit::GetResources()->wood);
    EXPECT_EQ(3, Kit::GetResources()->gold);
    EXPECT_EQ(2, Kit::GetResources()->stones);
    std::vector<int32_t> codes;
    // The range covers the stock codes from food to stones. Food is not set here, so a stray
    // FoodChanged would appear as an extra entry and fail the comparison.
    for (const auto& e : recorder.events)
        if (e.type >= EventCode::FoodChanged && e.type <= EventCode::StonesChanged)
            codes.push_back(e.type);
    EXPECT_EQ((std::vector<int32_t>{EventCode::WoodChanged, EventCode::GoldChanged, EventCode::StonesChanged}),
              codes);
    EXPECT_EQ(EventCode::LevelStarted, recorder.events.back().type);
}

// The settings of a level and the clock lengths expected from them, all in milliseconds.
struct ClockCase
{
    const char* settings;
    int32_t totalMs;
    int32_t bonusMs;
    int32_t hourMs;
};

TEST_F(LevelScreen, ClockLengthsComeFromTheSettings)
{
    // The total is the given level time times 10/7: 70000 becomes 100000 and 7 becomes 10. For the
    // bonus, bonustime_ms wins when both keys are there, so 8000 and not 5000; bootstime_ms alone
    // supplies it otherwise.
    const ClockCase cases[] = {
        // Without "hourtime_ms" the hour keeps its length of 1 ms.
        {"leveltime_ms=\"70000\"", 100000, 0, 1},
        {"leveltime_ms=\"7\"", 10, 0, 1},
        {"leveltime_ms=\"210000\"", 300000, 0, 1},
        {"bootstime_ms=\"5000\" bonustime_ms=\"8000\"", 0, 8000, 1},
        {"bootstime_ms=\"5000\"", 0, 5000, 1},
        {"hourtime_ms=\"12000\"", 0, 0, 12000},
    };
    // All cases run on one screen. The fourth expects a total of 0 right after one with 300000, so
    // a length that its settings leave out must not carry over from the level before.
    for (const auto& c : cases) {
        Start(c.settings);
        const auto clock = Board().GetLevelManager();
        EXPECT_EQ(c.totalMs, clock->totalMs) << c.settings;
        // A fresh clock has its whole time left and nothing elapsed.
        EXPECT_EQ(c.totalMs, clock->remainingMs) << c.settings;
        EXPECT_EQ(0, clock->elapsedMs) << c.settings;
        EXPECT_EQ(c.bonusMs, clock->bonusMs) << c.settings;
        EXPECT_EQ(c.hourMs, clock->hourMs) << c.settings;
    }
}

TEST_F(LevelScreen, ApplyingTheSettingsOfNoRecordThrows)
{
    // The level start provides the board and its clock, which leaves the empty record as the thing
    // that is missing.
    Start();
    EXPECT_THROW(screen->ApplyLevelSettings(SharedPtr<LevelData>()), yasper::NullPointerException);
}

// ----- level end -----

struct FinishCase
{
    // Decides whether the episode's own group goes as well: EP01 stays loaded, EP02 is unloaded
    // after the level's group.
    const char* episode;
    // Passed to FinishLevel. With true the groups are unloaded and the record's settings emptied;
    // with false both stay. The profile is read, the board hidden and the stock emptied either
    // way.
    bool clear;
    Log unloaded;
};

TEST_F(LevelScreen, FinishingUnloadsTheLevelsGroupsAndReadsTheProfile)
{
    const FinishCase cases[] = {
        {"EP01", true, {"LEVEL07"}},
        {"EP02", true, {"LEVEL07", "EP02"}},
        {"EP02", false, {}},
    };
    for (const auto& c : cases) {
        Start(std::string("res_section=\"LEVEL07\" episode_section=\"") + c.episode + "\"");
        // Set by hand, as is the stock below, so that the checks after the finish see a real
        // change to false and to 0.
        Board().running = true;
        Kit::GetResources()->food = 9;
        // Start has just run and may have left entries in both logs. They are emptied so that only
        // FinishLevel is measured.
        resources->unloaded.clear();
        game.Take();
        screen->FinishLevel(c.clear);
        EXPECT_EQ(c.unloaded, resources->unloaded) << c.episode << c.clear;
        EXPECT_EQ(Log{"LoadProfile"}, game.Take());
        EXPECT_FALSE(Board().mVisible);
        EXPECT_FALSE(Board().running);
        EXPECT_EQ(0, Kit::GetResources()->food);
        // The settings must be empty exactly when clear was true.
        EXPECT_EQ(c.clear, game.levelData->settings.empty()) << c.episode << c.clear;
    }
}

// ----- pause -----

TEST_F(LevelScreen, PauseIsTheBoardsLockAndTheMenuOpensOnlyWhenRunning)
{
    Start();
    screen->SetPaused(true);
    EXPECT_TRUE(Board().inputLocked);
    // Drops what the start and the pause logged; the next Take then speaks for PauseWithMenu
    // alone.
    game.Take();
    // The board is locked, so asking for the menu must do nothing. After the lock is lifted the
    // same call opens it once.
    screen->PauseWithMenu();
    EXPECT_TRUE(game.Take().empty());
    screen->SetPaused(false);
    EXPECT_FALSE(Board().inputLocked);
    screen->PauseWithMenu();
    EXPECT_EQ(Log{"ShowGameMenu"}, game.Take());
}

// A popup over the level (a tutorial page, the pause menu) pauses it. The board's tooltip goes at
// once instead of staying frozen on the board behind the popup, away from the cursor; none shows
// while the popup is open, not even one an event brings back under the resting cursor; after the
// popup the next move of the cursor shows it again.
TEST_F(LevelScreen, APopupOverTheLevelHidesTheBoardsTooltip)
{
    Start();
    LevelBoard& b = Board();
    // Moves of the mouse reach the hover code only while the clock runs, so without this no
    // tooltip would come up at all.
    b.running = true;
    ASSERT_FALSE(b.items.empty());
    const SharedPtr<Kit::LevelItem> castle = b.items.front();
    const int32_t x = castle->centerX, y = castle->centerY;
    // Two states count as not visible, hence the test against both.
    auto visible = [&b] { return b.tooltip.state != Kit::TooltipHidden && b.tooltip.state != Kit::TooltipNone; };
    // Feeds the tooltip 300 ms in 30 steps of 10, enough for it to appear and reach its full alpha
    // of 255.
    auto wait = [&b] {
        for (int ms = 0; ms < 300; ms += 10)
            b.tooltip.Update(10);
    };
    b.OnMouseMove(x, y);
    wait();
    ASSERT_EQ(Kit::TooltipShown, b.tooltip.state);
    ASSERT_EQ(255.0f, b.tooltip.alpha);

    screen->SetPaused(true);
    EXPECT_FALSE(visible());
    EXPECT_EQ(0.0f, b.tooltip.alpha);
    b.interactionManager->OnMouseMove(x, y); // as a building finished under the cursor re-hovers
    // A board update and another 300 ms follow the hover, so a tooltip that merely came late would
    // be caught too.
    b.OnUpdate();
    wait();
    EXPECT_FALSE(visible());
    EXPECT_EQ(0.0f, b.tooltip.alpha);

    screen->SetPaused(false);
    // Lifting the pause does not bring the tooltip back by itself. The move below does, even
    // though the position is the same as before.
    EXPECT_FALSE(visible());
    b.OnMouseMove(x, y);
    wait();
    EXPECT_EQ(Kit::TooltipShown, b.tooltip.state);
    EXPECT_EQ(255.0f, b.tooltip.alpha);
}

TEST_F(LevelScreen, PausingBeforeTheFirstLevelThrows)
{
    // SetPaused works on the board, and there is none until StartLevel has run.
    EXPECT_THROW(screen->SetPaused(true), yasper::NullPointerException);
}

// ----- board input -----

TEST_F(LevelScreen, EveryButtonOrdersAlike)
{
    Start();
    LogInteraction();
    // Four different button values must give the same order. The board is not running here, so
    // unlike moves, presses do get through before the clock starts.
    for (int button : {1, -1, 2, 3})
        Board().OnMouseDown(40, 30, button, 1);
    EXPECT_EQ((Log{"down 40,30", "down 40,30", "down 40,30", "down 40,30"}), log);
    Board().OnMouseUp(40, 30, 1, 1);
    // The release adds no entry: orders are given on the press alone.
    EXPECT_EQ(4u, log.size());
}

TEST_F(LevelScreen, APausedBoardIgnoresTheMouse)
{
    Start();
    LogInteraction();
    // With the clock running, the lock is the only reason left for the board to ignore the mouse.
    Board().running = true;
    Board().inputLocked = true;
    Board().OnMouseDown(1, 2, 1, 1);
    Board().OnMouseMove(1, 2);
    EXPECT_TRUE(log.empty());
}

// The three switches of the board, and whether a move may reach the interaction manager under
// them.
struct HoverCase
{
    bool running;
    bool finished;
    bool locked;
    bool hovers;
};

TEST_F(LevelScreen, HoverOnlyWhileTheClockRuns)
{
    const HoverCase cases[] = {
        {false, false, false, false}, // before the start click
        {false, true, false, false},  // after the win
        {true, false, true, false},   // paused
        {true, false, false, true},
    };
    Start();
    LogInteraction();
    for (const auto& c : cases) {
        log.clear();
        // The switches are set directly, so each row stands alone and no level has to be played to
        // reach its state.
        Board().running = c.running;
        Board().finished = c.finished;
        Board().inputLocked = c.locked;
        Board().OnMouseMove(7, 8);
        EXPECT_EQ(c.hovers ? Log{"move 7,8"} : Log{}, log) << c.running << c.finished << c.locked;
    }
}

TEST_F(LevelScreen, EscapeOpensThePauseMenu)
{
    Start();
    game.Take();
    // Enter and P are tried first and must open nothing; then 27, the code of Escape, opens the
    // menu.
    Board().OnKeyDown(13);
    Board().OnKeyDown('P');
    EXPECT_TRUE(game.Take().empty());
    Board().OnKeyDown(27);
    EXPECT_EQ(Log{"ShowGameMenu"}, game.Take());
}

TEST_F(LevelScreen, DeveloperKeysActOnlyInCheatModeAndAsCapitals)
{
    Start("leveltime_ms=\"70000\"");
    // A marker that differs from the full 100000 ms and from the values the time keys set, so any
    // key that acts on the clock shows.
    Board().levelManager->remainingMs = 5;
    // The first round has the right capitals without developer mode, the second has the mode but
    // small letters. Each round lacks one of the two conditions, so the checks below must find
    // everything unchanged.
    for (wchar_t ch : std::wstring(L"BCDEFIRTV"))
        Board().OnChar(ch);
    game.developer = true;
    for (wchar_t ch : std::wstring(L"bcdefirtv"))
        Board().OnChar(ch);
    EXPECT_EQ(5, Board().levelManager->remainingMs);
    EXPECT_FALSE(Board().showBounds || Board().showReachable || Board().showTiles);
    EXPECT_TRUE(Board().drawItems);
    EXPECT_FALSE(Board().levelManager->developerBonus);
    EXPECT_EQ(0, Kit::GetResources()->food);
}

// A developer key, the time left after it, and whether it must also report all tasks as done.
struct TimeKeyCase
{
    wchar_t key;
    int32_t remainingMs;
    bool completes;
};

TEST_F(LevelScreen, TimeKeysSetTheClockAndCompleteTheTasks)
{
    // The level lasts 100000 ms. D and V leave 10000 of them and E leaves 89999; E and V complete
    // the tasks as well.
    const TimeKeyCase cases[] = {{L'D', 10000, false}, {L'E', 89999, true}, {L'V', 10000, true}};
    game.developer = true;
    for (const auto& c : cases) {
        Start("leveltime_ms=\"70000\"");
        Deliver();
        // Forgets the events of the level start, so the count below belongs to the key.
        recorder.events.clear();
        Board().OnChar(c.key);
        // Sending only queues an event; it reaches the recorder with this update.
        Kit::GetEventsManager()->Update();
        EXPECT_EQ(c.remainingMs, Board().levelManager->remainingMs) << char(c.key);
        EXPECT_EQ(c.completes ? 1 : 0, recorder.Count(EventCode::AllTasksDone)) << char(c.key);
    }
}

TEST_F(LevelScreen, RAddsTenOfEverythingWithFourEvents)
{
    game.developer = true;
    Start("food=\"5\"");
    Deliver();
    // The level manager answers the starting stock (this level has no tasks) with 65.
    Kit::GetEventsManager()->Update();
    recorder.events.clear();
    Board().OnChar(L'R');
    Kit::GetEventsManager()->Update();
    auto stock = Kit::GetResources();
    // The 5 from the settings plus 10. The gathered total below is 10 and not 15, because the
    // starting stock does not count as gathered.
    EXPECT_EQ(15, stock->food);
    EXPECT_EQ(10, stock->wood);
    EXPECT_EQ(10, stock->gold);
    EXPECT_EQ(10, stock->stones);
    EXPECT_EQ(10, stock->foodGathered);
    EXPECT_EQ(10, stock->woodGathered);
    EXPECT_EQ(10, stock->goldGathered);
    EXPECT_EQ(10, stock->stonesGathered);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {EventCode::FoodChanged, 15}, {EventCode::WoodChanged, 10}, {EventCode::GoldChanged, 10},
        {EventCode::StonesChanged, 10}};
    // The stock's own events (the level manager answers them with its task check).
    std::vector<RecordedEvent> changes;
    for (const auto& e : recorder.events)
        if (e.sender == static_cast<void*>(stock.Get())) changes.push_back(e);
    // Fatal on purpose: the loop reads four entries and must not run past a shorter list.
    ASSERT_EQ(4u, changes.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i].first, changes[i].type) << i;
}

TEST_F(LevelScreen, ToggleKeysFlipTheirSwitches)
{
    game.developer = true;
    Start();
    LevelBoard& b = Board();
    struct Toggle
    {
        wchar_t key;
        // Points into the live board or its level manager, so it holds only as long as no other
        // level is started.
        bool* flag;
    } toggles[] = {{L'B', &b.showBounds},     {L'C', &b.showReachable}, {L'F', &b.levelManager->developerBonus},
                   {L'I', &b.drawItems},      {L'T', &b.showTiles}};
    for (const auto& t : toggles) {
        // The start value is read and not assumed, because drawItems begins as true and the others
        // as false. The second press must bring that value back.
        const bool before = *t.flag;
        b.OnChar(t.key);
        EXPECT_EQ(!before, *t.flag) << char(t.key);
        b.OnChar(t.key);
        EXPECT_EQ(before, *t.flag) << char(t.key);
    }
}

TEST_F(LevelScreen, TheInteractionManagersServices)
{
    Start();
    LevelBoard& b = Board();
    auto section = Kit::MakeShared<Kit::RoadSection>();
    b.SetHoveredRoadSection(true, section);
    EXPECT_TRUE(b.showHoveredRoadSection);
    EXPECT_TRUE(b.hoveredRoadSection == section);
    // The rectangle goes in by pointer, and the tooltip's anchor is then compared with it by
    // value.
    Kit::Rect rect(10, 20, 30, 40);
    b.ShowTooltipAtRect(&rect, 1, L"tip");
    EXPECT_EQ(rect, b.tooltip.anchor);
    EXPECT_EQ(1, b.tooltip.kind);
    EXPECT_EQ(L"tip", b.tooltip.text);
    // A second request, this time at a point, replaces the text of the first.
    b.ShowTooltipAt(5, 6, 0, L"two");
    EXPECT_EQ(L"two", b.tooltip.text);
    EXPECT_TRUE(b.GetLevelManager() == b.levelManager);
}

} // namespace
