/*
 * Passes level events on to the buildings. Init lists them once from the board, so a building
 * added to the board later is not in the list. Changes of stock, cells or animals refresh the
 * button bars, and a won level makes the buildings celebrate.
 */
#include "game/managers/BuildingsManager.h"

#include "game/LevelBoard.h"
#include "game/items/buildings/Building.h"

#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

void BuildingsManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    buildings.clear();
    if (board)
        for (const auto& item : board->items)
            if (item->templateType == "building") {
                SharedPtr<Building> building = item.DynamicCast<Building>();
                if (building) buildings.push_back(building);
            }
    GetEventsManager()->AddListener(this);
}

void BuildingsManager::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::FoodChanged:
    case EventCode::GoldChanged:
    case EventCode::WoodChanged:
    case EventCode::StonesChanged:
    case EventCode::CellsChanged:
    case EventCode::AnimalSpawned:
    case EventCode::AnimalKicked:
    case EventCode::AnimalLeft:
        for (const auto& building : buildings)
            building->RefreshButtonBar();
        break;
    case EventCode::LevelWon:
        for (const auto& building : buildings)
            building->Celebrate();
        break;
    default: break;
    }
}

int32_t BuildingsManager::GetStorehouseBonus()
{
    int32_t sum = 0;
    // Summed anew on each call, so a storehouse counts only while its status is normal: with add
    // values of 5, 5 and 10 and the last one broken, the sum is 10.
    for (const auto& building : buildings)
        if (building->storehouse && building->status == BuildingNormal) sum += building->GetGameValueInt("add_value");
    return sum;
}

void BuildingsManager::DrawTopLayers(Graphics& g)
{
    for (const auto& building : buildings)
        building->DrawTopLayer(g);
}

} // namespace Kit
