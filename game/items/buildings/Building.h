// A building: its status (site, normal, broken), its upgrade level, its work state and the offsets
// the item factory sets.
#pragma once

#include "game/items/LevelItem.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Kit {

// 1 broken, 2 building site, 3 normal.
enum BuildingStatus : int32_t
{
    BuildingBroken = 1,
    BuildingPlace = 2,
    BuildingNormal = 3
};

// The ids of a building's work states; 0 when no state runs.
enum BuildingState : int32_t
{
    BuildingStateIdle = 0,
    BuildingStateConstruction = 1,
    BuildingStateRepair = 2,
    BuildingStateProduction = 3
};

class Building : public LevelItem
{
public:
    Building() { kind = "BUILDING"; }

    // The item's set-up, then the status from the game value "status".
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override
    {
        LevelItem::Init(templates, itemRecord);
        status = StatusOf(GetGameValue("status"));
    }
    void SetBaseTemplate(const SharedPtr<ItemTemplate>& base) { baseTemplate = base; }
    // The upgrade level: the game value "level".
    int32_t GetLevel() const { return GetGameValueInt("level"); }
    // A site in its construction state, or a broken building in its repair state.
    bool IsBeingBuiltOrRepaired() const
    {
        return (status == BuildingPlace && stateId == BuildingStateConstruction) ||
               (status == BuildingBroken && stateId == BuildingStateRepair);
    }
    static int32_t StatusOf(const std::string& text)
    {
        if (text == "broken") return BuildingBroken;
        if (text == "place") return BuildingPlace;
        if (text == "normal") return BuildingNormal;
        return 0;
    }

    int32_t status = 0;
    int32_t stateId = BuildingStateIdle; // the current state of its state machine
    SharedPtr<ItemTemplate> baseTemplate;
    std::pair<int32_t, int32_t> imageOffset{0, 0};
    std::pair<int32_t, int32_t> animOffset{0, 0};
    std::pair<int32_t, int32_t> unitAnimOffset{0, 0};
};

} // namespace Kit
