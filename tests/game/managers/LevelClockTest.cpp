// The level clock, the bonus timer and the tasks of the level manager: the warnings and the
// time-out, the clock bonus, the task checks on stock changes and comets, and the developer
// completion.
#include "game/BoardTestSupport.h"
#include "game/SoundFakes.h"

#include "game/items/LevelItem.h"
#include "game/managers/LevelManager.h"

#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::LevelManager;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

constexpr int kEvening = 1, kGameOver = 2, kTaskEnd = 3;

class LevelClock : public BoardFixture
{
protected:
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();
    std::unique_ptr<LevelManager> level;

    LevelClock()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(
            *app, {{"SND_EVENING", kEvening}, {"SND_GAME_OVER", kGameOver}, {"SND_TASKEND", kTaskEnd}});
        app->SetString("TASK", L"Task");
        level = std::make_unique<LevelManager>();
        level->Init(board.get());
        level->hourMs = 1000000;
        board->running = true;
    }
    ~LevelClock() override
    {
        board->effectsLayer = nullptr;
        Kit::GetEventsManager()->Clear();
        level.reset();
    }

    // The level time that "leveltime_ms" gives, as the level screen applies it.
    void SetLevelTime(int32_t settingMs)
    {
        level->totalMs = int32_t(double(settingMs) / double(0.7f));
        level->remainingMs = level->totalMs;
    }
    // The codes the level manager sent during the call, delivered.
    template <class Call> std::vector<int32_t> Sent(Call call)
    {
        Kit::GetEventsManager()->Update();
        recorder.events.clear();
        call();
        // What the delivery makes the manager send arrives with the next one.
        Kit::GetEventsManager()->Update();
        Kit::GetEventsManager()->Update();
        std::vector<int32_t> codes;
        for (const auto& e : recorder.events)
            if (e.sender == level.get()) codes.push_back(e.type);
        return codes;
    }
    int Plays(int id) const
    {
        const std::string prefix = "Play " + std::to_string(id) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    SharedPtr<LevelTask> Task(int32_t count, const std::string& tag)
    {
        auto task = Kit::MakeShared<LevelTask>();
        task->Set(count, "TASK", tag);
        return task;
    }
    SharedPtr<LevelTask> Anchored(int32_t count, const std::string& tag, int32_t anchorX)
    {
        auto task = Task(count, tag);
        task->anchorX = anchorX;
        return task;
    }
    // The comets the checks start are recorded; the castle's centre is (40, 56).
    void RecordComets()
    {
        auto castle = Kit::MakeShared<Kit::LevelItem>();
        castle->x = 40;
        castle->y = 56;
        board->castle = castle;
        board->effectsLayer = &effects;
    }
    RecordingEffects effects;
};

const std::vector<int32_t> kNothing;

TEST_F(LevelClock, TheLevelTimeRunsDownWithItsWarningsAndEnds)
{
    SetLevelTime(70000);
    EXPECT_EQ(100000, level->totalMs);
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(59999); }));
    EXPECT_EQ(std::vector<int32_t>{EventCode::TimeRunningLow}, Sent([&] { level->UpdateClock(1); }));
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(9999); }));
    EXPECT_EQ(0, Plays(kEvening));
    EXPECT_EQ(std::vector<int32_t>{EventCode::Evening}, Sent([&] { level->UpdateClock(1); }));
    EXPECT_EQ(1, Plays(kEvening));
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(29999); }));
    EXPECT_EQ((std::vector<int32_t>{EventCode::ClockRanOut, EventCode::LevelTimeOver}),
              Sent([&] { level->UpdateClock(5); }));
    EXPECT_EQ(1, Plays(kGameOver));
    EXPECT_EQ(0, level->remainingMs);
    EXPECT_TRUE(level->timeOver);
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(100); }));
    EXPECT_EQ(1, Plays(kGameOver));
}

TEST_F(LevelClock, OneStepPastBothSharesSendsOnlyTheFirstWarning)
{
    SetLevelTime(70000);
    level->remainingMs = 41000;
    EXPECT_EQ(std::vector<int32_t>{EventCode::TimeRunningLow}, Sent([&] { level->UpdateClock(12000); }));
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(1000); }));
    EXPECT_EQ(0, Plays(kEvening));
}

