// The resource bookkeeping of a level.
#pragma once

#include "game/managers/BaseManager.h"

namespace Kit {

class ResourcesManager : public BaseManager
{
public:
    ResourcesManager() = default;
};

} // namespace Kit
