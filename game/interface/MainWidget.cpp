#include "game/interface/MainWidget.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

void MainWidget::OnUpdate()
{
    Widget::OnUpdate();
    if (!entryPending) return;
    entryPending = false;
    GetEventsManager()->Send(EventCode::PanelTweenDone, this);
}

} // namespace Kit
