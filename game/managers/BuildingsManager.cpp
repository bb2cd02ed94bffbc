#include "game/managers/BuildingsManager.h"

#include "game/LevelBoard.h"
#include "game/items/buildings/Store.h"

namespace Kit {

int32_t BuildingsManager::GetStorehouseBonus()
{
    if (!board) return 0;
    int32_t sum = 0;
    for (const auto& item : board->items) {
        auto* store = dynamic_cast<Store*>(item.Get());
        if (store && store->status == BuildingNormal) sum += store->GetGameValueInt("add_value");
    }
    return sum;
}

} // namespace Kit
