// The cross mark shown where a click is refused: it shows at full size for 100 ms, then fades out
// in 800 ms while it shrinks to nothing in 1000 ms, and stops 1100 ms after its start (plus the
// tween kit's completion steps), so that its pool hands it out again.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <cstdint>

namespace Kit {

class CrossEffect : public BaseEffect
{
public:
    // Hidden and stopped, with the picture "IMG_II_CROSS" (none where the resources lack it, as on
    // a board without the level's groups: then it draws nothing but still runs its tweens).
    CrossEffect();

    // Full alpha and scale, the hold timer only.
    void Start() override;
    // The base's draw at the cross's own position; the given point is ignored.
    void Draw(Graphics* g, float x, float y) override;
    void OnTweenComplete(const tween::TweenerParam& param) override;

    tween::TweenerParam fade;   // 800 ms, sine out: alpha to 0
    tween::TweenerParam shrink; // 1000 ms, sine out: scale to 0
    tween::TweenerParam hold;   // 100 ms, linear out: a timer
    int32_t x = 0;              // the owner sets the position before Start
    int32_t y = 0;
};

} // namespace Kit
