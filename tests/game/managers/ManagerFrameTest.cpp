// The frame in which the board drives its managers: their registration with the event queue, and
// which of them the board steps before the start, while the level runs and after the win.
#include "game/BoardTestSupport.h"
#include "game/FakeGameApp.h"

#include "game/Game.h"
#include "game/managers/AnimalsManager.h"
#include "game/managers/BaseManager.h"
#include "game/managers/BirdManager.h"
#include "game/managers/BonusManager.h"
#include "game/managers/BrokeManager.h"
#include "game/managers/BuildingsManager.h"
#include "game/managers/FishManager.h"
#include "game/managers/HelpManager.h"
#include "game/managers/InteractionManager.h"
#include "game/managers/TutorialsManager.h"
#include "game/managers/UnitsManager.h"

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
using Kit::BaseManager;
using Kit::LevelBoard;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

// Counts the updates of a manager and the time each was given (and passes them on when asked).
template <class Base> class CountedManager : public Base
{
public:
    // Overrides the slot the board calls each frame, so a test can tell which managers were
    // stepped and with what time. The step is noted before it is passed on, so it counts even when
    // the base class does nothing with it.
    void Update(int32_t elapsedMs) override
    {
        steps.push_back(elapsedMs);
        if (forward) Base::Update(elapsedMs);
    }
    std::vector<int32_t> steps;
    // While true, the real manager logic still runs behind the counter. Count() turns it off, so
    // that a replaced manager has no effects of its own on the level.
    bool forward = true;
};

// A manager kind without an update of its own, seen through the base's slot.
class PlainManager : public Kit::ResourcesManager
{
};

// Drives a real board by hand: Start() builds a level, Deliver() pushes one event through the
// queue and Step() runs one frame of a chosen length. Time comes only from the manual clock, so
// the recorded steps are exact numbers.
class ManagerFrame : public BoardFixture
{
protected:
    plat::ManualClock clock{uint64_t(5000) * 1000};
    gametest::FakeGameApp game;
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();
    // Owners for managers taken out of the board's slots. The event queue lists its listeners as
    // raw pointers, so a manager released too early would leave a dangling entry there.
    std::vector<SharedPtr<BaseManager>> retired;

    ManagerFrame() { plat::SetClock(&clock); }
    ~ManagerFrame() override
    {
        // The board goes first, while the clock it was run with is still installed. The clock is
        // uninstalled last but still inside this body, because the member itself is destroyed
        // right afterwards.
        board.reset();
        retired.clear();
        plat::SetClock(nullptr);
    }

    // A level with a task that no event counts, so that only the clock can end it.
    void Start(bool valley = false)
    {
        // Must be set before InitBoard, which decides from it whether the board gets an animals
        // manager.
        board->valleyMode = valley;
        InitBoard(
            *board, 6, 5, 0,
            Level(Body(Item("castle", 0, 0), std::vector<std::string>(5, FreeRow(6)),
                       "leveltime_ms=\"70000\"") +
                  "<taskslist><task complete_count=\"1\" complete_tag=\"never\" text=\"T\"/></taskslist>"));
        // Set directly, since no level screen is there to apply the setting: 70000 / 0.7 = 100000
        // ms. With no time left the level would end on its first running step.
        board->GetLevelManager()->totalMs = board->GetLevelManager()->remainingMs = 100000;
        // Delivers whatever the start has queued, so that a later Deliver() is not mixed with it.
        Kit::GetEventsManager()->Update();
    }
    // The listeners after the board, as the managers they are.
    std::vector<Kit::EventListener*> Expected(bool valley)
    {
        // The order is part of the expectation: the recorder, the board, then the managers. That
        // makes 14 entries, or 13 on the valley board. The pointers are read from the slots now,
        // so call this after Start().
        std::vector<Kit::EventListener*> order{&recorder, board.get()};
        if (!valley) order.push_back(board->animalsManager.Get());
        for (BaseManager* m : std::initializer_list<BaseManager*>{
                 board->interactionManager.Get(), board->bonusManager.Get(), board->buildingsManager.Get(),
                 board->unitsManager.Get(), board->levelManager.Get(), board->resourcesManager.Get(),
                 board->helpManager.Get(), board->tutorialsManager.Get(), board->brokeManager.Get(),
                 board->fishManager.Get(), board->birdManager.Get()})
            order.push_back(m);
        return order;
    }
    void Step(uint64_t ms)
    {
        // The clock has to move first, because the board works out the length of its step from it.
        clock.AdvanceMs(ms);
        board->OnUpdate();
    }
    void Deliver(int32_t code)
    {
        // Sending only queues the event; the update hands it to the listeners, so its effect is in
        // place on return.
        Kit::GetEventsManager()->Send(code, this);
        Kit::GetEventsManager()->Update();
    }
    // Replaces the resources manager by one that counts (the old one stays alive: it listens).
    CountedManager<PlainManager>* CountResources()
    {
        retired.push_back(board->resourcesManager);
        auto counted = Kit::MakeShared<CountedManager<PlainManager>>();
        board->resourcesManager = counted;
        return counted.Get();
    }
    // Replaces a manager of the board by one that only counts its steps.
    template <class M> std::vector<int32_t>* Count(SharedPtr<M>& slot)
    {
        retired.push_back(slot);
        auto counted = Kit::MakeShared<CountedManager<M>>();
        counted->forward = false;
        slot = counted;
        // Points into the counting manager, which the board's slot keeps alive; it is valid until
        // that slot is replaced.
        return &counted->steps;
    }
};

