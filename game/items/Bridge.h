// A bridge that workers build over water.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Bridge : public LevelItem
{
public:
    Bridge() { kind = "BRIDGE"; }
};

} // namespace Kit
