// The bonus generators of a level take turns: one at a time is allowed to place a bonus, in the
// order of their "index" game values, and the turn passes on only after the bonus it placed has
// been collected and has run out.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <vector>

namespace Kit {

class ResGenerator;

class BonusManager : public BaseManager
{
public:
    BonusManager() = default;
    ~BonusManager() override = default;

    // Collects the board's bonus generators with bonuses to give, sorted by "index" (equal indexes
    // keep the board's item order), and registers for events. A generator with bonuses and no
    // index is a fatal data error.
    void Init(LevelBoard* owner) override;
    // 64: the queue starts again and its first generator is allowed; 12: the first of the queue
    // is allowed; 39: the sender has placed a bonus.
    void OnEvent(Event* event) override;
    // The generator placed a bonus: it is no longer allowed; when its turn it was, it leaves the
    // front of the queue and, with bonuses left, rejoins at the back.
    void OnBonusGenerated(ResGenerator* generator);
    // The queue becomes a copy of the sorted generators.
    void RestartQueue();
    // The "index" of a is less than that of b.
    static bool CompareIndex(const SharedPtr<ResGenerator>& a, const SharedPtr<ResGenerator>& b);

    std::vector<SharedPtr<ResGenerator>> generators; // sorted by "index"
    std::vector<SharedPtr<ResGenerator>> queue;      // the first entry's turn

private:
    // The first of the queue may generate.
    void AllowFirst();
};

} // namespace Kit
