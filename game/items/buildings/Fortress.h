// The fortress: animated while it stands normal.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Fortress : public Building
{
public:
    Fortress() = default;
    void Update(int32_t elapsedMs) override;
    void DrawAnimations(Graphics& g) override { LevelItem::DrawAnimations(g); }
};

} // namespace Kit
