/*
 * Keeps one shared stock of food, wood, gold and stones and routes its methods' changes through
 * two private helpers. Change applies a difference and counts gains towards a gathered total,
 * while Set stores an absolute amount and leaves that total alone. Both write the amount before
 * sending the event, so the event carries the value already in the stock. HasEnoughForItem works
 * on the shared instance, so SetInstance has to come first.
 */
#include "game/Resources.h"

#include "game/items/LevelItem.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

namespace detail {
namespace {
SharedPtr<Resources>& Instance()
{
    // Built on the first call and handed out by reference, so SetInstance and ReleaseInstance act
    // on the same pointer that GetResources copies.
    static SharedPtr<Resources> instance;
    return instance;
}
} // namespace
} // namespace detail

SharedPtr<Resources> GetResources()
{
    return detail::Instance();
}

void Resources::SetInstance(const SharedPtr<Resources>& stock)
{
    detail::Instance() = stock;
}

void Resources::ReleaseInstance()
{
    detail::Instance().Reset();
}

void Resources::Reset()
{
    Set(food, 0, EventCode::FoodChanged);
    Set(wood, 0, EventCode::WoodChanged);
    Set(gold, 0, EventCode::GoldChanged);
    Set(stones, 0, EventCode::StonesChanged);
    foodGathered = stonesGathered = goldGathered = woodGathered = 0;
    buildingsConstructed = artefactsDugOut = 0;
}

void Resources::Change(int32_t& amount, int32_t& total, int32_t by, int32_t eventCode)
{
    if (by == 0) return;
    // A loss leaves the total as it is: with 10 food and 30 gathered, a change of -4 gives 6 and
    // still 30.
    if (by > 0) total += by;
    amount += by;
    GetEventsManager()->Send(eventCode, this, amount, 0);
}

void Resources::AddAll(int32_t addFood, int32_t addWood, int32_t addGold, int32_t addStones)
{
    Change(food, foodGathered, addFood, EventCode::FoodChanged);
    Change(wood, woodGathered, addWood, EventCode::WoodChanged);
    Change(gold, goldGathered, addGold, EventCode::GoldChanged);
    Change(stones, stonesGathered, addStones, EventCode::StonesChanged);
}

void Resources::Set(int32_t& amount, int32_t value, int32_t eventCode)
{
    if (amount == value) return;
    amount = value;
    GetEventsManager()->Send(eventCode, this, amount, 0);
}

void Resources::SetFood(int32_t amount)
{
    Set(food, amount, EventCode::FoodChanged);
}

void Resources::SetWood(int32_t amount)
{
    Set(wood, amount, EventCode::WoodChanged);
}

void Resources::SetGold(int32_t amount)
{
    Set(gold, amount, EventCode::GoldChanged);
}

void Resources::SetStones(int32_t amount)
{
    Set(stones, amount, EventCode::StonesChanged);
}

bool Resources::HasEnough(int32_t needWood, int32_t needGold, int32_t needStones) const
{
    return needWood <= wood && needGold <= gold && needStones <= stones;
}

void Resources::GetMissing(int32_t needFood, int32_t needWood, int32_t needGold, int32_t needStones,
                           int32_t& missFood, int32_t& missWood, int32_t& missGold, int32_t& missStones) const
{
    // A surplus counts as 0 and not as a negative: need 50 with 30 in stock gives 20, need 30 with
    // 50 gives 0.
    auto miss = [](int32_t need, int32_t have) { return need > have ? need - have : 0; };
    missFood = miss(needFood, food);
    missWood = miss(needWood, wood);
    missGold = miss(needGold, gold);
    missStones = miss(needStones, stones);
}

void Resources::GetMissingForItem(const LevelItem* item, int32_t& missFood, int32_t& missWood, int32_t& missGold,
                                  int32_t& missStones) const
{
    if (!item) return;
    const ResourceAmounts& need = item->needs;
    GetMissing(need.food, need.wood, need.gold, need.stones, missFood, missWood, missGold, missStones);
}

bool Resources::HasEnoughForItem(const LevelItem* item)
{
    // The zeros matter when there is no item: GetMissingForItem then leaves them untouched and the
    // answer is true.
    int32_t missFood = 0, missWood = 0, missGold = 0, missStones = 0;
    GetResources()->GetMissingForItem(item, missFood, missWood, missGold, missStones);
    return missFood <= 0 && missWood <= 0 && missGold <= 0 && missStones <= 0;
}

} // namespace Kit
