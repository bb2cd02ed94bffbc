#include "game/managers/UnitsManager.h"

#include "game/LevelBoard.h"
#include "game/units/BaseUnit.h"

#include "tavro/EventsManager.h"

namespace Kit {

void UnitsManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    GetEventsManager()->AddListener(this);
    SharedPtr<LevelItem> castle = board->GetCastle();
    if (castle) {
        startRow = castle->cellRow + castle->GetGameValueInt("start_y");
        startColumn = castle->cellColumn + castle->GetGameValueInt("start_x");
    }
    board->road.SelectNextSection();
}

int32_t UnitsManager::CountIdleUnits()
{
    int32_t count = 0;
    for (const auto& unit : units)
        if (!unit->busy) ++count;
    return count;
}

bool UnitsManager::HasFreeUnit()
{
    return CountIdleUnits() > 0;
}

bool UnitsManager::CanBuildRoad()
{
    if (roadWorker) return false;
    return HasFreeUnit();
}

bool UnitsManager::IsCellFree(int32_t row, int32_t column)
{
    for (const auto& unit : units)
        if (unit && unit->cellRow == row && unit->cellColumn == column) return false;
    return true;
}

} // namespace Kit
