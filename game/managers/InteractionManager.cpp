/*
 * Turns presses and cursor moves into orders, highlights and tooltips. Both look for an item under
 * the point first and go on to the road only when none is hit. The members hoveredItem,
 * hoveredSection, tooltipText and tooltipPinned describe the tooltip last shown, so that an
 * unchanged one is not shown again and one pinned by a press survives moves over the same target.
 * The last cursor position is kept so that OnEvent can repeat the move when the stock or a
 * building changes under a resting cursor.
 */
#include "game/managers/InteractionManager.h"

#include "game/LevelBoard.h"
#include "game/Resources.h"
#include "game/RoadPoint.h"
#include "game/items/Animal.h"
#include "game/items/ResGenerator.h"
#include "game/items/buildings/Building.h"
#include "game/road/RoadSection.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Rect.h"
#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

InteractionManager::InteractionManager()
{
    GetEventsManager()->AddListener(this);
}

// A broken building gets its own name, so it skips the CanOrderWork check that IsItemAvailable
// makes for "BUILDING" and has to pass just the general checks.
std::string InteractionManager::KindOf(const LevelItem& item)
{
    if (item.kind == "BUILDING") {
        const Building* building = dynamic_cast<const Building*>(&item);
        if (building && building->status == BuildingBroken) return "BUILDING_BROKEN";
    }
    return item.kind;
}

// "ANIMAL" is missing on purpose: an animal is kicked by the press itself, with no worker ordered.
bool InteractionManager::IsActionable(const std::string& kind)
{
    return kind == "TREE" || kind == "OBSTACLE" || kind == "RESOURCE" || kind == "BRIDGE" ||
           kind == "BUILDING" || kind == "ARTEFAKT" || kind == "RES_GENERATOR" || kind == "BONUS" ||
           kind == "BUILDING_BROKEN";
}

SharedPtr<LevelItem> InteractionManager::FindItemAt(int32_t x, int32_t y)
{
    // The index is tested before it is lowered, so the unsigned counter stops at 0 without
    // wrapping: three items are visited as 2, 1, 0, and an empty list not at all.
    for (size_t i = board->items.size(); i-- > 0;) {
        const SharedPtr<LevelItem>& item = board->items[i];
        if (item && item->enabled && item->HitTest(x, y)) return item;
    }
    return SharedPtr<LevelItem>();
}

bool InteractionManager::IsItemAvailable(const SharedPtr<LevelItem>& item)
{
    if (!item || item->breakPending) return false;
    const std::string kind = KindOf(*item);
    if (IsActionable(kind)) {
        // An animal on the map holds up work on all items, whatever the stock or the workers.
        if (board->IsAnimalOnMap()) return false;
        if (!board->unitsManager || !board->unitsManager->GetFreeUnit()) return false;
        if (!item->IsActive() || !item->IsAccessible()) return false;
        // Food is compared here because HasEnough is given just wood, gold and stones. An exact
        // match is enough: a need of 5 with 5 in stock passes.
        const SharedPtr<Resources> stock = GetResources();
        if (item->needs.food > stock->food ||
            !stock->HasEnough(item->needs.wood, item->needs.gold, item->needs.stones))
            return false;
        if (kind == "BUILDING") {
            const Building* building = dynamic_cast<const Building*>(item.Get());
            return building && building->CanOrderWork();
        }
        // Of the generators, just a bush with its crop ready can be ordered.
        if (kind == "RES_GENERATOR") {
            const auto* generator = dynamic_cast<const ResGenerator*>(item.Get());
            return generator && generator->isBush && generator->cropReady;
        }
        return true;
    }
    // An animal needs neither a free worker nor stock, so it is judged apart from the checks
    // above.
    if (kind == "ANIMAL") return board->IsAnimalOnMap();
    return false;
}

// An empty item never equals a hit one and -1 never equals a found section, so the comparisons in
// OnMouseMove and UpdateRoadHover fail and the tooltip is shown anew.
void InteractionManager::ForgetTooltip()
{
    hoveredItem.Reset();
    hoveredSection = -1;
    tooltipPinned = false;
    tooltipText.clear();
}

void InteractionManager::ShowItemTooltip(const SharedPtr<LevelItem>& item, const TooltipText& info)
{
    // The item stores its centre and half sizes, the box wants a corner and full sizes: centre 100
    // with half width 30 gives left 70 and width 60.
    Rect area(item->centerX - item->halfWidth, item->centerY - item->halfHeight, 2 * item->halfWidth,
              2 * item->halfHeight);
    board->ShowTooltipAtRect(&area, info.kind, info.text);
}