TEST_F(ManagerFrame, EveryManagerRegistersInItsPlace)
{
    Start();
    const auto& listeners = Kit::GetEventsManager()->GetListeners();
    EXPECT_EQ(Expected(false), listeners);

    // A second level start forgets the first level's listeners.
    Start();
    EXPECT_EQ(Expected(false), Kit::GetEventsManager()->GetListeners());
    // The recorder, the board and twelve managers. Listeners left over from the first start would
    // raise the number.
    EXPECT_EQ(14u, Kit::GetEventsManager()->GetListenerCount());
}

TEST_F(ManagerFrame, TheValleyBoardHasNoAnimalsManager)
{
    Start(true);
    EXPECT_FALSE(board->animalsManager);
    EXPECT_EQ(Expected(true), Kit::GetEventsManager()->GetListeners());

    // Also after a level with one: the previous level's manager is released, and a running step
    // goes without it.
    Start();
    // Makes sure there is a manager to release; otherwise the check after the next start would
    // prove nothing.
    ASSERT_TRUE(board->animalsManager);
    Start(true);
    EXPECT_FALSE(board->animalsManager);
    EXPECT_EQ(Expected(true), Kit::GetEventsManager()->GetListeners());
    // Only a running level steps the managers beyond birds and fish, so the clock must start
    // before the empty slot can matter.
    Deliver(EventCode::StartClock);
    EXPECT_NO_THROW(Step(50));
    EXPECT_EQ(50, board->GetLevelManager()->elapsedMs);
}

TEST_F(ManagerFrame, ASecondLevelStartListsTheListenersOnce)
{
    Kit::Game screen(app.get());
    screen.SetBounds(0, 0, 1024, 768);
    app->mWidgetManager->AddChild(&screen);
    game.levelData = Level(Body(Item("castle", 0, 0), std::vector<std::string>(44, FreeRow(64))));
    screen.StartLevel(1);
    const size_t first = Kit::GetEventsManager()->GetListenerCount();
    screen.StartLevel(1);
    LevelBoard& started = *screen.board;
    const auto& listeners = Kit::GetEventsManager()->GetListeners();
    EXPECT_EQ(first, listeners.size());
    const std::vector<Kit::EventListener*> managers{&started,
                                                    started.animalsManager.Get(),
                                                    started.interactionManager.Get(),
                                                    started.bonusManager.Get(),
                                                    started.buildingsManager.Get(),
                                                    started.unitsManager.Get(),
                                                    started.levelManager.Get(),
                                                    started.resourcesManager.Get(),
                                                    started.helpManager.Get(),
                                                    started.tutorialsManager.Get(),
                                                    started.brokeManager.Get(),
                                                    started.fishManager.Get(),
                                                    started.birdManager.Get()};
    // Guards the range below, which would otherwise reach past the end of a shorter list.
    ASSERT_GE(listeners.size(), managers.size());
    EXPECT_EQ(managers,
              std::vector<Kit::EventListener*>(listeners.begin(), listeners.begin() + long(managers.size())));
    // Covers the whole list, including entries behind the managers that the comparison above
    // leaves out.
    for (size_t i = 0; i < listeners.size(); ++i)
        EXPECT_EQ(1, std::count(listeners.begin(), listeners.end(), listeners[i])) << i;
    // The screen is a local object, so it is taken out of the widget manager before it is
    // destroyed.
    app->mWidgetManager->RemoveChild(&screen);
}

