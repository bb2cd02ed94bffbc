// The level's generators other than the bonus generators (bushes, plain generators, production
// helpers). They run by themselves; the list is kept for the level's bookkeeping.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <vector>

namespace Kit {

class ResGenerator;

class ResourcesManager : public BaseManager
{
public:
    ResourcesManager() = default;
    ~ResourcesManager() override = default;
    // Lists every "res_generator" item of the board but the "bonusgen" ones, in the board's item
    // order, and registers for events (it ignores them all).
    void Init(LevelBoard* owner) override;

    std::vector<SharedPtr<ResGenerator>> generators;
};

} // namespace Kit
