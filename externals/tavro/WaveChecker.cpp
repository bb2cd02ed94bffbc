/*
 * Floods a grid outwards from the board's start cell, one ring of cells at a time. Run clears the
 * old result, visits the start cell, then calls ExpandWave until a ring adds nothing. Visit marks
 * passable cells and notifies the items on blocked ones.
 */
#include "tavro/WaveChecker.h"

#include <algorithm>

namespace Kit {

WaveChecker::WaveChecker() = default;

void WaveChecker::Init(int newRows, int newColumns, IWaveBoard* newBoard)
{
    Clear();
    rows = std::max(newRows, 0);
    columns = std::max(newColumns, 0);
    grid.assign(size_t(rows) * size_t(columns), 0);
    board = newBoard;
    frontier.reserve(size_t(2) * size_t(columns));
    previousFrontier.reserve(size_t(2) * size_t(columns));
}

void WaveChecker::Clear()
{
    frontier.clear();
    previousFrontier.clear();
    std::fill(grid.begin(), grid.end(), 0);
}

void WaveChecker::Run()
{
    if (!board) return;
    int startRow = 0;
    int startColumn = 0;
    board->GetStartCell(startRow, startColumn);
    Clear();
    if (startRow < 0 || startRow >= rows || startColumn < 0 || startColumn >= columns) return;
    // If the start cell itself is blocked, its item is told and the run ends with nothing reached.
    Visit(startRow, startColumn);
    while (!frontier.empty())
        ExpandWave();
}

bool WaveChecker::IsReached(int row, int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns) return false;
    return grid[size_t(row) * size_t(columns) + size_t(column)] == 1;
}

void WaveChecker::Visit(int row, int column)
{
    int32_t& cell = grid[size_t(row) * size_t(columns) + size_t(column)];
    // Marked cells are not queued again, which is what makes the flood end.
    if (cell != 0) return;
    if (board->IsPassable(row, column)) {
        cell = 1;
        frontier.emplace_back(row, column);
    } else if (IWaveItem* item = board->GetItemAt(row, column)) {
        // Not marked: the object hears of every reached cell that looks at it.
        item->OnWaveReached(true);
    }
}

void WaveChecker::ExpandWave()
{
    // Visit appends to frontier, so the ring being walked must sit in the other vector. Swapping
    // also keeps the storage of both for reuse.
    std::swap(frontier, previousFrontier);
    frontier.clear();
    for (const Cell& c : previousFrontier) {
        const int r = c.first;
        const int col = c.second;
        if (col > 0) Visit(r, col - 1);
        if (r > 0) Visit(r - 1, col);
        if (col < columns - 1) Visit(r, col + 1);
        if (r < rows - 1) Visit(r + 1, col);
    }
}

} // namespace Kit
