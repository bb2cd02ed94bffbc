// The resource stock: change events only for real changes, the reset's event order and the totals.
#include "game/Resources.h"
#include "game/items/LevelItem.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Kit::EventCode::FoodChanged;
using Kit::EventCode::GoldChanged;
using Kit::EventCode::StonesChanged;
using Kit::EventCode::WoodChanged;

// Copies type and amount out of the event while it is being delivered, so nothing here depends on
// how long the event lives.
class Recorder : public Kit::EventListener
{
public:
    std::vector<std::pair<int32_t, intptr_t>> events; // (type, new amount)
    void OnEvent(Kit::Event* e) override { events.emplace_back(e->type, e->param1); }
};

class ResourceStock : public testing::Test
{
protected:
    Recorder recorder;
    Kit::Resources stock;
    ResourceStock()
    {
        // The pointer isn't kept because the manager registers itself; GetEventsManager finds it
        // in the next line.
        new Kit::EventsManager();
        Kit::GetEventsManager()->AddListener(&recorder);
    }
    // The destructor body runs before the members are destroyed, so the manager is gone before the
    // recorder it points to.
    ~ResourceStock() override { Kit::ReleaseEventsManager(); }
    // Events wait in the manager until Update. Clearing the recorder first makes the result hold
    // just what this call delivers, and a bare Delivered() serves to flush events of the set-up.
    std::vector<std::pair<int32_t, intptr_t>> Delivered()
    {
        recorder.events.clear();
        Kit::GetEventsManager()->Update();
        return recorder.events;
    }
};

TEST_F(ResourceStock, SettingAnAmountAnnouncesOnlyAChange)
{
    stock.SetFood(0);
    stock.SetGold(4);
    stock.SetGold(4);
    stock.SetWood(-2);
    stock.SetStones(7);
    // Food was 0 already and the second gold call repeats 4, so both stay silent. Wood shows that
    // amounts may go below zero.
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{GoldChanged, 4}, {WoodChanged, -2}, {StonesChanged, 7}}),
              Delivered());
    EXPECT_EQ(0, stock.goldGathered);
}

TEST_F(ResourceStock, ResetAnnouncesTheNonZeroAmountsInItsOrder)
{
    // The amounts are set in another order than the one expected from Reset, so the list below
    // can't come from the order of these calls.
    stock.SetStones(1);
    stock.SetFood(2);
    stock.SetWood(3);
    // Added and not set, because adding also raises goldGathered. Otherwise the zero total after
    // the reset would prove nothing.
    stock.AddGold(4);
    stock.buildingsConstructed = 5;
    Delivered();
    stock.Reset();
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{
                  {FoodChanged, 0}, {WoodChanged, 0}, {GoldChanged, 0}, {StonesChanged, 0}}),
              Delivered());
    EXPECT_EQ(0, stock.goldGathered);
    EXPECT_EQ(0, stock.buildingsConstructed);
    stock.SetWood(1);
    Delivered();
    stock.Reset();
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{WoodChanged, 0}}), Delivered());
}

TEST_F(ResourceStock, AddingRaisesTheTotalsOfGainsOnly)
{
    stock.SetFood(3);
    Delivered();
    stock.AddAll(-5, 4, 0, 0);
    // 3 - 5 = -2: a loss isn't stopped at zero, and it leaves the gathered total alone.
    EXPECT_EQ(-2, stock.food);
    EXPECT_EQ(0, stock.foodGathered);
    EXPECT_EQ(4, stock.woodGathered);
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{FoodChanged, -2}, {WoodChanged, 4}}), Delivered());
    // The arguments are wood, gold and stones. Food has no part in this check, so it passes with
    // food at -2.
    EXPECT_TRUE(stock.HasEnough(4, 0, 0));
    EXPECT_FALSE(stock.HasEnough(5, 0, 0));
    int32_t food = -1, wood = -1, gold = -1, stones = -1;
    // The shortfall is need minus stock: food 1 - (-2) = 3, wood 6 - 4 = 2. The -1 start values
    // show that outputs are written even when nothing is missing.
    stock.GetMissing(1, 6, 0, 2, food, wood, gold, stones);
    EXPECT_EQ(3, food);
    EXPECT_EQ(2, wood);
    EXPECT_EQ(0, gold);
    EXPECT_EQ(2, stones);
}

