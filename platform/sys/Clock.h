// Time for the whole program: the millisecond tick, sleeping and the performance counter, all
// through one replaceable clock so tests can run the main loop on a fake one.
#pragma once

#include <atomic>
#include <thread>
#include <cstdint>
#include <mutex>
#include <condition_variable>
#include <thread>

namespace plat {

// The source of time. The real clock reads CLOCK_MONOTONIC; tests install a ManualClock.
class Clock
{
public:
    virtual ~Clock() = default;
    // Microseconds since an arbitrary start; never goes backwards.
    virtual uint64_t NowMicros() = 0;
    // Blocks the calling thread for about this long (a fake clock advances instead).
    virtual void SleepMicros(uint64_t micros) = 0;
};

// The clock in use (the real one unless a test installed another).
Clock& GetClock();
// Installs a clock for the whole process; null restores the real one. The caller keeps ownership.
void SetClock(Clock* clock);

// A clock that only moves when told to. Sleeping advances it by the time slept, so a loop that
// sleeps when it is ahead runs at full speed in tests.
class ManualClock : public Clock
{
public:
    explicit ManualClock(uint64_t startMicros = 0) : mNow(startMicros) {}
    uint64_t NowMicros() override { return mNow.load(); }
    // Advances the clock; once KeepToThisThread was called, only on that thread (other threads
    // sleep for real, so a helper thread's polling does not run the clock away).
    void SleepMicros(uint64_t micros) override;
    // From now on only sleeps of the calling thread advance the clock.
    void KeepToThisThread();
    void Advance(uint64_t micros) { mNow.fetch_add(micros); }
    void AdvanceMs(uint64_t ms) { mNow.fetch_add(ms * 1000); }
    void Set(uint64_t micros) { mNow.store(micros); }

private:
    std::atomic<uint64_t> mNow;
    std::atomic<bool> mOwnerOnly{false};
    std::thread::id mOwner;
};

// Installs, for the rest of the process, a manual clock from startMicros that only the calling
// thread's sleeps advance (other threads sleep for real): a main loop on this thread then runs
// every update in step, as fast as the work allows, however busy the machine is.
void InstallManualClockForThisThread(uint64_t startMicros);

// Milliseconds as the system tick counter gives them: 32 bits, wrapping as unsigned.
uint32_t TickCount();
// Sleeps the calling thread through the current clock; 0 only yields to a thread ready to run.
void SleepMs(uint32_t ms);
// High-resolution counter and its ticks per second (microseconds of the clock here, unless a
// source was installed with SetPerformanceCounterSource, Counters.h).
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();

} // namespace plat
