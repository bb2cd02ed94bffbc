// A production helper: places wood on its own cell when the level has no other way left to earn
// the wood it still needs.
#pragma once

#include "game/items/ResGenerator.h"

namespace Kit {

class WoodHelper : public ResGenerator
{
public:
    WoodHelper() = default;
    ~WoodHelper() override = default;
    void Generate(bool forced) override;
};

} // namespace Kit
