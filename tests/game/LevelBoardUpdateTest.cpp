// The board's step of a running level on a manual clock: elapsed time, pause, call order, redraws,
// the events it handles, the win and the stored result, the fireworks and the statistics.
#include "BoardTestSupport.h"
#include "FakeGameApp.h"
#include "SoundFakes.h"

#include "game/items/buildings/Building.h"
#include "game/units/BaseUnit.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/sys/Clock.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

using Log = std::vector<std::string>;

// A manager of the level that logs every update with the time it was given.
template <class Base> class LoggedManager : public Base
{
public:
    // The loggers write through a raw pointer they do not own, so the log has to outlive the board
    // that holds them.
    LoggedManager(Log* l, std::string n) : log(l), name(std::move(n)) {}
    // The base update is not called, so the replaced manager does no work of its own. The line is
    // the name, a space and the time, and ManagerLines relies on that form.
    void Update(int32_t elapsedMs) override { log->push_back(name + " " + std::to_string(elapsedMs)); }
    Log* log;
    std::string name;
};

// The win celebration is logged as a bare word without a time. ManagerLines therefore leaves it
// out, and a test can tell it from a normal units update.
class LoggedUnits : public LoggedManager<Kit::UnitsManager>
{
public:
    using LoggedManager::LoggedManager;
    void CelebrateWin() override { log->push_back("CelebrateWin"); }
};

// The two hooks log different lines because the board feeds them differently: the pulse gets the
// time of the frame, while Update gets the time gathered for the running step.
class LoggedItem : public Kit::LevelItem
{
public:
    LoggedItem(Log* l, std::string n) : log(l), name(std::move(n)) {}
    void Update(int32_t elapsedMs) override { log->push_back(name + " " + std::to_string(elapsedMs)); }
    void UpdatePulse(int32_t elapsedMs) override { log->push_back(name + " pulse " + std::to_string(elapsedMs)); }
    Log* log;
    std::string name;
};

class LoggedSign : public Kit::SignEffect
{
public:
    LoggedSign(Log* l, std::string n) : Kit::SignEffect(0.0f), log(l), name(std::move(n)) {}
    void Update(int elapsedMs) override { log->push_back(name + " " + std::to_string(elapsedMs)); }
    Log* log;
    std::string name;
};

// These must match the names given in LogManagers. Birds and fish are left out because they also
// run while the clock stands. The order here has no effect, since ManagerLines keeps the order of
// the log.
const char* const kManagers[] = {"interaction", "buildings", "units", "level",    "resources",
                                 "animals",     "tutorials", "help",  "bonus",    "breakdown"};

// One board lives through a whole test and can be set up several times by calling Start again. The
// clock moves only when a test moves it, so every elapsed time is exact.
class BoardUpdate : public BoardFixture
{
protected:
    // The clock is set in microseconds, so this is 5000 ms. AdvanceMs takes milliseconds, which is
    // why only direct settings are multiplied by 1000.
    plat::ManualClock clock{uint64_t(5000) * 1000};
    gametest::FakeGameApp game;
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<LevelBoard> board;
    std::vector<SharedPtr<Kit::BaseManager>> retired;
    Log log;

    BoardUpdate()
    {
        // The manual clock goes in before the board exists, so the board never measures a step
        // against real time.
        plat::SetClock(&clock);
        app->mSoundManager = sounds;
        // These ids are what Plays is asked for: 1 is the win sound, 2 the firework.
        gametest::RegisterSounds(*app, {{"SND_GAME_WIN", 1}, {"SND_FINAL_FIREWORKS", 2}});
        app->SetString("GAME_EVENING_RIBBON", L"Evening falls");
        board = std::make_unique<LevelBoard>();
        app->mWidgetManager->AddChild(board.get());
    }
    ~BoardUpdate() override
    {
        // The board leaves the widget manager before it is destroyed, so the manager keeps no
        // pointer to it. The retired managers go after the board, and the log, a member, still
        // exists through all of this.
        app->mWidgetManager->RemoveChild(board.get());
        board.reset();
        retired.clear();
        plat::SetClock(nullptr);
    }

