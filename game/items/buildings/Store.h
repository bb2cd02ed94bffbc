// A storehouse: a working one adds its "add_value" to every gathered amount.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Store : public Building
{
public:
    Store() = default;
};

} // namespace Kit
