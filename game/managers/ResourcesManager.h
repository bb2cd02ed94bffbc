// The resource bookkeeping of a level.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"

namespace Kit {

class ResourcesManager : public BaseManager
{
public:
    ResourcesManager() = default;
    // Stores the board and registers for events.
    void Init(LevelBoard* owner) override
    {
        BaseManager::Init(owner);
        GetEventsManager()->AddListener(this);
    }
};

} // namespace Kit
