// The workers of a level: their list, their start cell at the castle and the road worker.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Kit {

class BaseUnit;

class UnitsManager : public BaseManager
{
public:
    UnitsManager() = default;
    // Stores the board, takes the workers' start cell from the castle (its anchor plus the game
    // values "start_y" rows and "start_x" columns) and chooses the road's next section.
    void Init(LevelBoard* owner) override;
    // Workers whose busy flag is clear; an empty worker entry throws.
    virtual int32_t CountIdleUnits();
    virtual bool HasFreeUnit();
    // False while a road worker is assigned, else whether a worker is free.
    virtual bool CanBuildRoad();
    // Orders the next road section; true when the order was placed (no worker walks yet: false).
    virtual bool BuildRoad() { return false; }
    virtual void CelebrateWin() {}
    // True when no worker stands on the cell (row first, as the board passes it).
    virtual bool IsCellFree(int32_t row, int32_t column);

    std::vector<SharedPtr<BaseUnit>> units;
    int32_t startRow = 0;
    int32_t startColumn = 0;
    SharedPtr<BaseUnit> roadWorker; // set while a worker is on a road section
};

} // namespace Kit
