// The stone pit: stone dust rises while a cycle runs.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Stonepit : public Building
{
public:
    Stonepit() = default;
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    void Update(int32_t elapsedMs) override;
    void Draw(Graphics& g) override;
    void OnStateEnter(NState* state) override;

    NPyroEffect dust;
};

} // namespace Kit
