// Clicks and hovering on the board: finds the item under the cursor, shows its tooltip, orders
// work on it, kicks an animal, and where no item is hit plans and orders the next road section.
#pragma once

#include "game/items/LevelItem.h"
#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>

namespace Kit {

class RoadSection;

class InteractionManager : public BaseManager
{
public:
    // Registers for events.
    InteractionManager();
    // A press on the board (board pixels); nothing unless the level runs.
    virtual void OnMouseDown(int32_t x, int32_t y);
    // The cursor moved on the board; nothing unless the level runs.
    virtual void OnMouseMove(int32_t x, int32_t y);
    // Whether the player can order work on the item now.
    virtual bool IsItemAvailable(const SharedPtr<LevelItem>& item);
    // Stock changes and removed items refresh the tooltip under the resting cursor; a building's
    // completion or begun work about the hovered item clears the pinned tooltip first.
    void OnEvent(Event* event) override;
    // The enabled item under the point, the later in the board's list first; empty when none.
    SharedPtr<LevelItem> FindItemAt(int32_t x, int32_t y);
    // Forgets the item, section and text of the tooltip last shown, so that the next move of the
    // cursor shows the tooltip under it again.
    void ForgetTooltip();

    // ----- road planning -----
    // Highlight and tooltip of the road section under the cursor.
    void UpdateRoadHover(int32_t x, int32_t y, bool clicked);
    // The tooltip of a section: its cost on hover, the reason of a refusal when clicked.
    TooltipText GetRoadTooltip(int32_t index, bool clicked);
    // The board's road section, empty when out of range.
    SharedPtr<RoadSection> GetRoadSection(int32_t index);

    int32_t lastX = 0;
    int32_t lastY = 0;
    SharedPtr<LevelItem> hoveredItem;
    bool tooltipPinned = false;
    std::wstring tooltipText;
    int32_t hoveredSection = -1;

private:
    // The road branch of a press where no item was hit.
    void PressRoad(int32_t x, int32_t y);
    // The kind, a broken building named "BUILDING_BROKEN".
    static std::string KindOf(const LevelItem& item);
    static bool IsActionable(const std::string& kind);
    void ShowItemTooltip(const SharedPtr<LevelItem>& item, const TooltipText& info);
};

} // namespace Kit
