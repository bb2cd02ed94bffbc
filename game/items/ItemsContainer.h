// The board's draw registry: one list of items per board row and one list of workers.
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
    // Empties the worker list and every row list (the rows stay).
    void Clear();
    // Workers ("WORKER", "BUILDER") go to the worker list, items to the list of their draw row;
    // an item whose draw row lies outside the board is not listed.
    void Add(const SharedPtr<BaseElement>& element);
    // Takes the element out of whichever list holds it.
    void Remove(const BaseElement* element);
    bool Contains(const BaseElement* element) const;
    // Items row by row (bridges and ground obstacles excepted), then the workers; in the normal
    // draw the board's selection follows the hovered item.
    void Draw(Graphics& g, bool snapshot);
    // Every item's click box outlined in red.
    void DrawBounds(Graphics& g);
    void DrawGroundObstacles(Graphics& g);
    void DrawBridges(Graphics& g);

    size_t GetRowCount() const { return rows.size(); }
    size_t GetUnitCount() const { return units.size(); }

    std::vector<std::vector<SharedPtr<BaseElement>>> rows;
    std::vector<SharedPtr<BaseElement>> units;
    LevelBoard* board = nullptr; // not owned
};

} // namespace Kit
