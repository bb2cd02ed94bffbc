/*
 * Joins the display texts of the tasks into one tagged string, which OnDraw paints in a single
 * call, and records on each task where its part sits.
 */
#include "game/interface/TasksList.h"

#include "game/managers/LevelManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/SharedPtr.h"

namespace Kit {

TasksList::TasksList() : font(LookupFont("FONT_INGAME_TASK_10"))
{
    mClip = false;
}

TasksList::~TasksList() = default;

void TasksList::Refresh(LevelManager& level)
{
    Refresh(level.tasks);
}

void TasksList::Refresh(const std::vector<SharedPtr<LevelTask>>& tasks)
{
    taskLine.clear();
    int32_t x = 0;
    for (const auto& task : tasks) {
        if (!task) throw yasper::NullPointerException();
        // BuildText comes first because the line and the width both use the display text. With mX
        // 100 and widths 60 and 40, the anchors are 116 and 176. They keep the mX of this call, so
        // a moved list needs another Refresh.
        task->BuildText(whiteTag, blackTag, doneIcon, notDoneIcon);
        taskLine += task->display;
        task->anchorX = mX + x + 16;
        task->width = font ? font->MeasureString(task->display) : 0;
        x += task->width;
    }
}

void TasksList::OnUpdate()
{
    Widget::OnUpdate();
}

void TasksList::OnDraw(Graphics* g)
{
    if (!font) return;
    g->SetFont(font);
    g->DrawTaggedString(taskLine, kTextX, font->GetAscent() - font->GetAscentPadding(), -1, -1, true, 0, -1);
}

} // namespace Kit