void InteractionManager::OnMouseDown(int32_t x, int32_t y)
{
    if (!board || !board->running) return;
    lastX = x;
    lastY = y;
    const SharedPtr<LevelItem> item = FindItemAt(x, y);
    if (!item) {
        PressRoad(x, y);
        return;
    }
    // Availability decides here between counting the click, which TutorialsManager adds up, and
    // showing the cross. The order further down does not depend on it.
    if (IsItemAvailable(item))
        GetEventsManager()->Send(EventCode::ClickCounted, this, 0, 0);
    else
        board->ShowCross(x, y);
    const TooltipText info = item->GetTooltip(true);
    // The tooltip is left alone when it is already pinned to this item or when its text equals the
    // one last shown.
    if (!((hoveredItem == item && tooltipPinned) || info.text == tooltipText)) {
        tooltipText = info.text;
        tooltipPinned = true;
        hoveredItem = item;
        ShowItemTooltip(item, info);
    }
    const std::string kind = KindOf(*item);
    // While an animal is on the map no worker is ordered; the press can still kick the animal
    // below.
    if (IsActionable(kind) && !board->IsAnimalOnMap()) board->unitsManager->OrderItem(item);
    if (kind == "ANIMAL")
        if (Animal* animal = dynamic_cast<Animal*>(item.Get())) animal->Kick();
}

void InteractionManager::OnMouseMove(int32_t x, int32_t y)
{
    if (!board || !board->running) return;
    // Stored before the lookup, because OnEvent repeats the move from this position.
    lastX = x;
    lastY = y;
    const SharedPtr<LevelItem> item = FindItemAt(x, y);
    if (!item) {
        UpdateRoadHover(x, y, false);
        return;
    }
    // Leaving the road forgets its section, so that coming back to the same one shows its tooltip
    // again.
    hoveredSection = -1;
    if (item->IsActive()) board->SetHoveredItem(item);
    TooltipText info = item->GetTooltip(false);
    if (board->IsAnimalOnMap() && item->kind == "ANIMAL") info.kind = 1;
    // On the same item a pinned tooltip stays even if the text has changed, for example after a
    // stock change. A different item replaces it, pinned or not.
    if (hoveredItem == item && (info.text == tooltipText || tooltipPinned)) return;
    tooltipText = info.text;
    tooltipPinned = false;
    hoveredItem = item;
    ShowItemTooltip(item, info);
}

void InteractionManager::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::FoodChanged:
    case EventCode::GoldChanged:
    case EventCode::WoodChanged:
    case EventCode::StonesChanged:
    case EventCode::CellsChanged:
        // Repeating the last move works the text out again from the new amounts without the cursor
        // having moved.
        OnMouseMove(lastX, lastY);
        break;
    case EventCode::BuildingComplete:
    case EventCode::BuildingWorkBegun:
        // Sender and hovered item are compared by address. The pin and the item must be cleared
        // before the move is repeated, or OnMouseMove would keep the old pinned text.
        if (!hoveredItem || event->sender == static_cast<void*>(hoveredItem.Get())) {
            tooltipText.clear();
            tooltipPinned = false;
            hoveredItem.Reset();
            OnMouseMove(lastX, lastY);
        }
        break;
    default:
        break;
    }
}

SharedPtr<RoadSection> InteractionManager::GetRoadSection(int32_t index)
{
    return board->road.GetSection(index);
}

void InteractionManager::UpdateRoadHover(int32_t x, int32_t y, bool clicked)
{
    // The cursor is on no item here, so the item's highlight and memory go before the road is
    // looked at.
    hoveredItem.Reset();
    board->SetHoveredItem(SharedPtr<LevelItem>());
    const int32_t index = board->road.FindEmptySectionAt(x, y);
    if (index == -1) {
        hoveredSection = -1;
        board->tooltip.Hide();
        board->SetHoveredRoadSection(false, SharedPtr<RoadSection>());
        return;
    }
    const SharedPtr<RoadSection> section = GetRoadSection(index);
    // A section is offered when it is unbuilt, not busy, selected, and its cell is free; otherwise
    // highlight and tooltip are taken away.
    const bool offered = section && section->kind == RoadPointEmpty && !section->busy && section->selected &&
                         board->IsCellKind(section->row, section->column, CellFree);
    if (offered) {
        board->SetHoveredRoadSection(true, section);
    } else {
        board->SetHoveredRoadSection(false, SharedPtr<RoadSection>());
        hoveredSection = -1;
        board->tooltip.Hide();
    }
    TooltipText info = GetRoadTooltip(index, clicked);
    // The same section is shown again only if its text changed and it is not pinned. A section not
    // offered had hoveredSection set to -1 above, so it passes this test and leaves at the next
    // one.
    if (hoveredSection == index && (info.text == tooltipText || tooltipPinned)) return;
    if (!offered) return;
    if (board->IsAnimalOnMap()) info.kind = 1;
    hoveredSection = index;
    tooltipText = info.text;
    tooltipPinned = clicked;
    board->ShowTooltipAt(int32_t(section->center.x), int32_t(section->center.y), info.kind, info.text);
}

