// The sawmill: its saw turns while a cycle runs and stands still otherwise.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Sawmill : public Building
{
public:
    Sawmill() = default;
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    void Update(int32_t elapsedMs) override;
    void DrawAnimations(Graphics& g) override;
    void OnStateEnter(NState* state) override;

    Image* stillSaw = nullptr;
};

} // namespace Kit
