// A production helper: places food on its own cell when the level has no other way left to earn
// the food it still needs.
#pragma once

#include "game/items/ResGenerator.h"

namespace Kit {

class FoodHelper : public ResGenerator
{
public:
    FoodHelper() = default;
    ~FoodHelper() override = default;
    void Generate(bool forced) override;
};

} // namespace Kit
