// The fish of a level.
#pragma once

#include "game/managers/BaseManager.h"

namespace Kit {

class FishManager : public BaseManager
{
public:
    FishManager() = default;
};

} // namespace Kit
