// One 16 x 16-pixel cell of the board: its kind of ground and the item standing on it.
#pragma once

#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit {
class LevelItem;
}

// What lies on a cell (5 and 0 are never used). 1 and 6 are walkable; 2, 4 and 7 are blocked
// ground.
enum CellKind : int32_t
{
    CellFree = 1,             // free ground
    CellBlocked = 2,          // blocked ground (a "0" in the passability row)
    CellItem = 3,             // an item on free ground
    CellItemOnBlocked = 4,    // an item on blocked ground
    CellStation = 6,          // a working transport station on free ground
    CellStationOnBlocked = 7  // a working transport station on blocked ground
};

class BoardCell
{
public:
    int32_t kind = CellFree;
    Kit::SharedPtr<Kit::LevelItem> item; // the item standing on the cell, or empty
    int32_t row = 0;
    int32_t column = 0;

    // Kinds 2, 4 and 7 lie on blocked ground.
    static bool IsBlockedGround(int32_t kind)
    {
        return kind == CellBlocked || kind == CellItemOnBlocked || kind == CellStationOnBlocked;
    }
};
