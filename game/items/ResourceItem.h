// Food, wood, stones or gold lying on the ground, or a cave that a worker enters.
#pragma once

#include "game/items/LevelItem.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

class ResourceItem : public LevelItem
{
public:
    ResourceItem() { kind = "RESOURCE"; }
    // Placed outside a running level (its in-level flag clear): event 70 with the item as sender.
    void OnTaken() override
    {
        if (!inLevel) GetEventsManager()->Send(EventCode::ResourceTaken, this);
    }
};

} // namespace Kit
