// A farm: produces food.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Farm : public Building
{
public:
    Farm() = default;
};

} // namespace Kit
