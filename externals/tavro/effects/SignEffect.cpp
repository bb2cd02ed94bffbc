/*
 * Swings an image's vertical offset between plus and minus an amplitude and can flash it with a
 * Blink. Start places the offset at plus the amplitude and adds the first swing; OnTweenComplete
 * then keeps the two swings alternating until Stop removes them.
 */
#include "tavro/effects/SignEffect.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

namespace Kit {

SignEffect::SignEffect(float amplitude) : mAmplitude(amplitude), mBlink(std::make_unique<Blink>())
{
    mDownTween = std::make_unique<tween::TweenerParam>(700.0f, tween::SINE, tween::EASE_IN_OUT, 0.0f);
    mDownTween->AddProperty(&mOffset.y, -amplitude);
    mUpTween = std::make_unique<tween::TweenerParam>(700.0f, tween::SINE, tween::EASE_IN_OUT, 0.0f);
    mUpTween->AddProperty(&mOffset.y, amplitude);
    mPosition.y = 0.0f;
}

SignEffect::~SignEffect() = default;

void SignEffect::SetImage(Image* image)
{
    mImage = image;
    // The position counts from the image's centre, so a cel 65 high is raised by 32. A null image
    // keeps the previous position.
    if (mImage) mPosition.y = -static_cast<float>(mImage->GetCelHeight() >> 1);
}

void SignEffect::Start()
{
    BaseEffect::Start();
    mOffset = FPoint(0.0f, 0.0f);
    mOffset.y = mAmplitude;
    mTweener.AddTween(*mDownTween);
}

void SignEffect::OnTweenComplete(const tween::TweenerParam& param)
{
    if (param == *mDownTween)
        mTweener.AddTween(*mUpTween);
    else if (param == *mUpTween)
        mTweener.AddTween(*mDownTween);
}

void SignEffect::Update(int elapsedMs)
{
    BaseEffect::Update(elapsedMs);
    // The blink is updated even when the effect is stopped, so its value can still run down.
    mBlink->Update(elapsedMs, mBlinking);
}

void SignEffect::Draw(Graphics* g, float x, float y)
{
    BaseEffect::Draw(g, x, y);
    // Clearing mBlinking ends the flash at once, although the blink's value falls only gradually.
    if (!mVisible || !mBlinking || !mBlink->IsVisible()) return;
    mBlink->BeginDraw(g);
    // The base draw left colourising off, and without it the white at the blink's alpha would not
    // be applied to the image.
    g->SetColorizeImages(true);
    DrawImage(g, x, y);
    g->SetColorizeImages(false);
    mBlink->EndDraw(g);
}

void SignEffect::Stop()
{
    BaseEffect::Stop();
    // The base class would keep the swing for the next start; it is removed because Start adds a
    // new one.
    mTweener.RemoveTween(*mDownTween);
    mTweener.RemoveTween(*mUpTween);
}

} // namespace Kit