TEST_F(ManagerFrame, BeforeTheStartOnlyItemsBirdsAndFishMove)
{
    Start();
    auto* counted = CountResources();
    auto* birds = Count(board->birdManager);
    auto* fish = Count(board->fishManager);
    auto pulse = board->items.at(0);
    pulse->swayOn = true;
    // Starting from zero, a sway above zero after the step shows that the item was updated.
    pulse->swayValue = 0.0f;
    Step(100);
    EXPECT_TRUE(counted->steps.empty());
    EXPECT_EQ(std::vector<int32_t>{100}, *birds);
    EXPECT_EQ(std::vector<int32_t>{100}, *fish);
    EXPECT_EQ(0, board->GetLevelManager()->elapsedMs);
    EXPECT_GT(pulse->swayValue, 0.0f);

    Deliver(EventCode::StartClock);
    Step(100);
    // One entry of 100, not 200: the time before the start is not made up for.
    EXPECT_EQ(std::vector<int32_t>{100}, counted->steps);
    EXPECT_EQ(100, board->GetLevelManager()->elapsedMs);
}

TEST_F(ManagerFrame, AfterTheWinOnlyTheWorkersAreStepped)
{
    Start();
    auto* counted = CountResources();
    auto* units = Count(board->unitsManager);
    auto* buildings = Count(board->buildingsManager);
    Deliver(EventCode::StartClock);
    Step(50);
    // Read after one running step, 100000 - 50 = 99950, so that a clock still running after the
    // win would show.
    const int32_t remaining = board->GetLevelManager()->remainingMs;
    Deliver(EventCode::LevelWon);
    Step(50);
    Step(40);
    EXPECT_EQ(std::vector<int32_t>{50}, counted->steps);
    EXPECT_EQ(std::vector<int32_t>{50}, *buildings);
    // The first 50 is the running step; the 50 and 40 after the win reach the units alone.
    EXPECT_EQ((std::vector<int32_t>{50, 50, 40}), *units);
    EXPECT_EQ(remaining, board->GetLevelManager()->remainingMs);
}

TEST_F(ManagerFrame, AManagerWithoutItsOwnUpdateIsCalledAndTheStepIsCapped)
{
    Start();
    auto* counted = CountResources();
    // The level manager is left in place, as its own elapsed time is checked at the end.
    const std::vector<std::vector<int32_t>*> others{
        Count(board->interactionManager), Count(board->buildingsManager), Count(board->unitsManager),
        Count(board->animalsManager),     Count(board->tutorialsManager), Count(board->helpManager),
        Count(board->bonusManager),       Count(board->brokeManager),     Count(board->birdManager),
        Count(board->fishManager)};
    Deliver(EventCode::StartClock);
    Step(20);
    Step(500);
    // The 500 ms frame arrives as 200, the longest step the board hands out.
    EXPECT_EQ((std::vector<int32_t>{20, 200}), counted->steps);
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_EQ((std::vector<int32_t>{20, 200}), *others[i]) << i;
    // 20 + 200: the 300 ms above the cap do not reach the level clock either.
    EXPECT_EQ(220, board->GetLevelManager()->elapsedMs);
}

} // namespace
