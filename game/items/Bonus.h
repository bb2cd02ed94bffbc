// A bonus lying on the board: a worker picks it up.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Bonus : public LevelItem
{
public:
    Bonus() { kind = "BONUS"; }
};

} // namespace Kit
