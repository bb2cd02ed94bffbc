// The next row of the blast field: twelve new elements below the grid and the step timer that
// reports (event 71) when the whole field should rise.
#pragma once

#include "game/blast/BlastLevel.h"

#include "tavro/IStatesReceiver.h"
#include "tavro/NStateMachine.h"

#include <array>
#include <cstdint>

namespace Kit {

class BlastField;
class Element;
class ElementsPool;

// Chooses the kinds of new elements: mostly plain, now and then a bonus.
class BlastKindGenerator
{
public:
    static constexpr int32_t kBonusBound = 90;

    void SetLevel(const BlastLevel& level);
    // Gives the element its kind.
    void NextKind(Element& element);
    bool ShouldDrawBonus();

    int32_t plainPicks = 0;
    Probability<int32_t> plainKinds;
    Probability<int32_t> bonusKinds;
    int32_t forcedBonusKind = BLAST_KIND_NONE;
    bool bonusSwitch = true;
    int32_t stepTime = 0;
    int32_t bonusBound = kBonusBound;
};

class BottomRow : public IStatesReceiver
{
public:
    static constexpr int32_t kColumns = 12;

    BottomRow();
    ~BottomRow() override = default;
    BottomRow(const BottomRow&) = delete;
    BottomRow& operator=(const BottomRow&) = delete;

    void OnStateEnter(NState*) override {}
    void OnStateFinished(NState* state) override;
    bool CanChangeState(NState*, NState*) override { return true; }
    virtual void Update(int32_t elapsedMs) { machine.Update(elapsedMs); }

    // A new element from the pool for the column, in row 14 at (32 column, 480).
    Element* CreateElement(int32_t column);
    // Twelve new elements; step count 0.
    void Refill();
    // The timer: state 1 for the step time.
    void Start();
    // At step 12 sends event 71, else one more step.
    void Tick();

    std::array<Element*, kColumns> elements{};
    int32_t stepCount = 0;
    ElementsPool* pool = nullptr; // not owned
    NStateMachine machine;
    BlastField* field = nullptr; // not owned
    BlastKindGenerator generator;
};

} // namespace Kit
