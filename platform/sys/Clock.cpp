// The real monotonic clock and the process-wide clock selection.
#include "platform/sys/Clock.h"
#include "platform/sys/SteppedClock.h"
#include "platform/sys/Counters.h"

#include <sched.h>

#include <ctime>

namespace plat {
namespace {

class MonotonicClock : public Clock
{
public:
    uint64_t NowMicros() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
    }
    void SleepMicros(uint64_t micros) override
    {
        // A sleep of nothing gives the rest of the time slice to a thread ready to run and returns at
        // once when there is none; a timed sleep of 0 would wait out the timer's slack (tens of
        // microseconds).
        if (micros == 0) {
            sched_yield();
            return;
        }
        timespec ts{time_t(micros / 1000000u), long((micros % 1000000u) * 1000u)};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

MonotonicClock& RealClock()
{
    static MonotonicClock clock;
    return clock;
}

std::atomic<Clock*> gClock{nullptr};

} // namespace

Clock& GetClock()
{
    Clock* c = gClock.load(std::memory_order_acquire);
    return c ? *c : RealClock();
}

void SetClock(Clock* clock) { gClock.store(clock, std::memory_order_release); }

void ManualClock::SleepMicros(uint64_t micros)
{
    if (mOwnerOnly.load() && std::this_thread::get_id() != mOwner) {
        RealClock().SleepMicros(micros);
        return;
    }
    mNow.fetch_add(micros);
}

void ManualClock::KeepToThisThread()
{
    mOwner = std::this_thread::get_id();
    mOwnerOnly.store(true);
}

namespace {

ManualClock& SteppedClock()
{
    static ManualClock clock;
    return clock;
}

} // namespace

void InstallManualClockForThisThread(uint64_t startMicros)
{
    ManualClock& clock = SteppedClock();
    clock.Set(startMicros);
    clock.KeepToThisThread();
    SetClock(&clock);
}

bool SteppedClockInUse()
{
    return &GetClock() == &SteppedClock();
}

uint32_t TickCount() { return uint32_t(GetClock().NowMicros() / 1000u); }

void SleepMs(uint32_t ms) { GetClock().SleepMicros(uint64_t(ms) * 1000u); }

uint64_t PerformanceCounter()
{
    if (CounterSource* source = GetPerformanceCounterSource())
        return source->Read();
    return GetClock().NowMicros();
}

uint64_t PerformanceFrequency()
{
    if (CounterSource* source = GetPerformanceCounterSource())
        return source->Frequency();
    return 1000000u;
}

} // namespace plat
