// A gold mine: produces gold.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Goldmine : public Building
{
public:
    Goldmine() = default;
};

} // namespace Kit
