/*
 * Shows the animated start prompt and turns a press of any mouse button or Enter into the same
 * event. It only sends that event and does not hide itself. The text is looked up once, at
 * construction.
 */
#include "game/interface/ClickWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "platform/win/VirtualKeys.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

ClickWidget::ClickWidget()
{
    clickEffect.SetText(LookupString("CLICK_TO_START"));
}

void ClickWidget::OnDraw(Graphics* g)
{
    clickEffect.Draw(g, float(mWidth >> 1), float(mHeight - 70));
}

void ClickWidget::OnUpdate()
{
    Widget::OnUpdate();
    clickEffect.Update(10);
    // The ribbon changes with each update, so a redraw is requested every time.
    Invalidate();
}

void ClickWidget::OnMouseDown(int32_t, int32_t, int32_t, int32_t)
{
    GetEventsManager()->Send(EventCode::ClickToStart, this);
}

void ClickWidget::OnKeyDown(int32_t key)
{
    if (uint32_t(key) == plat::VK_RETURN) GetEventsManager()->Send(EventCode::ClickToStart, this);
}

} // namespace Kit
