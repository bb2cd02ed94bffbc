// An image that bobs up and down for as long as it runs, and flashes while its owner says so.
#pragma once

#include "tavro/effects/BaseEffect.h"
#include "tavro/effects/Blink.h"

#include <memory>

namespace Kit {

class SignEffect : public BaseEffect
{
public:
    // Swings of 700 ms between plus and minus the amplitude (pixels), sine eased in and out.
    explicit SignEffect(float amplitude);
    ~SignEffect() override;

    // Adds the swing the other way when one swing ends.
    void OnTweenComplete(const tween::TweenerParam& param) override;
    // The sign, then, while blinking and the blink shows, the same image again at the blink's value
    // (additive by default), which brightens it.
    void Draw(Graphics* g, float x, float y) override;
    // The tweens, then the blink with the blinking flag.
    void Update(int elapsedMs) override;
    // Stands the image on the drawing point: position y = minus half its cel height.
    void SetImage(Image* image) override;
    // Visible and running, from plus the amplitude moving down.
    void Start() override;
    // Hidden and stopped; both swings leave the manager.
    void Stop() override;

    std::unique_ptr<tween::TweenerParam> mDownTween; // offset y to minus the amplitude
    std::unique_ptr<tween::TweenerParam> mUpTween;   // offset y to plus the amplitude
    float mAmplitude;
    float mSwingTime = 700.0f;
    bool mBlinking = false;
    std::unique_ptr<Blink> mBlink;
};

} // namespace Kit
