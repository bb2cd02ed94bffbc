// The fisher's hut: a worker works in its yard while a cycle runs.
#pragma once

#include "game/AnimObject.h"
#include "game/items/buildings/Building.h"

namespace Kit {

class Fisher : public Building
{
public:
    Fisher() = default;
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    void Update(int32_t elapsedMs) override;
    void DrawAnimations(Graphics& g) override;
    void OnStateEnter(NState* state) override;

    AnimObject workerAnimation;
};

} // namespace Kit
