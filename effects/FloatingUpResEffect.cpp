/*
 * Turns an amount and a resource kind into a small picture and floats it upwards. SetAmount resets
 * the look, picks the icon and calls Render unless the picture already fits; it has to come before
 * the first Start, which does nothing without an image. Start queues rise, pop and appear
 * together, and OnTweenComplete adds the fade-out after the pop and stops the effect after the
 * rise. The picture is kept after the stop, so the same gain can be shown again without rendering.
 */
#include "effects/FloatingUpResEffect.h"

#include "effects/RenderTarget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <algorithm>
#include <memory>

namespace Kit {

namespace {

// Indexed by resource kind, so the order of the entries matters.
const char* const kIconIds[4] = {"IMG_II_FLOAT_FOOD", "IMG_II_FLOAT_WOOD", "IMG_II_FLOAT_GOLD",
                                 "IMG_II_FLOAT_STONES"};

// The font of a resource id, or null where the resources lack it.
Font* FindFont(const std::string& id)
{
    if (!gApp || !gApp->mResourceManager) return nullptr;
    // A failed lookup throws; turning that into null lets the effect be built without its font.
    try {
        return LookupFont(id);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

FloatingUpResEffect::FloatingUpResEffect()
    : rise(1500.0f, tween::LINEAR, tween::EASE_IN), pop(750.0f, tween::BOUNCE, tween::EASE_OUT),
      appear(300.0f, tween::SINE, tween::EASE_OUT), fadeOut(1000.0f, tween::CUBIC, tween::EASE_IN_OUT)
{
    rendered = detail::MakeRenderTarget(kImageWidth, kImageHeight);
    font = FindFont("FONT_INGAME_FLY_13");
    // Tween targets are end values written into this object's members; the start values are set in
    // SetAmount and Start.
    rise.AddProperty(&mOffset.y, -160.0f);
    pop.AddProperty(&mScaleX, 1.0f);
    pop.AddProperty(&mScaleY, 1.0f);
    appear.AddProperty(&mAlpha, 255.0f);
    fadeOut.AddProperty(&mAlpha, 0.0f);
}

FloatingUpResEffect::~FloatingUpResEffect() = default;

void FloatingUpResEffect::SetFont(const std::string& id)
{
    // A font the resources lack keeps the current one.
    if (Font* found = FindFont(id)) font = found;
}

Image* FloatingUpResEffect::GetResourceIcon(int32_t resKind)
{
    if (resKind < 0 || resKind > 3) return nullptr;
    return LookupImage(kIconIds[resKind]);
}

void FloatingUpResEffect::SetAmount(int32_t amount, int32_t resKind)
{
    // Returns before anything is reset, so the earlier picture and state remain.
    if (amount <= 0) return;
    mOffset = FPoint(0.0f, 0.0f);
    mAlpha = 0.0f;
    mScaleX = mScaleY = 0.1f;
    icon = resKind >= 0 && resKind <= 3 ? GetResourceIcon(resKind) : nullptr;
    // The last amount begins at -1, which no accepted amount can equal, so the first call goes on
    // to render.
    if (amount == lastAmount && resKind == lastKind) {
        mImage = rendered.Get();
        return;
    }
    text = FormatString(L"+%d", amount);
    lastAmount = amount;
    lastKind = resKind;
    Render();
}

void FloatingUpResEffect::Render()
{
    // The same image is used for each render, so the previous text must be wiped first.
    rendered->ClearPixels();
    if (!font || text.empty()) return;
    const int32_t w = font->MeasureWidestLine(text);
    int32_t h = 0;
    {
        // This Graphics has no target image and serves only to measure. The 100 extra pixels keep
        // the text from wrapping at its own width.
        Graphics measure(nullptr);
        measure.SetFont(font);
        h = measure.MeasureWrappedHeight(w + 100, text, -1);
    }
    const int32_t iw = icon ? icon->GetWidth() : 0;
    const int32_t ih = icon ? icon->GetHeight() : 0;
    const int32_t width = w + iw;
    const int32_t height = std::max(h, ih);
    // With a text 40 x 20 and an icon 30 x 30 the block is 70 x 30 and starts at (40, 25). The
    // text's top is then at y 30 before the baseline shift, and the icon is drawn at (80, 25).
    const int32_t x0 = (kImageWidth - width) / 2;
    const int32_t y0 = (kImageHeight - height) / 2;
    {
        std::unique_ptr<Graphics> g(rendered->CreateGraphics());
        g->SetColor(Color::White);
        g->SetFont(font);
        g->DrawString(text, x0, y0 + (height - h) / 2 + (font->GetAscent() - font->GetAscentPadding()) + 4);
        if (icon) g->DrawImage(icon, x0 + w, y0 + (height - ih) / 2);
    }
    mImage = rendered.Get();
}

void FloatingUpResEffect::Start()
{
    if (!mImage) return;
    BaseEffect::Start();
    mOffset = FPoint(0.0f, 0.0f);
    // The position stays fixed during the flight; the rise moves only the offset.
    mPosition = FPoint(startX, startY);
    // Repeats the start state of SetAmount, so a further Start without a new amount also begins
    // small and transparent.
    mScaleX = mScaleY = 0.1f;
    mAlpha = 0.0f;
    mTweener.AddTween(rise);
    mTweener.AddTween(pop);
    mTweener.AddTween(appear);
}

void FloatingUpResEffect::Stop()
{
    BaseEffect::Stop();
    mTweener.RemoveTween(rise);
    mTweener.RemoveTween(pop);
    mTweener.RemoveTween(fadeOut);
    icon = nullptr;
}

void FloatingUpResEffect::OnTweenComplete(const tween::TweenerParam& param)
{
    if (param == pop) {
        mTweener.AddTween(fadeOut);
    } else if (param == rise) {
        // The rise ends the effect after 1500 ms, when the fade-out begun at 750 ms has run for
        // about 750 of its 1000 ms.
        Stop();
    }
}

} // namespace Kit
