// The board's items: the factory's classes, placement by kind, the draw-row order, the two
// queues and removal by remove method.
#include "BoardTestSupport.h"

#include "game/items/DestPoint.h"
#include "game/items/ResGenerator.h"
#include "game/items/buildings/Castle.h"
#include "game/items/buildings/TransportBuilding.h"
#include "game/units/BaseUnit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;

class BoardItems : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();

    // All the ground is free here, so the kind of a cell depends on the items alone.
    void InitFree(const std::string& items, int width = 6, int height = 5)
    {
        InitBoard(*board, width, height, 1, Level(Body(items, std::vector<std::string>(size_t(height), FreeRow(width)))));
    }
    // The item list and the drawing container are separate: an item can be in one and not in the
    // other, which is why the tests ask both InItems and Drawn.
    bool InItems(const SharedPtr<LevelItem>& item) const
    {
        return std::find(board->items.begin(), board->items.end(), item) != board->items.end();
    }
    bool Drawn(const SharedPtr<LevelItem>& item) const { return board->itemsContainer.Contains(item.Get()); }
    std::string FatalOf(const std::string& items)
    {
        try {
            InitFree(items);
        } catch (const Kit::FatalDataException& e) {
            return e.what();
        }
        return "<none>";
    }
};

// The draw rows are a = 4, b = 3, c = 0, d = 3 and e = 0. Sorted, that gives c, e, b, d, a, so the
// sort must be stable for c to stay before e and b before d.
TEST_F(BoardItems, AnyFileOrderEndsSortedByDrawRow)
{
    // The tall tree's draw row is its lowest tile: 1 + 2.
    InitFree(Item("tree", 0, 4, "tag=\"a\"") + Item("tall", 1, 1, "tag=\"b\"") + Item("tree", 2, 0, "tag=\"c\"") +
             Item("tree", 3, 3, "tag=\"d\"") + Item("tree", 4, 0, "tag=\"e\""));
    std::string order;
    for (const auto& item : board->items)
        order += item->tag;
    // Items of one row keep their file order.
    EXPECT_EQ("cebda", order);
    EXPECT_EQ(3, board->FindItemByTag("b")->drawRow);
}

// The casts check the real class behind the LevelItem pointer, which the template's type decides
// and not the name given in the level.
TEST_F(BoardItems, TheFactoryMakesTheClassOfTheTemplate)
{
    InitFree(Item("castle", 0, 0) + Item("station", 2, 0) + Item("dest", 4, 0) + Item("bush", 0, 3));
    EXPECT_TRUE(board->FindItemByName("castle").DynamicCast<Kit::Castle>());
    SharedPtr<LevelItem> station = board->FindItemByName("station");
    ASSERT_TRUE(station.DynamicCast<Kit::TransportBuilding>());
    EXPECT_EQ("TRANSPORT", station->subKind);
    EXPECT_EQ("BUILDING", station->kind);
    EXPECT_TRUE(board->FindItemByName("dest").DynamicCast<Kit::DestPoint>());
    EXPECT_TRUE(board->FindItemByName("bush").DynamicCast<Kit::ResGenerator>());
    EXPECT_TRUE(board->FindItemByName("castle")->inLevel);
}

TEST_F(BoardItems, PlacementByKind)
{
    InitFree(Item("fish", 1, 1) + Item("dest", 2, 2) + Item("bush", 4, 3) + Item("bonusgen", 5, 1));
    // Fish go to a list of their own and stay out of the item list, the container and the cells.
    ASSERT_EQ(1u, board->fishAnimations.size());
    SharedPtr<LevelItem> fish = board->fishAnimations[0];
    EXPECT_FALSE(InItems(fish));
    EXPECT_FALSE(Drawn(fish));
    EXPECT_FALSE(board->GetCell(1, 1)->item);

    SharedPtr<LevelItem> dest = board->FindItemByName("dest");
    EXPECT_FALSE(dest->enabled);
    EXPECT_TRUE(Drawn(dest));
    // The destination point is two cells wide. Both cells point to it and yet stay CellFree, so a
    // cell with an item is not necessarily an occupied one.
    for (int c : {2, 3}) {
        EXPECT_EQ(CellFree, board->GetCell(c, 2)->kind);
        EXPECT_EQ(dest, board->GetCell(c, 2)->item);
    }

    // A bush is shown and stands on its cell; any other generator stays hidden and off the cells.
    SharedPtr<LevelItem> bush = board->FindItemByName("bush");
    EXPECT_TRUE(InItems(bush));
    EXPECT_TRUE(Drawn(bush));
    EXPECT_EQ(bush, board->GetCell(4, 3)->item);
    SharedPtr<LevelItem> generator = board->FindItemByName("bonusgen");
    EXPECT_TRUE(InItems(generator));
    EXPECT_FALSE(Drawn(generator));
    EXPECT_FALSE(board->GetCell(5, 1)->item);
    EXPECT_EQ(CellFree, board->GetCell(5, 1)->kind);
}

