// The scheduled breakdowns of a level.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"

#include <cstdint>

namespace Kit {

class BrokeManager : public BaseManager
{
public:
    BrokeManager() = default;
    // Stores the board and the level whose breakdown schedule applies; registers for events.
    virtual void LoadSchedule(LevelBoard* owner, int32_t level)
    {
        board = owner;
        levelIndex = level;
        GetEventsManager()->AddListener(this);
    }

    int32_t levelIndex = 0;
};

} // namespace Kit
