// A tree: workers fell it for wood.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Tree : public LevelItem
{
public:
    Tree() { kind = "TREE"; }
    bool fallSide = false; // set by the worker: true when it faces down or right
};

} // namespace Kit
