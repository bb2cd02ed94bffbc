/*
 * Draws a horizontal bar by cutting an image to the current share of its width; the value is
 * stepped once per draw, so OnUpdate asks for a redraw unless redrawEveryUpdate is off and the
 * owner repaints.
 */
#include "game/interface/CriticalBar.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"

namespace Kit {

CriticalBar::CriticalBar(const std::string& normalId, const std::string& criticalId)
    : normalImage(LookupImage(normalId, true)), criticalImage(LookupImage(criticalId, true))
{
    redrawEveryUpdate = true;
    Init();
}

CriticalBar::~CriticalBar() = default;

void CriticalBar::Init()
{
    if (normalImage) SetBounds(0, 0, normalImage->GetWidth(), normalImage->GetHeight());
    value.target = 0.0f;
    value.current = 0.0f;
    value.riseStep = 1.0f;
    value.fallStep = 0.02f;
    value.halfLength = normalImage ? float(normalImage->GetWidth()) * 0.25f : 0.0f;
    mClip = false;
    mMouseVisible = false;
}

void CriticalBar::OnUpdate()
{
    Widget::OnUpdate();
    if (redrawEveryUpdate) Invalidate();
}

void CriticalBar::OnDraw(Graphics* g)
{
    StepBarValue(value);
    if (!normalImage) return;
    // Adding 0.5 rounds to the nearest pixel: an image 101 wide at value 0.5 gives 50.5 and shows
    // 51 columns.
    const int32_t w = int32_t(float(normalImage->GetWidth()) * value.current + 0.5f);
    Image* shown = value.current > 0.3f ? normalImage : criticalImage;
    if (shown) g->DrawImageRect(shown, 0, 0, Rect(0, 0, w, normalImage->GetHeight()));
}

void CriticalBar::Reset()
{
    value.target = value.current = 0.0f;
}

} // namespace Kit
