// The level clock, its bonus timer and the level's tasks.
#pragma once

#include "game/LevelTask.h"
#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Kit {

// 0 none, 1 boots, 2 clock, 3 res_boost, 4 action_boost.
enum BonusKind : int32_t
{
    BonusNone = 0,
    BonusBoots = 1,
    BonusClock = 2,
    BonusResBoost = 3,
    BonusActionBoost = 4
};

class LevelManager : public BaseManager
{
public:
    LevelManager() = default;
    // Copies the task list and resets every task (not done, remaining = required).
    virtual void SetTasks(const std::vector<SharedPtr<LevelTask>>& levelTasks);
    // Marks every task done and sends event 65 when the tasks are then all done.
    virtual void CompleteAllTasks();

    int32_t totalMs = 0;
    int32_t remainingMs = 0;
    int32_t elapsedMs = 0;
    int32_t hourMs = 0;
    int32_t bonusMs = 0;
    int32_t activeBonus = BonusNone;
    bool developerBonus = false; // with the cheat mode, boots and action_boost count as active
    std::vector<SharedPtr<LevelTask>> tasks;
};

} // namespace Kit
