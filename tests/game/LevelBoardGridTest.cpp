// The board's cell grid: passability rows, what placing, removing, freeing and marking items does
// to the cells, and the cell lookups.
#include "BoardTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;

// Most tests use a 4 x 2 grid, where a cell's index is row * 4 + column.
class BoardGrid : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();

    // A 4 x 2 board with the first row as given and a free second row.
    void InitSmall(const std::string& items, const std::string& firstRow = "1100")
    {
        // With the default first row, columns 0 and 1 are land and 2 and 3 are water. A two-cell
        // item at column 1 therefore has one cell on each.
        InitBoard(*board, 4, 2, 1, Level(Body(items, {firstRow, "1111"})));
    }
    // Takes the row first and swaps the arguments for GetCell, which wants the column first.
    int Kind(int row, int column) { return board->GetCell(column, row)->kind; }
    SharedPtr<LevelItem> ItemOn(int row, int column) { return board->GetCell(column, row)->item; }
    std::string FatalOf(const std::vector<std::string>& rows, int columns)
    {
        try {
            InitBoard(*board, columns, int(rows.size() < 44 ? 44 : rows.size()), 1, Level(Body("", rows)));
        } catch (const Kit::FatalDataException& e) {
            return e.what();
        }
        return "<none>";
    }
};

TEST_F(BoardGrid, WrongPassabilityCountsAreFatal)
{
    std::vector<std::string> rows(43, FreeRow(64));
    EXPECT_EQ("LevelBoard: error in levelXX.xml - wrong passabilities rows count", FatalOf(rows, 64));
    rows.push_back(FreeRow(64));
    // The message counts rows from 0 and pads to two digits, so rows[7], the eighth row, is
    // reported as '07'.
    rows[7] = FreeRow(63);
    EXPECT_EQ("LevelBoard: error in levelXX.xml - wrong passabilities columns count in line '07'", FatalOf(rows, 64));
    rows[7] = FreeRow(64);
    EXPECT_EQ("<none>", FatalOf(rows, 64));
    // The successful load follows two failed ones on the same board, and the grid must hold
    // exactly 2816 cells with nothing left over.
    EXPECT_EQ(64u * 44u, board->cells.size());
}

// Any character other than '0' is free ground, here '1', a letter and a space.
TEST_F(BoardGrid, OnlyAZeroIsBlockedGround)
{
    InitSmall("", "1x 0");
    EXPECT_EQ(CellFree, Kind(0, 0));
    EXPECT_EQ(CellFree, Kind(0, 1));
    EXPECT_EQ(CellFree, Kind(0, 2));
    EXPECT_EQ(CellBlocked, Kind(0, 3));
    EXPECT_EQ(3, board->GetCell(3, 0)->column);
    EXPECT_EQ(0, board->GetCell(3, 0)->row);
    EXPECT_EQ(1, board->GetCell(2, 1)->row);
}

// The cell's kind remembers the ground beneath the item, which is how removal can restore free
// land on one cell and blocked water on the other.
TEST_F(BoardGrid, AnItemHalfOnWaterAndItsRemoval)
{
    InitSmall(Item("rock", 1, 0));
    SharedPtr<LevelItem> rock = board->FindItemByName("rock");
    ASSERT_TRUE(rock);
    EXPECT_EQ(CellItem, Kind(0, 1));
    EXPECT_EQ(CellItemOnBlocked, Kind(0, 2));
    EXPECT_EQ(rock, ItemOn(0, 1));
    EXPECT_EQ(rock, ItemOn(0, 2));
    board->RemoveItem(rock);
    EXPECT_EQ(CellFree, Kind(0, 1));
    EXPECT_EQ(CellBlocked, Kind(0, 2));
    EXPECT_FALSE(ItemOn(0, 1));
    EXPECT_FALSE(ItemOn(0, 2));
}

TEST_F(BoardGrid, AWorkingStationOnLandAndWater)
{
    InitSmall(Item("station", 1, 0));
    SharedPtr<LevelItem> station = board->FindItemByName("station");
    EXPECT_EQ(CellStation, Kind(0, 1));
    EXPECT_EQ(CellStationOnBlocked, Kind(0, 2));
    board->RemoveItem(station);
    EXPECT_EQ(CellFree, Kind(0, 1));
    EXPECT_EQ(CellBlocked, Kind(0, 2));
}

TEST_F(BoardGrid, AQueuedStationKeepsItsWaterCellsBlocked)
{
    InitSmall("");
    // Creating an item does not place it. Its cell must be set before it is queued, because
    // queueing occupies the cells at once.
    SharedPtr<LevelItem> station = board->CreateLevelItem("station");
    station->SetCell(1, 0);
    board->QueueNewItem(station);
    EXPECT_EQ(CellStation, Kind(0, 1));
    EXPECT_EQ(CellStationOnBlocked, Kind(0, 2));
    // The flush occupies the cells a second time: the water cell stays blocked ground.
    board->FlushNewItems();
    EXPECT_EQ(CellStation, Kind(0, 1));
    EXPECT_EQ(CellStationOnBlocked, Kind(0, 2));
    board->RemoveItem(station);
    EXPECT_EQ(CellFree, Kind(0, 1));
    EXPECT_EQ(CellBlocked, Kind(0, 2));
}

