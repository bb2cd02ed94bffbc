// The board's rule queries: settings, road section states, speeds and bonuses, amount texts, item
// searches, sums, working buildings and the castle.
#include "BoardTestSupport.h"

#include "FakeGameApp.h"

#include "game/items/Animal.h"
#include "game/items/ResGenerator.h"
#include "game/items/buildings/Building.h"
#include "game/units/BaseUnit.h"

#include <gtest/gtest.h>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;

// Checks the answers the board gives about its rules: whether a road section can be built, how
// fast workers walk, how amounts are written, and which items the searches pick. InitYard lays out
// one level around the castle, with items and settings added by the test. The tests then change
// stocks, managers, bonuses or item fields directly and ask again. Cheat bonuses count only while
// the fake application exists and is in developer mode, so it is held by pointer and a test can
// destroy it.
class BoardRules : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();
    // Its developer flag is the cheat mode.
    std::unique_ptr<gametest::FakeGameApp> app = std::make_unique<gametest::FakeGameApp>();

    // An 8 x 5 board: the castle on rows 0-1 of columns 0-1, its workers start at (2, 0); row 4
    // is water.
    void InitYard(const std::string& items, const std::string& settings = "")
    {
        InitBoard(*board, 8, 5, 1,
                  Level(Body(Item("castle", 0, 0) + items,
                             {FreeRow(8), FreeRow(8), FreeRow(8), FreeRow(8), "00000000"}, settings)));
    }
    // A road section centred on the middle of the cell.
    static SharedPtr<Kit::RoadSection> SectionAt(int row, int column, int kind = RoadPointEmpty)
    {
        auto section = Kit::MakeShared<Kit::RoadSection>();
        // Cells are 16 pixels wide: row 3, column 3 is centred on (56, 56), and the section's ends
        // at x 52 and 60 stay inside that cell.
        const float x = float(column * 16 + 8), y = float(row * 16 + 8);
        section->Init(0, 1, FPoint(x - 4, y), FPoint(x + 4, y), FPoint(x + 3, y));
        section->kind = kind;
        return section;
    }
    // Needs the units manager, so it must follow InitYard. The worker joins the list not busy.
    void AddFreeWorker() { board->unitsManager->units.push_back(Kit::MakeShared<Kit::BaseUnit>()); }
};

// A missing number reads as 0 and a missing flag as false. Numbers may be hexadecimal, "0x10"
// being 16, and names are case-sensitive, so "Road_food" counts as missing.
TEST_F(BoardRules, AbsentSettingsGiveTheirDefaults)
{
    InitYard("", "road_food=\"0x10\" show_bounds=\"yes\" bonus_speed=\"2.5\" pretext=\"INTRO\"");
    EXPECT_EQ(0, board->GetSettingInt("road_wood"));
    EXPECT_EQ(16, board->GetSettingInt("road_food"));
    EXPECT_FALSE(board->GetSettingBool("show_tiles"));
    EXPECT_TRUE(board->GetSettingBool("show_bounds"));
    EXPECT_TRUE(board->showBounds);
    EXPECT_FALSE(board->showTiles);
    EXPECT_EQ(0.0f, board->GetSettingFloat("worker_speed"));
    EXPECT_EQ(2.5f, board->GetSettingFloat("bonus_speed"));
    EXPECT_EQ("", board->GetSettingString("nothing"));
    EXPECT_EQ("INTRO", board->pretext);
    EXPECT_EQ(0, board->GetSettingInt("Road_food"));
}