// The queue takes plain pointers and ignores both a repeated item and one that the board does not
// hold.
TEST_F(BoardItems, ARemovalQueuedTwiceHappensOnce)
{
    InitFree(Item("tree", 1, 1) + Item("tree", 3, 1));
    SharedPtr<LevelItem> tree = board->items[0];
    board->QueueItemRemoval(tree.Get());
    board->QueueItemRemoval(tree.Get());
    // This item lives on the stack and was never given to the board, so queueing it must leave the
    // size at 1.
    LevelItem stranger;
    board->QueueItemRemoval(&stranger);
    EXPECT_EQ(1u, board->removalQueue.size());
    // Update delivers the events still waiting from the set-up before the recorder is cleared, so
    // they cannot be counted as the removal's.
    Kit::GetEventsManager()->Update();
    recorder.events.clear();
    board->FlushItemRemovals();
    EXPECT_TRUE(board->removalQueue.empty());
    EXPECT_EQ(1u, board->items.size());
    EXPECT_FALSE(InItems(tree));
    EXPECT_FALSE(tree->enabled);
    EXPECT_FALSE(Drawn(tree));
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(Kit::EventCode::CellsChanged));
    // Flushing an empty queue must raise no further event, so the total stays at 1.
    board->FlushItemRemovals();
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(Kit::EventCode::CellsChanged));
}

TEST_F(BoardItems, RemoveMethodsDecideWhatStaysDrawn)
{
    // With "bottom" the item moves to the remains and leaves the container, with "visible" it
    // stays in the container, and with an empty method it is gone and disabled.
    struct Case
    {
        const char* method;
        bool inRemains;
        bool drawn;
        bool enabled;
    };
    for (const Case& c : {Case{"bottom", true, false, true}, Case{"visible", false, true, true},
                          Case{"", false, false, false}}) {
        // Each case loads a new level with one stone, so the lists are not affected by the removal
        // before.
        InitFree(std::string("<item name=\"stone\" x=\"2\" y=\"1\"><gamevalues remove_method=\"") + c.method +
                 "\"/></item>");
        SharedPtr<LevelItem> stone = board->FindItemByName("stone");
        Kit::GetEventsManager()->Update();
        recorder.events.clear();
        board->RemoveItem(stone);
        EXPECT_EQ(c.inRemains, std::find(board->remains.begin(), board->remains.end(), stone) != board->remains.end())
            << c.method;
        EXPECT_EQ(c.drawn, Drawn(stone)) << c.method;
        EXPECT_EQ(c.enabled, stone->enabled) << c.method;
        // Whatever the method, the item leaves the list, its cell becomes free and one change is
        // announced.
        EXPECT_FALSE(InItems(stone)) << c.method;
        EXPECT_EQ(CellFree, board->GetCell(2, 1)->kind) << c.method;
        EXPECT_FALSE(board->GetCell(2, 1)->item) << c.method;
        Kit::GetEventsManager()->Update();
        EXPECT_EQ(1, recorder.Count(Kit::EventCode::CellsChanged)) << c.method;
    }
}

