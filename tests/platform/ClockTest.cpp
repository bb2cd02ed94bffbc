#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct ClockGuard
{
    plat::ManualClock clock;
    explicit ClockGuard(uint64_t start) : clock(start) { plat::SetClock(&clock); }
    ~ClockGuard() { plat::SetClock(nullptr); }
};

TEST(Clock, TickCountWrapsAsUnsigned32Bit)
{
    // 2^32 ms + 5 ms reads as 5, the way the system tick counter wraps.
    ClockGuard g((uint64_t(1) << 32) * 1000u + 5000u);
    EXPECT_EQ(plat::TickCount(), 5u);
    g.clock.AdvanceMs(uint64_t(0xFFFFFFFFu));
    EXPECT_EQ(plat::TickCount(), 4u);
}

TEST(Clock, SleepAdvancesAManualClock)
{
    ClockGuard g(0);
    plat::SleepMs(250);
    EXPECT_EQ(plat::TickCount(), 250u);
    EXPECT_EQ(plat::PerformanceCounter(), 250000u);
}

// Only the thread that made the clock moves it by sleeping; another thread's sleeps pass in real
// time and leave the clock where it was, however often that thread wakes.
TEST(Clock, AnOwnerThreadClockMovesOnlyWithItsOwnersSleeps)
{
    plat::OwnerThreadClock clock(1000);
    plat::SetClock(&clock);
    std::thread other([] {
        for (int i = 0; i < 50; ++i)
            plat::SleepMs(0);
        plat::SleepMs(1);
    });
    other.join();
    EXPECT_EQ(clock.NowMicros(), 1000u);
    plat::SleepMs(10);
    EXPECT_EQ(clock.NowMicros(), 11000u);
    plat::SetClock(nullptr);
}

TEST(Clock, RealClockIsMonotonic)
{
    uint64_t a = plat::GetClock().NowMicros();
    plat::SleepMs(2);
    uint64_t b = plat::GetClock().NowMicros();
    EXPECT_GE(b - a, 2000u);
}

TEST(Headless, ExplicitChoiceWins)
{
    plat::SetHeadless(false);
    EXPECT_FALSE(plat::IsHeadless());
    plat::SetHeadless(true);
    EXPECT_TRUE(plat::IsHeadless());
}

} // namespace
