// The player's worker: at the end of its walk it works at its target by the target's kind, then
// walks home (with a bag when it carries goods), enters the castle, stays a while and is free.
#pragma once

#include "game/units/BaseUnit.h"

#include <cstdint>

namespace Kit {

class ResourceItem;

class UserUnit : public BaseUnit
{
public:
    UserUnit() { kind = "WORKER"; }

    // The action at the target (a road section when there is none).
    void StartItemAction();
    void GoHome() { GoHomeWith(UnitHome); }
    void GoHomeWithBag() { GoHomeWith(UnitHomeWithBag); }
    // Announces code 2 (with goods) or 3 and stays inside for "min_time_worker_in_building".
    void EnterBuilding(int32_t code);
    // The item-info popup of a cave with its text and picture, and "SND_CAVE".
    void ShowCaveDialog(const SharedPtr<LevelItem>& cave);

    void OnStateEnter(NState* entered) override;
    void OnStateFinished(NState* finished) override;
    bool CanChangeState(NState* current, NState* next) override;

private:
    void GoHomeWith(int32_t homeState);
    // The target as T: a target of another class is a fatal data error.
    template <class T> T& TargetAs();
    void Send(int32_t code);
};

} // namespace Kit