// The states, as the cases show them: 0 can be built, 1 stock too small, 2 no free worker, 3 an
// active animal or ground out of reach, 4 built or already being worked on, 5 blocked or off the
// grid. The test starts from 0 and breaks one condition at a time, restoring it before the next so
// that one reason cannot hide another.
TEST_F(BoardRules, RoadSectionStates)
{
    InitYard(Item("tree", 5, 2), "road_food=\"10\" road_wood=\"2\"");
    Kit::Resources& stock = *Kit::GetResources();
    stock.food = 10;
    stock.wood = 2;
    SharedPtr<Kit::RoadSection> next = SectionAt(3, 3);
    board->road.sections = {SectionAt(4, 1, RoadPointAbsent), next, SectionAt(3, 4, RoadPointBuilded)};
    board->road.SelectNextSection();
    ASSERT_EQ(next, board->road.GetNextSection());
    AddFreeWorker();

    EXPECT_EQ(0, board->GetRoadSectionState(next));
    // Blocked ground gives 5 even for a section that is not the next one; so does a centre off the grid.
    EXPECT_EQ(5, board->GetRoadSectionState(board->road.sections[0]));
    EXPECT_EQ(5, board->GetRoadSectionState(SectionAt(2, 5)));
    EXPECT_EQ(5, board->GetRoadSectionState(SectionAt(9, 1)));
    EXPECT_EQ(5, board->GetRoadSectionState(SectionAt(0, -3)));
    EXPECT_EQ(4, board->GetRoadSectionState(board->road.sections[2]));

    stock.food = 9;
    EXPECT_EQ(1, board->GetRoadSectionState(next));
    stock.food = 10;
    stock.wood = 1;
    EXPECT_EQ(1, board->GetRoadSectionState(next));
    stock.wood = 2;

    board->unitsManager->units[0]->busy = true;
    EXPECT_EQ(2, board->GetRoadSectionState(next));
    // The worker is still busy here, so 4 shows that a worker on the road is considered before the
    // lack of a free one.
    board->unitsManager->roadWorker = board->unitsManager->units[0];
    EXPECT_EQ(4, board->GetRoadSectionState(next));
    board->unitsManager->roadWorker.Reset();
    board->unitsManager->units[0]->busy = false;

    auto animal = Kit::MakeShared<Kit::Animal>();
    board->animalsManager->currentAnimal = animal;
    EXPECT_EQ(3, board->GetRoadSectionState(next));
    animal->active = false;
    EXPECT_EQ(0, board->GetRoadSectionState(next));

    next->busy = true;
    EXPECT_EQ(4, board->GetRoadSectionState(next));
    EXPECT_THROW(board->GetRoadSectionState(nullptr), yasper::NullPointerException);
}

// The ground at (2, 6) is free, so the answer is 3 and not 5. No worker was added either, and 3
// still wins over 2.
TEST_F(BoardRules, ASectionOutsideTheFloodIsUnreachable)
{
    // A wall of trees closes the yard's east; the section beyond it lies on free ground.
    InitYard(Item("tree", 4, 0) + Item("tree", 4, 1) + Item("tree", 4, 2) + Item("tree", 4, 3));
    SharedPtr<Kit::RoadSection> beyond = SectionAt(2, 6);
    board->road.sections = {beyond};
    board->road.SelectNextSection();
    EXPECT_EQ(3, board->GetRoadSectionState(beyond));
}

// The castle's level scales the setting, and the bonus is added after that: 40 * 1.3 = 52 and 52 +
// 20 = 72, where scaling the sum would give 78. The level is read at the call, so changing the
// string is enough.
TEST_F(BoardRules, WorkerSpeedGrowsWithTheCastle)
{
    InitYard("", "worker_speed=\"40\" bonus_speed=\"20\"");
    ASSERT_TRUE(board->castle);
    struct Case
    {
        const char* level;
        float factor;
    };
    for (const Case& c : {Case{"1", 1.0f}, Case{"2", 1.3f}, Case{"3", 1.48f}, Case{"4", 1.66f}}) {
        board->castle->gameValues["level"] = c.level;
        EXPECT_NEAR(40.0f * c.factor, board->GetWorkerSpeed(false), 1e-4) << c.level;
    }
    board->castle->gameValues["level"] = "2";
    EXPECT_FLOAT_EQ(52.0f, board->GetWorkerSpeed(false));
    board->levelManager->activeBonus = Kit::BonusBoots;
    EXPECT_FLOAT_EQ(72.0f, board->GetWorkerSpeed(false));
    board->levelManager->activeBonus = Kit::BonusNone;
    // Running from an animal adds the bonus; walking past one does not.
    auto animal = Kit::MakeShared<Kit::Animal>();
    board->animalsManager->currentAnimal = animal;
    EXPECT_FLOAT_EQ(72.0f, board->GetWorkerSpeed(true));
    EXPECT_FLOAT_EQ(52.0f, board->GetWorkerSpeed(false));
    board->levelManager->developerBonus = true;
    EXPECT_FLOAT_EQ(52.0f, board->GetWorkerSpeed(false));
    app->developer = true;
    EXPECT_FLOAT_EQ(72.0f, board->GetWorkerSpeed(false));
    // Without a cached castle the speed is the setting's.
    board->castle.Reset();
    app->developer = false;
    EXPECT_FLOAT_EQ(40.0f, board->GetWorkerSpeed(false));
}

