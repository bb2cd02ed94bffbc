// A resource generator: grows a crop (a bush) or places resource items; it stays disabled, so it
// is neither drawn through the draw lists nor on cells.
#pragma once

#include "game/items/LevelItem.h"

#include <cstdint>

namespace Kit {

class ResGenerator : public LevelItem
{
public:
    ResGenerator()
    {
        kind = "RES_GENERATOR";
        enabled = false;
    }
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override
    {
        LevelItem::Init(templates, itemRecord);
        isBush = templateSubtype == "bush";
        enabled = false;
    }
    // A generator ignores the call and stays disabled.
    void SetEnabled(bool) override {}

    bool isBush = false;
    bool cropReady = false;       // a crop waits to be taken
    int32_t generationMs = 0;     // interval between crops
    int32_t elapsedMs = 0;        // since the last crop; held at 0 while a crop waits
};

} // namespace Kit
