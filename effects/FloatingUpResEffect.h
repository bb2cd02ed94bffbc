// A resource amount that floats up from a building.
#pragma once

#include "tavro/effects/BaseEffect.h"

namespace Kit {

class FloatingUpResEffect : public BaseEffect
{
public:
    FloatingUpResEffect() = default;
};

} // namespace Kit
