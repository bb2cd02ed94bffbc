/*
 * Keeps the board's items in one list per row and draws the rows in rising order, so later rows
 * cover earlier ones. Workers stay in a list of their own; SlotUnits appends them to the rows for
 * a single drawing pass and UnslotUnits takes them off again. Reset has to come before Add,
 * because an item finds no row to go into until the row lists exist.
 */
#include "game/items/ItemsContainer.h"

#include "game/LevelBoard.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <algorithm>

namespace Kit {

namespace detail {
namespace {

bool IsUnit(const BaseElement& element)
{
    return element.kind == "WORKER" || element.kind == "BUILDER" || element.kind == "_base_unit_";
}

bool IsGroundObstacle(const BaseElement& element)
{
    return element.templateType == "obstacle" &&
           (element.templateSubtype == "swamp" || element.templateSubtype == "crack" ||
            element.templateSubtype == "sands");
}

bool EraseFrom(std::vector<SharedPtr<BaseElement>>& list, const BaseElement* element)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.Get() == element; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

} // namespace
} // namespace detail

void ItemsContainer::Reset(int32_t rowCount, LevelBoard* owner)
{
    Clear();
    board = owner;
    // A negative count becomes 0 here; cast straight to size_t it would ask for an enormous number
    // of rows.
    rows.assign(size_t(std::max(rowCount, 0)), {});
}

void ItemsContainer::Clear()
{
    units.clear();
    for (auto& row : rows)
        row.clear();
    rows.clear();
}

void ItemsContainer::Add(const SharedPtr<BaseElement>& element)
{
    if (!element) throw yasper::NullPointerException();
    if (detail::IsUnit(*element)) {
        units.push_back(element);
        return;
    }
    // The draw row is read once, on adding. An item whose draw row changes later stays in its old
    // list until it is removed and added again.
    std::pair<int32_t, int32_t> cell;
    element->GetDrawCell(cell);
    if (cell.first < 0 || size_t(cell.first) >= rows.size()) return;
    rows[size_t(cell.first)].push_back(element);
}

void ItemsContainer::Remove(const BaseElement* element)
{
    if (!element) throw yasper::NullPointerException();
    if (detail::EraseFrom(units, element)) return;
    for (auto& row : rows)
        if (detail::EraseFrom(row, element)) return;
}

bool ItemsContainer::Contains(const BaseElement* element) const
{
    auto holds = [&](const std::vector<SharedPtr<BaseElement>>& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.Get() == element; });
    };
    if (holds(units)) return true;
    return std::any_of(rows.begin(), rows.end(), holds);
}

size_t ItemsContainer::UnitRow(const BaseElement& unit) const
{
    if (unit.cellRow < 0) return 0;
    // With 10 rows, a worker on row 12 is drawn in row 9. The subtraction needs at least one row,
    // which both callers check first.
    return std::min(size_t(unit.cellRow), rows.size() - 1);
}

void ItemsContainer::SlotUnits()
{
    if (rows.empty()) return;
    for (auto& unit : units)
        rows[UnitRow(*unit)].push_back(unit);
}

// Takes one entry off the back of a row for each worker standing there. This removes the right
// entries only if no worker has changed its row and no row list has changed since SlotUnits; the
// order among workers of one row does not matter.
void ItemsContainer::UnslotUnits()
{
    if (rows.empty()) return;
    for (auto& unit : units) {
        auto& row = rows[UnitRow(*unit)];
        if (!row.empty()) row.pop_back();
    }
}

void ItemsContainer::Draw(Graphics& g, bool plain)
{
    // The plain pass returns before the workers are slotted in, which is what keeps them out of
    // it. Bridges are drawn here, unlike in the full pass.
    if (plain) {
        for (auto& row : rows)
            for (auto& element : row)
                if (!detail::IsGroundObstacle(*element)) element->DrawPlain(g);
        return;
    }
    SlotUnits();
    const BaseElement* hovered = board ? board->GetHoveredItem().Get() : nullptr;
    std::vector<SharedPtr<BaseElement>> copy;
    for (auto& row : rows) {
        // The loop walks a copy, so its iterators stay valid and its elements stay alive even if a
        // draw call alters the row.
        copy = row;
        for (auto& element : copy) {
            if (element->templateType != "bridge" && !detail::IsGroundObstacle(*element)) element->Draw(g);
            // This test stands apart from the drawing test, so a hovered bridge or ground obstacle
            // still gets its selection although its body is skipped here.
            if (hovered && element.Get() == hovered) board->DrawSelection(&g);
        }
    }
    // A second loop over the rows puts the overlays above every body; drawn in the first loop,
    // they would be covered by items of later rows.
    for (auto& row : rows) {
        copy = row;
        for (auto& element : copy)
            element->DrawOverlay(g);
    }
    UnslotUnits();
}

void ItemsContainer::DrawSimple(Graphics& g, bool ground)
{
    if (ground) {
        DrawGroundObstacles(g);
        return;
    }
    SlotUnits();
    for (auto& row : rows)
        for (auto& element : row)
            if (!detail::IsGroundObstacle(*element)) element->Draw(g);
    UnslotUnits();
}

void ItemsContainer::DrawHitAreas(Graphics& g)
{
    g.PushState();
    g.SetColor(Color(255, 0, 0));
    // The centre minus the half size gives the top left corner: centre 100 and half width 20 give
    // a box from 80, 40 wide. Workers are not slotted in, so they get no box.
    for (auto& row : rows)
        for (auto& element : row)
            g.DrawRect(element->centerX - element->halfWidth, element->centerY - element->halfHeight,
                       2 * element->halfWidth, 2 * element->halfHeight);
    g.PopState();
}

void ItemsContainer::DrawGroundObstacles(Graphics& g)
{
    for (auto& row : rows)
        for (auto& element : row)
            if (detail::IsGroundObstacle(*element)) element->Draw(g);
}

void ItemsContainer::DrawBridges(Graphics& g)
{
    for (auto& row : rows)
        for (auto& element : row)
            if (element->templateType == "bridge") element->Draw(g);
}

} // namespace Kit
