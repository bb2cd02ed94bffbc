/*
 * Tests a timer that counts the milliseconds given to Update through a first delay and then a
 * period, calls its listener and stops until it is restarted. The fixture numbers each 100 ms step
 * in the log before passing it on, so a fire is stored with the update that caused it. Both times
 * are drawn from ranges, and the tests that expect exact updates give ranges with equal ends.
 */
#include "duzeze/appframework/core/Random.h"
#include "tavro/NGenerateTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kit::NGenerateTimer;

struct FireLog : Kit::IGenerateListener
{
    void OnGenerate() override { fires.push_back(update); }
    int update = 0;
    std::vector<int> fires;
};

class GenerateTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes the random draws the same in each run.
        SeedRandom(99);
        timer.listener = &log;
    }
    void Run(int count)
    {
        for (int i = 0; i < count; ++i) {
            ++log.update;
            timer.Update(100);
        }
    }
    NGenerateTimer timer;
    FireLog log;
};

TEST_F(GenerateTimer, FiresOncePerPeriodAndWaitsForRestart)
{
    timer.Setup(0, 0, 3500, 3500);
    timer.Start();
    Run(60);
    // Update 1 passes the first delay of 0; 3500 ms later is update 36.
    EXPECT_EQ((std::vector<int>{36}), log.fires);
    EXPECT_FALSE(timer.IsRunning());

    timer.Restart();
    log.fires.clear();
    log.update = 0;
    Run(60);
    // Restart does not go through the first delay again: 35 steps of 100 ms make 3500, one update
    // sooner than after Start.
    EXPECT_EQ((std::vector<int>{35}), log.fires);
}

TEST_F(GenerateTimer, StopThenStartKeepsTheElapsedTime)
{
    timer.Setup(1000, 1000, 5000, 5000);
    timer.Start();
    Run(3); // 300 ms counted
    timer.Stop();
    Run(4); // stopped: nothing counts
    timer.Start();
    Run(6);
    // 300 ms from before the stop and 600 after it make 900, still short of 1000.
    EXPECT_FALSE(timer.firstDelayPassed);
    Run(1); // 300 + 700
    EXPECT_TRUE(timer.firstDelayPassed);
}

TEST_F(GenerateTimer, RunsWithoutAListener)
{
    timer.listener = nullptr;
    timer.Setup(0, 0, 200, 200);
    timer.Start();
    // Update 1 passes the first delay of 0, and updates 2 and 3 count the 200 ms of the period.
    Run(3);
    EXPECT_FALSE(timer.IsRunning());
    timer.Restart();
    Run(1);
    EXPECT_TRUE(timer.IsRunning());
    Run(1);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(GenerateTimer, ReversedRangesDrawInsideThem)
{
    struct Case
    {
        int firstMin, firstMax, periodMin, periodMax;
    };
    // Level files give these ranges; max = min - 1 would divide by zero in a plain draw.
    const Case cases[] = {{900, 300, 5000, 2000}, {101, 100, 8, 7}, {0, -5, -1, -3}};
    for (const Case& c : cases) {
        // The draw is random, so it is repeated to give both ends of a range a chance to come up.
        // For 101 and 100, 100 and 101 are the two values allowed.
        for (int i = 0; i < 200; ++i) {
            NGenerateTimer t;
            t.Setup(c.firstMin, c.firstMax, c.periodMin, c.periodMax);
            t.Start();
            // The pairs are reversed, so the field named max is the lower bound here.
            EXPECT_GE(t.firstDelay, c.firstMax);
            EXPECT_LE(t.firstDelay, c.firstMin);
            EXPECT_GE(t.period, c.periodMax);
            EXPECT_LE(t.period, c.periodMin);
            t.Fire(); // draws the next period from the same range
            EXPECT_GE(t.period, c.periodMax);
            EXPECT_LE(t.period, c.periodMin);
        }
    }
}

} // namespace
