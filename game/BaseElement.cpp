/*
 * Keeps an element's cells and tests clicks against its box. SetCell moves the draw cell along
 * with the cell, while SetCenterCell changes neither; HitTest reads the squared half sizes, so
 * these must be filled in beforehand.
 */
#include "game/BaseElement.h"

namespace Kit {

void BaseElement::GetDrawCell(std::pair<int32_t, int32_t>& cell) const
{
    cell = {drawRow, drawColumn};
}

void BaseElement::SetCell(int32_t column, int32_t row)
{
    cellColumn = column;
    cellRow = row;
    drawRow = row;
    drawColumn = column;
}

void BaseElement::SetCenterCell(int32_t column, int32_t row)
{
    centreColumn = column;
    centreRow = row;
}

bool BaseElement::HitTest(int32_t x, int32_t y) const
{
    // Squares of 33-bit distances fit in 64 unsigned bits: a point far from the box never overflows.
    auto inside = [](int32_t p, int32_t centre, int32_t limitSq) {
        int64_t d = int64_t{p} - centre;
        uint64_t a = static_cast<uint64_t>(d < 0 ? -d : d);
        // A limit of 400 accepts a distance of 19 and refuses 20; a limit of 0 or less refuses
        // everything.
        return limitSq > 0 && a * a < static_cast<uint64_t>(limitSq);
    };
    return inside(x, centerX, halfWidthSq) && inside(y, centerY, halfHeightSq);
}

void BaseElement::Draw(Graphics&) {}
void BaseElement::DrawPlain(Graphics&) {}
void BaseElement::DrawOverlay(Graphics&) {}

} // namespace Kit
