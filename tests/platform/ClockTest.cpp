/*
 * Checks the tick count, sleeping and the performance counter, mostly under a manual clock that
 * moves only when told to or when a thread it listens to sleeps, and checks the headless switch.
 */
#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Installs its clock for one scope; the destructor detaches it before the clock member is
// destroyed.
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
    // From 2^32 + 5 ms this reaches 2 x 2^32 + 4 ms, which reads as 4.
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

TEST(Clock, AManualClockKeptToOneThreadIgnoresTheSleepsOfOthers)
{
    ClockGuard g(0);
    g.clock.KeepToThisThread();
    std::thread helper([] {
        for (int i = 0; i < 5; ++i)
            plat::SleepMs(1); // sleeps for real: the clock stays
    });
    helper.join();
    EXPECT_EQ(plat::TickCount(), 0u);
    // The owning thread's sleep still moves the clock.
    plat::SleepMs(40);
    EXPECT_EQ(plat::TickCount(), 40u);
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
