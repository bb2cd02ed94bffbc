// The scripted player's way search: from the cells the last flood reached to a target cell,
// across as few blockers as possible, and the first blocker on that way.
#pragma once

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Kit {
class LevelBoard;
class LevelItem;
} // namespace Kit

namespace botway {

// One cell as the search sees it.
struct WayCell
{
    bool reached = false; // the last flood reached it (a start of the search)
    bool open = false;    // free ground, or a cell of the target: entered at no cost
    int32_t blocker = -1; // the blocker standing on it (its number), or -1
};

// The board's cells, row by row. A cell neither reached, open nor of a blocker is closed.
struct WayGrid
{
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<WayCell> cells;

    WayCell& At(int32_t row, int32_t column) { return cells[size_t(row) * size_t(columns) + size_t(column)]; }
    const WayCell& At(int32_t row, int32_t column) const
    {
        return cells[size_t(row) * size_t(columns) + size_t(column)];
    }
};

struct WayResult
{
    bool found = false;   // some way leads to the target cell
    int32_t cost = 0;     // the blockers entered on the cheapest way
    int32_t blocker = -1; // the first of them, or -1 when the way crosses none
};

// The cheapest way from any reached cell to (row, column) through the four side neighbours, in
// the flood's order (left, up, right, down): open and reached cells cost 0, stepping into a
// blocker's cell from a cell that is not of the same blocker costs 1, closed cells are never
// entered. A target outside the grid, or on a closed cell, has no way.
WayResult FindWay(const WayGrid& grid, int32_t row, int32_t column);

// An item the bot may clear out of the way: an enabled, active obstacle, tree, bridge or resource
// item, or a transport station that can still be built or upgraded.
bool IsBlocker(const Kit::LevelItem& item);

// The running board as the search sees it: the flood's reached cells; free ground and working
// stations on free ground open; the cells of blockers numbered by the blocker's place in the
// board's item list; the target item's own cells open (unless it is a blocker itself). The
// target may be empty (a road section's cell).
WayGrid ReadBoard(Kit::LevelBoard& board, const Kit::LevelItem* target);

// The first blocker on the cheapest way from the reached cells to the cell, or empty when there
// is no way or the way crosses no blocker.
Kit::SharedPtr<Kit::LevelItem> FirstBlockerOnWay(Kit::LevelBoard& board, const Kit::LevelItem* target,
                                                 int32_t row, int32_t column);

} // namespace botway
