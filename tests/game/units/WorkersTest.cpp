// The workers on small boards with the fixture strips: walking, animation and transport legs
// (WorkerBase), the units manager's orders (UnitsOrders), what a worker brings home and the
// manager's events (Crediting), road orders (RoadOrders), the press and hover on items
// (Interaction) and on road sections (RoadPlanning).
#include "game/BoardTestSupport.h"

#include "game/DrawTestSupport.h"
#include "game/FakeGameApp.h"
#include "game/SoundFakes.h"

#include "game/interface/ELParticle.h"
#include "game/interface/EffectsLayer.h"
#include "game/items/Animal.h"
#include "game/items/Bonus.h"
#include "game/items/DestPoint.h"
#include "game/items/ResGenerator.h"
#include "game/items/Tree.h"
#include "game/items/buildings/Building.h"
#include "game/items/buildings/TransportBuilding.h"
#include "game/road/RoadSection.h"
#include "game/units/UserUnit.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/CompleteEvent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace boardtest;
using Kit::BaseUnit;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

// A 12 x 8 board of free ground: the castle on rows 0-1 of columns 0-1, its workers start at
// (row 2, column 0).
class WorkerBoard : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();
    std::unique_ptr<gametest::FakeGameApp> game = std::make_unique<gametest::FakeGameApp>();
    std::vector<std::string> completeTags; // texts of CompleteEvents 17, 50 and 51, in order

    boardtest::CompleteLog completes;

    WorkerBoard() { Kit::UnitsManager::staffed = true; }

    void InitYard(const std::string& items, const std::string& settings = "worker_speed=\"32\"",
                  const std::string& more = "")
    {
        std::vector<std::string> rows(8, FreeRow(12));
        InitBoard(*board, 12, 8, 1, Level(Body(Item("castle", 0, 0) + items, rows, settings) + more));
        Kit::GetEventsManager()->AddListener(&completes);
        board->running = true;
    }
    BaseUnit& Worker() { return *board->unitsManager->units.at(0); }
    // Delivers the queued events, then steps the workers.
    void Step(int ms)
    {
        Kit::GetEventsManager()->Update();
        board->unitsManager->Update(ms);
    }
    // Steps in 10 ms updates until the event shows (at most the given time).
    bool StepUntil(int32_t code, int maxMs = 20000)
    {
        for (int t = 0; t < maxMs; t += 10) {
            Step(10);
            if (recorder.Count(code) > 0) return true;
        }
        return false;
    }
    SharedPtr<LevelItem> ItemTagged(const std::string& tag) { return board->FindItemByTag(tag); }

    // The sounds of these names are recorded from now on.
    gametest::FakeSounds* sounds = nullptr;
    std::vector<std::string> soundNames;
    void RecordSounds(const std::vector<std::string>& names)
    {
        sounds = new gametest::FakeSounds();
        delete app->mSoundManager;
        app->mSoundManager = sounds;
        std::map<std::string, int> ids;
        for (size_t i = 0; i < names.size(); ++i)
            ids[names[i]] = int(i) + 1;
        gametest::RegisterSounds(*app, ids);
        soundNames = names;
    }
    int Played(const std::string& name) const { return sounds->Played(soundNames, name); }
};

// The transport legs run on a river across rows 4-5 with one lane in column 3. The boat station
// stands on (3, 3) between two blocked cells, its boat on (4, 3); its destination point on
// (6, 3)-(6, 4); food at (7, 5). The lane is reached from the castle's side only through the station.
class WorkerBase : public WorkerBoard
{
protected:
    void InitRiver(const std::string& settings = "worker_speed=\"32\" min_time_worker_in_building=\"10\"",
                   const std::string& station = "boatdock")
    {
        const std::vector<std::string> rows = {FreeRow(12),    FreeRow(12),    FreeRow(12), "110101111111",
                                               "000100000000", "000100000000", FreeRow(12), FreeRow(12)};
        InitBoard(*board, 12, 8, 1,
                  Level(Body(Item("castle", 0, 0) + Item(station, 3, 3, "tag=\"dock\"") +
                                 Item("dest", 3, 6, "tag=\"p\" dest_tag=\"dock\"") + Item("food", 5, 7, "tag=\"f\""),
                             rows, settings)));
        Kit::GetEventsManager()->AddListener(&completes);
        board->running = true;
        board->RecomputeAccessibility();
        // Once per test: a river set up again keeps recording into the same log.
        if (!sounds) RecordSounds({"SND_OUT_BOAT", "SND_OUT_BALLOON"});
    }
    Kit::TransportBuilding& Station() { return dynamic_cast<Kit::TransportBuilding&>(*ItemTagged("dock")); }
    Kit::DestPoint& Point() { return dynamic_cast<Kit::DestPoint&>(*ItemTagged("p")); }
    int32_t StartCellKind() { return board->GetCell(3, 4)->kind; }
    // Steps in 10 ms updates until the condition holds (at most 20 s).
    template <class Condition> bool StepWhileNot(Condition done)
    {
        for (int t = 0; t < 20000; t += 10) {
            if (done()) return true;
            Step(10);
        }
        return done();
    }
    static Cells Outward()
    {
        return {{2, 0}, {2, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 4}, {7, 5}};
    }
};

TEST_F(WorkerBase, Directions)
{
    const struct
    {
        int dr, dc, direction;
    } cases[] = {{1, 0, 0},   {1, 1, 1},  {0, 1, 2},  {-1, 1, 3}, {-1, 0, 4},
                 {-1, -1, 5}, {0, -1, 6}, {1, -1, 7}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.direction, BaseUnit::GetDirection(3, 3, 3 + c.dr, 3 + c.dc)) << c.dr << "," << c.dc;
}

TEST_F(WorkerBase, TheLastImageSetsTheDrawOffset)
{
    BaseUnit unit;
    EXPECT_EQ(std::make_pair(-67, -56), std::make_pair(unit.drawOffsetX, unit.drawOffsetY));
    Kit::MemoryImage square, odd;
    square.CreateBlank(48, 48);
    odd.CreateBlank(33, 35);
    unit.SetStateAnimation(Kit::UnitWalking, &square);
    EXPECT_EQ(std::make_pair(-16, -24), std::make_pair(unit.drawOffsetX, unit.drawOffsetY));
    unit.SetStateAnimation(Kit::UnitHappy, &odd);
    EXPECT_EQ(std::make_pair(-8, -17), std::make_pair(unit.drawOffsetX, unit.drawOffsetY));
    unit.SetStateAnimation(Kit::UnitArrived, nullptr);
    EXPECT_EQ(std::make_pair(-8, -17), std::make_pair(unit.drawOffsetX, unit.drawOffsetY));
}

TEST_F(WorkerBase, GoToStartsOnlyARealWalkOfAFreeWorker)
{
    InitYard(Item("food", 6, 2, "tag=\"f\""));
    BaseUnit& worker = Worker();
    worker.SetCellPosition(2, 0);
    EXPECT_FALSE(worker.GoTo({{2, 0}}, ItemTagged("f")));
    EXPECT_FALSE(worker.busy);

    ASSERT_TRUE(worker.GoTo({{2, 0}, {2, 1}, {2, 2}}, ItemTagged("f")));
    EXPECT_TRUE(worker.busy);
    Step(0);
    EXPECT_EQ(Kit::UnitWalking, worker.state);
    // A busy worker keeps its job.
    EXPECT_FALSE(worker.GoTo({{2, 0}, {3, 0}}, SharedPtr<LevelItem>()));
    EXPECT_EQ(ItemTagged("f"), worker.target);
}

TEST_F(WorkerBase, StepsAtTheBoardsSpeedAndStopOnTheCell)
{
    InitYard("");
    BaseUnit& worker = Worker();
    worker.SetCellPosition(2, 5);
    ASSERT_TRUE(worker.GoTo({{2, 5}, {2, 6}, {2, 7}, {3, 8}}, SharedPtr<LevelItem>()));
    Step(0);
    // 32 pixels per 100 ms: half a straight step right of column 5 takes 25 ms.
    Step(25);
    EXPECT_EQ(88, worker.pixelX);
    EXPECT_EQ(32, worker.pixelY);
    // 200 ms overshoot: the worker stops exactly on the next cell, the rest is dropped.
    Step(200);
    EXPECT_EQ(std::make_pair(2, 6), std::make_pair(worker.cellRow, worker.cellColumn));
    EXPECT_EQ(96, worker.pixelX);
    EXPECT_FLOAT_EQ(16.0f, worker.segmentRemaining);
    Step(50);
    EXPECT_EQ(7, worker.cellColumn);
    // A diagonal step: 22.56 pixels, 70.5 ms.
    EXPECT_FLOAT_EQ(22.56f, worker.segmentLength);
    Step(70);
    EXPECT_EQ(7, worker.cellColumn);
    Step(1);
    EXPECT_EQ(std::make_pair(3, 8), std::make_pair(worker.cellRow, worker.cellColumn));
}

// A worker on its way home, empty (state 11) or with a bag (12), walks at the returning speed: the
// "bonus_speed" is added while a wild animal is on the board. A worker walking out never gets it.
TEST_F(WorkerBase, AWorkerGoingHomeWalksFasterWhileAnAnimalIsAbout)
{
    const struct
    {
        int32_t state;
        bool animal;
        float remaining; // of a straight 16-pixel step after 20 ms
    } rows[] = {
        {Kit::UnitWalking, false, 8.0f},     {Kit::UnitWalking, true, 8.0f},
        {Kit::UnitHome, false, 8.0f},        {Kit::UnitHome, true, 4.0f},
        {Kit::UnitHomeWithBag, false, 8.0f}, {Kit::UnitHomeWithBag, true, 4.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "state " << row.state << (row.animal ? " with" : " without")
                                        << " an animal");
        InitYard("", "worker_speed=\"40\" bonus_speed=\"20\"");
        if (row.animal) {
            auto animal = Kit::MakeShared<Kit::Animal>();
            animal->SetActive(true);
            board->animalsManager->currentAnimal = animal;
        }
        ASSERT_EQ(row.animal, board->IsAnimalOnMap());
        BaseUnit& worker = Worker();
        worker.SetCellPosition(2, 5);
        ASSERT_TRUE(worker.GoTo({{2, 5}, {2, 6}, {2, 7}}, SharedPtr<LevelItem>()));
        Step(0);
        ASSERT_FLOAT_EQ(16.0f, worker.segmentRemaining);
        worker.state = row.state;
        // 40 pixels per 100 ms, 60 with the bonus.
        worker.MoveStep(20);
        EXPECT_NEAR(row.remaining, worker.segmentRemaining, 1e-4f);
    }
}

