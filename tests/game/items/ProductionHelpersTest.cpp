// The production helpers: when the food, gold and wood helpers put their resource on the ground.
#include "ItemTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelBoard.h"
#include "game/Resources.h"
#include "game/items/FoodHelper.h"
#include "game/items/GoldHelper.h"
#include "game/items/WoodHelper.h"
#include "game/units/BaseUnit.h"

#include "tavro/EventsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::ResGenerator;
using Kit::SharedPtr;

constexpr int kResGenerated = 11;

const char* const kTemplates = R"(
      <template name="fh" type="res_generator" subtype="foodhelper">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues resources="food" probabilities="1" gen_time_min_ms="1000" gen_time_max_ms="1000" start_latency_min="200" gives_food="7"/>
      </template>
      <template name="gh" type="res_generator" subtype="goldhelper">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues resources="food" probabilities="1" gen_time_min_ms="1000" gen_time_max_ms="1000" start_latency_min="200" gives_gold="6"/>
      </template>
      <template name="wh" type="res_generator" subtype="woodhelper">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues resources="food" probabilities="1" gen_time_min_ms="1000" gen_time_max_ms="1000" start_latency_min="200" gives_wood="5"/>
      </template>
      <template name="hfarm" type="building" subtype="farm">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles><gamevalues status="place"/>
      </template>
      <template name="hfisher" type="building" subtype="fisher">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles><gamevalues status="place"/>
      </template>
      <template name="hmine" type="building" subtype="goldmine">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles><gamevalues status="place"/>
      </template>
      <template name="hsawmill" type="building" subtype="sawmill">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles><gamevalues status="place"/>
      </template>
      <template name="hpit" type="building" subtype="stonepit">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles><gamevalues status="place"/>
      </template>
      <template name="block" type="obstacle" subtype="stones">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
      </template>
)";

class ProductionHelpers : public BoardFixture
{
protected:
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    ProductionHelpers()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_RES_GENERATED", kResGenerated}});
        std::ifstream in("res/xml/levels/templates.xml");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        text.insert(text.find("</different>"), kTemplates);
        ContentRoot::Write("res/xml/levels/templates.xml", text);
    }
    ~ProductionHelpers() override { board.reset(); }

    // An item whose record sets game values of its own.
    static std::string With(const std::string& name, int x, int y, const std::string& values)
    {
        return "<item name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\"><gamevalues " + values + "/></item>";
    }
    // The castle at (0, 0), the helper at (7, 1) and the items on an 8 x 5 yard; the stock as
    // given; the helper past its start latency.
    ResGenerator& Yard(const std::string& helper, const std::string& items, Kit::ResourceAmounts stock = {})
    {
        InitBoard(*board, 8, 5, 1,
                  Level(Body(Item("castle", 0, 0) + Item(helper, 7, 1, "tag=\"helper\"") + items,
                             {FreeRow(8), FreeRow(8), FreeRow(8), FreeRow(8), FreeRow(8)})));
        Kit::Resources& s = *Kit::GetResources();
        s.food = stock.food;
        s.wood = stock.wood;
        s.stones = stock.stones;
        s.gold = stock.gold;
        auto found = board->FindItemByTag("helper").DynamicCast<ResGenerator>();
        EXPECT_TRUE(found);
        found->Update(200);
        EXPECT_TRUE(found->started);
        return *found;
    }
    // The item the helper put on its cell, if any.
    SharedPtr<Kit::LevelItem> Placed()
    {
        board->FlushNewItems();
        for (const auto& item : board->items)
            if (item->cellRow == 1 && item->cellColumn == 7 && item->kind == "RESOURCE") return item;
        return SharedPtr<Kit::LevelItem>();
    }
    int Sounds() const
    {
        const std::string prefix = "Play " + std::to_string(kResGenerated) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ProductionHelpers, FoodWhenNothingElseCanEarnIt)
{
    // A stock that covers the largest need: nothing.
    {
        ResGenerator& helper = Yard("fh", With("block", 3, 3, "need_food=\"8\""), {10, 0, 0, 0});
        helper.Generate(false);
        EXPECT_FALSE(Placed());
    }
    // No farm, no fisher, the stock short of it: food of the helper's amount on every free period.
    ResGenerator& helper = Yard("fh", With("block", 3, 3, "need_food=\"8\""), {5, 0, 0, 0});
    Kit::GetEventsManager()->Update();
    recorder.events.clear();
    helper.Update(1000);
    auto item = Placed();
    ASSERT_TRUE(item);
    EXPECT_EQ((Kit::ResourceAmounts{7, 0, 0, 0}), item->gives);
    EXPECT_EQ((Kit::ResourceAmounts{7, 0, 0, 0}), item->baseGives);
    EXPECT_EQ(1, Sounds());
    Kit::GetEventsManager()->Update();
    EXPECT_TRUE(recorder.events.empty());
    // While it lies there nothing counts; once taken, the next period places again.
    helper.Update(5000);
    EXPECT_EQ(0, helper.elapsedMs);
    board->RemoveItem(item);
    board->items.erase(std::remove(board->items.begin(), board->items.end(), item), board->items.end());
    helper.Update(999);
    EXPECT_FALSE(Placed());
    helper.Update(1);
    EXPECT_TRUE(Placed());
    EXPECT_EQ(2, Sounds());
}

