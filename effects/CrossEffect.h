// The cross mark shown where a click is refused.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <cstdint>

namespace Kit {

class CrossEffect : public BaseEffect
{
public:
    CrossEffect() = default;
    int32_t x = 0; // board position
    int32_t y = 0;
};

} // namespace Kit