TEST_F(WorkerBase, TheAnimationClockCountsTicksOf10Ms)
{
    InitYard("");
    BaseUnit& worker = Worker();
    worker.SetCellPosition(2, 0);
    ASSERT_TRUE(worker.GoTo({{2, 0}, {2, 1}, {2, 2}, {2, 3}}, SharedPtr<LevelItem>()));
    Step(0);
    worker.animTicks = 0;
    worker.animRemainder = 0;
    const std::pair<int, int> expected[] = {{1, 6}, {3, 2}, {4, 8}};
    for (const auto& tick : expected) {
        Step(16);
        EXPECT_EQ(tick, std::make_pair(worker.animTicks, worker.animRemainder));
    }
    // The fixture strip: 8 frames of 8 ticks in a row.
    EXPECT_EQ(8, worker.frameCount);
    EXPECT_EQ(8, worker.frameDelay);
}

class UnitsOrders : public WorkerBoard
{
};

TEST_F(UnitsOrders, InitStaffsTheCastle)
{
    InitYard("");
    Kit::UnitsManager& units = *board->unitsManager;
    EXPECT_EQ(std::make_pair(2, 0), std::make_pair(units.startRow, units.startColumn));
    const std::vector<std::pair<int32_t, int32_t>> spots = {{5, -1}, {6, 1}, {7, 3}, {6, 5}, {5, 7}};
    EXPECT_EQ(spots, units.celebrationSpots);
    ASSERT_EQ(1u, units.units.size());
    EXPECT_EQ(std::make_pair(0, 0), std::make_pair(Worker().cellRow, Worker().cellColumn));
    EXPECT_EQ(1u, board->itemsContainer.GetUnitCount());
    Step(0);
    EXPECT_EQ(Kit::UnitIdle, Worker().state);
    EXPECT_FALSE(Worker().busy);
}

TEST_F(UnitsOrders, ALevelWithoutACastleIsFatal)
{
    std::vector<std::string> rows(4, FreeRow(4));
    try {
        InitBoard(*board, 4, 4, 1, Level(Body("", rows)));
        ADD_FAILURE() << "no error";
    } catch (const Kit::FatalDataException& error) {
        EXPECT_STREQ("res/xml/levels/level01.xml: No main CASTLE on level! (no item of the castle's template)",
                     error.what());
    }
}

TEST_F(UnitsOrders, CelebrationSpotsByWorkerCount)
{
    InitYard("");
    Kit::UnitsManager& units = *board->unitsManager;
    using Spots = std::vector<std::pair<int32_t, int32_t>>;
    const Spots expected[] = {{{7, 3}},
                              {{6, 1}, {7, 3}},
                              {{6, 1}, {7, 3}, {6, 5}},
                              {{5, -1}, {6, 1}, {7, 3}, {6, 5}},
                              {{5, -1}, {6, 1}, {7, 3}, {6, 5}, {5, 7}},
                              {{5, -1}, {6, 1}, {7, 3}, {6, 5}, {5, 7}}};
    for (size_t n = 1; n <= 6; ++n) {
        while (units.units.size() < n)
            units.CreateUnit();
        EXPECT_EQ(expected[n - 1], units.GetCelebrationSpots()) << n << " workers";
    }
    units.CelebrateWin();
    Step(0);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Kit::UnitHappy, units.units[i]->state) << i;
        EXPECT_EQ(expected[5][i].first, units.units[i]->cellRow);
    }
    // The sixth stays inside.
    EXPECT_EQ(Kit::UnitIdle, units.units[5]->state);
}

TEST_F(UnitsOrders, SendingPaysOnlyForAWalkThatStarts)
{
    InitYard(Item("stone", 6, 2, "tag=\"s\""));
    Kit::Resources& stock = *Kit::GetResources();
    stock.food = 5;
    const SharedPtr<LevelItem> stone = ItemTagged("s");
    ASSERT_TRUE(board->unitsManager->OrderItem(stone));
    EXPECT_EQ(3, stock.food);
    EXPECT_FALSE(stone->IsActive());
    EXPECT_TRUE(Worker().busy);
    Kit::GetEventsManager()->Update();
    ASSERT_FALSE(completes.entries.empty());
    EXPECT_EQ(std::make_pair(int32_t(17), std::string("s")), completes.entries[0]);
    // The food event came before the order's 17.
    size_t food = recorder.events.size(), order = recorder.events.size();
    for (size_t i = 0; i < recorder.events.size(); ++i) {
        if (recorder.events[i].type == 7 && food == recorder.events.size()) food = i;
        if (recorder.events[i].type == 17 && order == recorder.events.size()) order = i;
    }
    EXPECT_LT(food, order);
    // No free worker now: refused, nothing paid.
    board->items.back()->SetActive(true);
    EXPECT_FALSE(board->unitsManager->OrderItem(stone));
    EXPECT_EQ(3, stock.food);
}

// A bush is gathered only when it is full: an order on a growing one sends no worker.
TEST_F(UnitsOrders, OnlyAFullBushTakesAnOrder)
{
    InitYard(Item("bush", 6, 2, "tag=\"g\""));
    auto& bush = dynamic_cast<Kit::ResGenerator&>(*ItemTagged("g"));
    bush.cropReady = false;
    EXPECT_FALSE(board->unitsManager->OrderItem(ItemTagged("g")));
    EXPECT_FALSE(Worker().busy);
    EXPECT_TRUE(bush.IsActive());
    bush.cropReady = true;
    EXPECT_TRUE(board->unitsManager->OrderItem(ItemTagged("g")));
    EXPECT_TRUE(Worker().busy);
    EXPECT_EQ(ItemTagged("g").Get(), Worker().target.Get());
}

TEST_F(UnitsOrders, AShortStockRefusesAndPaysNothing)
{
    InitYard(Item("stone", 6, 2, "tag=\"s\""));
    Kit::GetResources()->food = 1;
    EXPECT_FALSE(board->unitsManager->OrderItem(ItemTagged("s")));
    EXPECT_EQ(1, Kit::GetResources()->food);
    EXPECT_FALSE(Worker().busy);
    EXPECT_TRUE(ItemTagged("s")->IsActive());
}

class Crediting : public WorkerBoard
{
protected:
    Kit::Building& Castle() { return dynamic_cast<Kit::Building&>(*board->GetCastle()); }
    void Send(int32_t code, int64_t param1 = 0)
    {
        Kit::GetEventsManager()->Send(code, this, intptr_t(param1), 0);
        Kit::GetEventsManager()->Update();
    }
};

// The whole trip: out to the food, taken, home with the bag, credited with "+3" over the castle.
TEST_F(Crediting, AFetchedResourceReachesTheStock)
{
    InitYard(Item("food", 6, 2, "tag=\"f\""), "worker_speed=\"32\" min_time_worker_in_building=\"100\"");
    ASSERT_TRUE(board->unitsManager->OrderItem(ItemTagged("f")));
    ASSERT_TRUE(StepUntil(19));
    EXPECT_EQ(nullptr, ItemTagged("f").Get());
    ASSERT_TRUE(StepUntil(2));
    Step(0);
    EXPECT_EQ(3, Kit::GetResources()->food);
    auto* castle = dynamic_cast<Kit::Building*>(board->GetCastle().Get());
    ASSERT_NE(nullptr, castle);
    ASSERT_EQ(1u, castle->gains.effects.size());
    EXPECT_TRUE(castle->gains.effects[0]->mRunning);
    EXPECT_EQ(L"+3", castle->gains.effects[0]->text);
    EXPECT_EQ(Kit::FloatingUpResEffect::GetResourceIcon(0), castle->gains.effects[0]->icon);
    // The text rises 1500 ms (and the tween kit's completion steps), then the pool may reuse it.
    for (int i = 0; i < 150; ++i)
        castle->Update(10);
    EXPECT_TRUE(castle->gains.effects[0]->mRunning);
    castle->Update(10);
    castle->Update(10);
    EXPECT_FALSE(castle->gains.effects[0]->mRunning);
    // The stay inside ends: free again with event 5.
    ASSERT_TRUE(StepUntil(5));
    EXPECT_FALSE(Worker().busy);
}

// A delivery of the food item (3 food, nothing else): a normal storehouse adds its "add_value" of 2
// and the res_boost bonus 1 to the food only; a broken storehouse adds nothing.
TEST_F(Crediting, TheGainBonusAddsOnlyToGivenAmounts)
{
    InitYard(Item("food", 6, 2, "tag=\"f\"") + Item("storehouse", 8, 5, "tag=\"h\""));
    const SharedPtr<LevelItem> food = ItemTagged("f");
    auto& store = dynamic_cast<Kit::Building&>(*ItemTagged("h"));
    const struct
    {
        int32_t storehouse;
        int32_t bonus;
        int32_t food;
    } rows[] = {
        {Kit::BuildingNormal, Kit::BonusNone, 5},
        {Kit::BuildingNormal, Kit::BonusResBoost, 6},
        {Kit::BuildingBroken, Kit::BonusNone, 3},
        {Kit::BuildingBroken, Kit::BonusResBoost, 4},
        {Kit::BuildingNormal, Kit::BonusBoots, 5},
    };
    Kit::Resources& stock = *Kit::GetResources();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.storehouse << " " << row.bonus);
        stock.food = stock.wood = stock.gold = stock.stones = 0;
        store.status = row.storehouse;
        board->GetLevelManager()->activeBonus = row.bonus;
        Worker().target = food;
        Kit::GetEventsManager()->Send(2, &Worker(), 0, 0);
        Step(0);
        EXPECT_EQ(row.food, stock.food);
        EXPECT_EQ(0, stock.wood);
        EXPECT_EQ(0, stock.gold);
        EXPECT_EQ(0, stock.stones);
    }
}

