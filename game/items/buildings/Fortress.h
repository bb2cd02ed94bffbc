// A fortress: a building the tasks may ask for.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Fortress : public Building
{
public:
    Fortress() = default;
};

} // namespace Kit
