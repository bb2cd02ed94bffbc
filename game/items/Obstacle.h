// An obstacle on the board (stones, wood, swamp, ice, ...): workers clear it.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Obstacle : public LevelItem
{
public:
    Obstacle() { kind = "OBSTACLE"; }
};

} // namespace Kit
