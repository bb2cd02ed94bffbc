// The scripted player's way search: the cheapest way from the flood's reached cells to a target
// across blockers, and the first blocker on it, on small grids and on fixture boards.
#include "BotWay.h"

#include "game/BoardTestSupport.h"

#include "game/items/LevelItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using botway::WayGrid;

// 'r' a reached cell, '.' open ground, '#' closed, '0' to '9' a cell of that blocker, '*' the
// target's open cell.
WayGrid Grid(const std::vector<std::string>& rows, int& targetRow, int& targetColumn)
{
    WayGrid grid;
    grid.rows = int32_t(rows.size());
    grid.columns = int32_t(rows[0].size());
    grid.cells.resize(size_t(grid.rows) * size_t(grid.columns));
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            const char ch = rows[size_t(r)][size_t(c)];
            botway::WayCell& cell = grid.At(r, c);
            cell.reached = ch == 'r';
            cell.open = ch == '.' || ch == '*';
            if (ch >= '0' && ch <= '9') cell.blocker = ch - '0';
            if (ch == '*') {
                targetRow = r;
                targetColumn = c;
            }
        }
    return grid;
}

struct WayCase
{
    const char* name;
    std::vector<std::string> rows;
    int row = -1; // the target when the grid marks none
    int column = -1;
    bool found = false;
    int cost = 0;
    int blocker = -1;
};

TEST(BotWay, CheapestWayAndItsFirstBlocker)
{
    const WayCase cases[] = {
        {"a wall two blockers thick with one gap of one",
         {"rr01..", "rr23.*", "rr4...", "rr56.."},
         -1,
         -1,
         true,
         1,
         4},
        {"no way at all", {"rr0#..", "rr0#.*", "rr0#.."}, -1, -1, false, 0, -1},
        {"a station is the way to an island",
         {"rrrrr", "rr00r", "##.##", "##.##", "#...*"},
         -1,
         -1,
         true,
         1,
         0},
        {"the first blocker borders the reached cells", {"rr01.*"}, -1, -1, true, 2, 0},
        {"a blocker costs once however many of its cells are crossed",
         {"r00.*", "r00.."},
         -1,
         -1,
         true,
         1,
         0},
        {"a longer way across fewer blockers wins", {"r01..*", "r2...."}, -1, -1, true, 1, 2},
        {"a target on a blocker's cell ends in that blocker", {"rr0"}, 0, 2, true, 1, 0},
        {"a target next to the reached cells needs no blocker", {"rr*"}, -1, -1, true, 0, -1},
        {"a target on a closed cell", {"rr#"}, 0, 2, false, 0, -1},
        {"a target off the grid", {"rr0"}, 3, 0, false, 0, -1},
        {"nothing reached", {"..0.*"}, -1, -1, false, 0, -1},
    };
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.name);
        int row = c.row, column = c.column;
        const WayGrid grid = Grid(c.rows, row, column);
        const botway::WayResult way = botway::FindWay(grid, row, column);
        EXPECT_EQ(c.found, way.found);
        if (!c.found) continue;
        EXPECT_EQ(c.cost, way.cost);
        EXPECT_EQ(c.blocker, way.blocker);
    }
}

// The search on a running board: a castle on rows 0 and 1 whose workers start at (2, 0); row 2
// is the only way east.
class BotWayBoard : public boardtest::BoardFixture
{
protected:
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    BotWayBoard()
    {
        // A station site that can be built (the shared fixture's site has no next stage).
        const std::string file = "res/xml/levels/templates.xml";
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string templates = text.str();
        const std::string site = "<template name=\"stationsite\" type=\"building\" subtype=\"boatstation\">"
                                 "<tiles><tile sx=\"0\" sy=\"0\" pattern=\"1\"/></tiles>"
                                 "<gamevalues status=\"place\" next_level=\"station\"/></template>\n";
        const size_t at = templates.find("</buildings>");
        EXPECT_NE(std::string::npos, at);
        templates.insert(at, site);
        boardtest::ContentRoot::Write(file, templates);
    }

    void InitLane(const std::string& items)
    {
        InitBoard(*board, 8, 4, 1,
                  Level(Body(Item("castle", 0, 0) + items,
                             {"11000000", "11000000", boardtest::FreeRow(8), "00000000"})));
    }

    Kit::SharedPtr<Kit::LevelItem> FirstBlockerTo(const std::string& tag)
    {
        const Kit::SharedPtr<Kit::LevelItem> target = board->FindItemByTag(tag);
        EXPECT_TRUE(target);
        if (!target) return {};
        return botway::FirstBlockerOnWay(*board, target.Get(), target->centreRow, target->centreColumn);
    }
};

TEST_F(BotWayBoard, TheBlockerNextToTheReachedCellsComesFirst)
{
    // A storehouse behind a stone and a food pile: its own cell is the way's end.
    InitLane(Item("stone", 3, 2, "tag=\"stone\"") + Item("food", 4, 2) +
             Item("storehouse", 6, 2, "tag=\"goal\""));
    ASSERT_FALSE(board->FindItemByTag("goal")->IsAccessible());
    EXPECT_EQ(board->FindItemByTag("stone"), FirstBlockerTo("goal"));
    // A road section's cell covered by the stone: the stone itself.
    EXPECT_EQ(board->FindItemByTag("stone"), botway::FirstBlockerOnWay(*board, nullptr, 2, 3));
}

TEST_F(BotWayBoard, DisabledOrInactiveItemsAndFinishedStationsAreNoBlockers)
{
    struct Case
    {
        const char* name;
        std::string items;
        bool disable = false;
        bool deactivate = false;
        bool blocks = true;
    };
    const Case cases[] = {
        {"an enabled, active stone", Item("stone", 3, 2, "tag=\"b\""), false, false, true},
        {"a disabled stone", Item("stone", 3, 2, "tag=\"b\""), true, false, false},
        {"an inactive stone", Item("stone", 3, 2, "tag=\"b\""), false, true, false},
        {"a tree", Item("tree", 3, 2, "tag=\"b\""), false, false, true},
        {"a bridge", Item("bridge", 3, 2, "tag=\"b\""), false, false, true},
        {"a resource item", Item("food", 3, 2, "tag=\"b\""), false, false, true},
        {"a station site with a next stage", Item("stationsite", 3, 2, "tag=\"b\""), false, false, true},
        {"a station site without one", Item("site", 3, 2, "tag=\"b\""), false, false, false},
        {"a plain building", Item("fisher", 3, 2, "tag=\"b\""), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board = std::make_unique<Kit::LevelBoard>();
        InitLane(c.items + Item("storehouse", 6, 2, "tag=\"goal\""));
        const Kit::SharedPtr<Kit::LevelItem> item = board->FindItemByTag("b");
        ASSERT_TRUE(item);
        if (c.disable) item->SetEnabled(false);
        if (c.deactivate) item->active = false;
        EXPECT_EQ(c.blocks, botway::IsBlocker(*item));
        // Without a blocker the way is closed: no way at all.
        EXPECT_EQ(c.blocks ? item : Kit::SharedPtr<Kit::LevelItem>(), FirstBlockerTo("goal"));
    }
}

} // namespace
