// The buildings of a level: their buttons follow the stock, the accessibility and the animals,
// they celebrate a won level, and the working storehouses add to every gain.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Kit {

class Building;

class BuildingsManager : public BaseManager
{
public:
    BuildingsManager() = default;
    ~BuildingsManager() override = default;
    // Stores the board, lists its buildings in item order and registers for events.
    void Init(LevelBoard* owner) override;
    void OnEvent(Event* event) override;
    // The sum of the "add_value" game values of the normal storehouses.
    virtual int32_t GetStorehouseBonus();
    // Every building's top layer, in list order.
    virtual void DrawTopLayers(Graphics& g);

    std::vector<SharedPtr<Building>> buildings;
};

} // namespace Kit
