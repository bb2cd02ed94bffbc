// Breadth-first reachability over a board's grid from one start cell through the four side
// neighbours; objects next to the reached area are told they were reached.
#pragma once

#include "tavro/IWaveBoard.h"
#include "tavro/IWaveItem.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kit {

class WaveChecker
{
public:
    WaveChecker();
    virtual ~WaveChecker() = default;

    // Sizes the grid (all unreached) for the board (not owned).
    void Init(int rows, int columns, IWaveBoard* board);
    // Forgets the last run.
    void Clear();
    // One complete flood from the board's start cell. A start cell outside the grid (or a run
    // before Init) reaches nothing and tells no object.
    void Run();
    // Whether the last run reached the cell; false outside the grid.
    bool IsReached(int row, int column) const;

    int GetRows() const { return rows; }
    int GetColumns() const { return columns; }

private:
    using Cell = std::pair<int32_t, int32_t>; // (row, column)

    void Visit(int row, int column);
    void ExpandWave();

    std::vector<Cell> frontier;
    std::vector<Cell> previousFrontier;
    std::vector<int32_t> grid; // rows * columns, 1 where reached
    int32_t columns = 0;
    int32_t rows = 0;
    IWaveBoard* board = nullptr;
};

} // namespace Kit