class RoadOrders : public WorkerBoard
{
protected:
    // Three empty sections east of the start cell along row 4.
    void LayRoad()
    {
        board->road.tag = "road_x";
        board->road.sections.clear();
        for (int column : {3, 6, 9}) {
            auto section = Kit::MakeShared<Kit::RoadSection>();
            const float x = float(column * 16 + 8), y = float(4 * 16 + 8);
            section->Init(0, 1, FPoint(x - 24, y), FPoint(x + 24, y), FPoint(x + 20, y));
            section->kind = RoadPointEmpty;
            board->road.sections.push_back(section);
        }
        board->road.SelectNextSection();
    }
};

TEST_F(RoadOrders, ASectionIsPaidBuiltAndTheNextChosen)
{
    InitYard("", "worker_speed=\"32\" road_food=\"5\" road_wood=\"2\" road_build_ms=\"300\"");
    LayRoad();
    Kit::Resources& stock = *Kit::GetResources();
    stock.food = 4;
    stock.wood = 10;
    EXPECT_FALSE(board->unitsManager->BuildRoad());
    EXPECT_EQ(4, stock.food);
    stock.food = 20;
    ASSERT_TRUE(board->unitsManager->BuildRoad());
    EXPECT_EQ(15, stock.food);
    EXPECT_EQ(8, stock.wood);
    EXPECT_TRUE(board->road.sections[0]->busy);
    EXPECT_EQ(board->road.sections[1], board->road.GetNextSection());
    // A second order before the first section is done is refused.
    EXPECT_FALSE(board->unitsManager->BuildRoad());
    ASSERT_TRUE(StepUntil(42));
    Step(0);
    EXPECT_EQ(RoadPointBuilded, board->road.sections[0]->kind);
    EXPECT_FALSE(board->unitsManager->roadWorker);
    EXPECT_EQ(1, recorder.Count(41));
    EXPECT_EQ(1, recorder.Count(52));
}

// With a second worker at home the road still takes one order at a time: the next section is
// refused, and costs nothing, until the one being built is finished; then it is taken.
TEST_F(RoadOrders, WithTwoWorkersTheNextSectionWaitsForTheOneBeingBuilt)
{
    InitYard("", "worker_speed=\"32\" road_food=\"5\" road_build_ms=\"300\"");
    LayRoad();
    Kit::UnitsManager& units = *board->unitsManager;
    units.CreateUnit();
    ASSERT_EQ(2u, units.units.size());
    Kit::Resources& stock = *Kit::GetResources();
    stock.food = 20;
    ASSERT_TRUE(units.BuildRoad());
    EXPECT_EQ(15, stock.food);
    ASSERT_TRUE(units.HasFreeUnit()) << "the second worker is at home";
    EXPECT_FALSE(units.CanBuildRoad());
    EXPECT_FALSE(units.BuildRoad());
    EXPECT_EQ(15, stock.food);
    EXPECT_FALSE(board->road.sections[1]->busy);
    EXPECT_EQ(1, units.CountIdleUnits()) << "one worker out, one at home";

    ASSERT_TRUE(StepUntil(42));
    Step(0);
    EXPECT_EQ(RoadPointBuilded, board->road.sections[0]->kind);
    EXPECT_TRUE(units.CanBuildRoad());
    ASSERT_TRUE(units.BuildRoad());
    EXPECT_EQ(10, stock.food);
    EXPECT_TRUE(board->road.sections[1]->busy);
}

TEST_F(RoadOrders, TheLastSectionReportsTheRoadOnce)
{
    InitYard("", "worker_speed=\"32\" road_build_ms=\"100\"");
    LayRoad();
    for (int i = 0; i < 3; ++i) {
        while (!board->unitsManager->HasFreeUnit() || board->unitsManager->roadWorker)
            Step(10);
        ASSERT_TRUE(board->unitsManager->BuildRoad()) << i;
        recorder.events.clear();
        ASSERT_TRUE(StepUntil(42)) << i;
        Step(0);
    }
    int reported = 0;
    for (const auto& entry : completes.entries)
        reported += entry.first == 51 && entry.second == "road_x" ? 1 : 0;
    EXPECT_EQ(1, reported);
}

// A section whose way from the start cell is two cells long is ordered like any other: the worker
// builds it from the start cell, facing it, and is home at once when it is done.
TEST_F(RoadOrders, ASectionNextToTheStartCellIsBuiltFromThere)
{
    InitYard("", "worker_speed=\"32\" road_food=\"5\" road_build_ms=\"300\"");
    board->road.sections.clear();
    auto section = Kit::MakeShared<Kit::RoadSection>();
    // Centre cell (row 2, column 1), right of the start cell (2, 0).
    section->Init(0, 1, FPoint(8, 40), FPoint(40, 40), FPoint(24, 40));
    section->kind = RoadPointEmpty;
    board->road.sections.push_back(section);
    board->road.SelectNextSection();
    board->RecomputeAccessibility();
    Kit::GetResources()->food = 20;
    Kit::InteractionManager& interaction = *board->interactionManager;
    interaction.OnMouseDown(24, 40);
    Kit::GetEventsManager()->Update();
    EXPECT_TRUE(board->crossEffects.effects.empty() || !board->crossEffects.effects[0]->mRunning)
        << "the press is not refused";
    EXPECT_EQ(1, recorder.Count(44));
    EXPECT_EQ(15, Kit::GetResources()->food);
    Step(10);
    auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
    EXPECT_EQ(Kit::UnitRoad, worker.state);
    EXPECT_EQ(std::make_pair(2, 0), std::make_pair(worker.cellRow, worker.cellColumn));
    EXPECT_EQ(2, worker.direction) << "facing the section on its right";
    ASSERT_TRUE(StepUntil(42, 400));
    Step(10);
    EXPECT_EQ(RoadPointBuilded, section->kind);
    EXPECT_EQ(1, recorder.Count(3)) << "home at once, without goods";
}

class Interaction : public WorkerBoard
{
};

TEST_F(Interaction, AvailabilityAndThePress)
{
    InitYard(Item("stone", 6, 2, "tag=\"s\"") + Item("food", 8, 5, "tag=\"f\""));
    board->RecomputeAccessibility();
    Kit::InteractionManager& interaction = *board->interactionManager;
    const SharedPtr<LevelItem> stone = ItemTagged("s");
    Kit::GetResources()->food = 0;
    EXPECT_FALSE(interaction.IsItemAvailable(SharedPtr<LevelItem>()));
    EXPECT_FALSE(interaction.IsItemAvailable(stone)) << "its need of 2 food is not covered";
    Kit::GetResources()->food = 2;
    EXPECT_TRUE(interaction.IsItemAvailable(stone));
    stone->breakPending = true;
    EXPECT_FALSE(interaction.IsItemAvailable(stone));
    stone->breakPending = false;
    EXPECT_FALSE(interaction.IsItemAvailable(board->GetCastle())) << "the castle takes no work";

    // A press on the stone's centre orders it and counts the click.
    interaction.OnMouseDown(stone->centerX, stone->centerY);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(54));
    EXPECT_TRUE(Worker().busy);
    EXPECT_TRUE(interaction.tooltipPinned);
    // The food is now unavailable (no free worker): a cross and no count.
    const SharedPtr<LevelItem> food = ItemTagged("f");
    interaction.OnMouseDown(food->centerX, food->centerY);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(54));
    ASSERT_FALSE(board->crossEffects.effects.empty());
    EXPECT_TRUE(board->crossEffects.effects[0]->mRunning);
    EXPECT_TRUE(food->IsActive());
    // Presses while the level does not run do nothing.
    board->running = false;
    interaction.OnMouseDown(stone->centerX + 1, stone->centerY);
    EXPECT_EQ(food->centerX, interaction.lastX);
}

// Of two items under the cursor the later one in the board's list takes the press; a disabled
// one is passed over.
TEST_F(Interaction, TheLaterOfTwoOverlappingItemsTakesThePress)
{
    InitYard(Item("food", 6, 4, "tag=\"under\"") + Item("stone", 6, 4, "tag=\"over\""));
    board->RecomputeAccessibility();
    Kit::GetResources()->food = 10;
    Kit::InteractionManager& interaction = *board->interactionManager;
    const SharedPtr<LevelItem> under = ItemTagged("under"), over = ItemTagged("over");
    const int x = over->centerX, y = over->centerY;
    ASSERT_TRUE(under->HitTest(x, y));
    ASSERT_TRUE(over->HitTest(x, y));
    EXPECT_EQ(over.Get(), interaction.FindItemAt(x, y).Get());
    over->enabled = false;
    EXPECT_EQ(under.Get(), interaction.FindItemAt(x, y).Get());
    over->enabled = true;
    // The press orders the upper item: the worker goes to it.
    interaction.OnMouseDown(x, y);
    EXPECT_FALSE(over->IsActive());
    EXPECT_TRUE(under->IsActive());
    EXPECT_EQ(over.Get(), Worker().target.Get());
}

class RoadPlanning : public RoadOrders
{
};