TEST_F(BoardGrid, FreeingAStationOnWaterGivesBlockedGround)
{
    InitSmall(Item("station", 1, 0));
    SharedPtr<LevelItem> station = board->FindItemByName("station");
    // Unlike RemoveItem, this is used here to clear just the cells, so the same station can be
    // marked again below.
    board->FreeItemCells(station);
    EXPECT_EQ(CellFree, Kind(0, 1));
    EXPECT_EQ(CellBlocked, Kind(0, 2));
    EXPECT_FALSE(ItemOn(0, 2));
    // Marking it again as a working station keeps the water cell blocked and without the item.
    board->MarkItemCells(true, CellStation, station);
    EXPECT_EQ(CellStation, Kind(0, 1));
    EXPECT_EQ(station, ItemOn(0, 1));
    EXPECT_EQ(CellBlocked, Kind(0, 2));
    EXPECT_FALSE(ItemOn(0, 2));
}

TEST_F(BoardGrid, MarkingWithoutReoccupyKeepsTheGround)
{
    InitSmall(Item("rock", 1, 0));
    SharedPtr<LevelItem> rock = board->FindItemByName("rock");
    board->FreeItemCells(rock);
    recorder.events.clear();
    // Compare the station marked with true above: there the water cell stayed plain blocked, while
    // here it becomes an item cell on blocked ground.
    board->MarkItemCells(false, -1, rock);
    EXPECT_EQ(CellItem, Kind(0, 1));
    EXPECT_EQ(CellItemOnBlocked, Kind(0, 2));
    // Events reach the recorder through Update, so the count is read after it. Two cells changed,
    // but one event is expected.
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(Kit::EventCode::CellsChanged));
}

TEST_F(BoardGrid, TheSearchTargetsCellsAreWalkable)
{
    InitSmall(Item("tree", 0, 1));
    SharedPtr<LevelItem> tree = board->FindItemByName("tree");
    const int index = 1 * 4 + 0;
    EXPECT_EQ(CellItem, Kind(1, 0));
    EXPECT_FALSE(board->IsCellWalkable(index));
    EXPECT_TRUE(board->IsCellBlocked(index));
    // The cell's kind does not change. Naming the tree as the target is what opens its cell, so
    // that a path can end on it.
    board->pathTarget = tree;
    EXPECT_TRUE(board->IsCellWalkable(index));
    EXPECT_FALSE(board->IsCellBlocked(index));
}

// The item is still created and can be found by name; it just leaves its cell free and without a
// pointer to it.
TEST_F(BoardGrid, AnItemWhoseActionIsDoneOccupiesNothing)
{
    InitSmall("<item name=\"tree\" x=\"0\" y=\"1\"><gamevalues action_complete=\"true\"/></item>");
    EXPECT_TRUE(board->FindItemByName("tree"));
    EXPECT_EQ(CellFree, Kind(1, 0));
    EXPECT_FALSE(ItemOn(1, 0));
}

TEST_F(BoardGrid, CellsOffTheGridNameNoCell)
{
    InitSmall("");
    // Column 4 of row 0 would be index 4, the first cell of row 1.
    EXPECT_FALSE(board->GetCell(4, 0));
    // Column -1 of row 1 would be index 3, the last cell of row 0, so checking the index alone
    // would not catch it.
    EXPECT_FALSE(board->GetCell(-1, 1));
    EXPECT_FALSE(board->GetCell(0, -1));
    EXPECT_FALSE(board->GetCell(0, 2));
    EXPECT_TRUE(board->GetCell(3, 1));
    // IsCellKind takes the row first and answers false off the grid instead of failing.
    EXPECT_FALSE(board->IsCellKind(0, 4, CellFree));
    EXPECT_FALSE(board->IsCellKind(-1, 0, CellFree));
    // Row 2 does not exist, and GetCellItem uses the missing cell without a test, so callers must
    // stay on the grid.
    EXPECT_THROW(board->GetCellItem(2, 0), yasper::NullPointerException);
}

// The rock is two cells wide and its second cell would be column 4, index 8, past the end of the 8
// cells. Placing and removing must both skip it.
TEST_F(BoardGrid, AFootprintReachingOffTheGridIsClipped)
{
    InitSmall(Item("rock", 3, 1));
    SharedPtr<LevelItem> rock = board->FindItemByName("rock");
    EXPECT_EQ(CellItem, Kind(1, 3));
    EXPECT_EQ(rock, ItemOn(1, 3));
    board->RemoveItem(rock);
    EXPECT_EQ(CellFree, Kind(1, 3));
}

} // namespace
