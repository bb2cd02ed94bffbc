// A millisecond stopwatch over the high-resolution performance counter.
#pragma once

#include <cstdint>

namespace Kit {

class PerfTimer
{
public:
    // Running, from the counter's value now.
    void Start();
    // When running: takes the duration and stops.
    void Stop();
    // Milliseconds: since the start while running (without stopping), else the stopped duration.
    double GetDuration();
    bool IsRunning() const { return mRunning; }

private:
    // duration = (counter now - start) x 1000 as a 64-bit integer, divided by the frequency.
    void UpdateDuration();

    int64_t mStart = 0;
    double mDuration = 0.0;
    bool mRunning = false;
};

} // namespace Kit