// The action boost doubles the time scale, and the resource boost raises the gain by one, from 2
// to 3. The developer bonus in cheat mode changes the time scale but not the gain.
TEST_F(BoardRules, TimeScaleAndGainBonus)
{
    InitYard(Item("storehouse", 5, 0, "tag=\"s1\"") + Item("storehouse", 6, 0, "tag=\"s2\""));
    SharedPtr<Kit::Building> second = board->FindItemByTag("s2").DynamicCast<Kit::Building>();
    ASSERT_TRUE(second);
    second->status = Kit::BuildingPlace;
    EXPECT_EQ(1.0f, board->GetTimeScale());
    EXPECT_EQ(2, board->GetGainBonus());
    board->levelManager->activeBonus = Kit::BonusActionBoost;
    EXPECT_EQ(2.0f, board->GetTimeScale());
    board->levelManager->activeBonus = Kit::BonusResBoost;
    EXPECT_EQ(1.0f, board->GetTimeScale());
    EXPECT_EQ(3, board->GetGainBonus());
    board->levelManager->activeBonus = Kit::BonusNone;
    board->levelManager->developerBonus = true;
    EXPECT_EQ(1.0f, board->GetTimeScale());
    app->developer = true;
    EXPECT_EQ(2.0f, board->GetTimeScale());
    EXPECT_EQ(2, board->GetGainBonus());
    // Without a game application there is no cheat mode.
    app.reset();
    EXPECT_EQ(1.0f, board->GetTimeScale());
    EXPECT_EQ(0.0f, board->GetSpeedBonus(false));
    board->levelManager.Reset();
    EXPECT_THROW(board->GetTimeScale(), yasper::NullPointerException);
}

// The amounts are passed as food, wood, gold, stones, while ResourceAmounts lists stones before
// gold. Numbers are padded to four characters, and amounts of zero or less are left out, as the -1
// for food shows. With nothing to list, the heading still appears.
TEST_F(BoardRules, AmountTexts)
{
    InitYard("");
    EXPECT_EQ(L"\n^00ff00^   5|IMG_II_FOOD|,   2|IMG_II_GOLD|", board->FormatResourceAmounts(5, 0, 2, 0, L""));
    EXPECT_EQ(L"\n^00ff00^Cost:   1|IMG_II_WOOD|,   4|IMG_II_STONES|",
              board->AppendResourceAmounts(-1, 1, 0, 4, L"Cost:"));
    EXPECT_EQ(L"\n^00ff00^p", board->FormatResourceAmounts(0, 0, 0, 0, L"p"));
    Kit::GetResources()->food = 1;
    // This text lists what is lacking and not the price: 3 food needed with 1 in stock gives 2.
    // Once the stock covers the need, the whole text is empty, heading included.
    EXPECT_EQ(L"\n^ff0000^Need:   2|IMG_II_FOOD|", board->FormatNeededResources(3, 0, 0, 0, L"Need:"));
    Kit::GetResources()->food = 3;
    EXPECT_EQ(L"", board->FormatNeededResources(3, 0, 0, 0, L"Need:"));
    Kit::GetResources()->stones = 1;
    EXPECT_EQ(L"\n^ff0000^   1|IMG_II_WOOD|,   1|IMG_II_STONES|", board->FormatNeededResources(2, 1, 0, 2, L""));
}