TEST_F(ProductionHelpers, AWorkerOrAPendingWinOnThePeriodsEnd)
{
    ResGenerator& helper = Yard("fh", With("block", 3, 3, "need_food=\"8\""));
    auto unit = Kit::MakeShared<Kit::BaseUnit>();
    unit->cellRow = 1;
    unit->cellColumn = 7;
    board->unitsManager->units.push_back(unit);
    helper.elapsedMs = 600;
    helper.Generate(false);
    EXPECT_FALSE(Placed());
    EXPECT_EQ(0, helper.elapsedMs);
    board->unitsManager->units.clear();
    board->winPending = true;
    helper.Generate(false);
    EXPECT_FALSE(Placed());
    board->winPending = false;
    helper.Generate(false);
    EXPECT_TRUE(Placed());
}

TEST_F(ProductionHelpers, FoodBuildingsThatCanBePaid)
{
    const struct
    {
        const char* name;
        std::string items;
        Kit::ResourceAmounts stock;
        bool placed;
    } rows[] = {
        // The farm is paid from the stock: no help, although the fisher alone would need it.
        {"farm paid", With("hfarm", 3, 3, "need_wood=\"5\"") + With("hfisher", 4, 3, "need_gold=\"9\"") +
                          With("block", 5, 3, "need_food=\"8\""),
         {0, 5, 0, 0}, false},
        {"fisher short of gold", With("hfisher", 4, 3, "need_gold=\"9\"") + With("block", 5, 3, "need_food=\"8\""),
         {0, 5, 0, 0}, true},
        // The farm's food comes only once the obstacle that gives food is cleared: no help.
        {"farm paid after clearing", With("hfarm", 3, 3, "need_food=\"4\"") + With("block", 4, 3, "gives_food=\"2\"") +
                                         With("block", 5, 3, "need_food=\"8\""),
         {3, 0, 0, 0}, false},
        {"farm short after clearing", With("hfarm", 3, 3, "need_food=\"6\"") + With("block", 4, 3, "gives_food=\"2\"") +
                                          With("block", 5, 3, "need_food=\"8\""),
         {3, 0, 0, 0}, true},
        // Gold the stock lacks, a gold mine that A + OG pays: the gold counts as covered.
        {"mine pays the gold", With("hfarm", 3, 3, "need_gold=\"4\"") + With("hmine", 4, 3, "need_wood=\"2\"") +
                                   With("block", 5, 3, "need_food=\"8\""),
         {0, 2, 0, 0}, false},
        {"mine too dear", With("hfarm", 3, 3, "need_gold=\"4\"") + With("hmine", 4, 3, "need_wood=\"3\"") +
                              With("block", 5, 3, "need_food=\"8\""),
         {0, 2, 0, 0}, true},
        // ... and then food decides.
        {"mine pays, food short", With("hfarm", 3, 3, "need_gold=\"4\" need_food=\"1\"") +
                                      With("hmine", 4, 3, "need_wood=\"2\"") + With("block", 5, 3, "need_food=\"8\""),
         {0, 2, 0, 0}, true},
        // A working sawmill gives every wood test 10000 wood.
        {"working sawmill", With("hfarm", 3, 3, "need_wood=\"50\"") +
                                With("hsawmill", 4, 3, "status=\"normal\" need_gold=\"1\"") +
                                With("block", 5, 3, "need_food=\"8\""),
         {}, false},
        {"working sawmill, a farm of 10000 wood", With("hfarm", 3, 3, "need_wood=\"10000\"") +
                                                      With("hsawmill", 4, 3, "status=\"normal\" need_gold=\"1\"") +
                                                      With("block", 5, 3, "need_food=\"8\""),
         {}, false},
        // ... but no more: a dearer farm is short of wood, and the sawmill's own cost is unpaid.
        {"working sawmill, a farm of 10001 wood", With("hfarm", 3, 3, "need_wood=\"10001\"") +
                                                      With("hsawmill", 4, 3, "status=\"normal\" need_gold=\"1\"") +
                                                      With("block", 5, 3, "need_food=\"8\""),
         {}, true},
        {"sawmill site too dear", With("hfarm", 3, 3, "need_wood=\"50\"") +
                                      With("hsawmill", 4, 3, "need_gold=\"1\"") + With("block", 5, 3, "need_food=\"8\""),
         {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResGenerator& helper = Yard("fh", row.items, row.stock);
        helper.Generate(false);
        EXPECT_EQ(row.placed, bool(Placed()));
    }
}

TEST_F(ProductionHelpers, GoldAndWood)
{
    const struct
    {
        const char* name;
        const char* helper;
        std::string items;
        Kit::ResourceAmounts stock;
        bool placed;
        Kit::ResourceAmounts gives;
    } rows[] = {
        // The mine's gold exceeds A + OG: gold, whatever the stones.
        {"mine short of gold", "gh", With("hmine", 3, 3, "need_gold=\"5\" need_stones=\"3\""), {0, 0, 9, 2}, true,
         {0, 0, 0, 6}},
        {"mine paid", "gh", With("hmine", 3, 3, "need_gold=\"5\""), {0, 0, 0, 5}, false, {}},
        // Only stones short, a stone pit that A + OG pays: no gold.
        {"pit pays the stones", "gh",
         With("hmine", 3, 3, "need_gold=\"5\" need_stones=\"3\"") + With("hpit", 4, 3, "need_gold=\"2\"") +
             With("block", 5, 3, "need_gold=\"9\""),
         {0, 0, 0, 5}, false, {}},
        {"no pit for the stones", "gh",
         With("hmine", 3, 3, "need_gold=\"5\" need_stones=\"3\"") + With("block", 5, 3, "need_gold=\"9\""),
         {0, 0, 0, 5}, true, {0, 0, 0, 6}},
        // The sawmill cannot be paid and its wood exceeds the stock: wood, although the tree's
        // wood alone would make up the wood part.
        {"sawmill short", "wh",
         With("hsawmill", 3, 3, "need_wood=\"4\" need_gold=\"1\"") + Item("tree", 4, 3) +
             With("block", 5, 3, "need_wood=\"6\""),
         {}, true, {0, 5, 0, 0}},
        {"sawmill paid from the tree", "wh",
         With("hsawmill", 3, 3, "need_wood=\"4\"") + Item("tree", 4, 3) + With("block", 5, 3, "need_wood=\"6\""), {},
         false, {}},
        {"no sawmill", "wh", With("block", 5, 3, "need_wood=\"6\""), {}, true, {0, 5, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResGenerator& helper = Yard(row.helper, row.items, row.stock);
        helper.Generate(false);
        auto item = Placed();
        ASSERT_EQ(row.placed, bool(item));
        if (item) {
            EXPECT_EQ(row.gives, item->gives);
        }
    }
}

} // namespace
