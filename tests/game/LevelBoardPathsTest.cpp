// Path finding over the board's cells and the accessibility flood from the castle.
#include "BoardTestSupport.h"

#include "game/units/BaseUnit.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;
using Cells = std::vector<LevelBoard::Cell>;

// Checks the board's path search and the flood that decides which items can be reached. InitRows
// turns rows of text into a level, '1' for open ground and '0' for blocked. The tests then ask for
// costs and paths, or read the accessibility flags that set-up has already computed. Another
// InitRows replaces the level, so loops can run several grids through one board.
class BoardPath : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();

    void InitRows(const std::vector<std::string>& rows, const std::string& items = "")
    {
        InitBoard(*board, int(rows[0].size()), int(rows.size()), 1, Level(Body(items, rows)));
    }
    // Search states are cell numbers counted row by row: on a board 8 wide, row 2, column 3 is 2 *
    // 8 + 3 = 19. They depend on the width, so InitRows must come first.
    std::uintptr_t State(int row, int column) const { return std::uintptr_t(row * board->columns + column); }
};

using Accessibility = BoardPath;

// The estimate is a rough square root of the squared distance: a step of (2, 2) gives 4 + 4 = 8
// and comes out as 3.0, where the true root is about 2.83.
TEST_F(BoardPath, EstimatesHalveTheExponent)
{
    InitRows(std::vector<std::string>(8, FreeRow(8)));
    struct Case
    {
        int dr, dc;
        float estimate;
    };
    // FastSqrt: exact for 1, 4, 16; 1.5 for 2; 3.0 for 8.
    for (const Case& c : {Case{1, 1, 1.5f}, Case{2, 2, 3.0f}, Case{0, 4, 4.0f}, Case{1, 0, 1.0f}}) {
        EXPECT_FLOAT_EQ(c.estimate, board->LeastCostEstimate(State(2, 2), State(2 + c.dr, 2 + c.dc)));
        EXPECT_FLOAT_EQ(c.estimate, board->LeastCostEstimate(State(2 + c.dr, 2 + c.dc), State(2, 2)));
    }
}

// The list starts east and turns through south, west and north, so the odd entries are the
// diagonals. Neighbours off the grid keep their place with a cost of FLT_MAX, so an index means
// the same direction at a corner too.
TEST_F(BoardPath, EightNeighboursInOrderAlsoAtACorner)
{
    InitRows(std::vector<std::string>(3, FreeRow(3)));
    std::vector<micropather::StateCost> list;
    board->AdjacentCost(State(0, 0), &list);
    ASSERT_EQ(8u, list.size());
    const float expected[8] = {1.0f, 1.41f, 1.0f, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], list[size_t(i)].cost) << "entry " << i;
    EXPECT_EQ(State(0, 1), list[0].state);
    EXPECT_EQ(State(1, 1), list[1].state);
    EXPECT_EQ(State(1, 0), list[2].state);

    list.clear();
    board->AdjacentCost(State(1, 1), &list);
    ASSERT_EQ(8u, list.size());
    const std::uintptr_t states[8] = {State(1, 2), State(2, 2), State(2, 1), State(2, 0),
                                      State(1, 0), State(0, 0), State(0, 1), State(0, 2)};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(states[i], list[size_t(i)].state) << "entry " << i;
        EXPECT_EQ(i % 2 ? 1.41f : 1.0f, list[size_t(i)].cost) << "entry " << i;
    }
}

// From (0, 0) to (1, 1) the side cells are (0, 1) and (1, 0). "101" over "011" blocks both and the
// step is refused; the other two grids open one of them.
TEST_F(BoardPath, ADiagonalNeedsOneOpenSide)
{
    struct Case
    {
        std::vector<std::string> rows;
        float cost;
    };
    const Case cases[] = {{{"101", "011"}, FLT_MAX}, {{"101", "111"}, 1.41f}, {{"111", "011"}, 1.41f}};
    for (const Case& c : cases) {
        InitRows(c.rows);
        std::vector<micropather::StateCost> list;
        board->AdjacentCost(State(0, 0), &list);
        EXPECT_EQ(c.cost, list[1].cost) << c.rows[0] << "/" << c.rows[1];
    }
}