TEST_F(LevelClock, ALevelWithoutTimeRunsOutAtOnce)
{
    EXPECT_EQ((std::vector<int32_t>{EventCode::ClockRanOut, EventCode::LevelTimeOver}),
              Sent([&] { level->UpdateClock(10); }));
}

TEST_F(LevelClock, TheClockStandsStillWhenNotRunningDoneOrUnderTheClockBonus)
{
    SetLevelTime(70000);
    board->running = false;
    level->UpdateClock(100);
    EXPECT_EQ(100000, level->remainingMs);
    board->running = true;

    level->bonusMs = 300;
    level->StartBonus(Kit::BonusClock);
    EXPECT_FLOAT_EQ(1.0f, level->GetBonusTimeFraction());
    level->UpdateClock(200);
    EXPECT_EQ(100000, level->remainingMs);
    EXPECT_EQ(200, level->elapsedMs);
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(100); })); // 0 left is not below 0
    EXPECT_EQ(Kit::BonusClock, level->activeBonus);
    Kit::GetEventsManager()->Update();
    recorder.events.clear();
    level->UpdateClock(1);
    Kit::GetEventsManager()->Update();
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(EventCode::BonusEnded, recorder.events[0].type);
    EXPECT_EQ(Kit::BonusClock, recorder.events[0].param1);
    EXPECT_EQ(2, Kit::BonusClock);
    EXPECT_EQ(Kit::BonusNone, level->activeBonus);
    EXPECT_EQ(99999, level->remainingMs);

    board->winPending = true;
    level->UpdateClock(10);
    EXPECT_EQ(301, level->elapsedMs);
    EXPECT_EQ(99989, level->remainingMs);

    level->allTasksDone = true;
    level->UpdateClock(10);
    EXPECT_EQ(99989, level->remainingMs);
}

TEST_F(LevelClock, TheHourPassesWhenItsCounterIsAboveTheLength)
{
    SetLevelTime(70000);
    level->hourMs = 100;
    EXPECT_EQ(kNothing, Sent([&] { level->UpdateClock(100); }));
    EXPECT_EQ(std::vector<int32_t>{EventCode::HourElapsed}, Sent([&] { level->UpdateClock(1); }));
    EXPECT_EQ(0, level->hourCounterMs);

    // "hourtime_ms" 30000 in steps of 10 ms: the hour passes at 30010 and, counted again from 0,
    // at 60020.
    level->hourMs = 30000;
    level->hourCounterMs = 0;
    std::vector<int> hours;
    for (int ms = 10; ms <= 60030; ms += 10) {
        const std::vector<int32_t> codes = Sent([&] { level->UpdateClock(10); });
        if (std::count(codes.begin(), codes.end(), EventCode::HourElapsed)) hours.push_back(ms);
    }
    EXPECT_EQ((std::vector<int>{30010, 60020}), hours);
}

TEST_F(LevelClock, NoBonusDurationGivesAZeroFraction)
{
    EXPECT_EQ(0.0f, level->GetBonusTimeFraction());
    level->StartBonus(Kit::BonusBoots);
    EXPECT_EQ(0.0f, level->GetBonusTimeFraction());
}

TEST_F(LevelClock, ANewBonusReplacesTheRunningOneAndRestartsItsTime)
{
    SetLevelTime(70000);
    level->bonusMs = 1000;
    level->StartBonus(Kit::BonusBoots);
    level->UpdateClock(600);
    EXPECT_FLOAT_EQ(0.4f, level->GetBonusTimeFraction());
    EXPECT_EQ(kNothing, Sent([&] { level->StartBonus(Kit::BonusResBoost); }));
    EXPECT_EQ(Kit::BonusResBoost, level->activeBonus);
    EXPECT_EQ(1000, level->bonusRemainingMs);
    EXPECT_FLOAT_EQ(1.0f, level->GetBonusTimeFraction());
}

