// A building: its status (site, normal, broken), its upgrade level, its work state and the offsets
// the item factory sets.
#pragma once

#include "game/MultiEffects.h"
#include "game/items/LevelItem.h"

#include "effects/FloatingUpResEffect.h"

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
    // Work left to order: a building without a maximum level, or a broken one, when a next level
    // is named; otherwise while the maximum level lies above the current one.
    bool CanOrderWork() const
    {
        const std::string next = GetGameValue("next_level");
        const int32_t maxLevel = GetGameValueInt("max_level");
        if (maxLevel <= 0 || status == BuildingBroken) return !next.empty();
        return maxLevel > GetLevel() && !next.empty();
    }
    // The time a worker builds or repairs it ("build_time_ms").
    int32_t GetWorkDuration() const { return GetGameValueInt("build_time_ms"); }
    // Construction, repair and the return to idle are counted; their work comes with the
    // buildings' own states.
    virtual void StartConstruction() { ++constructionStarts; }
    virtual void StartRepair() { ++repairStarts; }
    virtual void SetIdle() { ++idleCalls; }
    // A floating "+amount" with the resource's icon rises from the building.
    void ShowGain(int32_t amount, int32_t resKind)
    {
        FloatingUpResEffect* text = gains.Acquire();
        text->SetAmount(amount, resKind);
        text->Start();
    }
    void Update(int32_t elapsedMs) override
    {
        LevelItem::Update(elapsedMs);
        gains.Update(elapsedMs);
    }
    void DrawOverlay(Graphics& g) override
    {
        LevelItem::DrawOverlay(g);
        gains.Draw(&g, float(x + selOffsetX), float(y + selOffsetY));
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
    int32_t workerFaces = 0; // idle workers shown by the castle
    int32_t constructionStarts = 0;
    int32_t repairStarts = 0;
    int32_t idleCalls = 0;
    MultiEffects<FloatingUpResEffect> gains;
    int32_t stateId = BuildingStateIdle; // the current state of its state machine
    SharedPtr<ItemTemplate> baseTemplate;
    std::pair<int32_t, int32_t> imageOffset{0, 0};
    std::pair<int32_t, int32_t> animOffset{0, 0};
    std::pair<int32_t, int32_t> unitAnimOffset{0, 0};
};

} // namespace Kit