    // Sets up a 6 by 5 field with a castle in the corner and free rows. The level index matters
    // only to tests that look for it in the stored result or the statistics call. The clock time
    // at this call is the base of the first step.
    void Start(int levelIndex = 4)
    {
        InitBoard(*board, 6, 5, levelIndex,
                  Level(Body(Item("castle", 0, 0), std::vector<std::string>(5, FreeRow(6)))));
        // What the set-up queued is delivered now, so that each case sees only its own events.
        Kit::GetEventsManager()->Update();
        // This comes after the delivery above; the other way round, the events of the set-up would
        // be recorded again.
        recorder.events.clear();
    }

    // Replaces the ten managers (and the two that always run) by logging ones.
    void LogManagers()
    {
        // The managers listen to the queue: the replaced ones stay alive to the end.
        for (const SharedPtr<Kit::BaseManager>& manager :
             {SharedPtr<Kit::BaseManager>(board->interactionManager), SharedPtr<Kit::BaseManager>(board->buildingsManager),
              SharedPtr<Kit::BaseManager>(board->unitsManager), SharedPtr<Kit::BaseManager>(board->levelManager),
              SharedPtr<Kit::BaseManager>(board->resourcesManager), SharedPtr<Kit::BaseManager>(board->animalsManager),
              SharedPtr<Kit::BaseManager>(board->tutorialsManager), SharedPtr<Kit::BaseManager>(board->helpManager),
              SharedPtr<Kit::BaseManager>(board->bonusManager), SharedPtr<Kit::BaseManager>(board->brokeManager),
              SharedPtr<Kit::BaseManager>(board->birdManager), SharedPtr<Kit::BaseManager>(board->fishManager)})
            retired.push_back(manager);
        // Call this after Start and before AddUnit: units added earlier would sit in the retired
        // manager, where the board no longer looks.
        board->interactionManager = Kit::MakeShared<LoggedManager<Kit::InteractionManager>>(&log, "interaction");
        board->buildingsManager = Kit::MakeShared<LoggedManager<Kit::BuildingsManager>>(&log, "buildings");
        board->unitsManager = Kit::MakeShared<LoggedUnits>(&log, "units");
        board->levelManager = Kit::MakeShared<LoggedManager<Kit::LevelManager>>(&log, "level");
        board->resourcesManager = Kit::MakeShared<LoggedManager<Kit::ResourcesManager>>(&log, "resources");
        board->animalsManager = Kit::MakeShared<LoggedManager<Kit::AnimalsManager>>(&log, "animals");
        board->tutorialsManager = Kit::MakeShared<LoggedManager<Kit::TutorialsManager>>(&log, "tutorials");
        board->helpManager = Kit::MakeShared<LoggedManager<Kit::HelpManager>>(&log, "help");
        board->bonusManager = Kit::MakeShared<LoggedManager<Kit::BonusManager>>(&log, "bonus");
        board->brokeManager = Kit::MakeShared<LoggedManager<Kit::BrokeManager>>(&log, "breakdown");
        board->birdManager = Kit::MakeShared<LoggedManager<Kit::BirdManager>>(&log, "birds");
        board->fishManager = Kit::MakeShared<LoggedManager<Kit::FishManager>>(&log, "fish");
    }

