// The pulsing hint of the click-to-start overlay.
#pragma once

#include "tavro/effects/BaseEffect.h"

namespace Kit {

class ClickEffect : public BaseEffect
{
public:
    ClickEffect() = default;
};

} // namespace Kit
