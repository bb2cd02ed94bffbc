// A production helper: places gold on its own cell when the level has no other way left to earn
// the gold it still needs.
#pragma once

#include "game/items/ResGenerator.h"

namespace Kit {

class GoldHelper : public ResGenerator
{
public:
    GoldHelper() = default;
    ~GoldHelper() override = default;
    void Generate(bool forced) override;
};

} // namespace Kit