// The target comes before the start in the arguments. The path runs from start to target with both
// ends included, so a corridor of 5 gives 5 cells, but a search whose start is its target gives
// none.
TEST_F(BoardPath, CorridorsAndTrivialSearches)
{
    for (int n : {2, 5, 9}) {
        InitRows({FreeRow(n), std::string(size_t(n), '0')});
        const Cells& path = board->FindPath(false, 0, n - 1, 0, 0, nullptr);
        ASSERT_EQ(size_t(n), path.size());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(LevelBoard::Cell(0, i), path[size_t(i)]);
        EXPECT_TRUE(board->FindPath(false, 0, 1, 0, 1, nullptr).empty());
    }
    // Off the grid no search is made.
    EXPECT_TRUE(board->FindPath(false, 0, 9, 0, 0, nullptr).empty());
    EXPECT_TRUE(board->FindPath(false, 0, 3, -1, 0, nullptr).empty());
    EXPECT_TRUE(board->FindPath(false, 2, 0, 0, 0, nullptr).empty());
    EXPECT_FALSE(board->passResources);
}

// The wall begins at column 3 and has its centre at column 4; the path stops where it first meets
// the item.
TEST_F(BoardPath, APathToAnItemEndsOnItsFirstCell)
{
    InitRows({FreeRow(7), "0000000"}, Item("wall", 3, 0));
    SharedPtr<LevelItem> wall = board->FindItemByName("wall");
    ASSERT_EQ(4, wall->centreColumn);
    auto worker = Kit::MakeShared<Kit::BaseUnit>();
    worker->SetCell(0, 0);
    const Cells& path = board->FindPathToItem(false, worker, wall);
    EXPECT_EQ((Cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}}), path);
    EXPECT_THROW(board->FindPathToItem(false, nullptr, wall), yasper::NullPointerException);
}

// The item fills column 2 of a one-row corridor, so 5 cells can only mean that the path goes
// through it. The first argument opens food and sites, but not trees.
TEST_F(BoardPath, CrossingResourcesAndStations)
{
    for (const std::string name : {"food", "site"}) {
        InitRows({FreeRow(5), "00000"}, Item(name, 2, 0));
        EXPECT_TRUE(board->FindPath(false, 0, 4, 0, 0, nullptr).empty()) << name;
        EXPECT_EQ(5u, board->FindPath(true, 0, 4, 0, 0, nullptr).size()) << name;
        EXPECT_FALSE(board->passResources);
    }
    InitRows({FreeRow(5), "00000"}, Item("tree", 2, 0));
    EXPECT_TRUE(board->FindPath(true, 0, 4, 0, 0, nullptr).empty());
}

// Passing the tree as the target opens its cell, even for a path that runs on to column 4. The
// board keeps that target, so later walkability answers still depend on it.
TEST_F(BoardPath, TheTargetStaysWalkableAfterTheSearch)
{
    InitRows({FreeRow(5), "00000"}, Item("tree", 2, 0));
    SharedPtr<LevelItem> tree = board->FindItemByName("tree");
    EXPECT_EQ(5u, board->FindPath(false, 0, 4, 0, 0, tree).size());
    EXPECT_EQ(tree, board->pathTarget);
    EXPECT_TRUE(board->IsPassable(0, 1, 1, 0, 0, 2));
    // The station-cost search keeps the last target: it may cross the tree as well.
    EXPECT_TRUE(board->IsCellWalkable(2));
}

class StationCost : public BoardPath
{
protected:
    // The castle stands on rows 0-1; its workers start at (2, 0); row 2 is the only way east.
    void InitLane(const std::string& items)
    {
        InitRows({"11000000", "11000000", FreeRow(8), "00000000"}, Item("castle", 0, 0) + items);
    }
};

TEST_F(StationCost, SumsTheSiteAndTheObstacleOnTheWay)
{
    InitLane(Item("site", 2, 2) + Item("stone", 4, 2) + Item("tree", 6, 2, "tag=\"goal\""));
    int row = -1, column = -1;
    board->GetStartCell(row, column);
    EXPECT_EQ(2, row);
    EXPECT_EQ(0, column);
    const Kit::ResourceAmounts cost = board->GetStationCostOnPath(board->FindItemByTag("goal"));
    // site: need_wood 5, need_gold 1; stone: need_food 2 (food, wood, stones, gold).
    EXPECT_EQ((Kit::ResourceAmounts{2, 5, 0, 1}), cost);
    // The permission must not outlive the call, or later searches would run under it.
    EXPECT_FALSE(board->passAnyGround);
}

