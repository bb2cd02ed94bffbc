// The millisecond stopwatch.
#include "duzeze/appframework/core/PerfTimer.h"

#include "platform/sys/Clock.h"

namespace Kit {

void PerfTimer::Start()
{
    mRunning = true;
    mStart = int64_t(plat::PerformanceCounter());
}

void PerfTimer::Stop()
{
    // A second Stop returns here, so the duration already taken is kept.
    if (!mRunning)
        return;
    UpdateDuration();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        UpdateDuration();
    return mDuration;
}

void PerfTimer::UpdateDuration()
{
    const int64_t frequency = int64_t(plat::PerformanceFrequency());
    const int64_t elapsed = (int64_t(plat::PerformanceCounter()) - mStart) * 1000;
    // With a frequency of 10000000, 25000 counts become 25000000 / 10000000 = 2.5 ms; a frequency
    // of 0 or less gives 0.
    mDuration = frequency > 0 ? double(elapsed) / double(frequency) : 0.0;
}

} // namespace Kit
