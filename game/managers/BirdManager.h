// The birds flying over a level.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"

namespace Kit {

class BirdManager : public BaseManager
{
public:
    BirdManager() = default;
    // Stores the board and registers for events.
    void Init(LevelBoard* owner) override
    {
        BaseManager::Init(owner);
        GetEventsManager()->AddListener(this);
    }
};

} // namespace Kit