TEST_F(RoadPlanning, HoverShowsTheNextSectionAndAPressOrdersIt)
{
    InitYard("", "worker_speed=\"32\" road_food=\"5\" road_wood=\"5\" road_build_ms=\"300\"");
    LayRoad();
    board->RecomputeAccessibility();
    Kit::GetResources()->food = 20;
    Kit::GetResources()->wood = 0;
    Kit::InteractionManager& interaction = *board->interactionManager;
    const SharedPtr<Kit::RoadSection> first = board->road.sections[0];
    const int x = int(first->center.x), y = int(first->center.y);
    interaction.OnMouseMove(x, y);
    EXPECT_EQ(0, interaction.hoveredSection);
    EXPECT_TRUE(board->showHoveredRoadSection);
    EXPECT_EQ(0, interaction.GetRoadTooltip(0, false).kind);
    EXPECT_EQ(1, interaction.GetRoadTooltip(0, true).kind) << "no wood";
    // Clicked without wood: refused with a cross.
    interaction.OnMouseDown(x, y);
    EXPECT_FALSE(Worker().busy);
    ASSERT_FALSE(board->crossEffects.effects.empty());
    // With wood the press orders it and counts the click.
    Kit::GetResources()->wood = 5;
    EXPECT_EQ(0, interaction.GetRoadTooltip(0, true).kind);
    interaction.OnMouseDown(x, y);
    Kit::GetEventsManager()->Update();
    EXPECT_TRUE(Worker().busy);
    EXPECT_EQ(1, recorder.Count(44));
    EXPECT_EQ(1, recorder.Count(54));
    // A later section is not offered: a cross and no order.
    const SharedPtr<Kit::RoadSection> last = board->road.sections[2];
    interaction.OnMouseDown(int(last->center.x), int(last->center.y));
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(44));
    // Leaving the road hides the highlight.
    interaction.OnMouseMove(x, 7 * 16 + 8);
    EXPECT_FALSE(board->showHoveredRoadSection);
    EXPECT_EQ(-1, interaction.hoveredSection);
}

} // namespace

namespace {

class WorkerActions : public WorkerBoard
{
protected:
    // The worker stands on the start cell facing right, at work on the target (which takes the
    // given time; a negative time keeps its own).
    Kit::UserUnit& StartAt(const SharedPtr<LevelItem>& item, int32_t actionMs)
    {
        auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
        worker.SetCellPosition(2, 0);
        worker.busy = true;
        worker.direction = 2;
        worker.target = item;
        if (item && actionMs >= 0) item->timeForActionMs = actionMs;
        recorder.events.clear();
        worker.StartItemAction();
        Step(0);
        Kit::GetEventsManager()->Update();
        return worker;
    }
};

TEST_F(WorkerActions, EachKindStartsItsState)
{
    InitYard(Item("tree", 5, 4, "tag=\"t\"") + Item("stone", 6, 4, "tag=\"s\"") +
             Item("wall", 7, 4, "tag=\"w\"") + Item("rock", 8, 6, "tag=\"r\"") +
             Item("bridge", 3, 6, "tag=\"b\"") + Item("bush", 2, 5, "tag=\"g\"") +
             Item("food", 4, 6, "tag=\"f\""));
    const struct
    {
        const char* tag;
        int32_t state;
        int32_t duration;
        const char* sound;
        int32_t frame1, frame2;
        int32_t event; // 0: none
    } rows[] = {
        {"t", Kit::UnitChopping, 1300, "SND_AXE", 4, 14, 0},
        {"f", Kit::UnitTaking, 100, "", -1, -1, 0},
        {"s", Kit::UnitHacking, 2000, "SND_HACK_STONES", 6, 16, 21},
        {"w", Kit::UnitChopping, 2000, "SND_HACK_WOOD", 4, 14, 21},
        {"b", Kit::UnitBridge, 2000, "SND_BUILD_BRIDGE", 4, -1, 24},
        {"g", Kit::UnitGathering, 2000, "SND_GATHER_BERRY", 1, 9, 34},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        Kit::UserUnit& worker = StartAt(ItemTagged(row.tag), 2000);
        EXPECT_EQ(row.state, worker.state);
        EXPECT_EQ(row.duration, worker.GetStateMachine().GetCurrent().duration);
        if (*row.sound) {
            EXPECT_EQ(row.sound, worker.stateSounds[row.state]);
            EXPECT_EQ(row.frame1, worker.soundFrame1[row.state]);
            EXPECT_EQ(row.frame2, worker.soundFrame2[row.state]);
        }
        EXPECT_TRUE(ItemTagged(row.tag)->actionRunning);
        if (row.event) {
            EXPECT_EQ(1, recorder.Count(row.event));
        }
        worker.GetStateMachine().Clear();
    }
    // Facing right: the tree falls to its side.
    EXPECT_TRUE(dynamic_cast<Kit::Tree&>(*ItemTagged("t")).fallSide);
}

// The action boost halves each job on an item, not the item's own time: a bush gathered twice
// under the boost takes half its time both times and its whole time once the boost has ended. The
// work animation runs twice as fast meanwhile; digging starts at frame 5 (frames of 80 ms here).
TEST_F(WorkerActions, TheActionBoostHalvesEachJobNotTheItemsTime)
{
    std::ifstream in("res/xml/levels/templates.xml");
    std::string templates{std::istreambuf_iterator<char>(in), {}};
    templates.insert(templates.find("</different>"),
                     "<template name=\"swamp\" type=\"obstacle\" subtype=\"swamp\"><tiles><tile sx=\"0\" "
                     "sy=\"0\" pattern=\"1\"/></tiles><gamevalues time_for_action_ms=\"2000\"/></template>");
    testing_content::ContentRoot::Write("res/xml/levels/templates.xml", templates);
    InitYard(Item("bush", 2, 5, "tag=\"g\"") + Item("swamp", 1, 4, "tag=\"d\""));
    const SharedPtr<LevelItem> bush = ItemTagged("g");
    bush->timeForActionMs = 2000;
    Kit::LevelManager& level = *board->GetLevelManager();
    // The time from the start of a gathering to its end (event 35), and the worker's frame 160 ms in.
    auto gather = [&](int32_t bonus) {
        level.activeBonus = bonus;
        auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
        worker.GetStateMachine().Clear();
        StartAt(bush, -1);
        EXPECT_EQ(Kit::UnitGathering, worker.state);
        int32_t frameAt160 = -1, ms = 0;
        while (recorder.Count(35) == 0 && ms < 5000) {
            Step(10);
            ms += 10;
            if (ms == 160) frameAt160 = worker.frame;
        }
        return std::make_pair(ms, frameAt160);
    };
    const struct
    {
        int32_t bonus;
        int32_t ms;    // the gathering's length
        int32_t frame; // 160 ms of an animation of 80 ms frames: 2, or 4 under the boost
    } rows[] = {{Kit::BonusActionBoost, 1000, 4}, {Kit::BonusActionBoost, 1000, 4}, {Kit::BonusNone, 2000, 2}};
    for (const auto& row : rows) {
        const auto [ms, frame] = gather(row.bonus);
        // The state ends at the update after its time and its event is delivered with the next.
        EXPECT_EQ(row.ms + 20, ms) << row.bonus;
        EXPECT_EQ(row.frame, frame) << row.bonus;
    }
    // Digging shows frame 5 from its start.
    level.activeBonus = Kit::BonusNone;
    auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
    worker.GetStateMachine().Clear();
    StartAt(ItemTagged("d"), -1);
    ASSERT_EQ(Kit::UnitDigging, worker.state);
    EXPECT_EQ(5, worker.frame);
}

TEST_F(WorkerActions, AQuickTreeIsChoppedAtOnceAndAnUnknownObstacleSendsHome)
{
    InitYard(Item("tree", 5, 4, "tag=\"t\"") + Item("rock", 8, 6, "tag=\"r\""));
    // 699 ms leave no chopping time: the chopping ends at the first update.
    Kit::UserUnit& worker = StartAt(ItemTagged("t"), 699);
    Step(10);
    Step(10);
    EXPECT_EQ(Kit::UnitInCastle, worker.state) << "chopped, home with the bag from the start cell";
    EXPECT_EQ(1, recorder.Count(2));

    Kit::UserUnit& again = StartAt(ItemTagged("r"), 1000);
    EXPECT_EQ(1, recorder.Count(21));
    Step(10);
    EXPECT_EQ(1, recorder.Count(3)) << "no work for it: home without goods";
    EXPECT_EQ(Kit::UnitInCastle, again.state);
}

TEST_F(WorkerActions, ARoadJobBuildsItsSection)
{
    InitYard("", "road_build_ms=\"3000\"");
    auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
    worker.roadBuildMs = 3000;
    worker.roadSectionIndex = 2;
    StartAt(SharedPtr<LevelItem>(), 0);
    EXPECT_EQ(Kit::UnitRoad, worker.state);
    EXPECT_EQ(3000, worker.GetStateMachine().GetCurrent().duration);
    EXPECT_EQ("SND_BUILD_ROAD_WOOD", worker.stateSounds[Kit::UnitRoad]);
    EXPECT_EQ(6, worker.soundFrame1[Kit::UnitRoad]);
    EXPECT_EQ(18, worker.soundFrame2[Kit::UnitRoad]);
    ASSERT_EQ(1, recorder.Count(41));
}

TEST_F(WorkerActions, ATargetOfTheWrongClassIsAFatalDataError)
{
    InitYard(Item("food", 4, 6, "tag=\"f\""));
    const SharedPtr<LevelItem> food = ItemTagged("f");
    food->kind = "BUILDING";
    EXPECT_THROW(StartAt(food, 100), Kit::FatalDataException);
}

class ResourceItems : public WorkerBoard
{
};

TEST_F(ResourceItems, ResourcesBlinkFromSetUpAndBonusesNameTheirKinds)
{
    InitYard(Item("food", 4, 6, "tag=\"f\""));
    EXPECT_LT(ItemTagged("f")->blinkCyclesDone, ItemTagged("f")->blinkCyclesPerStart);
    const struct
    {
        const char* subtype;
        int32_t kind;
    } kinds[] = {{"boots", 1}, {"clock", 2}, {"res_boost", 3}, {"action_boost", 4}, {"other", 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.kind, Kit::Bonus::KindOf(k.subtype)) << k.subtype;
    // A bonus without a tag starts no event 53 and is done at once.
    Kit::Bonus bonus;
    recorder.events.clear();
    bonus.StartAction();
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(0, recorder.Count(53));
    EXPECT_TRUE(bonus.actionDone);
    EXPECT_FALSE(bonus.actionRunning);
}

// A collected bonus sends its comet, carrying its kind, from the middle of its picture to the
// panel; the bonus starts when it arrives.
TEST_F(ResourceItems, ABonusCometStartsItsBonus)
{
    // The fixture's bonuses have no picture: the middle is the corner of their cell.
    InitYard(Item("boots", 5, 4, "tag=\"b\"") + Item("food", 7, 4, "tag=\"f\""));
    Kit::EffectsLayer layer;
    layer.board = board.get();
    board->effectsLayer = &layer;
    auto& boots = dynamic_cast<Kit::Bonus&>(*ItemTagged("b"));
    EXPECT_EQ(1, boots.Collect());
    layer.comets.Update(0); // places the comet where it can be read
    ASSERT_EQ(1u, layer.comets.items.size());
    auto* comet = dynamic_cast<Kit::ELParticle*>(layer.comets.items[0]);
    ASSERT_NE(nullptr, comet);
    EXPECT_TRUE(comet->isBonusComet);
    EXPECT_EQ(1, comet->bonusKind);
    EXPECT_EQ(80.0f, comet->startX);
    EXPECT_EQ(64.0f + 58.0f, comet->startY);
    // A bonus of an unknown kind sends nothing.
    auto& odd = dynamic_cast<Kit::Bonus&>(*ItemTagged("b"));
    odd.templateSubtype = "other";
    EXPECT_EQ(0, odd.Collect());
    layer.StartTaskComet("road_x", FPoint(), FPoint(300.0f, 10.0f));
    recorder.events.clear();
    // Both comets arrive within 5 s of flight.
    for (int i = 0; i < 500; ++i)
        layer.UpdateEffects(10);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, board->GetLevelManager()->activeBonus);
    EXPECT_EQ(1, recorder.Count(11));
    EXPECT_EQ(1, recorder.Count(50));
    // A comet dropped at the set-up never arrives.
    layer.StartTaskComet("dropped", FPoint(), FPoint(300.0f, 10.0f));
    layer.comets.Clear();
    layer.bursts.Clear();
    for (int i = 0; i < 500; ++i)
        layer.UpdateEffects(10);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(50));
    board->effectsLayer = nullptr;
}

