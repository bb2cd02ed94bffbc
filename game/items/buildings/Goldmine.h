// The gold mine: shows its working cel while a cycle runs.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Goldmine : public Building
{
public:
    Goldmine() = default;
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    void DrawBody(Graphics& g, bool highlight) override;
    void OnStateEnter(NState* state) override;
};

} // namespace Kit
