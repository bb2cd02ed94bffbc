// The buildings of a level: the storehouse bonus and the buildings' top layers.
#pragma once

#include "game/managers/BaseManager.h"

#include <cstdint>

namespace Kit {

class BuildingsManager : public BaseManager
{
public:
    BuildingsManager() = default;
    // The sum of the "add_value" game values of the working storehouses on the board.
    virtual int32_t GetStorehouseBonus();
    virtual void DrawTopLayers(Graphics& /*g*/) {}
};

} // namespace Kit
