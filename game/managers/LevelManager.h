// The level clock with its evening and time-out, the timer of the one running bonus, and the
// level's tasks, checked whenever the stock changes or a task comet arrives.
#pragma once

#include "game/LevelTask.h"
#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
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
    // Registers for events.
    LevelManager();
    // Stores the board; no tasks, no time over, tasks not done, no bonus, developer switch off.
    void Init(LevelBoard* owner) override;
    // The clock step.
    void Update(int32_t ms) override;
    // Stock changes update the resource tasks, an arriving task comet counts its open task down;
    // both then check whether every task is done. Nothing once every task is done.
    void OnEvent(Event* event) override;
    // While the level runs and tasks remain: the hour, the bonus, the time played and the time
    // remaining with events 15 (40 % left), 16 (30 %) and 14 and 67 when it runs out.
    void UpdateClock(int32_t ms);
    // Takes the task objects and resets each (not done, remaining = required).
    virtual void SetTasks(const std::vector<SharedPtr<LevelTask>>& levelTasks);
    // Event 65 once, when every task is done; a covered resource task sends its comet instead (one
    // at a time: none while its comet flies).
    void CheckTasksDone();
    // Every open task counted down until it is done, then the check (the developer keys).
    virtual void CompleteAllTasks();
    bool HasOpenTask(const std::string& tag) const;
    SharedPtr<LevelTask> FindOpenTask(const std::string& tag) const;
    // Bonus remaining / bonus duration; 0 without a duration.
    float GetBonusTimeFraction() const;
    // The kind runs from now for the bonus duration (replacing a running one).
    void StartBonus(int32_t kind);

    int32_t hourMs = 1;           // the hour length ("hourtime_ms")
    int32_t hourCounterMs = 0;
    int32_t activeBonus = BonusNone;
    int32_t bonusMs = 0;          // the bonus duration ("bootstime_ms", "bonustime_ms")
    int32_t bonusRemainingMs = 0;
    int32_t totalMs = 0;          // the level time ("leveltime_ms" / 0.7)
    int32_t remainingMs = 0;      // the time remaining
    int32_t elapsedMs = 0;        // the time played while no win is pending
    bool timeOver = false;
    bool allTasksDone = false;    // stops the clock
    std::vector<SharedPtr<LevelTask>> tasks;
    std::string resourceCometTag; // the tag of the resource task whose comet flies, else empty
    bool developerBonus = false; // with the developer flag, boots and action_boost count as active
};

} // namespace Kit
