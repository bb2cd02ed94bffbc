// The board's draw order: one list of items per board row and one list of workers, slotted into
// the rows they stand on while the items are drawn.
#pragma once

#include "game/BaseElement.h"

#include "tavro/SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kit {

class Graphics;
class LevelBoard;

class ItemsContainer
{
public:
    // Empties the container and makes one empty list per board row.
    void Reset(int32_t rowCount, LevelBoard* owner);
    // Empties the worker list and every row list, then drops the row lists.
    void Clear();
    // Workers ("WORKER", "BUILDER", a bare unit "_base_unit_") go to the worker list, items to the list of their draw row;
    // an item whose draw row lies outside the board is not listed. An empty pointer throws.
    void Add(const SharedPtr<BaseElement>& element);
    // Takes the element out of whichever list holds it (every row is searched, so an item whose
    // draw row changed is still found).
    void Remove(const BaseElement* element);
    bool Contains(const BaseElement* element) const;
    // Plain false: the workers are slotted into the rows they stand on; row by row every element but
    // bridges and ground obstacles is drawn, the selection right after the hovered item; then the
    // overlay pass of every row; the workers leave the rows again. Plain true: the plain pass of
    // every element but ground obstacles, no workers, selection or overlays.
    void Draw(Graphics& g, bool plain);
    // The valley screen's passes: the ground obstacles, or everything else with the workers.
    void DrawSimple(Graphics& g, bool ground);
    // Every item's click box outlined in red.
    void DrawHitAreas(Graphics& g);
    void DrawGroundObstacles(Graphics& g);
    void DrawBridges(Graphics& g);

    size_t GetRowCount() const { return rows.size(); }
    size_t GetUnitCount() const { return units.size(); }

    std::vector<std::vector<SharedPtr<BaseElement>>> rows;
    std::vector<SharedPtr<BaseElement>> units;
    LevelBoard* board = nullptr; // not owned

private:
    // The row a worker is drawn in: its cell row, or the nearest row of the board.
    size_t UnitRow(const BaseElement& unit) const;
    void SlotUnits();
    void UnslotUnits();
};

} // namespace Kit
