// A stone pit: produces stones.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Stonepit : public Building
{
public:
    Stonepit() = default;
};

} // namespace Kit