TEST_F(BoardItems, OnTheValleyBoardARemovedBridgeStaysListed)
{
    // The mode must be set before the level loads: the items then are not marked as in a level,
    // and no animals manager is made.
    board->valleyMode = true;
    InitFree(Item("bridge", 2, 2) + Item("tree", 4, 2));
    SharedPtr<LevelItem> bridge = board->FindItemByName("bridge");
    EXPECT_FALSE(bridge->inLevel);
    EXPECT_FALSE(board->animalsManager);
    board->RemoveItem(bridge);
    // The bridge keeps its place in the list but gives up its cell, so the list alone does not
    // tell whether a bridge still stands.
    EXPECT_TRUE(InItems(bridge));
    EXPECT_EQ(CellFree, board->GetCell(2, 2)->kind);
    EXPECT_FALSE(board->GetCell(2, 2)->item);
    SharedPtr<LevelItem> tree = board->FindItemByName("tree");
    board->RemoveItem(tree);
    EXPECT_FALSE(InItems(tree));
}

TEST_F(BoardItems, RemovingTheHoveredItemForgetsIt)
{
    InitFree(Item("tree", 1, 1) + Item("tree", 3, 1));
    SharedPtr<LevelItem> first = board->items[0];
    board->SetHoveredItem(board->items[1]);
    // Removing another item must leave the hovered one alone.
    board->RemoveItem(first);
    EXPECT_TRUE(board->GetHoveredItem());
    board->SetHoveredItem(first);
    // Freeing the cells is enough to drop the hover, even for an item that has already left the
    // list.
    board->FreeItemCells(first);
    EXPECT_FALSE(board->GetHoveredItem());
    // The first tree is gone, so index 0 now holds the tree that was at index 1.
    SharedPtr<LevelItem> second = board->items[0];
    board->SetHoveredItem(second);
    board->RemoveItem(second);
    EXPECT_FALSE(board->GetHoveredItem());
}

// Queueing occupies the cells at once, so the place is taken, but the item joins the list and the
// container only at the flush.
TEST_F(BoardItems, NewItemsWaitForTheFlush)
{
    InitFree(Item("tree", 0, 4));
    SharedPtr<LevelItem> stone = board->CreateLevelItem("stone");
    EXPECT_TRUE(stone->inLevel);
    EXPECT_EQ(board.get(), stone->board);
    stone->SetCell(2, 1);
    board->QueueNewItem(stone);
    EXPECT_EQ(CellItem, board->GetCell(2, 1)->kind);
    EXPECT_FALSE(InItems(stone));
    board->FlushNewItems();
    EXPECT_TRUE(board->newItemQueue.empty());
    ASSERT_EQ(2u, board->items.size());
    // The stone's draw row is 1 and the tree's is 4, so the flush must sort it in front instead of
    // appending it.
    EXPECT_EQ(stone, board->items[0]);
    EXPECT_TRUE(Drawn(stone));
    EXPECT_TRUE(stone->IsAccessible());
}

// AddUnit puts the worker into the container's units, which are counted apart from the items.
TEST_F(BoardItems, WorkersAreDrawnFromTheirOwnList)
{
    InitFree("");
    auto worker = Kit::MakeShared<Kit::BaseUnit>();
    board->AddUnit(worker);
    EXPECT_EQ(1u, board->itemsContainer.GetUnitCount());
    EXPECT_TRUE(board->itemsContainer.Contains(worker.Get()));
}

TEST_F(BoardItems, BrokenItemRecordsAreFatal)
{
    EXPECT_EQ("Template 'nosuch' was not found in XML", FatalOf(Item("nosuch", 1, 1)));
    // This template exists but its type has no class to make, which is a different error from an
    // unknown name.
    EXPECT_EQ("Template 'weird' has the unknown type 'spaceship'", FatalOf(Item("weird", 1, 1)));
    InitFree("");
    try {
        board->CreateLevelItem("nosuch");
        // Reached only if CreateLevelItem returns normally, in which case the test has to fail.
        ADD_FAILURE() << "no fatal error";
    } catch (const Kit::FatalDataException& e) {
        // The text lacks the "in XML" ending that the same unknown name gives when it comes from a
        // level file.
        EXPECT_STREQ("Template 'nosuch' was not found", e.what());
    }
}

TEST_F(BoardItems, NoItemBeforeALevel)
{
    // InitBoard has not been called on this board, so creating an item must throw and not return
    // an empty pointer.
    EXPECT_THROW(board->CreateLevelItem("tree"), yasper::NullPointerException);
}

} // namespace
