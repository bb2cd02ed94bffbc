// Closes the gaps a removal leaves: elements drop in their columns, then whole columns slide
// toward the middle (the left half toward column 5, the right half toward column 6).
#pragma once

#include "game/blast/BlastContainers.h"

#include "tavro/IStatesReceiver.h"
#include "tavro/NStateMachine.h"

#include <cstdint>
#include <utility>

namespace Kit {

class BlastField;
class Element;

class FallController : public IStatesReceiver
{
public:
    static constexpr int32_t kColumns = 12;
    static constexpr int32_t kLastPlayRow = 13;
    static constexpr float kStep = 25.0f;

    FallController();
    ~FallController() override = default;
    FallController(const FallController&) = delete;
    FallController& operator=(const FallController&) = delete;

    void OnStateEnter(NState*) override {}
    void OnStateFinished(NState* state) override;
    bool CanChangeState(NState*, NState*) override { return true; }

    // busy, then state 1 after the field's fall delay (150 ms).
    void Start();
    // (row, column) of the first column's lowest empty play cell with an element above; moving.
    std::pair<int32_t, int32_t> FindHole();
    void DropColumn(int32_t column);
    void CompactBottomRow();
    bool ShiftColumn(int32_t column, int32_t direction);
    Element* MoveCell(int32_t row, int32_t column, int32_t rowStep, int32_t columnStep);
    bool FallStep();
    bool SlideLeftHalfStep();
    bool SlideRightHalfStep();

    BlastField* field = nullptr;       // not owned
    Field2D<Element*>* grid = nullptr; // not owned
    bool moved = false;
    NStateMachine machine;
    bool moving = false;
    bool busy = false;

private:
    Element* At(int32_t row, int32_t column) const;
    bool AtRest(const Element* element) const;
};

} // namespace Kit
