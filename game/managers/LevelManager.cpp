#include "game/managers/LevelManager.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

void LevelManager::SetTasks(const std::vector<SharedPtr<LevelTask>>& levelTasks)
{
    tasks = levelTasks;
    for (auto& task : tasks) {
        task->done = false;
        task->remainingCount = task->requiredCount;
    }
}

void LevelManager::CompleteAllTasks()
{
    for (auto& task : tasks) {
        task->done = true;
        task->remainingCount = 0;
    }
    GetEventsManager()->Send(EventCode::AllTasksDone, this);
}

} // namespace Kit
