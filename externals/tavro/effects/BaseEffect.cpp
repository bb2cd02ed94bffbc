/*
 * Draws one image with a tweened offset, scale and alpha, and steps the tweens that move them.
 * Start and Stop only set the visible and running flags, which Draw and Update consult. Draw sets
 * up the colour state and leaves the geometry to DrawImage, which derived effects can also call
 * under a colour of their own.
 */
#include "tavro/effects/BaseEffect.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Kit {

BaseEffect::BaseEffect()
{
    mTweener.AddListener(this);
}

BaseEffect::~BaseEffect()
{
    mTweener.RemoveListener(this);
}

void BaseEffect::Draw(Graphics* g, float x, float y)
{
    if (!mVisible || !mImage) return;
    // Elastic and back easing pass beyond 0..255; the blender takes only that range.
    if (!std::isfinite(mAlpha)) return;
    // The finite check above must come first, since a NaN passes through clamp and has no defined
    // integer value. An alpha of 280 gives 255, and 254.9 gives 254.
    const int32_t alpha = static_cast<int32_t>(std::clamp(mAlpha, 0.0f, 255.0f));
    const Color savedColor = g->GetColor();
    const int32_t savedAlpha = g->GetColorAlpha();
    g->SetColor(Color::White);
    g->SetColorizeImages(true);
    g->SetColorAlpha(alpha);
    DrawImage(g, x, y);
    g->SetColor(savedColor);
    g->SetColorAlpha(savedAlpha);
    g->SetColorizeImages(false);
}

void BaseEffect::DrawImage(Graphics* g, float x, float y)
{
    if (!mImage) return;
    // The transform is kept between draws, so without the reset each draw would multiply its scale
    // onto the last one.
    mTransform.Reset();
    mTransform.Scale(mScaleX, mScaleY);
    const float px = x + mPosition.x + mOffset.x;
    const float py = y + mPosition.y + mOffset.y;
    if (mAnimated)
        g->DrawImageAnimTransformed(mImage, mTransform, px, py, mAnimTime);
    else
        g->DrawImageCelTransformed(mImage, mTransform, mCel, 0, px, py);
}

void BaseEffect::Update(int elapsedMs)
{
    if (mRunning) mTweener.Step(elapsedMs);
    // The animation time does not depend on mRunning, so it also advances while the effect is
    // stopped.
    if (mAnimated) mAnimTime += elapsedMs;
}

void BaseEffect::SetImage(Image* image)
{
    mImage = image;
}

void BaseEffect::Start()
{
    mVisible = true;
    mRunning = true;
}

void BaseEffect::EnsureRunning()
{
    if (!mRunning) Start();
}

void BaseEffect::Stop()
{
    mVisible = false;
    mRunning = false;
}

void BaseEffect::SetLastCel()
{
    if (!mImage) return;
    // An image with no columns or rows gives 0 here, not -1.
    mCel = std::max(0, mImage->mNumCols * mImage->mNumRows - 1);
}

} // namespace Kit