TooltipText InteractionManager::GetRoadTooltip(int32_t index, bool clicked)
{
    TooltipText info;
    const SharedPtr<RoadSection> section = GetRoadSection(index);
    if (!section) return info;
    const bool reached = board->waveChecker.IsReached(section->row, section->column);
    const int32_t food = board->GetSettingInt("road_food"), wood = board->GetSettingInt("road_wood"),
                  gold = board->GetSettingInt("road_gold"), stones = board->GetSettingInt("road_stones");
    const SharedPtr<Resources> stock = GetResources();
    const bool enough = food <= stock->food && stock->HasEnough(wood, gold, stones);
    // On hover the kind depends on reach alone, since the bracket is then true. With 2 food in
    // stock and a cost of 3 a reached section keeps kind 0, and the missing amounts are added to
    // the text.
    info.kind = reached && (enough || !clicked) ? 0 : 1;
    const std::wstring heading = LookupString("HEAD_COLOR") + LookupString("GAME_ROAD_EMPTY_SEGMENT");
    if (!clicked) {
        info.text =
            heading + board->FormatResourceAmounts(food, wood, gold, stones, LookupString("GAME_TIP_NEED"));
        if (!enough)
            info.text += board->FormatNeededResources(food, wood, gold, stones,
                                                      LookupString("GAME_NOT_ENOUGH_RESOURCES"));
        return info;
    }
    // For a press the kind stays 1 until every reason for refusal has been ruled out. The first
    // reason that applies is the one shown, so a blocked path hides a lack of resources.
    info.kind = 1;
    const std::wstring lines = LookupString("LINES_COLOR");
    if (!reached)
        info.text = lines + LookupString("GAME_PATH_BLOCKED");
    else if (board->GetRoadSectionState(section) == 4)
        info.text = lines + LookupString("GAME_ROAD_BLOCKED");
    else if (!enough)
        info.text = heading + board->FormatNeededResources(food, wood, gold, stones,
                                                           LookupString("GAME_NOT_ENOUGH_RESOURCES"));
    else if (!board->unitsManager->CanBuildRoad())
        info.text = lines + LookupString("GAME_NOT_ENOUGH_UNITS");
    else if (board->IsAnimalOnMap())
        info.text = lines + LookupString("GAME_ANIMAL_ON_MAP");
    else {
        info.text = heading;
        info.kind = 0;
    }
    return info;
}

void InteractionManager::PressRoad(int32_t x, int32_t y)
{
    const int32_t index = board->road.FindEmptySectionAt(x, y);
    // The press is refused, but the section's tooltip is still updated as clicked, so that it can
    // give the reason.
    if (board->IsAnimalOnMap()) {
        UpdateRoadHover(x, y, true);
        board->ShowCross(x, y);
        return;
    }
    const SharedPtr<RoadSection> section = index < 0 ? SharedPtr<RoadSection>() : GetRoadSection(index);
    if (!section || section->kind != RoadPointEmpty || section->busy ||
        !board->IsCellKind(section->row, section->column, CellFree)) {
        board->ShowCross(x, y);
        return;
    }
    // Road is built in order: a press on a later section gets its tooltip and a cross, but no
    // work.
    if (index != board->road.GetFirstEmptySectionIndex()) {
        UpdateRoadHover(x, y, true);
        hoveredSection = index;
        board->ShowCross(x, y);
        return;
    }
    if (board->BuildRoad())
        GetEventsManager()->Send(EventCode::ClickCounted, this, 0, 0);
    else
        board->ShowCross(x, y);
    // Done after the attempt, so that highlight and tooltip follow the state the section has now.
    UpdateRoadHover(x, y, true);
}

} // namespace Kit
