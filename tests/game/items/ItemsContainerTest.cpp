// The board's drawing order: items row by row with the workers slotted into the rows they stand
// on, the ground and bridge passes, the plain and simple passes, and what the lists keep.
#include "game/items/ItemsContainer.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/SharedPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kit::BaseElement;
using Kit::SharedPtr;
using Log = std::vector<std::string>;

// An element that logs its drawing passes.
class Logged : public BaseElement
{
public:
    // The container sorts elements into its passes by kind, type and subtype, so they are set here
    // directly without a template. Both row fields start equal, and the tests change one of them
    // to see which is used.
    Logged(Log* l, std::string n, int32_t row, std::string kindText, std::string type, std::string subtype)
        : log(l), label(std::move(n))
    {
        kind = std::move(kindText);
        templateType = std::move(type);
        templateSubtype = std::move(subtype);
        cellRow = row;
        drawRow = row;
    }
    void Draw(Kit::Graphics&) override { log->push_back(label); }
    void DrawPlain(Kit::Graphics&) override { log->push_back("plain " + label); }
    void DrawOverlay(Kit::Graphics&) override { log->push_back("overlay " + label); }
    // Belongs to the fixture and is shared by the elements of a test, so the order of its entries
    // is the order of drawing across them.
    Log* log;
    std::string label;
};

// Elements made by Add() write their names into one log, and the tests compare that log with the
// expected order. No image is involved.
class ItemsContainer : public testing::Test
{
protected:
    // Declared before the container so that it outlives the elements held there, which point to
    // it.
    Log log;
    Kit::ItemsContainer container;
    // Has no image behind it, which is enough because the drawing methods of Logged do not touch
    // it.
    Kit::Graphics g{nullptr};

    ItemsContainer() { container.Reset(10, nullptr); }
    // The defaults make a plain tree. Workers are added with a worker kind and empty type and
    // subtype.
    SharedPtr<BaseElement> Add(const std::string& name, int32_t row, const std::string& kind = "TREE",
                               const std::string& type = "tree", const std::string& subtype = "")
    {
        SharedPtr<BaseElement> e(new Logged(&log, name, row, kind, type, subtype));
        container.Add(e);
        return e;
    }
    Log Drawn(bool plain)
    {
        // Clears the log before drawing, so each call gives one pass alone. Tests that call
        // another pass directly have to clear the log themselves.
        log.clear();
        container.Draw(g, plain);
        return log;
    }
};

TEST_F(ItemsContainer, ResetMakesEmptyRowsAndEmptyPointersThrow)
{
    container.Reset(44, nullptr);
    EXPECT_EQ(44u, container.GetRowCount());
    EXPECT_EQ(0u, container.GetUnitCount());
    for (const auto& row : container.rows)
        EXPECT_TRUE(row.empty());
    container.Clear();
    EXPECT_EQ(0u, container.GetRowCount());
    // The container has no rows at this point, so the exception comes from the null pointer and
    // does not depend on a row being found.
    EXPECT_THROW(container.Add(SharedPtr<BaseElement>()), yasper::NullPointerException);
    EXPECT_THROW(container.Remove(nullptr), yasper::NullPointerException);
}

TEST_F(ItemsContainer, WorkersAreDrawnAmongTheRowsTheyStandIn)
{
    Add("tree5", 5);
    Add("worker5a", 5, "WORKER", "", "");
    Add("tree6", 6);
    Add("worker5b", 5, "BUILDER", "", "");
    Add("tree5b", 5);
    Add("tree2", 2);
    // Within row 5 the trees come first and the workers after them, both in the order they were
    // added, although a worker was added between the trees. The overlays follow once the main pass
    // is through with the last row.
    EXPECT_EQ(
        (Log{"tree2", "tree5", "tree5b", "worker5a", "worker5b", "tree6", "overlay tree2", "overlay tree5",
             "overlay tree5b", "overlay worker5a", "overlay worker5b", "overlay tree6"}),
        Drawn(false));
    EXPECT_EQ(2u, container.rows[5].size());
    EXPECT_EQ(2u, container.GetUnitCount());
    // A worker moves: it is drawn in its new row.
    static_cast<Logged*>(container.units[0].Get())->cellRow = 7;
    const Log second = Drawn(false);
    // The first six entries are the main pass, the overlays after them are left out.
    EXPECT_EQ((Log{"tree2", "tree5", "tree5b", "worker5b", "tree6", "worker5a"}),
              Log(second.begin(), second.begin() + 6));
    // Slotting the workers in must not change the row lists, or they would pile up there with each
    // drawing.
    EXPECT_EQ(2u, container.rows[5].size());
    EXPECT_TRUE(container.rows[7].empty());
}

