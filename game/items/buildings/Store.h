// The storehouse: adds its "add_value" to every gathered amount while it stands normal.
#pragma once

#include "game/items/buildings/Building.h"

namespace Kit {

class Store : public Building
{
public:
    Store() = default;
    void AppendExtraTooltip(std::wstring& text, const std::wstring& linesColour) override;
};

} // namespace Kit
