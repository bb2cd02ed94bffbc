#include "game/LevelTask.h"

#include "game/detail/LevelStandIns.h"

#include <algorithm>

void LevelTask::Set(int32_t count, const std::string& textId, const std::string& completeTag)
{
    text = detail::LookupString(textId);
    tag = completeTag;
    requiredCount = std::max<int32_t>(count, 1);
    remainingCount = requiredCount;
    done = false;
    resourceTask = completeTag.rfind("resource_", 0) == 0;
}