TEST_F(ItemsContainer, BridgesAndGroundObstaclesHaveTheirOwnPasses)
{
    Add("bridge", 1, "BRIDGE", "bridge");
    Add("crack", 2, "OBSTACLE", "obstacle", "crack");
    // Shares the subtype of the crack but is a tree. It stays in the main pass, so the subtype
    // alone does not make a ground obstacle.
    Add("crackTree", 2, "TREE", "tree", "crack");
    Add("swamp", 3, "OBSTACLE", "obstacle", "swamp");
    Add("sands", 3, "OBSTACLE", "obstacle", "sands");
    Add("rock", 3, "OBSTACLE", "obstacle", "rocks");
    const Log main = Drawn(false);
    EXPECT_EQ((Log{"crackTree", "rock"}), Log(main.begin(), main.begin() + 2));
    log.clear();
    container.DrawBridges(g);
    EXPECT_EQ(Log{"bridge"}, log);
    log.clear();
    container.DrawGroundObstacles(g);
    EXPECT_EQ((Log{"crack", "swamp", "sands"}), log);
    // The plain pass includes the bridge, which the main pass leaves to DrawBridges(), but not the
    // ground obstacles.
    EXPECT_EQ((Log{"plain bridge", "plain crackTree", "plain rock"}), Drawn(true));
}

TEST_F(ItemsContainer, ThePlainAndSimplePasses)
{
    Add("tree", 1);
    Add("worker", 1, "WORKER", "", "");
    Add("crack", 2, "OBSTACLE", "obstacle", "crack");
    EXPECT_EQ(Log{"plain tree"}, Drawn(true));
    log.clear();
    // With true the simple pass draws the ground obstacles, with false the rest including workers.
    // Both go through Draw(), so the names appear without a prefix.
    container.DrawSimple(g, true);
    EXPECT_EQ(Log{"crack"}, log);
    log.clear();
    container.DrawSimple(g, false);
    EXPECT_EQ((Log{"tree", "worker"}), log);
    EXPECT_EQ(1u, container.rows[1].size());
}

TEST_F(ItemsContainer, OutsideTheRows)
{
    // An item below the board is not listed; a worker there is drawn in the nearest row.
    Add("far", 12);
    Add("low", 9);
    Add("lost", 15, "WORKER", "", "");
    Add("above", -3, "WORKER", "", "");
    const Log drawn = Drawn(false);
    // With rows 0 to 9, the worker at -3 is drawn in row 0 and the one at 15 in row 9, there after
    // the item of that row.
    EXPECT_EQ((Log{"above", "low", "lost"}), Log(drawn.begin(), drawn.begin() + 3));
    EXPECT_TRUE(container.rows[9].size() == 1 && container.rows[0].empty());
}

TEST_F(ItemsContainer, RemoveFindsAnItemWhoseDrawRowChanged)
{
    auto moved = Add("moved", 3);
    auto worker = Add("worker", 3, "WORKER", "", "");
    // The item was listed under row 3, so looking in row 8 would miss it. Removal has to find the
    // pointer wherever it is listed.
    moved->drawRow = 8;
    container.Remove(moved.Get());
    container.Remove(worker.Get());
    EXPECT_FALSE(container.Contains(moved.Get()));
    EXPECT_EQ(0u, container.GetUnitCount());
    EXPECT_TRUE(Drawn(false).empty());
}

} // namespace
