/*
 * Runs the collapse after a removal as a chain of timed states. State 1 settles the grid at once,
 * state 2 lets the pixels fall after it, and state 3 slides whole columns toward the middle. The
 * grid and each element's row and column hold the destination, while x and y catch up step by
 * step, so an element is moving as long as the two disagree. States 2 and 3 set themselves again
 * until nothing moves.
 */
#include "game/blast/FallController.h"

#include "game/blast/BlastField.h"
#include "game/blast/BlastRandom.h"
#include "game/blast/Element.h"

#include "tavro/NState.h"

namespace Kit {

FallController::FallController() { machine.SetReceiver(this); }

Element* FallController::At(int32_t row, int32_t column) const
{
    if (!grid || !grid->Inside(row, column)) return nullptr;
    return grid->At(row, column);
}

bool FallController::AtRest(const Element* element) const
{
    const auto cell = element->GetCellFromPosition(Element::Rounding::Down);
    return cell.first == element->row && cell.second == element->column;
}

void FallController::Start()
{
    busy = true;
    machine.SetState(1, BlastField::kFallDelayMs);
}

// Searches the columns from the left and each one from the bottom up. Setting moving here is what
// lets state 3 do its work later, even if no column has to slide.
std::pair<int32_t, int32_t> FallController::FindHole()
{
    for (int32_t c = 0; c < kColumns; ++c)
        for (int32_t r = kLastPlayRow; r >= 0; --r) {
            if (At(r, c)) continue;
            for (int32_t above = r - 1; above >= 0; --above)
                if (At(above, c)) {
                    moving = true;
                    return {r, c};
                }
            break; // the lowest empty cell has nothing above it
        }
    return {-1, -1};
}

// Changes the grid only: the caller must update the element's row or column. The target cell is
// overwritten, so it has to be empty. An empty source yields null.
Element* FallController::MoveCell(int32_t row, int32_t column, int32_t rowStep, int32_t columnStep)
{
    if (!grid || !grid->Inside(row, column) || !grid->Inside(row + rowStep, column + columnStep)) return nullptr;
    Element* element = grid->At(row, column);
    grid->At(row + rowStep, column + columnStep) = element;
    grid->At(row, column) = nullptr;
    return element;
}

// Each pass goes from the bottom up, so a piece can follow the one beneath it in the same pass.
// With 12 and 13 empty, pieces in rows 11 and 10 go to 12 and 11, then to 13 and 12; a third pass
// moves nothing and ends the loop.
void FallController::DropColumn(int32_t column)
{
    bool any = true;
    while (any) {
        any = false;
        for (int32_t r = kLastPlayRow - 1; r >= 0; --r) {
            if (!At(r, column) || At(r + 1, column)) continue;
            if (Element* element = MoveCell(r, column, 1, 0)) {
                element->row = r + 1;
                any = true;
            }
        }
    }
}

// Judges the target column by its bottom cell alone. This holds only after the columns have been
// dropped, when an empty bottom cell means an empty column.
bool FallController::ShiftColumn(int32_t column, int32_t direction)
{
    const int32_t target = column + direction;
    if (target < 0 || target >= kColumns || At(kLastPlayRow, target)) return false;
    for (int32_t r = kLastPlayRow; r >= 0; --r)
        if (Element* element = MoveCell(r, column, 0, direction)) {
            if (element) element->column = target;
        }
    return true;
}

void FallController::CompactBottomRow()
{
    bool any = true;
    while (any) {
        any = false;
        // With columns 2 and 3 filled and 4 and 5 empty, the first pass moves them to 3 and 4, the
        // second to 4 and 5. Going from the middle outward frees each place before the next column
        // needs it.
        for (int32_t c = 4; c >= 0; --c)
            if (At(kLastPlayRow, c) && !At(kLastPlayRow, c + 1) && ShiftColumn(c, 1)) {
                moving = true;
                any = true;
            }
    }
    any = true;
    while (any) {
        any = false;
        for (int32_t c = 7; c <= 11; ++c)
            if (At(kLastPlayRow, c) && !At(kLastPlayRow, c - 1) && ShiftColumn(c, -1)) {
                moving = true;
                any = true;
            }
    }
}

bool FallController::FallStep()
{
    bool any = false;
    for (int32_t r = 0; r <= kLastPlayRow; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            Element* element = At(r, c);
            if (!element || AtRest(element)) continue;
            any = true;
            element->y += kStep;
            // A step of 25 rarely lands on a multiple of 32, so reaching or passing the row snaps
            // to it. A fall from 320 to row 12 goes 345, 370, 395 and is then set to 384.
            if (element->GetCellFromPosition(Element::Rounding::Down).first >= element->row) {
                element->x = float(element->column * 32);
                element->y = float(element->row * 32);
            }
            element->SyncEffect();
        }
    return any;
}

// Columns nearer the middle step first, which opens the gap the next one needs. With columns at x
// = 96 and 64, the first goes to 121, leaving a gap of 25, so the second may follow to 89.
bool FallController::SlideLeftHalfStep()
{
    bool any = false;
    for (int32_t c = 5; c >= 0; --c) {
        Element* bottom = At(kLastPlayRow, c);
        if (!bottom || AtRest(bottom)) continue;
        float gap = 100.0f;
        // The gap of 100 stands for a free way: column 5 has nothing to wait for, nor has a column
        // whose neighbour is missing or already at rest.
        if (c != 5) {
            const Element* neighbour = At(kLastPlayRow, c + 1);
            if (neighbour && !AtRest(neighbour)) gap = neighbour->x - (bottom->x + 32.0f);
        }
        if (gap <= 1.0f) continue;
        for (int32_t r = kLastPlayRow; r >= 0; --r) {
            Element* element = At(r, c);
            // A dropped column has no holes, so the first empty cell ends it.
            if (!element) break;
            element->x += kStep;
            if (AtRest(element)) {
                element->x = float(element->column * 32);
                element->y = float(element->row * 32);
            }
            element->SyncEffect();
            any = true;
        }
    }
    return any;
}

bool FallController::SlideRightHalfStep()
{
    bool any = false;
    for (int32_t c = 6; c < kColumns; ++c) {
        Element* bottom = At(kLastPlayRow, c);
        if (!bottom) continue;
        // Leftward moves need the column rounded up. On the way from 224 to column 6 (x = 192),
        // 199 rounded down would already count as column 6 and snap 7 pixels early; rounded up it
        // is still 7.
        const auto cell = bottom->GetCellFromPosition(Element::Rounding::Up);
        if (cell.first == bottom->row && cell.second == bottom->column) continue;
        float gap = 100.0f;
        if (c != 6) {
            const Element* neighbour = At(kLastPlayRow, c - 1);
            if (neighbour) {
                const auto n = neighbour->GetCellFromPosition(Element::Rounding::Up);
                if (n.first != neighbour->row || n.second != neighbour->column)
                    gap = bottom->x - (neighbour->x + 32.0f);
            }
        }
        if (gap <= 1.0f) continue;
        for (int32_t r = kLastPlayRow; r >= 0; --r) {
            Element* element = At(r, c);
            if (!element) break;
            element->x -= kStep;
            const auto now = element->GetCellFromPosition(Element::Rounding::Up);
            if (now.first == element->row && now.second == element->column) {
                element->x = float(element->column * 32);
                element->y = float(element->row * 32);
            }
            element->SyncEffect();
            any = true;
        }
    }
    return any;
}

void FallController::OnStateFinished(NState* state)
{
    if (!state) return;
    switch (state->id) {
    case 1:
        moved = false;
        // Each drop closes all holes of its column, so the search finds another column or ends
        // with -1.
        for (auto hole = FindHole(); hole.first >= 0; hole = FindHole())
            DropColumn(hole.second);
        machine.SetState(2, 1);
        break;
    case 2:
        // Cleared at the first fall step, so busy covers the delay and the settling of the grid,
        // not the whole animation.
        busy = false;
        if (FallStep()) {
            moved = true;
            machine.SetState(2, 5);
        } else {
            // Columns are shifted only once all falls are done, because the slides compare both
            // coordinates with the target cell.
            CompactBottomRow();
            machine.SetState(3, 1);
        }
        break;
    case 3: {
        // Neither a hole nor a column to shift was found, so the chain ends here.
        if (!moving) return;
        const bool left = SlideLeftHalfStep();
        const bool right = SlideRightHalfStep();
        if (left || right) {
            moved = true;
            machine.SetState(3, 5);
            return;
        }
        moving = false;
        if (moved) BlastPlaySound("slided");
        if (field) field->RefreshHover();
        break;
    }
    default:
        break;
    }
}

} // namespace Kit