TEST_F(BoardRules, NearestSourcesAndTies)
{
    // Both lie on row 3, two cells from the start cell (2, 0); "b" comes first in the file.
    InitYard(Item("food", 1, 3, "tag=\"b\"") + Item("food", 0, 3, "tag=\"a\"") + Item("bush", 6, 2, "tag=\"bush\"") +
             Item("tree", 7, 3, "tag=\"tree\""));
    EXPECT_EQ("b", board->FindNearestSourceOf(Kit::ResFood)->tag);
    EXPECT_EQ("tree", board->FindNearestSourceOf(Kit::ResWood)->tag);
    EXPECT_FALSE(board->FindNearestSourceOf(Kit::ResGold));
    EXPECT_FALSE(board->FindNearestSourceOf(7));

    // A bush counts only with a crop (this one fills at set-up), and only while it is enabled.
    board->RemoveItem(board->FindItemByTag("a"));
    // Loose food is a source as well, so both pieces must go before the search can fall to the
    // bush.
    board->RemoveItem(board->FindItemByTag("b"));
    EXPECT_EQ("bush", board->FindNearestSourceOf(Kit::ResFood)->tag);
    board->FindItemByTag("bush").DynamicCast<Kit::ResGenerator>()->cropReady = false;
    EXPECT_FALSE(board->FindNearestSourceOf(Kit::ResFood));
    board->FindItemByTag("bush").DynamicCast<Kit::ResGenerator>()->cropReady = true;
    board->FindItemByTag("bush")->enabled = false;
    EXPECT_FALSE(board->FindNearestSourceOf(Kit::ResFood));
    board->FindItemByTag("bush")->enabled = true;
    EXPECT_EQ("bush", board->FindNearestSourceOf(Kit::ResFood)->tag);
}

// The castle is found by FindItemOfType but not by FindNearestItem, so one search cannot stand in
// for the other.
TEST_F(BoardRules, SubtypeMatching)
{
    InitYard(Item("tree", 5, 2, "tag=\"tree\""));
    EXPECT_EQ("castle", board->FindItemOfType("building", "")->name);
    EXPECT_FALSE(board->FindNearestItem("building", ""));
    EXPECT_EQ("castle", board->FindItemOfType("building", "castle")->name);
    EXPECT_EQ("tree", board->FindNearestItem("tree", "")->tag);
    EXPECT_EQ("tree", board->FindItemByTag("tree")->tag);
    EXPECT_FALSE(board->FindItemByName("nosuch"));
    EXPECT_FALSE(board->FindAccessibleItemOfType("building", "farm"));
    board->unitsManager.Reset();
    EXPECT_THROW(board->FindNearestItem("tree", ""), yasper::NullPointerException);
}

// The fisher behind the farm site is not consulted: the answer stays false while the farm, first
// in the list, is not working. Moving the farm's state machine to BuildingStateConstruction is
// enough to turn it to true.
TEST_F(BoardRules, OnlyTheFirstFoodBuildingDecides)
{
    InitYard(Item("farmsite", 4, 2, "tag=\"farm\"") + Item("fisher", 6, 2));
    EXPECT_TRUE(board->FindItemByTag("farm")->IsAccessible());
    EXPECT_FALSE(board->HasWorkingFoodBuilding());
    board->FindItemByTag("farm").DynamicCast<Kit::Building>()->stateMachine.SetState(Kit::BuildingStateConstruction, 1000);
    EXPECT_TRUE(board->HasWorkingFoodBuilding());
    EXPECT_FALSE(board->HasWorkingSawmill());
    EXPECT_FALSE(board->HasWorkingStonepit());
    EXPECT_FALSE(board->HasWorkingGoldmine());
}

