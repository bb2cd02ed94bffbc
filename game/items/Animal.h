// A wild animal on the board; a press on it kicks it.
#pragma once

#include "game/items/LevelItem.h"

namespace Kit {

class Animal : public LevelItem
{
public:
    Animal() { kind = "ANIMAL"; }
    virtual void Kick() {}
};

} // namespace Kit
