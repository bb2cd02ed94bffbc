// The bonus generators of a level.
#pragma once

#include "game/managers/BaseManager.h"

namespace Kit {

class BonusManager : public BaseManager
{
public:
    BonusManager() = default;
};

} // namespace Kit
