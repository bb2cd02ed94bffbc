#include "game/interface/ClickWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "platform/win/VirtualKeys.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

void ClickWidget::OnDraw(Graphics* g)
{
    const std::wstring text = LookupString("CLICK_TO_START");
    if (g->GetFont()) g->DrawString(text, (mWidth - g->GetFont()->MeasureString(text)) / 2, mHeight / 2);
    clickEffect.Draw(g, float(mWidth / 2), float(mHeight / 2));
}

void ClickWidget::OnUpdate()
{
    Widget::OnUpdate();
    clickEffect.Update(10);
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
