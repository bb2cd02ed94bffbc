// The castle: the workers' home and start cell.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Castle : public Building
{
public:
    Castle() = default;
};

} // namespace Kit
