// The castle: the workers' home and start cell; its level is its number of towers.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Castle : public Building
{
public:
    Castle() = default;
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    void Update(int32_t elapsedMs) override;
    // One copy of the animation image per level, each lower and later than the previous one.
    void DrawAnimations(Graphics& g) override;
    void OnStateFinished(NState* state) override;
    // The number of workers and its word.
    void AppendExtraTooltip(std::wstring& text, const std::wstring& linesColour) override;
};

} // namespace Kit
