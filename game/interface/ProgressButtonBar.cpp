/*
 * Draws either a button cel or a framed bar, depending on the mode. Setup must run before the bar
 * can show a fill, because it makes the fill image that DrawFill cuts to the progress.
 */
#include "game/interface/ProgressButtonBar.h"

#include "game/interface/BarValue.h"

#include "duzeze/appframework/graphics/Graphics.h"

namespace Kit {

void ProgressButtonBar::Setup(Image* strip, Image* buttons, Image* fillSourceImage)
{
    stripImage = strip;
    buttonImage = buttons;
    fillSource = fillSourceImage;
    frameCel = 0;
    fillCel = 1;
    fillImage = MakeBarImage(fillSource, 1);
}

void ProgressButtonBar::Draw(Graphics& g, int32_t x, int32_t y, float scale)
{
    if (mode == BarModeButton) {
        // The button sheet holds three state rows per kind: kind 2 in state 1 is row 7.
        if (buttonImage)
            DrawCelScaled(g, buttonImage, buttonKind * 3 + buttonState, float(x), float(y), scale);
    } else if (mode == BarModeBar) {
        if (stripImage) DrawCelScaled(g, stripImage, frameCel, float(x), float(y), 1.0f);
        DrawFill(g, float(x), float(y));
    }
}

void ProgressButtonBar::DrawCelScaled(Graphics& g, Image* image, int32_t row, float x, float y, float scale)
{
    // The transform is a member kept between draws, so its scale returns to 1 first and the last
    // draw's scale does not carry over. The fields are written directly, hence the dirty flag set
    // by hand.
    transform.mScaleX = 1.0f;
    transform.mScaleY = 1.0f;
    transform.mDirty = true;
    transform.Scale(scale, scale);
    g.DrawImageCelTransformed(image, transform, row, 0, x, y);
}

void ProgressButtonBar::DrawFill(Graphics& g, float x, float y)
{
    if (!fillImage) return;
    const float w = float(fillImage->GetWidth());
    const float h = float(fillImage->GetHeight());
    // The corner comes from the full width, not the cut one, so the left edge stays put: 80 wide
    // at progress 0.25 covers x - 40 to x - 20.
    DrawBarFillPart(g, fillImage.Get(), x - w / 2, y - h / 2,
                         Rect(0, 0, int32_t(w * progress), int32_t(h)));
}

} // namespace Kit