TEST_F(StationCost, FreeGroundCostsNothing)
{
    InitLane(Item("tree", 3, 2, "tag=\"goal\""));
    EXPECT_EQ((Kit::ResourceAmounts{0, 0, 0, 0}), board->GetStationCostOnPath(board->FindItemByTag("goal")));
}

// Accessibility is the BoardPath fixture under a second name, which gives these tests their own
// suite. The flood reaches the stone's western neighbour and stops there; RemoveItem must run it
// again by itself to free the tree.
TEST_F(Accessibility, RemovingTheOnlyObstacleOpensTheWay)
{
    InitRows({"11000000", "11000000", FreeRow(8), "00000000"},
             Item("castle", 0, 0) + Item("stone", 3, 2, "tag=\"block\"") + Item("tree", 6, 2, "tag=\"t1\""));
    SharedPtr<LevelItem> tree = board->FindItemByTag("t1");
    SharedPtr<LevelItem> stone = board->FindItemByTag("block");
    EXPECT_TRUE(stone->IsAccessible());
    EXPECT_FALSE(tree->IsAccessible());
    // Delivers what set-up has queued, so that after the clear the recorder holds nothing but the
    // effects of RemoveItem.
    Kit::GetEventsManager()->Update();
    recorder.events.clear();

    board->RemoveItem(stone);
    EXPECT_TRUE(tree->IsAccessible());
    Kit::GetEventsManager()->Update();
    ASSERT_EQ(1, recorder.Count(Kit::EventCode::ItemAccessible));
    for (const auto& e : recorder.events)
        if (e.type == Kit::EventCode::ItemAccessible) {
            EXPECT_EQ("t1", e.text);
            EXPECT_EQ(static_cast<void*>(tree.Get()), e.sender);
        }
    EXPECT_EQ(1, recorder.Count(Kit::EventCode::CellsChanged));
}

// Blocked ground on row 1 separates the island from the lane. Being unreached does not disable an
// item.
TEST_F(Accessibility, AnItemBorderingNoReachedCellStaysUnreached)
{
    InitRows({"11000000", "11000000", FreeRow(8), "00000000"},
             Item("castle", 0, 0) + Item("tree", 5, 0, "tag=\"island\"") + Item("tree", 5, 2, "tag=\"shore\""));
    EXPECT_FALSE(board->FindItemByTag("island")->IsAccessible());
    EXPECT_TRUE(board->FindItemByTag("shore")->IsAccessible());
    EXPECT_TRUE(board->FindItemByTag("island")->enabled);
}

// The tree's own ground is blocked, yet it counts as accessible because the flood reaches the
// cells beside it.
TEST_F(Accessibility, WithoutAUnitsManagerTheFloodStartsAtTheCorner)
{
    InitRows({FreeRow(4), "1110"}, Item("tree", 3, 1, "tag=\"corner\""));
    board->unitsManager.Reset();
    int row = -1, column = -1;
    board->GetStartCell(row, column);
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, column);
    // Set-up flooded the board while the manager was still there, so the flood has to be repeated.
    board->RecomputeAccessibility();
    EXPECT_TRUE(board->waveChecker.IsReached(0, 0));
    EXPECT_TRUE(board->FindItemByTag("corner")->IsAccessible());
}

TEST_F(Accessibility, AStartCellOffTheGridReachesNothing)
{
    // The castle fills the board; its start cell (2, 0) lies below the last row.
    InitRows({"1111", "1111"}, Item("castle", 0, 0) + Item("tree", 3, 0, "tag=\"t\""));
    EXPECT_FALSE(board->FindItemByTag("t")->IsAccessible());
    EXPECT_FALSE(board->GetCastle()->IsAccessible());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FALSE(board->waveChecker.IsReached(r, c));
    EXPECT_TRUE(board->FindPath(false, 0, 3, 2, 0, nullptr).empty());
}

} // namespace
