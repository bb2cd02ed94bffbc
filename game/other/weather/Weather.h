// The rain, snow or sand of a level.
#pragma once

#include <cstdint>

namespace Kit {

class Graphics;

class Weather
{
public:
    Weather() = default;
    virtual ~Weather() = default;

    // Prepares the level's weather: kind 0 (none) to 3, and its timing.
    void Init(int32_t weatherKind, int32_t latency, int32_t duration, int32_t pauseMin, int32_t pauseMax)
    {
        kind = weatherKind;
        latencyMs = latency;
        durationMs = duration;
        pauseMinMs = pauseMin;
        pauseMaxMs = pauseMax;
    }
    void Update(int32_t /*elapsedMs*/) {}
    void Draw(Graphics* /*g*/) {}

    int32_t kind = 0;
    int32_t latencyMs = 0;
    int32_t durationMs = 0;
    int32_t pauseMinMs = 0;
    int32_t pauseMaxMs = 0;
};

} // namespace Kit
