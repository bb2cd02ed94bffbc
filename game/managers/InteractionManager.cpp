#include "game/managers/InteractionManager.h"

#include "game/items/LevelItem.h"

#include "tavro/EventsManager.h"

namespace Kit {

InteractionManager::InteractionManager()
{
    GetEventsManager()->AddListener(this);
}

bool InteractionManager::IsItemAvailable(const SharedPtr<LevelItem>& item)
{
    return item && item->enabled && item->IsActive() && item->IsAccessible();
}

} // namespace Kit
