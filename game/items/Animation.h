// A decorative animation on the board (fish, smoke, ...).
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Animation : public LevelItem
{
public:
    Animation() { kind = "Animation"; }
};

} // namespace Kit
