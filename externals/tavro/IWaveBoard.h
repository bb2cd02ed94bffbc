// The grid a WaveChecker floods; coordinates are (row, column).
#pragma once

namespace Kit {

class IWaveItem;

class IWaveBoard
{
public:
    virtual ~IWaveBoard() = default;
    // The cell the flood starts from.
    virtual void GetStartCell(int& row, int& column) = 0;
    virtual bool IsPassable(int row, int column) = 0;
    // The opposite test; the checker does not use it.
    virtual bool IsBlocked(int row, int column) = 0;
    // The object on the cell, or null.
    virtual IWaveItem* GetItemAt(int row, int column) = 0;
};

} // namespace Kit
