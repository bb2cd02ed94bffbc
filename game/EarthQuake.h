// The board's shake: whether a shake runs, its offsets and its timers.
#pragma once

#include <cstdint>

namespace Kit {

class EarthQuake
{
public:
    EarthQuake() = default;
    virtual ~EarthQuake() = default;

    // No shake running; offsets and timers zero.
    void Reset()
    {
        running = false;
        offsetX = offsetY = 0;
        elapsedMs = durationMs = 0;
        ++resetCount;
    }

    bool running = false;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t elapsedMs = 0;
    int32_t durationMs = 0;
    int32_t resetCount = 0; // how often it was reset
};

} // namespace Kit
