// A production helper: a resource generator that places resources while the player could not
// earn them otherwise.
#pragma once

#include "game/items/ResGenerator.h"

namespace Kit {

class GoldHelper : public ResGenerator
{
public:
    GoldHelper() = default;
};

} // namespace Kit
