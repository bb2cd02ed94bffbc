/*
 * Plays a short chain of tweens on one picture. Start resets the look and queues the hold, whose
 * end queues fade and shrink together; the longer shrink then stops the effect.
 */
#include "effects/CrossEffect.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"

namespace Kit {

CrossEffect::CrossEffect()
    : fade(800.0f, tween::SINE, tween::EASE_OUT), shrink(1000.0f, tween::SINE, tween::EASE_OUT),
      hold(100.0f, tween::LINEAR, tween::EASE_OUT)
{
    fade.AddProperty(&mAlpha, 0.0f);
    shrink.AddProperty(&mScaleX, 0.0f);
    shrink.AddProperty(&mScaleY, 0.0f);
    if (gApp && gApp->mResourceManager) mImage = LookupImage("IMG_II_CROSS", false);
}

void CrossEffect::Start()
{
    BaseEffect::Start();
    mAlpha = 255.0f;
    mScaleX = mScaleY = 1.0f;
    // Drops what is left of an earlier run, so a cross can be restarted before it has ended.
    mTweener.RemoveAllTweens();
    mTweener.AddTween(hold);
}

void CrossEffect::Draw(Graphics* g, float, float)
{
    BaseEffect::Draw(g, float(x), float(y));
}

void CrossEffect::OnTweenComplete(const tween::TweenerParam& param)
{
    if (param == hold) {
        mTweener.AddTween(fade);
        mTweener.AddTween(shrink);
    } else if (param == shrink) {
        // The end of the fade is ignored, since the shrink still has 200 ms to go.
        Stop();
    }
}

} // namespace Kit
