/*
 * Draws a frame with a fill cut to the progress over it. Setup must come first, as it makes the
 * fill image; without one, DrawFill draws nothing.
 */
#include "game/interface/SimpleProgressBar.h"

#include "game/interface/BarValue.h"

#include "duzeze/appframework/graphics/Graphics.h"

namespace Kit {

void SimpleProgressBar::Setup(Image* strip, Image* fillSourceImage)
{
    stripImage = strip;
    fillSource = fillSourceImage;
    frameCel = 0;
    fillCel = 1;
    fillImage = MakeBarImage(fillSource, 1);
}

void SimpleProgressBar::Draw(Graphics& g, int32_t x, int32_t y)
{
    // Written as a negation so that a NaN progress draws nothing either.
    if (!(progress > 0.0f)) return;
    if (stripImage)
        g.DrawImageCel(stripImage, x - (stripImage->GetCelWidth() >> 1),
                       y - (stripImage->GetCelHeight() >> 1), frameCel);
    DrawFill(g, float(x), float(y));
}

void SimpleProgressBar::DrawFill(Graphics& g, float x, float y)
{
    if (!fillImage) return;
    const float w = float(fillImage->GetCelWidth());
    const float h = float(fillImage->GetCelHeight());
    const float p = progress;
    if (vertical)
        DrawBarFillPart(g, fillImage.Get(), x - w / 2, y - h / 2 + (h - h * p),
                             Rect(0, int32_t(h - h * p), int32_t(w), int32_t(h * p)));
    else
        DrawBarFillPart(g, fillImage.Get(), x - w / 2, y - h / 2,
                             Rect(0, 0, int32_t(w * p), int32_t(h)));
}

} // namespace Kit
