// The birds flying over a level.
#pragma once

#include "game/managers/BaseManager.h"

namespace Kit {

class BirdManager : public BaseManager
{
public:
    BirdManager() = default;
};

} // namespace Kit