// A cave reports its task item when its action completes, once; other resources never do.
TEST_F(ResourceItems, ACaveReportsItsTaskItemOnce)
{
    InitYard(Item("cave", 4, 6, "tag=\"c\"") + Item("food", 7, 4, "tag=\"f\""));
    for (const char* tag : {"c", "c", "f"}) {
        ItemTagged(tag)->CompleteAction();
        Kit::GetEventsManager()->Update();
    }
    EXPECT_EQ(1, completes.Count(Kit::EventCode::TaskItemDone, "c"));
    EXPECT_EQ(0, completes.Count(Kit::EventCode::TaskItemDone, "f"));
}

// Taking a resource is told to the valley screen (event 70) only by an item that is not in play.
TEST_F(ResourceItems, OnlyAResourceOutOfPlayTellsThatItWasTaken)
{
    InitYard(Item("food", 7, 4, "tag=\"f\""));
    const SharedPtr<LevelItem> food = ItemTagged("f");
    for (bool inPlay : {true, false}) {
        recorder.events.clear();
        food->inLevel = inPlay;
        food->OnTaken();
        Kit::GetEventsManager()->Update();
        EXPECT_EQ(inPlay ? 0 : 1, recorder.Count(Kit::EventCode::ResourceTaken)) << inPlay;
    }
}

} // namespace

