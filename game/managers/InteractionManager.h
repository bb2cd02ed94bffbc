// Clicks and hovering on the board: picks items and road points and orders work on them.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit {

class LevelItem;

class InteractionManager : public BaseManager
{
public:
    // Registers for events.
    InteractionManager();
    virtual void OnMouseDown(int32_t /*x*/, int32_t /*y*/) {}
    virtual void OnMouseMove(int32_t /*x*/, int32_t /*y*/) {}
    // Whether the player can order work on the item now: an enabled, active, accessible item.
    virtual bool IsItemAvailable(const SharedPtr<LevelItem>& item);
};

} // namespace Kit