// After the first castle is removed, GetCastle still returns it and does not move on to the second
// one in the yard.
TEST_F(BoardRules, TheCastleIsCachedOnce)
{
    InitYard(Item("castle", 5, 0, "tag=\"second\""));
    SharedPtr<LevelItem> first = board->GetCastle();
    ASSERT_TRUE(first);
    EXPECT_EQ(0, first->cellColumn);
    board->RemoveItem(first);
    EXPECT_EQ(first, board->GetCastle());
    first->image = LookupImage("IMAGE_CASTLE");
    first->imageOffsetX = 3;
    first->imageOffsetY = -2;
    // The castle image is 32 x 24 in two columns: cels of 16 x 24.
    const FPoint centre = board->GetCastleCenter();
    // Anchor plus image offset plus half a cel: x is 0 + 3 + 16 / 2 = 11, and y is 0 - 2 + 24 / 2
    // = 10.
    EXPECT_EQ(0.0f + 3 + 8, centre.x);
    EXPECT_EQ(0.0f - 2 + 12, centre.y);
}

TEST_F(BoardRules, NoCastleHasNoCentre)
{
    InitBoard(*board, 2, 1, 1, Level(Body("", {"11"})));
    EXPECT_FALSE(board->GetCastle());
    EXPECT_THROW(board->GetCastleCenter(), yasper::NullPointerException);
}

// Food is asked for, so its source starts blinking anew with count and timer at zero. No wood is
// asked for, so the tree keeps its values. The fourth amount has no source in this yard and is
// passed over.
TEST_F(BoardRules, BlinkingRestartsTheNearestSourceOfWhatIsMissing)
{
    InitYard(Item("food", 3, 2, "tag=\"food\"") + Item("tree", 5, 2, "tag=\"tree\""));
    SharedPtr<LevelItem> food = board->FindItemByTag("food");
    SharedPtr<LevelItem> tree = board->FindItemByTag("tree");
    food->blinkCyclesDone = tree->blinkCyclesDone = 2;
    food->blinkTimerMs = tree->blinkTimerMs = 700;
    board->BlinkResourceSources(1, 0, 0, 3);
    EXPECT_EQ(0, food->blinkCyclesDone);
    EXPECT_EQ(0, food->blinkTimerMs);
    EXPECT_EQ(2, tree->blinkCyclesDone);
    EXPECT_EQ(700, tree->blinkTimerMs);
}

// The free cell (3, 6) touches the shut-in tree at a corner, so a diagonal contact does not make
// an item reachable. The food at (3, 2) that needs 1 wood is left out of the obstacles' needs, but
// GetLargestNeeds covers it: 2 food for the stone, 1 wood for that food.
TEST_F(BoardRules, SumsOverReachableItems)
{
    // The tree in the water at (4, 7) is shut in by the food at (3, 7).
    InitYard(Item("stone", 3, 2) + Item("tree", 5, 2) + Item("food", 7, 3) + Item("tree", 7, 4) +
             "<item name=\"food\" x=\"2\" y=\"3\"><gamevalues need_wood=\"1\"/></item>");
    Kit::ResourceAmounts gives, needs;
    board->SumObstacleYields(gives, needs);
    // stone: gives 3 stones, needs 2 food; the reachable tree gives 4 wood.
    EXPECT_EQ((Kit::ResourceAmounts{0, 4, 3, 0}), gives);
    EXPECT_EQ((Kit::ResourceAmounts{2, 0, 0, 0}), needs);
    EXPECT_EQ((Kit::ResourceAmounts{3, 0, 0, 0}), board->SumResourceYields());
    EXPECT_EQ((Kit::ResourceAmounts{2, 1, 0, 0}), board->GetLargestNeeds());
}

// Two crosses shown at once need two effects. Once the first has stopped, the next cross takes
// over its slot, so the list stays at two.
TEST_F(BoardRules, CrossesComeFromThePool)
{
    InitYard("");
    board->ShowCross(10, 20);
    board->ShowCross(30, 40);
    ASSERT_EQ(2u, board->crossEffects.effects.size());
    EXPECT_EQ(30, board->crossEffects.effects[1]->x);
    EXPECT_TRUE(board->crossEffects.effects[1]->mRunning);
    board->crossEffects.effects[0]->Stop();
    board->ShowCross(50, 60);
    EXPECT_EQ(2u, board->crossEffects.effects.size());
    EXPECT_EQ(50, board->crossEffects.effects[0]->x);
    EXPECT_THROW(board->StartTaskComet("c", FPoint(), FPoint()), yasper::NullPointerException);
}

} // namespace