TEST_F(LevelClock, WithoutTasksTheFirstStockChangeSends65)
{
    level->SetTasks({});
    EXPECT_EQ(std::vector<int32_t>{EventCode::AllTasksDone}, Sent([&] { Kit::GetResources()->AddFood(1); }));
    EXPECT_TRUE(level->allTasksDone);
}

TEST_F(LevelClock, CountingTasksAreCountedByTheirComets)
{
    auto road = Task(2, "road_1");
    level->SetTasks({road});
    EXPECT_TRUE(level->HasOpenTask("road_1"));
    EXPECT_TRUE(level->FindOpenTask("road_1") == road);
    EXPECT_FALSE(level->HasOpenTask("other"));
    auto comet = [&](const std::string& tag) {
        Kit::GetEventsManager()->SendComplete(EventCode::TaskCometArrived, nullptr, tag);
    };
    EXPECT_EQ(kNothing, Sent([&] { comet("other"); }));
    EXPECT_EQ(kNothing, Sent([&] { comet("road_1"); }));
    EXPECT_EQ(1, road->remainingCount);
    EXPECT_EQ(std::vector<int32_t>{EventCode::AllTasksDone}, Sent([&] { comet("road_1"); }));
    EXPECT_TRUE(road->done);
    EXPECT_FALSE(level->HasOpenTask("road_1"));
    EXPECT_EQ(1, Plays(kTaskEnd));
}

TEST_F(LevelClock, ResourceTasksFollowTheStock)
{
    auto food = Task(20, "resource_food");
    level->SetTasks({food});
    EXPECT_EQ(kNothing, Sent([&] { Kit::GetResources()->SetFood(5); }));
    EXPECT_EQ(15, food->remainingCount);
    EXPECT_FALSE(food->done);
}

// A comet counts a task once: it counts the first open task of its tag, and one for a tag whose
// tasks are all done counts nothing (no second task-end sound, no second event 65).
TEST_F(LevelClock, ACometCountsTheFirstOpenTaskOfItsTag)
{
    auto first = Task(1, "road_1");
    auto second = Task(2, "road_1");
    level->SetTasks({first, second});
    first->CountDown();
    ASSERT_TRUE(first->done);
    auto comet = [&] { Kit::GetEventsManager()->SendComplete(EventCode::TaskCometArrived, nullptr, "road_1"); };
    EXPECT_EQ(kNothing, Sent(comet));
    EXPECT_EQ(1, second->remainingCount);
    EXPECT_EQ(std::vector<int32_t>{EventCode::AllTasksDone}, Sent(comet));
    EXPECT_TRUE(second->done);
    EXPECT_EQ(2, Plays(kTaskEnd));
    EXPECT_EQ(kNothing, Sent(comet));
    EXPECT_EQ(2, Plays(kTaskEnd));
}

// The level is won once: after event 65 neither the stock nor a comet nor a check sends it again,
// and the clock stands still.
TEST_F(LevelClock, OnceEveryTaskIsDoneTheClockStopsAnd65IsSentOnce)
{
    SetLevelTime(70000);
    auto road = Task(1, "road_1");
    level->SetTasks({road});
    road->CountDown();
    EXPECT_EQ(std::vector<int32_t>{EventCode::AllTasksDone}, Sent([&] { level->CheckTasksDone(); }));
    level->UpdateClock(1000);
    EXPECT_EQ(100000, level->remainingMs);
    EXPECT_EQ(0, level->elapsedMs);
    EXPECT_EQ(kNothing, Sent([&] { Kit::GetResources()->AddWood(1); }));
    EXPECT_EQ(kNothing, Sent([&] { level->CheckTasksDone(); }));
    EXPECT_EQ(kNothing, Sent([&] {
                  Kit::GetEventsManager()->SendComplete(EventCode::TaskCometArrived, nullptr, "road_1");
              }));
    EXPECT_EQ(kNothing, Sent([&] { level->CompleteAllTasks(); }));
}

