// A sawmill: produces wood.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Sawmill : public Building
{
public:
    Sawmill() = default;
};

} // namespace Kit
