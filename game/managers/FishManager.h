// The fish of a level: every fish animation stays still but for one jump now and then, of one
// fish at a time.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Kit {

class Animation;

class FishManager : public BaseManager
{
public:
    FishManager() = default;
    ~FishManager() override;

    // Freezes the board's fish animations and reads the "fishes1" template's interval range; a
    // level without that template keeps its fish still (one trace line says so). Registers for
    // events.
    void Init(LevelBoard* owner) override;
    // Once the interval has passed, one fish chosen at random jumps once.
    void Update(int32_t elapsedMs) override;

    bool idle = true; // no "fishes1" template: no fish jumps
    std::vector<SharedPtr<Animation>> fish;
    int32_t intervalMin = 0;
    int32_t intervalMax = 0;
    int32_t interval = 0;
    int32_t waited = 0;
};

} // namespace Kit
