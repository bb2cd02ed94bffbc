// The millisecond stopwatch and the section profiler, on fake counters.
#include "duzeze/appframework/app/Profiler.h"
#include "duzeze/appframework/core/PerfTimer.h"

#include "platform/sys/Counters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Installs a performance counter of the given rate for the test's life.
struct FakePerformanceCounter
{
    plat::ManualCounter counter;
    explicit FakePerformanceCounter(uint64_t frequency, uint64_t step = 0) : counter(frequency, 0, step)
    {
        plat::SetPerformanceCounterSource(&counter);
    }
    ~FakePerformanceCounter() { plat::SetPerformanceCounterSource(nullptr); }
};

// Installs a time-stamp counter for the test's life.
struct FakeTimeStampCounter
{
    plat::ManualCounter counter{0};
    FakeTimeStampCounter() { plat::SetTimeStampCounterSource(&counter); }
    ~FakeTimeStampCounter() { plat::SetTimeStampCounterSource(nullptr); }
};

TEST(PerfTimer, RunningDurationStopAndStoppedDuration)
{
    FakePerformanceCounter fake(1000000000u);
    Kit::PerfTimer timer;
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 0.0);

    fake.counter.Set(0);
    timer.Start();
    fake.counter.Set(2500000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 2.5);
    EXPECT_TRUE(timer.IsRunning());
    fake.counter.Set(4000000);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 4.0);
    fake.counter.Set(9000000);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 4.0);
    // A second stop keeps the first stop's duration.
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 4.0);
}

class Profiler : public ::testing::Test
{
protected:
    void SetUp() override { Kit::detail::SetCachedCPUSpeed(1000); }
    void TearDown() override { Kit::detail::SetCachedCPUSpeed(0); }

    // Start at 0, the events, stop at 1000.
    std::string Run(const std::vector<Kit::ProfileEvent>& events)
    {
        tsc.counter.Set(0);
        Kit::Profiler::Start(false);
        EXPECT_TRUE(Kit::Profiler::IsActive());
        for (const Kit::ProfileEvent& event : events)
            Kit::Profiler::AddEvent(event);
        tsc.counter.Set(1000);
        Kit::Profiler::Stop();
        EXPECT_FALSE(Kit::Profiler::IsActive());
        return Kit::Profiler::GetReport();
    }
    FakeTimeStampCounter tsc;
};

TEST_F(Profiler, RunWithoutEventsReportsOnlyTheTotal)
{
    EXPECT_EQ(Run({}), "Total Time: 1000.00\n");
}

TEST_F(Profiler, NestedSectionsCountCallsAndTheOuterInterval)
{
    const std::vector<Kit::ProfileEvent> events = {
        {"A", 100, true}, {"a", 150, true}, {"A", 300, false}, {"a", 400, false}, {"B", 500, false}};
    EXPECT_EQ(Run(events),
              "Total Time: 1000.00\nA (2 calls, %30.00 time): 300.00 (150.00 avg, 300.00 longest)\n");
}

TEST_F(Profiler, SectionsInNameOrderWithTheirLongestInterval)
{
    // Two runs of "b" (100 and 250 counts) and one of "Alpha" (50).
    const std::vector<Kit::ProfileEvent> events = {{"b", 0, true},     {"b", 100, false}, {"Alpha", 100, true},
                                                   {"Alpha", 150, false}, {"b", 200, true}, {"b", 450, false}};
    EXPECT_EQ(Run(events), "Total Time: 1000.00\n"
                           "Alpha (1 calls, %5.00 time): 50.00 (50.00 avg, 50.00 longest)\n"
                           "b (2 calls, %35.00 time): 350.00 (175.00 avg, 250.00 longest)\n");
    // A paused start clears the last run but stays inactive.
    Kit::Profiler::Start(true);
    EXPECT_FALSE(Kit::Profiler::IsActive());
}

TEST(ProfilerSpeed, MeasuredSpeedBelowOneIsStoredAsOne)
{
    // The performance counter moves a millisecond per read; the time-stamp counter stands still.
    FakePerformanceCounter fake(1000, 1);
    FakeTimeStampCounter tsc;
    Kit::detail::SetCachedCPUSpeed(0);
    EXPECT_EQ(Kit::MeasureCPUSpeed(), 0);
    EXPECT_EQ(Kit::GetCPUSpeed(), 1);
    Kit::detail::SetCachedCPUSpeed(0);
}

TEST(ProfilerSpeed, MeasurementCountsTheTimeStampsOfTenMilliseconds)
{
    // 10 ms of a 1 kHz performance counter while the time-stamp counter moves 7 per read of it.
    struct Coupled : plat::CounterSource
    {
        uint64_t ms = 0;
        uint64_t Read() override { return ms++; }
        uint64_t Frequency() override { return 1000; }
    } performance;
    struct Stamps : plat::CounterSource
    {
        Coupled* clock = nullptr;
        uint64_t Read() override { return clock->ms * 7; }
        uint64_t Frequency() override { return 0; }
    } stamps;
    stamps.clock = &performance;
    plat::SetPerformanceCounterSource(&performance);
    plat::SetTimeStampCounterSource(&stamps);
    // Target = 0 + 10 read at ms 1; the first stamp at ms 1 (7); the spin reads 1..10, leaving
    // ms at 11 (77): (77 - 7) x 100 counts per second.
    EXPECT_EQ(Kit::MeasureCPUSpeed(), 7000);
    plat::SetPerformanceCounterSource(nullptr);
    plat::SetTimeStampCounterSource(nullptr);
}

} // namespace
