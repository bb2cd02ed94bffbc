/*
 * Finds which blocking item has to be dealt with first on the way from the reached part of a board
 * to a given cell. FirstBlockerOnWay has ReadBoard turn the board into a plain grid, in which a
 * blocker is named by its index in board.items, and lets FindWay search that grid for the way with
 * the fewest blockers. The index found is then turned back into an item, so the item list must not
 * change in between.
 */
#include "BotWay.h"

#include "game/BoardCell.h"
#include "game/LevelBoard.h"
#include "game/items/LevelItem.h"
#include "game/items/buildings/TransportBuilding.h"

#include <deque>
#include <limits>

namespace botway {

WayResult FindWay(const WayGrid& grid, int32_t row, int32_t column)
{
    WayResult result;
    if (row < 0 || row >= grid.rows || column < 0 || column >= grid.columns) return result;
    // A closed cell is neither reached nor open and holds no blocker; no way enters it.
    const auto closed = [](const WayCell& cell) { return !cell.reached && !cell.open && cell.blocker < 0; };
    if (closed(grid.At(row, column))) return result;

    // A search by cost 0 and 1 steps: 0 steps go to the front of the queue, 1 steps to its back.
    const size_t count = size_t(grid.rows) * size_t(grid.columns);
    // Only queued cells are expanded and those have a real cost, so 1 is never added to this
    // maximum.
    constexpr int32_t kUnseen = std::numeric_limits<int32_t>::max();
    std::vector<int32_t> cost(count, kUnseen);
    std::vector<int32_t> from(count, -1);
    std::deque<int32_t> queue;
    // Every reached cell is a start of cost 0. With none, the queue stays empty and no way is
    // found.
    for (size_t i = 0; i < count; ++i)
        if (grid.cells[i].reached) {
            cost[i] = 0;
            queue.push_back(int32_t(i));
        }
    const int32_t steps[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}}; // (row, column): left, up, right, down
    while (!queue.empty()) {
        const int32_t index = queue.front();
        queue.pop_front();
        const int32_t r = index / grid.columns, c = index % grid.columns;
        const WayCell& here = grid.cells[size_t(index)];
        for (const auto& step : steps) {
            const int32_t nr = r + step[0], nc = c + step[1];
            if (nr < 0 || nr >= grid.rows || nc < 0 || nc >= grid.columns) continue;
            const int32_t next = nr * grid.columns + nc;
            const WayCell& there = grid.cells[size_t(next)];
            if (closed(there)) continue;
            // Entering a blocker costs 1, moving on within the same one nothing. Open, blocker 3,
            // blocker 3, blocker 5 costs 1 + 0 + 1 = 2.
            const int32_t stepCost = there.blocker >= 0 && there.blocker != here.blocker ? 1 : 0;
            const int32_t total = cost[size_t(index)] + stepCost;
            // On equal cost the way found first stays. A cell may be queued again when a cheaper
            // way turns up.
            if (total >= cost[size_t(next)]) continue;
            cost[size_t(next)] = total;
            from[size_t(next)] = index;
            if (stepCost == 0)
                queue.push_front(next);
            else
                queue.push_back(next);
        }
    }

    const int32_t target = row * grid.columns + column;
    if (cost[size_t(target)] == kUnseen) return result;
    result.found = true;
    result.cost = cost[size_t(target)];
    // Back from the target to a reached cell; the last blocker met is the first on the way.
    for (int32_t at = target; at >= 0; at = from[size_t(at)]) {
        const WayCell& cell = grid.cells[size_t(at)];
        // Stops before the blocker is read, so one standing on a reached cell does not count.
        if (cell.reached) break;
        // Overwritten on the way back: meeting 5 and then 3 leaves 3, the one nearest the reached
        // area.
        if (cell.blocker >= 0) result.blocker = cell.blocker;
    }
    return result;
}

bool IsBlocker(const Kit::LevelItem& item)
{
    // For a station CanOrderWork alone decides; the enabled and active checks below are for other
    // items.
    if (const auto* station = dynamic_cast<const Kit::TransportBuilding*>(&item))
        return station->CanOrderWork();
    if (!item.enabled || !item.IsActive()) return false;
    return item.kind == "OBSTACLE" || item.kind == "TREE" || item.kind == "BRIDGE" || item.kind == "RESOURCE";
}

WayGrid ReadBoard(Kit::LevelBoard& board, const Kit::LevelItem* target)
{
    WayGrid grid;
    grid.rows = board.rows;
    grid.columns = board.columns;
    grid.cells.resize(size_t(grid.rows) * size_t(grid.columns));
    // Each item's number in the item list, and whether it blocks; looked up once per item.
    std::vector<std::pair<const Kit::LevelItem*, int32_t>> blockers;
    for (size_t i = 0; i < board.items.size(); ++i)
        if (board.items[i] && IsBlocker(*board.items[i]))
            blockers.emplace_back(board.items[i].Get(), int32_t(i));
    // Gives -1 for an item that does not block, the same value FindWay reads as no blocker.
    const auto blockerNumber = [&](const Kit::LevelItem* item) {
        for (const auto& [blocker, number] : blockers)
            if (blocker == item) return number;
        return int32_t(-1);
    };
    const bool targetBlocks = target && blockerNumber(target) >= 0;
    for (int32_t r = 0; r < grid.rows; ++r)
        for (int32_t c = 0; c < grid.columns; ++c) {
            WayCell& cell = grid.At(r, c);
            cell.reached = board.waveChecker.IsReached(r, c);
            // GetCell takes the column first, while the grid and the wave checker take the row
            // first.
            const Kit::SharedPtr<BoardCell> boardCell = board.GetCell(c, r);
            if (!boardCell) continue;
            const Kit::LevelItem* item = boardCell->item.Get();
            switch (boardCell->kind) {
            case CellFree:
            case CellStation:
                cell.open = true;
                break;
            case CellItem:
            case CellItemOnBlocked:
            case CellStationOnBlocked:
                if (!item) break;
                cell.blocker = blockerNumber(item);
                // Opens the cells of a target that does not block, as the way could not end on
                // them otherwise. A blocking target can already be entered at its cost.
                if (item == target && !targetBlocks) cell.open = true;
                break;
            default:
                break;
            }
        }
    return grid;
}

Kit::SharedPtr<Kit::LevelItem> FirstBlockerOnWay(Kit::LevelBoard& board, const Kit::LevelItem* target,
                                                 int32_t row, int32_t column)
{
    const WayResult way = FindWay(ReadBoard(board, target), row, column);
    // Empty both when there is no way and when the way is free, so a caller cannot tell the two
    // apart. The result may be the target itself if it blocks.
    if (!way.found || way.blocker < 0 || size_t(way.blocker) >= board.items.size()) return {};
    return board.items[size_t(way.blocker)];
}

} // namespace botway
