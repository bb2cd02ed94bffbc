// A fisher's hut: produces food.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Fisher : public Building
{
public:
    Fisher() = default;
};

} // namespace Kit
