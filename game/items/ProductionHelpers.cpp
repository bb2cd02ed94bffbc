// The production helpers' decisions. A stands for what the player can have without building:
// the stock, the free resource items and the bushes about to fill, with 10000 for every resource
// whose production building works; OG and ON are what the obstacles give and cost.
#include "game/items/FoodHelper.h"
#include "game/items/GoldHelper.h"
#include "game/items/WoodHelper.h"

#include "game/LevelBoard.h"
#include "game/Resources.h"

namespace Kit {

namespace {

constexpr int32_t kWorking = 10000;

struct Outlook
{
    ResourceAmounts available; // A
    ResourceAmounts obstacleGives; // OG
    ResourceAmounts obstacleNeeds; // ON
};

ResourceAmounts Stock()
{
    const Resources& stock = *GetResources();
    ResourceAmounts s;
    s.food = stock.food;
    s.wood = stock.wood;
    s.stones = stock.stones;
    s.gold = stock.gold;
    return s;
}

// The amount of the kind in the record.
int32_t& Part(ResourceAmounts& amounts, int32_t kind)
{
    switch (kind) {
    case ResFood: return amounts.food;
    case ResWood: return amounts.wood;
    case ResGold: return amounts.gold;
    default: return amounts.stones;
    }
}

bool Works(LevelBoard& board, int32_t kind)
{
    switch (kind) {
    case ResFood: return board.HasWorkingFoodBuilding();
    case ResWood: return board.HasWorkingSawmill();
    case ResGold: return board.HasWorkingGoldmine();
    default: return board.HasWorkingStonepit();
    }
}

// Steps 1 to 7 shared by the three helpers: false when the helper stops.
bool Precheck(ResGenerator& helper, LevelBoard& board, int32_t kind, Outlook& out)
{
    helper.elapsedMs = 0;
    if (board.winPending) return false;
    if (Works(board, kind)) return false;
    ResourceAmounts stock = Stock();
    ResourceAmounts largest = board.GetLargestNeeds();
    if (Part(stock, kind) >= Part(largest, kind)) return false;
    if (!board.IsCellKind(helper.cellRow, helper.cellColumn, 1) || !helper.started ||
        !board.IsCellFreeOfUnits(helper.cellRow, helper.cellColumn))
        return false;
    out.available = stock;
    out.available.Add(board.SumResourceYields());
    board.SumObstacleYields(out.obstacleGives, out.obstacleNeeds);
    out.available.food += board.SumBushFood();
    for (int32_t other : {ResFood, ResWood, ResGold, ResStones})
        if (other != kind && Works(board, other)) Part(out.available, other) = kWorking;
    if (kind == ResFood) return out.available.food < largest.food;
    return Part(out.available, kind) + Part(out.obstacleGives, kind) < Part(largest, kind);
}

// The cost of a building: the stations still to be built on its path, plus its own needs.
ResourceAmounts CostOf(LevelBoard& board, const SharedPtr<LevelItem>& building)
{
    ResourceAmounts cost = board.GetStationCostOnPath(building);
    cost.Add(building->GetBaseNeeds());
    return cost;
}

bool Affordable(const Outlook& o, const SharedPtr<LevelItem>& building)
{
    ResourceAmounts c = o.available;
    c.Add(o.obstacleGives);
    return ResourceAmounts::Covers(c, building->GetBaseNeeds());
}

// A shortfall of one resource that the obstacles cannot make up and no accessible production
// building of it (that A + OG can pay) can: true when help is needed.
bool Short(LevelBoard& board, const Outlook& o, int32_t shortfall, int32_t obstacleGives, const char* subtype)
{
    if (shortfall >= 0 || obstacleGives >= -shortfall) return false;
    SharedPtr<LevelItem> producer = board.FindAccessibleItemOfType("building", subtype);
    return !producer || !Affordable(o, producer);
}

// Places one item of the helper's resource on its cell, carrying the helper's amount of it.
void Place(ResGenerator& helper, LevelBoard& board, int32_t kind)
{
    helper.elapsedMs = 0;
    PlayResGeneratedSound();
    SharedPtr<LevelItem> item = helper.CreateChosenItem();
    item->SetCell(helper.cellColumn, helper.cellRow);
    ResourceAmounts gives;
    Part(gives, kind) = Part(helper.gives, kind);
    item->baseGives = gives;
    item->gives = gives;
    board.QueueNewItem(item);
    item->PlayAppearEffect();
}

} // namespace

void FoodHelper::Generate(bool)
{
    if (!board) return;
    LevelBoard& b = *board;
    Outlook o;
    if (!Precheck(*this, b, ResFood, o)) return;
    const SharedPtr<LevelItem> farm = b.FindItemOfType("building", "farm");
    const SharedPtr<LevelItem> fisher = b.FindItemOfType("building", "fisher");
    if (!farm && !fisher) {
        Place(*this, b, ResFood);
        return;
    }
    bool needHelp = false;
    for (const SharedPtr<LevelItem>& candidate : {farm, fisher}) {
        if (!candidate) continue;
        const ResourceAmounts cost = CostOf(b, candidate);
        ResourceAmounts afterObstacles = o.available;
        afterObstacles.Add(o.obstacleGives);
        afterObstacles.Subtract(o.obstacleNeeds);
        if (ResourceAmounts::Covers(o.available, cost) || ResourceAmounts::Covers(afterObstacles, cost)) return;
        ResourceAmounts d = o.available;
        d.Subtract(cost);
        if (Short(b, o, d.gold, o.obstacleGives.gold, "goldmine") ||
            Short(b, o, d.stones, o.obstacleGives.stones, "stonepit") ||
            Short(b, o, d.wood, o.obstacleGives.wood, "sawmill") || d.food < 0)
            needHelp = true;
    }
    if (needHelp) Place(*this, b, ResFood);
}

void GoldHelper::Generate(bool)
{
    if (!board) return;
    LevelBoard& b = *board;
    Outlook o;
    if (!Precheck(*this, b, ResGold, o)) return;
    const SharedPtr<LevelItem> mine = b.FindItemOfType("building", "goldmine");
    if (!mine) {
        Place(*this, b, ResGold);
        return;
    }
    const ResourceAmounts cost = CostOf(b, mine);
    ResourceAmounts c = o.available;
    c.Add(o.obstacleGives);
    if (ResourceAmounts::Covers(c, cost)) return;
    ResourceAmounts d = o.available;
    d.Subtract(cost);
    if (d.gold < 0 && o.obstacleGives.gold < -d.gold) {
        Place(*this, b, ResGold);
        return;
    }
    if (d.stones >= 0 || o.obstacleGives.stones >= -d.stones) return;
    const SharedPtr<LevelItem> pit = b.FindAccessibleItemOfType("building", "stonepit");
    if (pit && Affordable(o, pit)) return;
    Place(*this, b, ResGold);
}

void WoodHelper::Generate(bool)
{
    if (!board) return;
    LevelBoard& b = *board;
    Outlook o;
    if (!Precheck(*this, b, ResWood, o)) return;
    const SharedPtr<LevelItem> sawmill = b.FindItemOfType("building", "sawmill");
    if (!sawmill) {
        Place(*this, b, ResWood);
        return;
    }
    const ResourceAmounts cost = CostOf(b, sawmill);
    ResourceAmounts c = o.available;
    c.Add(o.obstacleGives);
    if (ResourceAmounts::Covers(c, cost)) return;
    ResourceAmounts d = o.available;
    d.Subtract(cost);
    if (d.wood < 0 || Short(b, o, d.gold, o.obstacleGives.gold, "goldmine")) {
        Place(*this, b, ResWood);
        return;
    }
    if (d.stones >= 0 || o.obstacleGives.stones >= -d.stones) return;
    const SharedPtr<LevelItem> pit = b.FindAccessibleItemOfType("building", "stonepit");
    if (pit && Affordable(o, pit)) return;
    Place(*this, b, ResWood);
}

} // namespace Kit