TEST_F(ResourceStock, ChangeEventsFollowTheEdgeCases)
{
    stock.AddAll(0, 0, 0, 0);
    stock.AddFood(0);
    EXPECT_TRUE(Delivered().empty());

    stock.SetFood(3);
    Delivered();
    stock.AddFood(-5);
    EXPECT_EQ(-2, stock.food);
    EXPECT_EQ(0, stock.foodGathered);
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{FoodChanged, -2}}), Delivered());

    stock.AddWood(4);
    EXPECT_EQ(4, stock.woodGathered);
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{WoodChanged, 4}}), Delivered());

    stock.AddAll(1, 2, 3, 4);
    const auto all = Delivered();
    ASSERT_EQ(4u, all.size());
    EXPECT_EQ(FoodChanged, all[0].first);
    EXPECT_EQ(WoodChanged, all[1].first);
    EXPECT_EQ(GoldChanged, all[2].first);
    EXPECT_EQ(StonesChanged, all[3].first);

    // AddAll has just brought gold to 3, so setting 3 changes nothing.
    stock.SetGold(3);
    EXPECT_TRUE(Delivered().empty());
    const int32_t goldTotal = stock.goldGathered;
    stock.SetGold(10);
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{GoldChanged, 10}}), Delivered());
    // Setting gold from 3 to 10 raises the amount but not the total, which counts gains made by
    // adding.
    EXPECT_EQ(goldTotal, stock.goldGathered);
}

TEST_F(ResourceStock, ResetOfFoodZeroWoodFiveGoldZeroStonesTwo)
{
    stock.SetWood(5);
    stock.SetStones(2);
    Delivered();
    stock.Reset();
    EXPECT_EQ((std::vector<std::pair<int32_t, intptr_t>>{{WoodChanged, 0}, {StonesChanged, 0}}), Delivered());
}

TEST_F(ResourceStock, EnoughAndMissing)
{
    // Written straight to the fields, which bypasses the setters and their events.
    stock.wood = 2;
    stock.gold = 3;
    stock.stones = 4;
    EXPECT_TRUE(stock.HasEnough(2, 3, 4));
    EXPECT_FALSE(stock.HasEnough(3, 3, 4));
    EXPECT_FALSE(stock.HasEnough(2, 4, 4));
    EXPECT_FALSE(stock.HasEnough(2, 3, 5));

    Kit::Resources other;
    other.food = 4;
    other.stones = 5;
    int32_t food = -1, wood = -1, gold = -1, stones = -1;
    // Food lacks 10 - 4 = 6. For stones 3 - 5 would be -2, but a surplus is reported as 0.
    other.GetMissing(10, 0, 0, 3, food, wood, gold, stones);
    EXPECT_EQ(6, food);
    EXPECT_EQ(0, wood);
    EXPECT_EQ(0, gold);
    EXPECT_EQ(0, stones);
}

TEST_F(ResourceStock, MissingForAnItemUsesItsCurrentNeeds)
{
    int32_t food = 11, wood = 12, gold = 13, stones = 14;
    // Without an item the outputs keep the caller's values, so a caller has to initialise them.
    stock.GetMissingForItem(nullptr, food, wood, gold, stones);
    EXPECT_EQ(11, food);
    EXPECT_EQ(12, wood);
    EXPECT_EQ(13, gold);
    EXPECT_EQ(14, stones);

    Kit::LevelItem item;
    item.needs.food = 3;
    item.needs.stones = 2;
    stock.food = 1;
    stock.GetMissingForItem(&item, food, wood, gold, stones);
    EXPECT_EQ(2, food);
    EXPECT_EQ(0, wood);
    EXPECT_EQ(0, gold);
    EXPECT_EQ(2, stones);

    auto shared = Kit::MakeShared<Kit::Resources>();
    Kit::Resources::SetInstance(shared);
    item.needs.stones = 0;
    // The static check reads the shared stock, not the fixture's. Exactly the needed 3 is enough,
    // and food counts here, unlike in HasEnough.
    shared->food = 3;
    EXPECT_TRUE(Kit::Resources::HasEnoughForItem(&item));
    shared->food = 2;
    EXPECT_FALSE(Kit::Resources::HasEnoughForItem(&item));
    // The shared stock outlives a test, so it is released to keep it out of the following ones.
    Kit::Resources::ReleaseInstance();
}

TEST(ResourceStockInstance, AnEmptyStockThrows)
{
    Kit::Resources::ReleaseInstance();
    // GetResources returns an empty smart pointer here, and its arrow operator throws instead of
    // dereferencing null.
    EXPECT_THROW((void)Kit::GetResources()->food, yasper::NullPointerException);
    Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
    EXPECT_EQ(0, Kit::GetResources()->food);
    Kit::Resources::ReleaseInstance();
}

} // namespace
