// The cross mark shown where a click is refused: it holds and shrinks for 1100 ms, then stops so
// that the board's pool reuses it. It draws nothing until its image comes.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <cstdint>

namespace Kit {

class CrossEffect : public BaseEffect
{
public:
    static constexpr int32_t kLifeMs = 1100;

    CrossEffect() = default;
    void Start() override
    {
        BaseEffect::Start();
        elapsedMs = 0;
    }
    void Update(int ms) override
    {
        BaseEffect::Update(ms);
        if (!mRunning) return;
        elapsedMs += ms;
        if (elapsedMs >= kLifeMs) Stop();
    }
    int32_t x = 0; // board position
    int32_t y = 0;
    int32_t elapsedMs = 0;
};

} // namespace Kit
