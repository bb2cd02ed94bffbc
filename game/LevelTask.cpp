/*
 * Tracks progress towards one level goal and builds its part of the task line. Set fixes the goal;
 * after that, counted events lower the remainder through CountDown, while a task whose tag begins
 * with "resource_" derives it from the current stock. BuildText refreshes a resource task's
 * remainder itself, so it needs no UpdateFromStock call before it.
 */
#include "game/LevelTask.h"

#include "game/NPlayer.h"
#include "game/Resources.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"

#include <algorithm>

void LevelTask::Set(int32_t count, const std::string& textId, const std::string& completeTag)
{
    text = LookupString(textId);
    tag = completeTag;
    requiredCount = std::max<int32_t>(count, 1);
    remainingCount = requiredCount;
    done = false;
    resourceTask = completeTag.rfind("resource_", 0) == 0;
    width = 0;
    anchorX = 0;
}

void LevelTask::CountDown()
{
    // Set stores at least 1, so 0 means a task not yet set up; without this test it would count as
    // done at once.
    if (requiredCount == 0) return;
    if (remainingCount > 0) --remainingCount;
    if (remainingCount == 0) {
        Kit::NPlayer::Instance()->PlaySound("SND_TASKEND");
        done = true;
    }
}

int32_t LevelTask::StockAmountOf(const std::string& resourceTag)
{
    Kit::SharedPtr<Kit::Resources> stock = Kit::GetResources();
    if (resourceTag == "resource_food") return stock->food;
    if (resourceTag == "resource_wood") return stock->wood;
    if (resourceTag == "resource_stones") return stock->stones;
    if (resourceTag == "resource_gold") return stock->gold;
    return 0;
}

void LevelTask::UpdateFromStock()
{
    if (!resourceTask) return;
    // Computed afresh each time, so spending raises it again: 50 required with 30 in stock leaves
    // 20, with 70 leaves 0.
    remainingCount = std::max<int32_t>(requiredCount - StockAmountOf(tag), 0);
}

void LevelTask::BuildText(const std::wstring& whiteTag, const std::wstring& /*blackTag*/, const std::wstring& doneIcon,
                          const std::wstring& notDoneIcon)
{
    display = whiteTag;
    std::wstring part = done ? doneIcon : notDoneIcon;
    if (resourceTask) remainingCount = std::max<int32_t>(requiredCount - StockAmountOf(tag), 0);
    part += text;
    // The string-table text is data: only its first "%d" is replaced, never used as a format.
    if (remainingCount != requiredCount && !done)
        part += L" " + SubstituteNumber(LookupString("GAME_TASK_X_LEFT"), remainingCount);
    part += L"   ";
    display += part;
}
