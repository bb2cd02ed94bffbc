// An obstacle on the board (stones, wood, swamp, ice, ...): workers clear it.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Obstacle : public LevelItem
{
public:
    Obstacle() { kind = "OBSTACLE"; }
    // Stones, wood and ice take themselves off the board when cleared.
    bool FadesOut() const
    {
        return templateSubtype == "stones" || templateSubtype == "wood" || templateSubtype == "res_stones" ||
               templateSubtype == "ice";
    }
};

} // namespace Kit
