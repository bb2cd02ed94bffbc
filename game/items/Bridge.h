// A bridge over water: it blocks the way until a worker has built it, then shows its built cel.
#pragma once

#include "game/items/LevelItem.h"

#include <cstdint>
#include <utility>

namespace Kit {

class Bridge : public LevelItem
{
public:
    Bridge() { kind = "BRIDGE"; }

    // Its own cell orders its drawing, not the lowest row of its tiles.
    void GetDrawCell(std::pair<int32_t, int32_t>& cell) const override;
    // A bridge the level marks as built starts with its built cel and inactive.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // Built: the built cel, inactive, its task item reported. The worker removes it from the board.
    void CompleteAction() override;
    // In a running level the item's tooltip while it waits to be built; on the world map and the
    // valley screen the road-blocked text until built, then the item's tooltip.
    TooltipText GetTooltip(bool clicked) override;
};

} // namespace Kit
