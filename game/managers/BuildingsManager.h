// The buildings of a level: the storehouse bonus and the buildings' top layers.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"

#include <cstdint>

namespace Kit {

class BuildingsManager : public BaseManager
{
public:
    BuildingsManager() = default;
    // Stores the board and registers for events.
    void Init(LevelBoard* owner) override
    {
        BaseManager::Init(owner);
        GetEventsManager()->AddListener(this);
    }
    // The sum of the "add_value" game values of the working storehouses on the board.
    virtual int32_t GetStorehouseBonus();
    virtual void DrawTopLayers(Graphics& /*g*/) {}
};

} // namespace Kit