    // Advances the clock and runs one update.
    void Step(uint64_t ms)
    {
        clock.AdvanceMs(ms);
        board->OnUpdate();
    }
    // Runs the queue without a board update, so neither the clock nor the redraw timer moves. A
    // test that expects the board to answer with an event of its own runs the queue once more.
    void Deliver(int32_t code)
    {
        Kit::GetEventsManager()->Send(code, this);
        Kit::GetEventsManager()->Update();
    }
    // The log lines of the ten managers of the running step.
    Log ManagerLines() const
    {
        Log lines;
        // Searching backwards from position 0 is a test for a prefix. The space after the name
        // makes sure the whole name matched, and the outer loop over the log keeps the order of
        // the calls.
        for (const auto& line : log)
            for (const char* name : kManagers)
                if (line.rfind(std::string(name) + " ", 0) == 0)
                    lines.push_back(line);
        return lines;
    }
    int Plays(int soundId) const
    {
        // The closing # ends the number, so asking for sound 1 does not count a line for sound 12.
        const std::string prefix = "Play " + std::to_string(soundId) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // Puts the unit straight into the list of the current units manager. Only its busy flag
    // matters here, as it decides whether a win has to wait.
    void AddUnit(bool busy)
    {
        auto unit = Kit::MakeShared<Kit::BaseUnit>();
        unit->busy = busy;
        board->unitsManager->units.push_back(unit);
    }
};

// ----- elapsed time -----

struct TickCase
{
    // Both times are in milliseconds and are turned into microseconds when the clock is set.
    uint64_t startMs;
    uint64_t nextMs;
    int expected;
};

TEST_F(BoardUpdate, ElapsedTimeWrapsWithTheTickAndIsCappedAt200)
{
    // A gap of 500 ms is cut to 200, and 200 itself passes unchanged. The last case crosses the
    // 32-bit limit: the low half goes from 0xFFFFFFF0 to 0x10, which is 0x20 or 32 ms modulo 2^32,
    // not a huge or negative step.
    const TickCase cases[] = {
        {5000, 5016, 16},
        {5000, 5500, 200},
        {5000, 5200, 200},
        {0xFFFFFFF0ull, 0x100000010ull, 32},
    };
    for (const auto& c : cases) {
        clock.Set(c.startMs * 1000);
        Start();
        LogManagers();
        board->running = true;
        log.clear();
        clock.Set(c.nextMs * 1000);
        board->OnUpdate();
        ASSERT_FALSE(log.empty());
        // Birds are the first logger to run and get the frame time. The interaction manager is
        // checked as well, because it gets the gathered time, which is the same here with nothing
        // carried over.
        EXPECT_EQ("birds " + std::to_string(c.expected), log.front()) << c.startMs << " -> " << c.nextMs;
        EXPECT_NE(std::find(log.begin(), log.end(), "interaction " + std::to_string(c.expected)), log.end());
    }
}

TEST_F(BoardUpdate, APausedBoardKeepsItsEventsAndResumesWithTheLastStepOnly)
{
    Start();
    LogManagers();
    board->running = true;
    Step(10);
    // This flag is what pauses the board. The event sent below has to stay in the queue, because a
    // paused update does not deliver it.
    board->inputLocked = true;
    log.clear();
    Kit::GetEventsManager()->Send(EventCode::BuildingConstructed, this);
    // Ten seconds pass while paused. The board still follows the clock, so this time is dropped
    // and not handed over on resuming.
    for (int i = 0; i < 100; ++i)
        Step(100);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(0, Kit::GetResources()->buildingsConstructed);
    EXPECT_EQ(1u, Kit::GetEventsManager()->GetPendingCount());
    // Even a paused board goes on asking to be redrawn.
    EXPECT_TRUE(board->mDirty);

    board->inputLocked = false;
    Step(16);
    EXPECT_EQ(1, Kit::GetResources()->buildingsConstructed);
    // The first step after the pause is 16 ms. Had the pause been counted, it would be the cap of
    // 200.
    EXPECT_EQ("interaction 16", ManagerLines().front());
}

TEST_F(BoardUpdate, OneRunningStepCallsInOrder)
{
    Start();
    LogManagers();
    board->arrowSign = std::make_unique<LoggedSign>(&log, "arrow");
    board->attentionSign = std::make_unique<LoggedSign>(&log, "attention");
    board->items.clear();
    board->items.push_back(SharedPtr<Kit::LevelItem>(new LoggedItem(&log, "a")));
    // The empty entry between two real ones shows how the two passes over the items differ.
    board->items.push_back(SharedPtr<Kit::LevelItem>());
    board->items.push_back(SharedPtr<Kit::LevelItem>(new LoggedItem(&log, "b")));
    board->fishAnimations.push_back(SharedPtr<Kit::LevelItem>(new LoggedItem(&log, "fish0")));
    board->running = true;
    // Three milliseconds are left from before, so a 20 ms frame gives 23 to the running step,
    // while pulses, fish and birds still get 20. This tells the two kinds of time apart in the
    // log.
    board->pendingMs = 3;
    clock.AdvanceMs(20);
    // The pulse skips the empty entry; the running step meets it after "a" and throws.
    EXPECT_THROW(board->OnUpdate(), yasper::NullPointerException);
    const Log expected = {"a pulse 20", "b pulse 20", "fish0 20",   "birds 20",     "fish 20",  "interaction 23",
                          "buildings 23", "units 23", "level 23",   "resources 23", "animals 23", "tutorials 23",
                          "help 23",    "bonus 23",   "breakdown 23", "arrow 23",   "attention 23", "a 23"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(3 + 20, board->pendingMs) << "a step that threw keeps what it had";

    // With the empty entry gone the step can finish. It hands out the 23 ms kept from the failed
    // step plus the new 20, so 43, and only then is the carried time set to zero.
    board->items.erase(board->items.begin() + 1);
    log.clear();
    Step(20);
    EXPECT_EQ("a 43", log[log.size() - 2]);
    EXPECT_EQ("b 43", log.back());
    EXPECT_EQ(0, board->pendingMs);
}

TEST_F(BoardUpdate, ManagersRunOnlyWithTheClockAndAfterTheWinOnlyTheWorkers)
{
    Start();
    LogManagers();
    board->items.clear();
    Step(20);
    // With the clock stopped none of the ten managers is updated.
    EXPECT_TRUE(ManagerLines().empty());

    Deliver(EventCode::StartClock);
    EXPECT_TRUE(board->running);
    log.clear();
    Step(20);
    EXPECT_EQ(10u, ManagerLines().size());

    board->running = false;
    board->finished = true;
    log.clear();
    Step(30);
    // After the win the units manager alone goes on, so that the workers can still move, and it
    // gets the plain frame time.
    EXPECT_EQ(Log{"units 30"}, ManagerLines());
}

// After the win the items stand still, but a "+10" rising over the castle finishes its rise.
TEST_F(BoardUpdate, AfterTheWinARisingGainStillEnds)
{
    Start();
    auto* castle = dynamic_cast<Kit::Building*>(board->GetCastle().Get());
    ASSERT_NE(nullptr, castle);
    castle->ShowGain(10, 0);
    board->running = true;
    Step(100);
    const float risen = castle->gains.effects.at(0)->mOffset.y;
    // The offset is negative because y grows downwards on the screen, so a rising gain moves
    // towards smaller values.
    EXPECT_LT(risen, 0.0f);
    Kit::GetEventsManager()->Update();
    board->running = false;
    board->finished = true;
    // Added after the first step, so its log covers only the steps after the win: one here and
    // eight in the loop, which makes the nine pulses counted at the end.
    board->items.push_back(SharedPtr<Kit::LevelItem>(new LoggedItem(&log, "item")));
    Step(200);
    EXPECT_LT(castle->gains.effects[0]->mOffset.y, risen);
    for (int i = 0; i < 8; ++i)
        Step(200);
    // By now 100 ms ran before the win and 1800 after it, which is enough for the gain to stop by
    // itself.
    EXPECT_FALSE(castle->gains.effects[0]->mRunning);
    EXPECT_TRUE(board->finished);
    // The items themselves are not updated: only their pulse runs.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("item 200")), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("item pulse 200")), 9);
}

TEST_F(BoardUpdate, RedrawIsRequestedAtMostEvery15Ms)
{
    Start();
    // This step makes a redraw due and so starts the count of 15 ms from zero.
    Step(15);
    board->mDirty = false;
    Step(10);
    EXPECT_FALSE(board->mDirty);
    Step(4);
    EXPECT_FALSE(board->mDirty) << "14 ms since the last request";
    // 10 + 4 + 1 makes 15, and the redraw is asked for at exactly that sum. The count then starts
    // again, so the 14 ms below are not enough.
    Step(1);
    EXPECT_TRUE(board->mDirty);
    board->mDirty = false;
    Step(14);
    EXPECT_FALSE(board->mDirty);
}

// ----- events -----

TEST_F(BoardUpdate, TheOverlayComesWith55AndItsClickStartsTheClock)
{
    Start();
    // The overlay takes the focus so that the click goes to it. The clock must still stand at this
    // point.
    Deliver(EventCode::PanelTweenDone);
    EXPECT_TRUE(board->HasChild(board->clickWidget.get()));
    EXPECT_EQ(board->clickWidget.get(), app->mWidgetManager->mFocusWidget);
    EXPECT_TRUE(board->clickWidget->clickEffect.mRunning);
    EXPECT_FALSE(board->running);

    recorder.events.clear();
    Deliver(EventCode::ClickToStart);
    EXPECT_FALSE(board->HasChild(board->clickWidget.get()));
    EXPECT_EQ(board.get(), app->mWidgetManager->mFocusWidget);
    Kit::GetEventsManager()->Update();
    // The first event is the click itself, the second the board's answer. The board starts running
    // only when its own StartClock comes back through the queue.
    ASSERT_EQ(2u, recorder.events.size());
    EXPECT_EQ(EventCode::StartClock, recorder.events[1].type);
    EXPECT_EQ(static_cast<void*>(board.get()), recorder.events[1].sender);
    EXPECT_TRUE(board->running);
}

TEST_F(BoardUpdate, LevelStartTimeOverAnd68StopTheRun)
{
    for (int32_t code : {int32_t(EventCode::LevelStarted), int32_t(EventCode::LevelTimeOver), int32_t(68)}) {
        Start();
        board->running = true;
        // Both flags are set by hand, even though they do not occur together in play, so that one
        // pass shows the event clearing each of them.
        board->finished = true;
        Deliver(code);
        EXPECT_FALSE(board->running) << code;
        EXPECT_FALSE(board->finished) << code;
    }
}

TEST_F(BoardUpdate, BuildingsAndArtefactsAreCounted)
{
    Start();
    Deliver(EventCode::BuildingConstructed);
    Deliver(EventCode::BuildingConstructed);
    Deliver(EventCode::ArtefactDugOut);
    EXPECT_EQ(2, Kit::GetResources()->buildingsConstructed);
    EXPECT_EQ(1, Kit::GetResources()->artefactsDugOut);
}

TEST_F(BoardUpdate, ClockRanOutStopsSoundAndMusicAndAsksForTheTimeOut)
{
    for (bool custom : {true, false}) {
        Start();
        game.customCursors = custom;
        board->running = true;
        board->finished = true;
        // Taking the calls here drops those made during the set-up, so the comparison below sees
        // only what the event caused.
        game.Take();
        sounds->log.clear();
        Deliver(EventCode::ClockRanOut);
        EXPECT_FALSE(board->running);
        EXPECT_FALSE(board->finished);
        Log expected = {"FadeOutMusic", "ShowTimeOut"};
        // The cursor call comes first, and only when the game uses its own cursors.
        if (custom)
            expected.insert(expected.begin(), "SetBusyCursor false");
        EXPECT_EQ(expected, game.Take()) << custom;
        EXPECT_EQ(Log{"StopAllSounds"}, sounds->log);
    }
}

TEST_F(BoardUpdate, EveningStartsTheLongDarkeningAndTheRibbon)
{
    Start();
    Deliver(EventCode::Evening);
    EXPECT_TRUE(board->eveningStarted);
    // The board has two darkening tweens, and an evening must start only the long one.
    EXPECT_TRUE(board->tweener.HasTween(*board->eveningTween));
    EXPECT_FALSE(board->tweener.HasTween(*board->finishTween));
    EXPECT_TRUE(board->ribbon.visible);
    EXPECT_EQ(2, board->ribbon.mode);
    EXPECT_FLOAT_EQ(10.0f, board->ribbon.positionX);
    EXPECT_FLOAT_EQ(-20.0f, board->ribbon.positionY);
    EXPECT_EQ(L"Evening falls", board->ribbon.text);
    EXPECT_EQ(LookupFont("FONT_MENU_BROWN_14"), board->ribbon.font);
    EXPECT_EQ(board->mWidth, board->ribbon.areaWidth);
    EXPECT_EQ(board->mHeight, board->ribbon.areaHeight);
}

// The evening darkens the board over 10 s and a win without an evening over 3 s, both eased out:
// half dark after a third of the time (the sine of 30 degrees), fully dark at the end.
TEST_F(BoardUpdate, TheDarkeningEasesOutOverItsTime)
{
    struct Case
    {
        int32_t event;
        int ms;
    };
    for (const Case& c : {Case{EventCode::Evening, 10000}, Case{EventCode::LevelWon, 3000}}) {
        Start();
        Deliver(c.event);
        // For the evening this is 3333 ms, then 6657, then 10, which add up to 10000. Taking the
        // third once and subtracting it again avoids losing the rounded millisecond, and the last
        // 10 ms show that full dark is not reached early.
        board->tweener.Step(c.ms / 3);
        EXPECT_NEAR(0.5f, board->darkness, 0.01f) << c.ms;
        board->tweener.Step(c.ms - c.ms / 3 - 10);
        EXPECT_LT(board->darkness, 1.0f) << c.ms;
        board->tweener.Step(10);
        EXPECT_FLOAT_EQ(1.0f, board->darkness) << c.ms;
    }
}

// ----- the win -----

TEST_F(BoardUpdate, TheWinWaitsForTheLastBusyWorker)
{
    Start();
    LogManagers();
    board->running = true;
    AddUnit(false);
    AddUnit(true);
    // Uses up a redraw, so the steps below count from zero.
    Step(15);
    Deliver(EventCode::AllTasksDone);
    EXPECT_TRUE(board->winPending);
    Step(15);
    // Two redraws pass with one worker still busy, and the win keeps waiting.
    Step(15);
    EXPECT_EQ(0, recorder.Count(EventCode::LevelWon));

    board->unitsManager->units[1]->busy = false;
    log.clear();
    // Waiting workers are looked at only when a redraw is due. After 10 ms nothing happens
    // although all are idle; the next 5 ms make 15 and bring the win.
    Step(10);
    EXPECT_TRUE(board->winPending) << "no redraw is due yet";
    Step(5);
    EXPECT_FALSE(board->winPending);
    EXPECT_EQ("CelebrateWin", log.back());
    // The win event was only queued by the step before. This step delivers it, and the board then
    // marks itself finished.
    Step(15);
    EXPECT_EQ(1, recorder.Count(EventCode::LevelWon));
    EXPECT_TRUE(board->finished);
}

TEST_F(BoardUpdate, WithAllIdleOrNoWorkersTheWinComesAtOnce)
{
    for (int workers : {0, 2}) {
        Start();
        LogManagers();
        for (int i = 0; i < workers; ++i)
            AddUnit(false);
        recorder.events.clear();
        log.clear();
        Deliver(EventCode::AllTasksDone);
        EXPECT_FALSE(board->winPending);
        // The celebration comes straight from handling the event, with no board update in between.
        EXPECT_EQ(Log{"CelebrateWin"}, log);
        Kit::GetEventsManager()->Update();
        ASSERT_EQ(2u, recorder.events.size());
        EXPECT_EQ(EventCode::LevelWon, recorder.events[1].type);
        EXPECT_EQ(static_cast<void*>(board.get()), recorder.events[1].sender);
    }
}

TEST_F(BoardUpdate, TheWinPlaysStopsTheRunAndStoresTheResult)
{
    Start(7);
    game.customCursors = true;
    board->running = true;
    // Remaining and elapsed time add up to the total. The 999 ms beyond 45 seconds are there to
    // show that the score counts whole seconds.
    board->levelManager->totalMs = 100000;
    board->levelManager->remainingMs = 45999;
    board->levelManager->elapsedMs = 54001;
    auto stock = Kit::GetResources();
    stock->foodGathered = 50;
    stock->woodGathered = 40;
    stock->goldGathered = 20;
    stock->stonesGathered = 10;
    stock->buildingsConstructed = 3;
    stock->artefactsDugOut = 2;
    game.Take();
    sounds->log.clear();
    Deliver(EventCode::LevelWon);

    EXPECT_EQ(1, Plays(1));
    EXPECT_FALSE(board->running);
    EXPECT_TRUE(board->finished);
    EXPECT_TRUE(board->winEffect->mRunning);
    EXPECT_TRUE(board->signals->IsRunning());
    // The win sets this flag even without an evening, but it starts the short tween.
    EXPECT_TRUE(board->eveningStarted);
    EXPECT_TRUE(board->tweener.HasTween(*board->finishTween));
    // The order counts: the cursor is released, the music fades, and the result is stored last.
    EXPECT_EQ((Log{"SetBusyCursor false", "FadeOutMusic", "StoreLevelResult 7"}), game.Take());
    ASSERT_EQ(1u, game.stored.size());
    const Kit::LevelResult& r = game.stored[0];
    EXPECT_EQ(120, r.gathered);
    // The four gathered amounts make 50 + 40 + 20 + 10 = 120, and with 45 whole seconds left the
    // score is 1650. About 46 percent of the time is left, which gives state 2.
    EXPECT_EQ(10 * (45 + 120), r.score);
    EXPECT_EQ(2, r.state);
    EXPECT_EQ(3, r.buildings);
    EXPECT_EQ(2, r.artefacts);
    EXPECT_EQ(54001, r.levelTimeMs);
}

TEST_F(BoardUpdate, AWinAfterEveningKeepsTheLongDarkening)
{
    Start();
    Deliver(EventCode::Evening);
    Deliver(EventCode::LevelWon);
    // The evening tween goes on from where it is; starting the short one as well would have two
    // tweens write the same darkness.
    EXPECT_TRUE(board->tweener.HasTween(*board->eveningTween));
    EXPECT_FALSE(board->tweener.HasTween(*board->finishTween));
}

TEST_F(BoardUpdate, EitherDarkeningEndsAtExactlyOne)
{
    for (int32_t code : {int32_t(EventCode::Evening), int32_t(EventCode::LevelWon)}) {
        Start();
        Deliver(code);
        // Halfway the darkening is well under full (the win's tween is 3000 ms, evening's 10000).
        board->tweener.Step(1000);
        EXPECT_LT(board->darkness, 1.0f);
        EXPECT_GT(board->darkness, 0.0f);
        // Changing the value midway shows that the end writes exactly 1 and does not add up from
        // the current darkness. The following 10000 ms are more than either tween has left.
        board->darkness = 0.25f;
        board->tweener.Step(10000);
        EXPECT_EQ(1.0f, board->darkness) << code;
    }
}

struct ResultCase
{
    int32_t remainingMs;
    int32_t totalMs;
    int32_t gathered;
    int32_t score;
    int32_t state;
};

TEST_F(BoardUpdate, ScoreAndStateFollowTheTimeLeft)
{
    // Score is ten times the whole seconds left plus the goods gathered: 999 ms count as no
    // second, so 5 goods give 50. State 2 needs more than 30 percent of the time left, so 30000 of
    // 100000 gives 1 and 30001 gives 2.
    const ResultCase cases[] = {
        {45999, 100000, 120, 1650, 2},
        {30000, 100000, 0, 300, 1},
        {30001, 100000, 0, 300, 2},
        {999, 100000, 5, 50, 1},
        {5000, 0, 0, 50, 1}, // no level time: no share of it is left
    };
    for (const auto& c : cases) {
        Start();
        board->levelManager->totalMs = c.totalMs;
        board->levelManager->remainingMs = c.remainingMs;
        // Start leaves the other amounts at zero, so the stones alone make the gathered total.
        Kit::GetResources()->stonesGathered = c.gathered;
        game.stored.clear();
        board->StoreLevelResult();
        ASSERT_EQ(1u, game.stored.size());
        EXPECT_EQ(c.score, game.stored[0].score) << c.remainingMs;
        EXPECT_EQ(c.state, game.stored[0].state) << c.remainingMs;
        // The expert check has to agree with the stored state at the limit too.
        EXPECT_EQ(c.state == 2, board->IsExpertTime());
    }
}

TEST_F(BoardUpdate, ASignalStartsTheFireworkAtItsPosition)
{
    Start();
    sounds->log.clear();
    // The second argument is the index of the firework, written as a decimal number.
    board->OnSignal("default", "7");
    EXPECT_TRUE(board->fireworks[7]->IsActive());
    for (size_t i = 0; i < board->fireworks.size(); ++i) {
        if (i != 7) {
            EXPECT_FALSE(board->fireworks[i]->IsActive()) << i;
        }
    }
    // A signal for a firework that is already active plays the sound again.
    board->OnSignal("default", "7");
    EXPECT_EQ(2, Plays(2));
}

TEST_F(BoardUpdate, OtherSignalNamesChangeNothing)
{
    Start();
    sounds->log.clear();
    // The whole name has to be a valid index: 12 and -1 start nothing although they are numbers,
    // and 7x is not read as 7.
    for (const char* name : {"x", "12", "", "-1", "7x"})
        board->OnSignal("default", name);
    for (auto* firework : board->fireworks)
        EXPECT_FALSE(firework->IsActive());
    EXPECT_EQ(0, Plays(2));
}

TEST_F(BoardUpdate, TheWinEffectsEndOrAClickOpensTheStatistics)
{
    for (bool click : {false, true}) {
        Start(9);
        // The effect is started by hand, without a win, so the log holds only the calls that end
        // it. A click during the effect has to do the same as its normal end.
        board->winEffect->Start();
        game.Take();
        sounds->log.clear();
        if (click)
            board->OnMouseDown(100, 100, 0, 1);
        else
            Deliver(EventCode::WinEffectDone);
        EXPECT_FALSE(board->winEffect->mRunning);
        EXPECT_EQ(Log{"StopAllSounds"}, sounds->log);
        EXPECT_EQ(Log{"ShowStatistics 9"}, game.Take()) << click;
    }
}

TEST_F(BoardUpdate, A65AfterTheWinChangesNothing)
{
    Start();
    Deliver(EventCode::LevelWon);
    // Dropping the first win from both records means that a second win or a second stored result
    // would show up below.
    recorder.events.clear();
    game.stored.clear();
    Deliver(EventCode::AllTasksDone);
    Kit::GetEventsManager()->Update();
    EXPECT_FALSE(board->winPending);
    EXPECT_EQ(0, recorder.Count(EventCode::LevelWon));
    EXPECT_TRUE(game.stored.empty());
}

TEST_F(BoardUpdate, TheOverlayOfALevelLeftBeforeItsClickLeavesWithIt)
{
    Start();
    Deliver(EventCode::PanelTweenDone);
    ASSERT_TRUE(board->HasChild(board->clickWidget.get()));
    // Clearing the level has to take the overlay off the board, or the next level would open with
    // it still there.
    board->Clear();
    EXPECT_FALSE(board->HasChild(board->clickWidget.get()));
    Start();
    EXPECT_FALSE(board->HasChild(board->clickWidget.get()));
}

} // namespace

// ----- the effects layer -----

namespace {

// The effects layer the level screen gives the board, for the duration of one case.
class AttachedLayer
{
public:
    Kit::EffectsLayer layer;
    LevelBoard& board;
    explicit AttachedLayer(LevelBoard& b) : board(b)
    {
        // Layer and board point at each other. Declare this after the board is set up; it goes out
        // of scope before the fixture destroys the board.
        layer.board = &board;
        board.effectsLayer = &layer;
    }
    // The board outlives the layer, so its pointer has to be taken back here.
    ~AttachedLayer() { board.effectsLayer = nullptr; }
};

} // namespace

TEST_F(BoardUpdate, TheBoardFliesItsCometsInItsOwnUpdateUntilTheyArrive)
{
    Start();
    AttachedLayer attached(*board);
    board->StartTaskComet("road_1", FPoint(100.0f, 300.0f), FPoint(400.0f, 10.0f));
    int updates = 0;
    // The limit of 500 steps, or 5 seconds, keeps the test from hanging if the comet never
    // arrives. The level clock is not running, so the flight depends on the board's update alone.
    while (recorder.Count(EventCode::TaskCometArrived) == 0 && updates < 500) {
        Step(10);
        // Delivers an arrival sent during the step at once, so the loop ends in the same turn.
        Kit::GetEventsManager()->Update();
        ++updates;
    }
    EXPECT_EQ(1, recorder.Count(EventCode::TaskCometArrived));
    EXPECT_GT(updates, 10) << "the comet flies before it arrives";
    EXPECT_LT(updates, 500);
}

TEST_F(BoardUpdate, TheLevelSetUpDropsCometsInFlightWithoutAnArrival)
{
    Start();
    AttachedLayer attached(*board);
    board->StartTaskComet("road_1", FPoint(100.0f, 300.0f), FPoint(400.0f, 10.0f));
    attached.layer.StartBonusComet(2, FPoint(300.0f, 300.0f));
    Step(10);
    // The second set-up happens with both comets in the air and the layer still attached.
    Start();
    // Drives the layer directly for the same 5 seconds that are enough for a comet to arrive in
    // the test above. A comet that survived the set-up would therefore report itself here.
    for (int i = 0; i < 500; ++i)
        attached.layer.UpdateEffects(10);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(0, recorder.Count(EventCode::TaskCometArrived));
    EXPECT_EQ(0, recorder.Count(EventCode::BonusActivated));
    EXPECT_EQ(0, board->GetLevelManager()->activeBonus);
}