namespace {

TEST_F(WorkerBase, TheStationAndThePointKnowEachOther)
{
    InitRiver();
    EXPECT_TRUE(Station().boat);
    EXPECT_FALSE(Station().balloon);
    EXPECT_TRUE(Station().docked);
    EXPECT_EQ(std::make_pair(4, 3), Station().GetStartCell());
    EXPECT_EQ(&Station(), Point().GetStation());
    EXPECT_EQ(CellStation, board->GetCell(3, 3)->kind);
    EXPECT_FALSE(Point().IsReached());
}

// Out by boat to the food, back by boat with the bag, the boat docked and its cell free again.
TEST_F(WorkerBase, ARoundTripByBoat)
{
    InitRiver();
    BaseUnit& worker = Worker();
    worker.SetCellPosition(2, 0);
    ASSERT_TRUE(worker.GoTo(Outward(), ItemTagged("f")));
    // Booked: the boat's cell holds the station and no longer lets anyone through.
    EXPECT_EQ(CellItem, StartCellKind());
    EXPECT_EQ(ItemTagged("dock"), board->GetCell(3, 4)->item);
    EXPECT_TRUE(Station().docked);

    // Stepping onto the station jumps to the boat and casts off.
    ASSERT_TRUE(StepWhileNot([&] { return worker.onTransportLeg; }));
    EXPECT_EQ(std::make_pair(4, 3), std::make_pair(worker.cellRow, worker.cellColumn));
    EXPECT_EQ(std::make_pair(5, 3), worker.nextCell);
    EXPECT_EQ(Kit::UnitBoat, worker.vehicleState);
    EXPECT_EQ(Kit::UnitBoat, worker.ShownState());
    EXPECT_FALSE(Station().docked);
    EXPECT_EQ(1, Played("SND_OUT_BOAT"));

    // The leg ends at the point, where the boat waits.
    ASSERT_TRUE(StepWhileNot([&] { return !worker.onTransportLeg; }));
    EXPECT_EQ(-1, worker.vehicleState);
    EXPECT_TRUE(Point().IsReached());

    // Taken, then home: the first step onto the point starts the return leg with the bag.
    ASSERT_TRUE(StepWhileNot([&] { return worker.onTransportLeg; }));
    Step(0);
    EXPECT_EQ(Kit::UnitHomeWithBag, worker.state);
    EXPECT_EQ(Kit::UnitBoatBag, worker.ShownState());
    EXPECT_FALSE(Point().IsReached());
    EXPECT_EQ(2, Played("SND_OUT_BOAT"));
    EXPECT_EQ(CellItem, StartCellKind());

    // At the station the boat is back: its cell is free ground, the worker skipped past the
    // station to the first free cell of its way.
    ASSERT_TRUE(StepWhileNot([&] { return !worker.onTransportLeg; }));
    EXPECT_EQ(-1, worker.vehicleState);
    EXPECT_TRUE(Station().docked);
    EXPECT_EQ(CellFree, StartCellKind());
    EXPECT_TRUE(board->IsCellKind(worker.cellRow, worker.cellColumn, CellFree));
    EXPECT_EQ(2, worker.cellRow);
    ASSERT_TRUE(StepUntil(2));
    Step(0);
    EXPECT_EQ(3, Kit::GetResources()->food);
}

TEST_F(WorkerBase, ALegRidesAtFourTenthsOfTheSpeedWithTheBootsAddedFirst)
{
    InitRiver("worker_speed=\"40\" bonus_speed=\"20\"");
    board->GetLevelManager()->activeBonus = Kit::BonusBoots;
    BaseUnit& worker = Worker();
    worker.SetCellPosition(2, 0);
    ASSERT_TRUE(worker.GoTo(Outward(), ItemTagged("f")));
    ASSERT_TRUE(StepWhileNot([&] { return worker.onTransportLeg; }));
    ASSERT_FLOAT_EQ(16.0f, worker.segmentRemaining);
    // (40 + 20) x 0.4 = 24 pixels per 100 ms.
    Step(50);
    EXPECT_NEAR(4.0f, worker.segmentRemaining, 1e-3f);
}

TEST_F(WorkerBase, AStationWhoseBoatIsNotOnThePathStartsNoLeg)
{
    InitRiver();
    BaseUnit& worker = Worker();
    worker.SetCellPosition(2, 0);
    ASSERT_TRUE(worker.GoTo({{2, 0}, {2, 1}, {2, 2}, {3, 3}, {2, 4}, {2, 5}}, SharedPtr<LevelItem>()));
    bool rode = false;
    EXPECT_TRUE(StepWhileNot([&] {
        rode = rode || worker.onTransportLeg;
        return worker.state == Kit::UnitArrived || worker.state == Kit::UnitRoad;
    }));
    EXPECT_FALSE(rode);
    EXPECT_TRUE(Station().docked);
    EXPECT_EQ(std::make_pair(2, 5), std::make_pair(worker.cellRow, worker.cellColumn));
}

// A way that crosses the boat's cell but reaches none of the station's destination points has
// nowhere to get off: it neither books the boat nor boards it, and walks on to its end. So does a
// way through the point that never passes the boat's cell.
TEST_F(WorkerBase, AWayWithoutTheStationsLegWalksOnAndBooksNothing)
{
    const struct
    {
        const char* name;
        std::pair<int32_t, int32_t> from;
        Cells way;
    } rows[] = {
        {"across the boat's cell, past the point", {2, 0},
         {{2, 0}, {2, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {6, 2}, {7, 2}}},
        {"through the point alone", {7, 0}, {{7, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {7, 5}, {7, 6}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InitRiver();
        BaseUnit& worker = Worker();
        worker.SetCellPosition(row.from.first, row.from.second);
        ASSERT_TRUE(worker.GoTo(row.way, SharedPtr<LevelItem>()));
        EXPECT_EQ(CellFree, StartCellKind()) << "booked";
        bool rode = false;
        ASSERT_TRUE(StepWhileNot([&] {
            rode = rode || worker.onTransportLeg || worker.vehicleState != -1;
            return worker.state == Kit::UnitArrived || worker.state == Kit::UnitRoad;
        }));
        EXPECT_FALSE(rode);
        EXPECT_EQ(row.way.back(), std::make_pair(worker.cellRow, worker.cellColumn));
        EXPECT_TRUE(Station().docked);
        EXPECT_FALSE(Point().IsReached());
        EXPECT_EQ(CellFree, StartCellKind());
    }
    EXPECT_EQ(0, Played("SND_OUT_BOAT"));
}

// The first step home still sees the finished action's state: only a taking counts as the way home.
TEST_F(WorkerBase, OnlyATakingMakesThePointTheStartOfTheWayHome)
{
    InitRiver();
    BaseUnit& worker = Worker();
    const struct
    {
        int32_t finished;
        bool leg;
    } rows[] = {{Kit::UnitHacking, false}, {Kit::UnitGathering, false}, {Kit::UnitTaking, true},
                {Kit::UnitHomeWithBag, true}};
    for (const auto& row : rows) {
        worker.SetCellPosition(7, 4);
        worker.onTransportLeg = false;
        worker.vehicleState = -1;
        worker.SetPath({{7, 4}, {6, 3}, {5, 3}, {4, 3}});
        worker.state = row.finished;
        worker.NextPathStep(1);
        EXPECT_EQ(row.leg, worker.onTransportLeg) << row.finished;
        EXPECT_EQ(row.leg ? Kit::UnitBoat : -1, worker.vehicleState) << row.finished;
    }
}

// A worker whose boat waits at the point (6, 3) goes home by it: standing on the point it boards
// at once; a way home that passes the point by is led over the landing cell; with no way to walk
// the boat goes back without it. Either way the station's boat cell is free again.
TEST_F(WorkerBase, AWorkerWhoseBoatWaitsGoesHomeByIt)
{
    InitRiver();
    auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
    const auto awaitBoat = [&](int32_t row, int32_t column) {
        worker.onTransportLeg = false;
        worker.ridingHome = false;
        worker.vehicleState = -1;
        worker.SetCellPosition(row, column);
        worker.landing = ItemTagged("p");
        worker.landingCell = {6, 3};
        Point().vehiclePresent = true;
        Station().OccupyStartCell();
        Station().Depart();
    };

    // On the point: the leg home starts before the first step, whatever the worker did last.
    awaitBoat(6, 4);
    worker.state = Kit::UnitHacking;
    worker.SetPath({{6, 4}, {5, 3}, {4, 3}});
    worker.pathIndex = 1;
    worker.PrepareWayHome(2, 0);
    EXPECT_TRUE(worker.onTransportLeg);
    EXPECT_EQ(Kit::UnitBoat, worker.vehicleState);
    EXPECT_FALSE(Point().IsReached());
    EXPECT_EQ(nullptr, worker.landing.Get());
    EXPECT_EQ(2, Played("SND_OUT_BOAT")) << "cast off at the station, then off the point";

    // Beside the point with a way that misses it: led over the landing cell, then home.
    awaitBoat(7, 6);
    worker.SetPath({{7, 6}, {7, 7}});
    worker.pathIndex = 1;
    worker.PrepareWayHome(2, 0);
    EXPECT_FALSE(worker.onTransportLeg);
    ASSERT_GE(worker.path.size(), 3u);
    EXPECT_EQ(std::make_pair(7, 6), worker.path.front());
    EXPECT_EQ(std::make_pair(2, 0), worker.path.back());
    EXPECT_TRUE(worker.IsOnPath({6, 3}));
    EXPECT_EQ(1, worker.pathIndex);
    for (size_t i = 1; i < worker.path.size(); ++i) {
        EXPECT_LE(std::abs(worker.path[i].first - worker.path[i - 1].first), 1) << i;
        EXPECT_LE(std::abs(worker.path[i].second - worker.path[i - 1].second), 1) << i;
    }
    // Walked home, the first step after a hacking still boards at the landing.
    worker.busy = true;
    worker.state = Kit::UnitHacking;
    worker.GoHome();
    bool rode = false;
    ASSERT_TRUE(StepWhileNot([&] {
        rode = rode || worker.onTransportLeg;
        return !worker.busy;
    }));
    EXPECT_TRUE(rode);
    EXPECT_TRUE(Station().docked);
    EXPECT_EQ(CellFree, StartCellKind());
    EXPECT_EQ(nullptr, worker.landing.Get());

    // Already at the castle's door: nothing to walk, the boat goes back by itself.
    awaitBoat(2, 0);
    worker.busy = true;
    worker.GoHome();
    EXPECT_TRUE(Station().docked);
    EXPECT_EQ(CellFree, StartCellKind());
    EXPECT_FALSE(Point().IsReached());
    EXPECT_EQ(nullptr, worker.landing.Get());
}

TEST_F(WorkerBase, ABalloonStationSoundsAndDrawsItsRider)
{
    InitRiver("worker_speed=\"32\"", "balloondock");
    EXPECT_TRUE(Station().balloon);
    Station().Depart();
    Point().PlayLeaveSound();
    EXPECT_EQ(2, Played("SND_OUT_BALLOON"));
    EXPECT_EQ(0, Played("SND_OUT_BOAT"));

    // Cels of 8 x 6: the draw offset is (4, -3). A rider at (40, 40) is drawn from
    // (40 + 4 - 20, 40 - 10 - 3) = (24, 27), cel 1 alone and cel 2 with goods.
    BaseUnit rider;
    std::unique_ptr<Kit::MemoryImage> strip = drawtest::Strip(3, 8, 6);
    rider.SetStateAnimation(Kit::UnitBalloon, strip.get());
    rider.SetStateAnimation(Kit::UnitBalloonBag, strip.get());
    rider.pixelX = 40;
    rider.pixelY = 40;
    rider.vehicleState = Kit::UnitBalloon;
    rider.direction = 5;
    const struct
    {
        int32_t state;
        int cel;
    } rows[] = {{Kit::UnitWalking, 1}, {Kit::UnitHomeWithBag, 2}};
    for (const auto& row : rows) {
        rider.state = row.state;
        auto canvas = drawtest::Solid(80, 80, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        rider.Draw(g);
        EXPECT_EQ(drawtest::CelColour(row.cel), drawtest::Pixel(*canvas, 24, 27)) << row.state;
        EXPECT_EQ(drawtest::CelColour(row.cel), drawtest::Pixel(*canvas, 31, 32)) << row.state;
        EXPECT_EQ(drawtest::kBlack, drawtest::Pixel(*canvas, 23, 27)) << row.state;
        EXPECT_EQ(drawtest::kBlack, drawtest::Pixel(*canvas, 24, 26)) << row.state;
        EXPECT_EQ(drawtest::kBlack, drawtest::Pixel(*canvas, 32, 33)) << row.state;
    }
}

TEST_F(WorkerBase, FrameSoundsNeedMoreThan100MsLeftAndATimedState)
{
    InitYard(Item("stone", 6, 4, "tag=\"a\"") + Item("stone", 8, 4, "tag=\"b\""));
    RecordSounds({"SND_HACK_STONES", "SND_AXE"});
    auto& worker = dynamic_cast<Kit::UserUnit&>(Worker());
    // Frames of 80 ms: frame 6 comes at 480 ms, frame 16 at 1280 ms.
    const struct
    {
        const char* tag;
        int32_t ms;
        int played;
    } rows[] = {{"a", 2000, 2}, {"b", 1300, 1}};
    int before = 0;
    for (const auto& row : rows) {
        worker.GetStateMachine().Clear();
        worker.SetCellPosition(2, 0);
        worker.busy = true;
        worker.direction = 2;
        worker.target = ItemTagged(row.tag);
        worker.target->timeForActionMs = row.ms;
        worker.StartItemAction();
        Step(0);
        ASSERT_EQ(Kit::UnitHacking, worker.state);
        for (int t = 0; t + 10 < row.ms; t += 10)
            Step(10);
        EXPECT_EQ(row.played, Played("SND_HACK_STONES") - before) << row.ms;
        before = Played("SND_HACK_STONES");
    }
    // An endless state never plays its frames' sound.
    worker.GetStateMachine().Clear();
    worker.busy = false;
    worker.SetCellPosition(2, 0);
    worker.SetStateSound(Kit::UnitWalking, "SND_AXE", 1, 2);
    ASSERT_TRUE(worker.GoTo({{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}, SharedPtr<LevelItem>()));
    for (int t = 0; t < 300; t += 10)
        Step(10);
    EXPECT_EQ(Kit::UnitWalking, worker.state);
    EXPECT_GT(worker.frame, 2);
    EXPECT_EQ(0, Played("SND_AXE"));
}

TEST_F(WorkerActions, ACaveShowsItsPopupWithItsSound)
{
    InitYard(Item("cave", 4, 6, "tag=\"c\""));
    app->SetString("CAVE_TEXT", L"Old cave");
    RecordSounds({"SND_CAVE", "SND_TAKE_RES"});
    game->Take();
    Kit::UserUnit& worker = StartAt(ItemTagged("c"), 100);
    EXPECT_EQ(Kit::UnitCave, worker.state);
    EXPECT_EQ(100, worker.GetStateMachine().GetCurrent().duration);
    EXPECT_EQ(std::vector<std::string>{"ShowItemInfo Old cave 1 3"}, game->Take());
    EXPECT_EQ(1, Played("SND_CAVE"));
    EXPECT_EQ(1, Played("SND_TAKE_RES"));
}



// 5 (a worker freed) refreshes the castle's faces and the cursor; 54 (a counted click) only the
// cursor; the cursor is the busy one while no worker is free, and only with custom cursors.
TEST_F(Crediting, TheCursorAndTheCastlesFaces)
{
    InitYard("");
    Step(0);
    game->Take();
    Send(5);
    EXPECT_TRUE(game->Take().empty()) << "no custom cursors";
    game->customCursors = true;
    const struct
    {
        int32_t code;
        bool busy;
        const char* call;
        int32_t faces; // 7: left alone
    } rows[] = {{5, true, "SetBusyCursor true", 0},
                {5, false, "SetBusyCursor false", 1},
                {54, true, "SetBusyCursor true", 7},
                {54, false, "SetBusyCursor false", 7}};
    for (const auto& row : rows) {
        Worker().busy = row.busy;
        Castle().workerFaces = 7;
        Send(row.code);
        EXPECT_EQ(std::vector<std::string>{row.call}, game->Take()) << row.code << " " << row.busy;
        EXPECT_EQ(row.faces, Castle().workerFaces) << row.code << " " << row.busy;
    }
    // 64 (the clock starts) counts the faces again.
    Worker().busy = false;
    Castle().workerFaces = 7;
    Send(64);
    EXPECT_EQ(1, Castle().workerFaces);
}

// 45 (a building's level) staffs the castle up to that many workers, never down.
TEST_F(Crediting, ABuildingLevelAddsWorkersUpToIt)
{
    InitYard("");
    Kit::UnitsManager& units = *board->unitsManager;
    const struct
    {
        int64_t level;
        size_t workers;
    } rows[] = {{3, 3}, {2, 3}, {3, 3}, {0, 3}, {4, 4}};
    for (const auto& row : rows) {
        Send(45, row.level);
        EXPECT_EQ(row.workers, units.units.size()) << row.level;
    }
    EXPECT_EQ(4u, board->itemsContainer.GetUnitCount());
}

// The valley board: ten workers, no stock test, no payment and no credit.
TEST_F(Crediting, TheValleyBoardNeitherChargesNorCredits)
{
    board->valleyMode = true;
    InitYard(Item("stone", 6, 2, "tag=\"s\"") + Item("food", 8, 5, "tag=\"f\""));
    EXPECT_EQ(10u, board->unitsManager->units.size());
    Kit::GetResources()->food = 0;
    ASSERT_TRUE(board->unitsManager->OrderItem(ItemTagged("s"))) << "its 2 food are not asked for";
    EXPECT_EQ(0, Kit::GetResources()->food);
    Worker().target = ItemTagged("f");
    Kit::GetEventsManager()->Send(2, &Worker(), 0, 0);
    Step(0);
    EXPECT_EQ(0, Kit::GetResources()->food);
    auto& castle = dynamic_cast<Kit::Building&>(*board->GetCastle());
    EXPECT_TRUE(castle.gains.effects.empty() || !castle.gains.effects[0]->mRunning);
}

// A stock change or changed cells re-evaluate the tooltip under the resting cursor; a building's
// news about the hovered item unpins a clicked tooltip.
TEST_F(Interaction, TheRestingCursorsTooltipFollowsTheStock)
{
    // A task that never completes keeps the level from being won at the first stock change.
    InitYard(Item("stone", 6, 2, "tag=\"s\""), "worker_speed=\"32\"",
             "<taskslist><task complete_count=\"1\" complete_tag=\"never\" text=\"T\"/></taskslist>");
    board->RecomputeAccessibility();
    Kit::InteractionManager& interaction = *board->interactionManager;
    const SharedPtr<LevelItem> stone = ItemTagged("s");
    Kit::Resources& stock = *Kit::GetResources();
    const struct
    {
        int32_t code;
        int32_t food;
        int32_t kind;
    } rows[] = {{7, 0, 1}, {7, 2, 0}, {8, 0, 1}, {9, 2, 0}, {10, 0, 1}, {38, 2, 0}};
    stock.food = 0;
    interaction.OnMouseMove(stone->centerX, stone->centerY);
    ASSERT_EQ(1, board->tooltip.kind);
    for (const auto& row : rows) {
        stock.food = row.food;
        Kit::GetEventsManager()->Send(row.code, &stock, 0, 0);
        Kit::GetEventsManager()->Update();
        EXPECT_EQ(row.kind, board->tooltip.kind) << row.code << " " << row.food;
        EXPECT_EQ(stone->GetTooltip(false).text, board->tooltip.text) << row.code;
    }
    // A press pins the clicked tooltip; 46 or 47 about the hovered item unpins it.
    for (int32_t code : {46, 47}) {
        interaction.tooltipPinned = true;
        Kit::GetEventsManager()->Send(code, board->GetCastle().Get(), 0, 0);
        Kit::GetEventsManager()->Update();
        EXPECT_TRUE(interaction.tooltipPinned) << code << ": about another item";
        Kit::GetEventsManager()->Send(code, stone.Get(), 0, 0);
        Kit::GetEventsManager()->Update();
        EXPECT_FALSE(interaction.tooltipPinned) << code;
        EXPECT_EQ(stone, interaction.hoveredItem) << code;
    }
}

// Only the section offered next (selected, not busy, on a free cell) is lit under the mouse and
// shows its tooltip; a later section, the next one while it is built and the next one on a cell
// that is not free ground light nothing and leave the tooltip as it was.
TEST_F(RoadPlanning, OnlyTheOfferedSectionLightsUpAndShowsItsTooltip)
{
    InitYard("", "worker_speed=\"32\" road_food=\"5\" road_wood=\"5\"");
    app->SetString("HEAD_COLOR", L"<h>");
    app->SetString("GAME_ROAD_EMPTY_SEGMENT", L"Road");
    app->SetString("GAME_TIP_NEED", L"Need:");
    LayRoad();
    board->RecomputeAccessibility();
    Kit::GetResources()->food = 20;
    Kit::GetResources()->wood = 20;
    Kit::InteractionManager& interaction = *board->interactionManager;
    const struct
    {
        const char* name;
        int index;
        bool busy;     // the next section is being built
        bool occupied; // the next section's cell is not free ground
        bool offered;
    } rows[] = {
        {"the next section", 0, false, false, true},
        {"the second section", 1, false, false, false},
        {"the last section", 2, false, false, false},
        {"the next section while it is built", 0, true, false, false},
        {"the next section on a cell taken by an item", 0, false, true, false},
    };
    const SharedPtr<Kit::RoadSection> next = board->road.sections[0];
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Away from the road first: nothing lit, no tip.
        interaction.OnMouseMove(8, 7 * 16 + 8);
        interaction.ForgetTooltip();
        board->tooltip.HideAtOnce();
        board->tooltip.text.clear();
        ASSERT_FALSE(board->showHoveredRoadSection);
        next->busy = row.busy;
        board->GetCell(next->column, next->row)->kind = row.occupied ? CellItem : CellFree;
        const SharedPtr<Kit::RoadSection> section = board->road.sections[size_t(row.index)];
        const int x = int(section->center.x), y = int(section->center.y);
        interaction.OnMouseMove(x, y);
        EXPECT_EQ(row.offered, board->showHoveredRoadSection);
        EXPECT_EQ(row.offered ? section : SharedPtr<Kit::RoadSection>(), board->hoveredRoadSection);
        EXPECT_EQ(row.offered ? row.index : -1, interaction.hoveredSection);
        if (row.offered) {
            EXPECT_EQ(L"<h>Road\n^00ff00^Need:   5|IMG_II_FOOD|,   5|IMG_II_WOOD|", board->tooltip.text);
            EXPECT_EQ(Kit::Rect(x, y, 0, 0), board->tooltip.anchor);
            EXPECT_EQ(Kit::TooltipFadingIn, board->tooltip.state);
        } else {
            EXPECT_EQ(L"", board->tooltip.text);
            EXPECT_NE(Kit::TooltipFadingIn, board->tooltip.state);
        }
        next->busy = false;
        board->GetCell(next->column, next->row)->kind = CellFree;
    }
}

// The texts of a section's tooltip, string by string.
TEST_F(RoadPlanning, TheTooltipTexts)
{
    InitYard("", "worker_speed=\"32\" road_food=\"5\" road_wood=\"5\" road_build_ms=\"300\"");
    app->SetString("HEAD_COLOR", L"<h>");
    app->SetString("GAME_ROAD_EMPTY_SEGMENT", L"Road");
    app->SetString("GAME_TIP_NEED", L"Need:");
    app->SetString("GAME_NOT_ENOUGH_RESOURCES", L"Short:");
    app->SetString("GAME_ROAD_BLOCKED", L"Blocked");
    app->SetString("GAME_NOT_ENOUGH_UNITS", L"Busy");
    LayRoad();
    board->RecomputeAccessibility();
    Kit::Resources& stock = *Kit::GetResources();
    Kit::InteractionManager& interaction = *board->interactionManager;
    const std::wstring heading = L"<h>Road";
    const std::wstring need = L"\n^00ff00^Need:   5|IMG_II_FOOD|,   5|IMG_II_WOOD|";
    const std::wstring shortWood = L"\n^ff0000^Short:   5|IMG_II_WOOD|";
    const struct
    {
        int32_t wood;
        bool clicked;
        bool workerOut;
        std::wstring text;
        int32_t kind;
    } rows[] = {
        {10, false, false, heading + need, 0},
        {0, false, false, heading + need + shortWood, 0},
        {0, true, false, heading + shortWood, 1},
        {10, true, false, heading, 0},
        // The short stock is named before the missing worker.
        {0, true, true, heading + shortWood, 1},
        {10, true, true, L"^00ff00^Busy", 1},
    };
    for (const auto& row : rows) {
        stock.food = 20;
        stock.wood = row.wood;
        Worker().busy = row.workerOut;
        const Kit::TooltipText tip = interaction.GetRoadTooltip(0, row.clicked);
        EXPECT_EQ(row.text, tip.text) << row.wood << " " << row.clicked << " " << row.workerOut;
        EXPECT_EQ(row.kind, tip.kind) << row.wood << " " << row.clicked << " " << row.workerOut;
    }
    // The hover shows it at the section's centre.
    Worker().busy = false;
    stock.wood = 10;
    const SharedPtr<Kit::RoadSection> first = board->road.sections[0];
    interaction.OnMouseMove(int(first->center.x), int(first->center.y));
    EXPECT_EQ(heading + need, board->tooltip.text);
    EXPECT_EQ(0, board->tooltip.kind);
    // With a road worker out the next section is blocked, before the short stock.
    ASSERT_TRUE(board->unitsManager->BuildRoad());
    board->unitsManager->CreateUnit();
    stock.wood = 0;
    EXPECT_EQ(L"^00ff00^Blocked", interaction.GetRoadTooltip(1, true).text);
}

TEST_F(RoadPlanning, WithoutRoadSettingsTheHoverNamesNoAmounts)
{
    InitYard("");
    app->SetString("HEAD_COLOR", L"<h>");
    app->SetString("GAME_ROAD_EMPTY_SEGMENT", L"Road");
    app->SetString("GAME_TIP_NEED", L"Need:");
    LayRoad();
    board->RecomputeAccessibility();
    EXPECT_EQ(L"<h>Road\n^00ff00^Need:", board->interactionManager->GetRoadTooltip(0, false).text);
}

} // namespace

namespace {

// The reasons a clicked section is refused, taken away one at a time: the path, a road worker
// out, the stock, a free worker, an animal.
TEST_F(RoadPlanning, TheClickedRefusalsComeInOrder)
{
    // The third section's cell (row 4, column 9) is walled in.
    std::vector<std::string> rows(8, FreeRow(12));
    rows[3] = rows[5] = "111111110001";
    rows[4] = "111111110101";
    InitBoard(*board, 12, 8, 1,
              Level(Body(Item("castle", 0, 0), rows, "worker_speed=\"32\" road_food=\"5\" road_wood=\"5\"")));
    board->running = true;
    for (const auto& [id, text] : std::vector<std::pair<std::string, std::wstring>>{
             {"HEAD_COLOR", L"<h>"},
             {"GAME_ROAD_EMPTY_SEGMENT", L"Road"},
             {"GAME_NOT_ENOUGH_RESOURCES", L"Short:"},
             {"GAME_PATH_BLOCKED", L"No way"},
             {"GAME_ROAD_BLOCKED", L"Blocked"},
             {"GAME_NOT_ENOUGH_UNITS", L"Busy"},
             {"GAME_ANIMAL_ON_MAP", L"Animal"}})
        app->SetString(id, text);
    LayRoad();
    board->RecomputeAccessibility();
    Kit::Resources& stock = *Kit::GetResources();
    stock.food = 20;
    stock.wood = 10;
    Kit::UnitsManager& units = *board->unitsManager;
    ASSERT_TRUE(units.BuildRoad());
    // Every refusal at once: no wood, the only worker out on the road, an animal about.
    stock.wood = 0;
    auto animal = Kit::MakeShared<Kit::Animal>();
    animal->SetActive(true);
    board->animalsManager->currentAnimal = animal;
    Kit::InteractionManager& interaction = *board->interactionManager;
    EXPECT_EQ(L"^00ff00^No way", interaction.GetRoadTooltip(2, true).text);
    EXPECT_EQ(L"^00ff00^Blocked", interaction.GetRoadTooltip(1, true).text);
    units.roadWorker.Reset();
    EXPECT_EQ(L"<h>Road\n^ff0000^Short:   5|IMG_II_WOOD|", interaction.GetRoadTooltip(1, true).text);
    stock.wood = 10;
    EXPECT_EQ(L"^00ff00^Busy", interaction.GetRoadTooltip(1, true).text);
    units.CreateUnit();
    EXPECT_EQ(L"^00ff00^Animal", interaction.GetRoadTooltip(1, true).text);
    EXPECT_EQ(1, interaction.GetRoadTooltip(1, true).kind);
    animal->SetActive(false);
    const Kit::TooltipText orderable = interaction.GetRoadTooltip(1, true);
    EXPECT_EQ(L"<h>Road", orderable.text);
    EXPECT_EQ(0, orderable.kind);
}

} // namespace

namespace {

using WorkerDraw = WorkerBoard;

// A strip of cols x rows cels of 4 x 4, every cel its own opaque colour.
std::unique_ptr<Kit::MemoryImage> Grid(int cols, int rows)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> pixels(size_t(cols * 4) * size_t(rows * 4));
    for (int y = 0; y < rows * 4; ++y)
        for (int x = 0; x < cols * 4; ++x) {
            const uint32_t cel = uint32_t((y / 4) * cols + x / 4);
            pixels[size_t(y) * size_t(cols * 4) + size_t(x)] = 0xFF000000u | (cel << 16) | ((255 - cel) << 8) | 0x40u;
        }
    image->SetPixels(pixels.data(), cols * 4, rows * 4, true);
    image->mNumCols = cols;
    image->mNumRows = rows;
    return image;
}

// The picture of one cel of an image drawn alone at (x, y) on a black canvas.
std::vector<uint32_t> CelAlone(Kit::Image* image, int x, int y, int cel)
{
    auto canvas = drawtest::Solid(160, 160, drawtest::kBlack);
    {
        Kit::Graphics g(canvas.get());
        g.DrawImageCel(image, x, y, cel);
    }
    return std::vector<uint32_t>(canvas->GetPixels(), canvas->GetPixels() + 160 * 160);
}

std::vector<uint32_t> UnitDrawn(BaseUnit& unit)
{
    auto canvas = drawtest::Solid(160, 160, drawtest::kBlack);
    {
        Kit::Graphics g(canvas.get());
        unit.Draw(g);
    }
    return std::vector<uint32_t>(canvas->GetPixels(), canvas->GetPixels() + 160 * 160);
}

} // namespace

// What a worker shows in each state: the strip of the state (the manager's own strips, each of
// another colour), its row the worker's direction (the first row while cheering) and its column
// the animation frame. Each drawing is compared with the expected cel drawn alone at the same place.
TEST_F(WorkerDraw, EachStateShowsItsStripRowAndFrame)
{
    InitYard("");
    BaseUnit& worker = Worker();
    worker.pixelX = 80;
    worker.pixelY = 90;
    // Every state drawn from one grid of 20 frames in 8 rows, to tell the rows and frames apart.
    auto grid = Grid(20, 8);
    BaseUnit unit;
    for (int32_t state = 0; state < Kit::UnitStateCount; ++state)
        unit.SetStateAnimation(state, grid.get());
    unit.pixelX = 80;
    unit.pixelY = 90;
    unit.frameCount = 20;

    const struct
    {
        const char* what;
        int32_t state, vehicle, direction, frame;
        const char* strip; // the manager's strip shown
        const char* other; // a strip it must not be taken for ("" none)
        int row;           // the row of the grid shown
    } rows[] = {
        {"walking down", Kit::UnitWalking, -1, 0, 1, "IMG_SH_PERS_PORTER_RUN", "IMG_SH_PERS_PORTER_RUN_BAG", 0},
        {"walking down-right", Kit::UnitWalking, -1, 1, 2, "IMG_SH_PERS_PORTER_RUN", "", 1},
        {"walking right", Kit::UnitWalking, -1, 2, 3, "IMG_SH_PERS_PORTER_RUN", "", 2},
        {"walking up-right", Kit::UnitWalking, -1, 3, 4, "IMG_SH_PERS_PORTER_RUN", "", 3},
        {"walking up", Kit::UnitWalking, -1, 4, 5, "IMG_SH_PERS_PORTER_RUN", "", 4},
        {"walking up-left", Kit::UnitWalking, -1, 5, 6, "IMG_SH_PERS_PORTER_RUN", "", 5},
        {"walking left", Kit::UnitWalking, -1, 6, 7, "IMG_SH_PERS_PORTER_RUN", "", 6},
        {"walking down-left", Kit::UnitWalking, -1, 7, 0, "IMG_SH_PERS_PORTER_RUN", "", 7},
        {"cheering", Kit::UnitHappy, -1, 3, 2, "IMG_SH_PERS_PORTER_HAPPY", "IMG_SH_PERS_PORTER_RUN", 0},
        {"home with goods", Kit::UnitHomeWithBag, -1, 5, 1, "IMG_SH_PERS_PORTER_RUN_BAG", "IMG_SH_PERS_PORTER_RUN",
         5},
        {"chopping", Kit::UnitChopping, -1, 1, 3, "IMG_SH_PERS_PORTER_CHOP", "IMG_SH_PERS_PORTER_HACK", 1},
        {"hacking", Kit::UnitHacking, -1, 2, 4, "IMG_SH_PERS_PORTER_HACK", "IMG_SH_PERS_PORTER_CHOP", 2},
        {"on the boat", Kit::UnitWalking, Kit::UnitBoat, 6, 2, "IMG_SH_PERS_ON_BOAT", "IMG_SH_PERS_ON_BOAT_BAG", 6},
        {"on the boat with goods", Kit::UnitHomeWithBag, Kit::UnitBoat, 4, 1, "IMG_SH_PERS_ON_BOAT_BAG",
         "IMG_SH_PERS_ON_BOAT", 4},
        {"building a road", Kit::UnitRoad, -1, 0, 5, "IMG_SH_PERS_WORKER_BUILD", "IMG_SH_PERS_PORTER_REPAIR", 0},
        {"repairing", Kit::UnitBuilding, -1, 7, 3, "IMG_SH_PERS_PORTER_REPAIR", "IMG_SH_PERS_WORKER_BUILD", 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        worker.state = row.state;
        worker.vehicleState = row.vehicle;
        worker.direction = row.direction;
        worker.frame = row.frame;
        Kit::Image* strip = LookupImage(row.strip, true);
        ASSERT_TRUE(strip && strip->mAnimInfo);
        worker.frameCount = strip->mAnimInfo->mFramesPerSequence;
        const int x = worker.pixelX + worker.drawOffsetX, y = worker.pixelY + worker.drawOffsetY;
        const int cel = worker.frameCount * row.row + row.frame;
        const std::vector<uint32_t> drawn = UnitDrawn(worker);
        EXPECT_TRUE(drawn == CelAlone(strip, x, y, cel)) << "not " << row.strip;
        if (*row.other) {
            // The fixture's strips tell the two apart.
            EXPECT_FALSE(drawn == CelAlone(LookupImage(row.other, true), x, y, cel)) << row.other;
        }

        unit.state = row.state;
        unit.vehicleState = row.vehicle;
        unit.direction = row.direction;
        unit.frame = row.frame;
        EXPECT_TRUE(UnitDrawn(unit) == CelAlone(grid.get(), unit.pixelX + unit.drawOffsetX,
                                                 unit.pixelY + unit.drawOffsetY, 20 * row.row + row.frame))
            << "not row " << row.row << ", frame " << row.frame;
    }

    // At its job the worker faces the cell it works on, not the way of its last step: after a
    // step to the right it works on the cell below it from the first row.
    unit.state = Kit::UnitIdle;
    unit.vehicleState = -1;
    unit.SetCellPosition(3, 3);
    unit.direction = 2;
    unit.busy = false;
    ASSERT_TRUE(unit.WorkHere({4, 3}));
    EXPECT_EQ(0, unit.direction);
    unit.frame = 1;
    EXPECT_TRUE(UnitDrawn(unit) == CelAlone(grid.get(), unit.pixelX + unit.drawOffsetX,
                                             unit.pixelY + unit.drawOffsetY, 1))
        << "not facing its work";
}
