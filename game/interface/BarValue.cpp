/*
 * Moves a bar's shown value toward its target and prepares and draws the image its fill is cut
 * from.
 */
#include "game/interface/BarValue.h"

#include "effects/RenderTarget.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <memory>

namespace Kit {

void StepBarValue(BarValue& value)
{
    if (value.current < value.target) {
        value.current += value.riseStep;
        // Stops an overshoot: from 9 with a step of 3 and a target of 10, the sum 12 becomes 10.
        if (value.current > value.target) value.current = value.target;
    } else if (value.current > value.target) {
        value.current -= value.fallStep;
        if (value.current < value.target) value.current = value.target;
    }
}

SharedPtr<MemoryImage> MakeBarImage(Image* image, int32_t cel)
{
    if (!image) return SharedPtr<MemoryImage>();
    SharedPtr<MemoryImage> copy = detail::MakeDisplayImage(image->GetCelWidth(), image->GetCelHeight(), true);
    copy->ForceAlphaFlags(false, true);
    copy->SetBlitHint(true);
    // Dropping the pixels lets the image move to a display surface, so this comes before the cel
    // is drawn.
    copy->DropCpuPixels();
    std::unique_ptr<Graphics> g(copy->CreateGraphics());
    g->DrawImageCel(image, 0, 0, cel);
    return copy;
}

void DrawBarFillPart(Graphics& g, Image* image, float x, float y, const Rect& src)
{
    // Both coordinates must be whole: 12.0 survives the round trip through int, 12.5 becomes 12
    // and takes the float draw.
    if (x == float(int32_t(x)) && y == float(int32_t(y)))
        g.DrawImageRect(image, int32_t(x), int32_t(y), src);
    else
        g.DrawImageFRect(image, x, y, src);
}

} // namespace Kit
