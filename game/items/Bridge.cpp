// Bridges: the built cel, the draw row and the tooltip.
#include "game/items/Bridge.h"

#include "duzeze/appframework/app/AppBase.h"

namespace Kit {

void Bridge::GetDrawCell(std::pair<int32_t, int32_t>& cell) const
{
    cell = {cellRow, cellColumn};
}

void Bridge::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    if (!actionDone) return;
    frame = GetAttributeInt("frame") + 1;
    active = false;
}

void Bridge::CompleteAction()
{
    LevelItem::CompleteAction();
    frame = GetAttributeInt("frame") + 1;
    active = false;
    NotifyTaskItemDone();
}

TooltipText Bridge::GetTooltip(bool clicked)
{
    if (!inLevel) {
        // Off the level (the valley) a bridge says what it is; one not yet mended says so too.
        TooltipText tip = LevelItem::GetTooltip(clicked);
        if (!actionDone) tip.text += L"\n" + LookupString("VALLEY_BRIDGE_BROKEN");
        return tip;
    }
    if (!actionDone && IsActive()) return LevelItem::GetTooltip(clicked);
    return TooltipText();
}

} // namespace Kit
