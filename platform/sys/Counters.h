// Counters for measuring short times: the processor's time-stamp counter and replaceable sources
// for it and for the high-resolution performance counter, so tests can run them on fake counts.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {

// A counter and its counts per second.
class CounterSource
{
public:
    virtual ~CounterSource() = default;
    virtual uint64_t Read() = 0;
    virtual uint64_t Frequency() = 0;
};

// A counter that moves only when told to (and by `step` after every read).
class ManualCounter : public CounterSource
{
public:
    explicit ManualCounter(uint64_t frequency, uint64_t start = 0, uint64_t step = 0)
        : mFrequency(frequency), mValue(start), mStep(step)
    {
    }
    uint64_t Read() override { return mValue.fetch_add(mStep); }
    uint64_t Frequency() override { return mFrequency; }
    void Set(uint64_t value) { mValue.store(value); }
    void Advance(uint64_t counts) { mValue.fetch_add(counts); }

private:
    uint64_t mFrequency;
    std::atomic<uint64_t> mValue;
    uint64_t mStep;
};

// The processor's time-stamp counter (the cycle counter on x86-64, nanoseconds of the monotonic
// clock elsewhere), or the installed source.
uint64_t ReadTimeStampCounter();
// Installs a source for ReadTimeStampCounter; null restores the real counter.
void SetTimeStampCounterSource(CounterSource* source);
// Installs a source for PerformanceCounter and PerformanceFrequency; null restores the clock's.
void SetPerformanceCounterSource(CounterSource* source);
// The installed performance-counter source, or null.
CounterSource* GetPerformanceCounterSource();

// Raises the calling thread's priority for its life and puts the old one back at the end. Best
// effort: without the permission to raise it nothing changes.
class ScopedHighPriority
{
public:
    ScopedHighPriority();
    ~ScopedHighPriority();
    ScopedHighPriority(const ScopedHighPriority&) = delete;
    ScopedHighPriority& operator=(const ScopedHighPriority&) = delete;

private:
    int mOldNice = 0;
    bool mRaised = false;
};

} // namespace plat
