#include "game/managers/InteractionManager.h"

#include "game/items/LevelItem.h"

namespace Kit {

bool InteractionManager::IsItemAvailable(const SharedPtr<LevelItem>& item)
{
    return item && item->enabled && item->IsActive() && item->IsAccessible();
}

} // namespace Kit
