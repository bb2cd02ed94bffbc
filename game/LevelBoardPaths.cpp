// Path finding over the board's cells (the board is the solver's graph) and the accessibility
// flood from the castle (the board is the wave checker's grid).
#include "game/LevelBoard.h"

#include "game/items/buildings/Building.h"

#include "tavro/FastMath.h"

#include <cfloat>

namespace Kit {

namespace detail {
namespace {

// Answers the path solver's questions about the grid and runs searches with it, treating each cell
// as a state numbered row * columns + column. A search sets its flags, calls Solve, which calls
// back into LeastCostEstimate and AdjacentCost, then turns the states back into row and column
// pairs and clears the flags. The searches share the path and solverPath members, so a returned
// path lasts only until the next search. Separately, RecomputeAccessibility lets the wave checker
// flood the grid through GetStartCell, IsPassable, IsBlocked and GetItemAt.
struct Step
{
    int32_t dc;
    int32_t dr;
    float cost;
};

// The eight neighbours in the search's order, as (column change, row change).
const Step kSteps[8] = {{1, 0, 1.0f},  {1, 1, 1.41f},   {0, 1, 1.0f},  {-1, 1, 1.41f},
                        {-1, 0, 1.0f}, {-1, -1, 1.41f}, {0, -1, 1.0f}, {1, -1, 1.41f}};

} // namespace
} // namespace detail

float LevelBoard::LeastCostEstimate(std::uintptr_t stateStart, std::uintptr_t stateEnd)
{
    // A width of at least 1 avoids dividing by zero on a board without columns.
    const auto width = std::uintptr_t(columns > 0 ? columns : 1);
    const int64_t dr = int64_t(stateStart / width) - int64_t(stateEnd / width);
    const int64_t dc = int64_t(stateStart % width) - int64_t(stateEnd % width);
    // Straight-line distance in cells. With 10 columns, states 23 and 57 are (2, 3) and (5, 7), so
    // the changes are 3 and 4 and the estimate is about 5.
    return FastSqrt(float(dr * dr + dc * dc));
}

void LevelBoard::AdjacentCost(std::uintptr_t state, std::vector<micropather::StateCost>* adjacent)
{
    // The same answers as IsPassable for each step, with every neighbour's cell read once: the side
    // cells of a diagonal step are the two straight neighbours beside it in the step order.
    const auto width = std::uintptr_t(columns > 0 ? columns : 1);
    const int32_t row = int32_t(state / width);
    const int32_t column = int32_t(state % width);
    const bool byFlags = passAnyGround || passResources;
    // Two answers are kept for each straight neighbour: enterable decides whether the step itself
    // may be taken, walkable whether the neighbour lets a diagonal step pass beside it. A cell
    // open only through the flags can be entered but does not open a diagonal.
    bool walkable[8];
    bool enterable[8];
    // Even entries of the step table are straight steps and odd ones diagonal. The straight ones
    // have to be done first, because the second loop reads their results.
    for (int k = 0; k < 8; k += 2) {
        const detail::Step& step = detail::kSteps[k];
        const int32_t toRow = row + step.dr;
        const int32_t toColumn = column + step.dc;
        if (!InGrid(toRow, toColumn)) {
            walkable[k] = enterable[k] = false;
            continue;
        }
        const int32_t index = toRow * columns + toColumn;
        walkable[k] = IsCellWalkable(index);
        enterable[k] = walkable[k] || (byFlags && IsCellPassableByFlags(index));
    }
    for (int k = 1; k < 8; k += 2) {
        const detail::Step& step = detail::kSteps[k];
        const int32_t toRow = row + step.dr;
        const int32_t toColumn = column + step.dc;
        // A diagonal is refused only when both cells beside it are closed. Step 1 (right and down)
        // looks at steps 0 and 2; step 7 looks at 6 and, through the modulo, at 0.
        if (!InGrid(toRow, toColumn) || (!walkable[k - 1] && !walkable[(k + 1) % 8])) {
            enterable[k] = false;
            continue;
        }
        const int32_t index = toRow * columns + toColumn;
        enterable[k] = IsCellWalkable(index) || (byFlags && IsCellPassableByFlags(index));
    }
    for (int k = 0; k < 8; ++k) {
        const detail::Step& step = detail::kSteps[k];
        // The number is computed for neighbours off the grid too and may then name a wrong cell:
        // with 10 columns, stepping left from state 20 gives 19, the end of the row above. Such a
        // step always carries FLT_MAX, the solver's mark for a step that cannot be taken.
        const std::uintptr_t next = std::uintptr_t(int64_t(row + step.dr) * columns + column + step.dc);
        adjacent->push_back({next, enterable[k] ? step.cost : FLT_MAX});
    }
}

bool LevelBoard::IsPassable(int32_t row, int32_t column, int32_t dc, int32_t dr, int32_t toRow, int32_t toColumn)
{
    if (!InGrid(toRow, toColumn)) return false;
    // From row 2, column 3, a step of (1, 1) passes beside (3, 3) and (2, 4); one open side is
    // enough.
    if (dc != 0 && dr != 0) {
        // Both side cells lie in the grid when the start and the neighbour do.
        const bool sideRowBlocked = IsCellBlocked((row + dr) * columns + column);
        const bool sideColumnBlocked = IsCellBlocked(row * columns + column + dc);
        if (sideRowBlocked && sideColumnBlocked) return false;
    }
    const int32_t index = toRow * columns + toColumn;
    return IsCellWalkable(index) || IsCellPassableByFlags(index);
}

const std::vector<LevelBoard::Cell>& LevelBoard::FindPath(bool crossResources, int32_t toRow, int32_t toColumn,
                                                          int32_t fromRow, int32_t fromColumn,
                                                          const SharedPtr<LevelItem>& target)
{
    pathTarget = target;
    passResources = crossResources;
    path.clear();
    solverPath.clear();
    // The destination comes before the start in the argument list. Ends off the grid are never
    // given to the solver, whose callbacks count on valid states; the path is then empty.
    if (InGrid(toRow, toColumn) && InGrid(fromRow, fromColumn)) {
        float cost = 0.0f;
        const int result = pathSolver->Solve(std::uintptr_t(fromRow * columns + fromColumn),
                                             std::uintptr_t(toRow * columns + toColumn), &solverPath, &cost);
        // Any other result leaves the path empty, which is how callers recognise an unreachable
        // goal.
        if (result == micropather::PathSolver::SOLVED) {
            for (std::uintptr_t state : solverPath)
                path.emplace_back(int32_t(state / std::uintptr_t(columns)), int32_t(state % std::uintptr_t(columns)));
        }
    }
    // The flag belongs to this search alone; left on, it would let later searches and passability
    // tests cross resources.
    passResources = false;
    return path;
}

const std::vector<LevelBoard::Cell>& LevelBoard::FindPathToItem(bool crossResources,
                                                                const SharedPtr<BaseElement>& unit,
                                                                const SharedPtr<LevelItem>& item)
{
    const BaseElement& worker = *unit;
    const LevelItem& goal = *item;
    pathTarget = item;
    passResources = crossResources;
    path.clear();
    solverPath.clear();
    // The goal is the item's centre cell, not its placement cell as in FindNearestItem.
    if (InGrid(worker.cellRow, worker.cellColumn) && InGrid(goal.centreRow, goal.centreColumn)) {
        float cost = 0.0f;
        const int result =
            pathSolver->Solve(std::uintptr_t(worker.cellRow * columns + worker.cellColumn),
                              std::uintptr_t(goal.centreRow * columns + goal.centreColumn), &solverPath, &cost);
        if (result == micropather::PathSolver::SOLVED) {
            for (std::uintptr_t state : solverPath) {
                const int32_t row = int32_t(state / std::uintptr_t(columns));
                const int32_t column = int32_t(state % std::uintptr_t(columns));
                path.emplace_back(row, column);
                // Tested after the cell is added, so the path ends on the first cell the item
                // holds. If the item covers the last three cells of the solution, the last two are
                // dropped. A worker already standing on the item gets a path of that one cell.
                if (cells[state]->item == item) break;
            }
        }
    }
    passResources = false;
    return path;
}

ResourceAmounts LevelBoard::GetStationCostOnPath(const SharedPtr<LevelItem>& item)
{
    const LevelItem& goal = *item;
    path.clear();
    solverPath.clear();
    // The way is searched as if all ground could be crossed, to learn what stands between the
    // start cell and the item. This overwrites the path a previous FindPath returned.
    passAnyGround = true;
    int startRow = 0, startColumn = 0;
    GetStartCell(startRow, startColumn);
    if (InGrid(startRow, startColumn) && InGrid(goal.centreRow, goal.centreColumn)) {
        float cost = 0.0f;
        const int result =
            pathSolver->Solve(std::uintptr_t(startRow * columns + startColumn),
                              std::uintptr_t(goal.centreRow * columns + goal.centreColumn), &solverPath, &cost);
        if (result == micropather::PathSolver::SOLVED) {
            for (std::uintptr_t state : solverPath) {
                const BoardCell& cell = *cells[state];
                // Here the path collects only cells that hold something, and stops before the
                // goal's own cells.
                if (!cell.item) continue;
                if (cell.item == item) break;
                path.emplace_back(int32_t(state / std::uintptr_t(columns)), int32_t(state % std::uintptr_t(columns)));
            }
        }
    }
    passAnyGround = false;

    std::vector<SharedPtr<LevelItem>> crossed;
    for (const Cell& cell : path) {
        SharedPtr<LevelItem> onCell = GetCellItem(cell.first, cell.second);
        // An item spanning several successive cells is counted once. Only the last entry is
        // compared, so cells of items X, X, Y, X give X, Y, X.
        if (crossed.empty() || !(crossed.back() == onCell)) crossed.push_back(onCell);
    }
    ResourceAmounts sum;
    for (const auto& crossedItem : crossed) {
        if (!crossedItem) continue;
        // A building adds its needs only if it is a boat or balloon station still at the place
        // stage and idle; the rest add nothing. Items that are not buildings count whenever they
        // are idle.
        if (crossedItem->templateType == "building") {
            const auto* building = dynamic_cast<const Building*>(crossedItem.Get());
            const bool station =
                crossedItem->templateSubtype == "boatstation" || crossedItem->templateSubtype == "balloonstation";
            if (building && station && building->status == BuildingPlace && building->GetState() == BuildingStateIdle)
                sum.Add(crossedItem->baseNeeds);
        } else if (crossedItem->IsIdle()) {
            sum.Add(crossedItem->baseNeeds);
        }
    }
    return sum;
}

void LevelBoard::GetStartCell(int& row, int& column)
{
    if (unitsManager) {
        row = unitsManager->startRow;
        column = unitsManager->startColumn;
    } else {
        row = 0;
        column = 0;
    }
}

bool LevelBoard::IsPassable(int row, int column)
{
    // The flood passes free cells and working stations on open ground; a station on blocked ground
    // stops it.
    return IsCellKind(row, column, CellFree) || IsCellKind(row, column, CellStation);
}

bool LevelBoard::IsBlocked(int row, int column)
{
    return !IsPassable(row, column);
}

IWaveItem* LevelBoard::GetItemAt(int row, int column)
{
    SharedPtr<BoardCell> cell = GetCell(column, row);
    if (!cell || !cell->item) return nullptr;
    // The pointer is borrowed: the cell keeps ownership, so it must not be held after the item is
    // removed.
    return cell->item.Get();
}

void LevelBoard::RecomputeAccessibility()
{
    // All marks are cleared before the flood, or an item cut off since the last run would stay
    // marked as reached.
    for (const auto& item : items)
        item->OnWaveReached(false);
    waveChecker.Run();
}

} // namespace Kit