// Two covered resource tasks: the later one's comet flies, once however often the stock changes
// meanwhile; when it has arrived the earlier one's comet follows, and its arrival wins the level.
TEST_F(LevelClock, TwoCoveredResourceTasksSendOneCometEachTheLaterFirst)
{
    RecordComets();
    auto food = Anchored(5, "resource_food", 120);
    auto wood = Anchored(3, "resource_wood", 260);
    level->SetTasks({food, wood});
    Kit::GetResources()->food = 10;
    EXPECT_EQ(kNothing, Sent([&] { Kit::GetResources()->SetWood(10); }));
    ASSERT_EQ(1u, effects.comets.size());
    EXPECT_EQ("resource_wood", effects.comets[0].name);
    EXPECT_EQ(40.0f, effects.comets[0].from.x);
    EXPECT_EQ(56.0f, effects.comets[0].from.y);
    EXPECT_EQ(260.0f, effects.comets[0].to.x);
    EXPECT_EQ(10.0f, effects.comets[0].to.y);
    level->CheckTasksDone();
    EXPECT_EQ(kNothing, Sent([&] { Kit::GetResources()->AddWood(2); }));
    ASSERT_EQ(1u, effects.comets.size()) << "the wood task's comet is on its way";
    auto arrive = [&](const std::string& tag) {
        Kit::GetEventsManager()->SendComplete(EventCode::TaskCometArrived, nullptr, tag);
    };
    EXPECT_EQ(kNothing, Sent([&] { arrive("resource_wood"); }));
    EXPECT_TRUE(wood->done);
    ASSERT_EQ(2u, effects.comets.size());
    EXPECT_EQ("resource_food", effects.comets[1].name);
    EXPECT_EQ(std::vector<int32_t>{EventCode::AllTasksDone}, Sent([&] { arrive("resource_food"); }));
    EXPECT_EQ(2u, effects.comets.size());
}

// A remembered resource task that the stock does not cover sends no comet.
TEST_F(LevelClock, AnUncoveredResourceTaskSendsNoComet)
{
    RecordComets();
    auto wood = Anchored(3, "resource_wood", 260);
    level->SetTasks({wood});
    EXPECT_EQ(kNothing, Sent([&] { Kit::GetResources()->SetWood(1); }));
    EXPECT_TRUE(effects.comets.empty());
    EXPECT_FALSE(level->allTasksDone);
}

TEST_F(LevelClock, AnOpenCountingTaskEndsTheCheckWithoutAComet)
{
    RecordComets();
    // Level 1 at its start: the food task covered by the stock, the road task open.
    struct Case
    {
        bool roadFirst;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        auto food = Anchored(20, "resource_food", 120);
        auto road = Anchored(1, "road_1", 300);
        level->SetTasks(c.roadFirst ? std::vector<SharedPtr<LevelTask>>{road, food}
                                    : std::vector<SharedPtr<LevelTask>>{food, road});
        effects.comets.clear();
        Kit::GetResources()->food = 0;
        EXPECT_EQ(kNothing, Sent([&] { Kit::GetResources()->SetFood(20); })) << c.roadFirst;
        EXPECT_EQ(0, food->remainingCount);
        EXPECT_TRUE(effects.comets.empty()) << c.roadFirst;
        EXPECT_FALSE(level->allTasksDone);
    }
}

// The developer keys finish every task at once: one of a single count, one of three, and a resource
// task the stock does not cover; the level's tasks are then all done, and a second use sends no
// second "all tasks done".
TEST_F(LevelClock, TheDeveloperCompletionFinishesEveryTask)
{
    auto road = Task(1, "road_1");
    auto wood = Task(3, "wood");
    auto food = Anchored(20, "resource_food", 120);
    level->SetTasks({road, wood, food});
    Kit::GetResources()->food = 0;
    Sent([&] { Kit::GetResources()->SetFood(5); });
    ASSERT_EQ(15, food->remainingCount);
    EXPECT_EQ(std::vector<int32_t>{EventCode::AllTasksDone}, Sent([&] { level->CompleteAllTasks(); }));
    for (const auto& task : {road, wood, food}) {
        EXPECT_TRUE(task->done) << task->tag;
        EXPECT_EQ(0, task->remainingCount) << task->tag;
    }
    EXPECT_TRUE(level->allTasksDone);
    EXPECT_EQ(kNothing, Sent([&] { level->CompleteAllTasks(); }));
    EXPECT_TRUE(level->allTasksDone);
}

} // namespace
