// A boat or balloon station: once working, its cells on free ground are walkable.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class TransportBuilding : public Building
{
public:
    TransportBuilding() { subKind = "TRANSPORT"; }
};

} // namespace Kit
