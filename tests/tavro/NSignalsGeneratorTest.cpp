/*
 * Tests a queue of named signals driven by Update: once a first delay has passed, each signal in
 * turn waits its own delay, is sent to the listener and leaves the queue, and the generator stops
 * when the queue is empty. The log stores the running update number with each signal, so a test
 * can state exactly when it must fire. The first delay is drawn from a range, and tests that need
 * exact times give it equal ends.
 */
#include "duzeze/appframework/core/Random.h"
#include "tavro/NSignalsGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kit::NSignalsGenerator;

// Which update fired which signal.
struct Fired
{
    int update;
    std::string generator;
    std::string signal;
    // The vectors of fired signals are compared with EXPECT_EQ, which needs this operator.
    bool operator==(const Fired&) const = default;
};

struct SignalLog : Kit::ISignalsGeneratorListener
{
    void OnSignal(std::string generatorName, std::string signalName) override
    {
        fired.push_back({update, generatorName, signalName});
        // The hook runs inside the generator's own Update, after the signal is logged. It lets a
        // test change the generator in the middle of a fire.
        if (hook) hook();
    }
    int update = 0;
    std::vector<Fired> fired;
    std::function<void()> hook;
};

class SignalsGenerator : public ::testing::Test
{
protected:
    void SetUp() override { SeedRandom(1234); }
    // Runs `count` updates of 100 ms, numbering them on from the last run.
    void Run(int count)
    {
        for (int i = 0; i < count; ++i) {
            ++log.update;
            gen.Update(100);
        }
    }
    NSignalsGenerator gen;
    SignalLog log;
};

TEST_F(SignalsGenerator, FiresAfterTheFirstDelayThenEachOwnDelay)
{
    gen.Setup("fireworks", 1000, 1000);
    gen.listener = &log;
    gen.AddSignal("a", 500);
    gen.AddSignal("b", 200);
    gen.Start();
    Run(30);
    // 1000 ms pass the first delay in update 10; "a" needs 500 more, "b" 200 after it.
    EXPECT_EQ((std::vector<Fired>{{15, "fireworks", "a"}, {17, "fireworks", "b"}}), log.fired);
    EXPECT_FALSE(gen.IsRunning());
    EXPECT_FALSE(gen.HasQueuedSignals());
}

TEST_F(SignalsGenerator, StopThenStartDrawsANewFirstDelay)
{
    gen.Setup("g", 1000, 1000);
    gen.listener = &log;
    gen.AddSignal("a", 500);
    gen.AddSignal("b", 200);
    gen.Start();
    Run(15);
    ASSERT_EQ(1u, log.fired.size());
    gen.Stop();
    Run(5); // stopped: nothing counts
    // Setup changes the first delay but leaves the queue alone: "b" is still waiting and keeps its
    // 200 ms.
    gen.Setup("g", 300, 300);
    gen.Start();
    log.fired.clear();
    log.update = 0;
    Run(10);
    // 300 ms of first delay, then "b"'s own 200.
    EXPECT_EQ((std::vector<Fired>{{5, "g", "b"}}), log.fired);
}

TEST_F(SignalsGenerator, SignalsAddedToAWaitingEmptyGeneratorSkipTheFirstOwnDelay)
{
    gen.Setup("g", 1000, 1000);
    gen.listener = &log;
    gen.Start(); // empty queue: the period is taken as 0
    Run(5);
    gen.AddSignal("x", 500);
    gen.AddSignal("y", 200);
    Run(20);
    // The delay of 1000 ms ends in update 10. The period was set to 0 at Start, when the queue was
    // empty, so "x" fires in update 11 without its 500 ms. "y" then waits its own 200 ms, until
    // update 13.
    EXPECT_EQ((std::vector<Fired>{{11, "g", "x"}, {13, "g", "y"}}), log.fired);
}

TEST_F(SignalsGenerator, ListenerChangingTheGenerator)
{
    struct Case
    {
        const char* what;
        bool clearQueue; // otherwise it only calls Stop
        std::vector<std::string> expected;
        bool runningAfterFirst;
    };
    const Case cases[] = {
        {"clearing the queue ends the generator", true, {"a"}, false},
        {"a bare Stop is overridden while signals remain", false, {"a", "b", "c"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSignalsGenerator g;
        SignalLog l;
        g.Setup("g", 0, 0);
        g.listener = &l;
        for (const char* s : {"a", "b", "c"})
            g.AddSignal(s, 100);
        // The hook runs at each signal, so in the second case the generator is stopped again after
        // "b" and after "c", and still has to finish the queue.
        l.hook = [&] {
            if (c.clearQueue)
                g.Clear();
            else
                g.Stop();
        };
        g.Start();
        g.Update(100); // passes the first delay
        g.Update(100); // fires "a"
        // After the fire the generator looks at what is left in the queue. With "b" and "c" still
        // there it runs on in spite of the Stop, and with nothing left it ends. To end it from a
        // listener, clear the queue.
        EXPECT_EQ(c.runningAfterFirst, g.IsRunning());
        // More updates than "b" and "c" need, so a signal fired once too often would be seen as
        // well.
        for (int i = 0; i < 10; ++i)
            g.Update(100);
        std::vector<std::string> names;
        for (const Fired& f : l.fired)
            names.push_back(f.signal);
        EXPECT_EQ(c.expected, names);
    }
}

TEST_F(SignalsGenerator, RunsWithoutAListener)
{
    gen.Setup("g", 0, 0);
    gen.AddSignal("a", 100);
    gen.AddSignal("b", 100);
    gen.Start();
    gen.Update(100); // first delay
    gen.Update(100);
    // A signal leaves the queue when its time comes, whether or not there is a listener to hear
    // it.
    EXPECT_EQ((std::vector<std::string>{"b"}), gen.signalNames);
    gen.Update(100);
    EXPECT_FALSE(gen.HasQueuedSignals());
    EXPECT_FALSE(gen.IsRunning());
}

TEST_F(SignalsGenerator, StopResetsTheElapsedTime)
{
    gen.Setup("g", 1000, 1000);
    gen.AddSignal("a", 100);
    gen.Start();
    Run(3);
    gen.Stop();
    gen.Start();
    // The 300 ms from before the stop must be forgotten. If they still counted, these 700 would
    // complete the 1000.
    Run(7); // 700 ms since the restart: not yet past 1000
    EXPECT_FALSE(gen.firstDelayPassed);
    Run(3);
    EXPECT_TRUE(gen.firstDelayPassed);
}

TEST_F(SignalsGenerator, ReversedRangeDrawsInsideIt)
{
    // (min, max) pairs given the wrong way round, including max = min - 1.
    const std::pair<int, int> ranges[] = {{900, 300}, {101, 100}, {0, -5}};
    for (auto [low, high] : ranges) {
        // Many draws, since a single one could fall inside the range by chance. For 101 and 100,
        // max - min + 1 is 0, which could not serve as the divisor of a plain draw.
        for (int i = 0; i < 200; ++i) {
            NSignalsGenerator g;
            g.Setup("g", low, high);
            g.Start();
            // The names follow the order of the arguments, so high is the smaller number here and
            // low the larger.
            EXPECT_GE(g.firstDelay, high) << low << ".." << high;
            EXPECT_LE(g.firstDelay, low) << low << ".." << high;
        }
    }
}

} // namespace
