#include "platform/pathfind/PathSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using micropather::PathSolver;
using micropather::StateCost;
using State = std::uintptr_t;

// A graph given as lists of neighbours, with a fixed estimate. Records what the search asked for.
class ListGraph : public micropather::Graph
{
public:
    std::map<State, std::vector<StateCost>> edges;
    float estimate = 0.0f;
    std::set<State> asked;            // every state the search handed back to the graph
    std::vector<size_t> sizesOnEntry; // the list's size whenever AdjacentCost was called

    void Link(State a, State b, float cost)
    {
        edges[a].push_back({b, cost});
        edges[b].push_back({a, cost});
    }
    float LeastCostEstimate(State a, State b) override
    {
        asked.insert(a);
        asked.insert(b);
        return estimate;
    }
    void AdjacentCost(State s, std::vector<StateCost>* list) override
    {
        asked.insert(s);
        sizesOnEntry.push_back(list->size());
        // Only appends, as the board does.
        auto it = edges.find(s);
        if (it != edges.end()) list->insert(list->end(), it->second.begin(), it->second.end());
    }
    void PrintStateInfo(State) override {}
};

// A grid of cells with eight neighbours listed for every cell, as the board lists them: steps 1.0 and
// 1.41, blocked or off-grid neighbours under their (possibly wrapped or out-of-range) state with
// FLT_MAX. The estimate is the octile distance, which never overestimates.
class GridGraph : public micropather::Graph
{
public:
    GridGraph(int columns, int rows, const char* cells) : mColumns(columns), mRows(rows), mCells(cells) {}

    State At(int row, int column) const { return State(row * mColumns + column); }
    bool Open(int row, int column) const
    {
        return row >= 0 && row < mRows && column >= 0 && column < mColumns &&
               mCells[row * mColumns + column] == '.';
    }
    void Block(int row, int column) { mCells[row * mColumns + column] = '#'; }

    float LeastCostEstimate(State a, State b) override
    {
        int dr = std::abs(int(a) / mColumns - int(b) / mColumns);
        int dc = std::abs(int(a) % mColumns - int(b) % mColumns);
        return float(std::max(dr, dc)) + 0.41f * float(std::min(dr, dc));
    }
    void AdjacentCost(State s, std::vector<StateCost>* list) override
    {
        static const int kSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
        const int row = int(s) / mColumns, column = int(s) % mColumns;
        for (const auto& d : kSteps) {
            const int r = row + d[1], c = column + d[0];
            const State n = State(std::intptr_t(r) * mColumns + c); // may wrap to another row or below 0
            const bool diagonal = d[0] != 0 && d[1] != 0;
            list->push_back({n, Open(r, c) ? (diagonal ? 1.41f : 1.0f) : FLT_MAX});
        }
    }
    void PrintStateInfo(State) override {}

    // The cost of a path step by step, or -1 when a step is not a listed, enterable neighbour.
    float PathCost(const std::vector<State>& path)
    {
        float sum = 0.0f;
        for (size_t i = 1; i < path.size(); ++i) {
            std::vector<StateCost> list;
            AdjacentCost(path[i - 1], &list);
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const StateCost& e) { return e.state == path[i]; });
            if (it == list.end() || it->cost == FLT_MAX) return -1.0f;
            sum += it->cost;
        }
        return sum;
    }

private:
    int mColumns, mRows;
    std::string mCells;
};

// A corridor 0 - 1 - ... - (n-1) of steps costing 1, each state also listing blocked neighbours under
// the states -1 and 10^9 (never to be looked at).
ListGraph Corridor(State n)
{
    ListGraph g;
    for (State s = 0; s + 1 < n; ++s)
        g.Link(s, s + 1, 1.0f);
    for (State s = 0; s < n; ++s) {
        g.edges[s].push_back({State(-1), FLT_MAX});
        g.edges[s].push_back({State(1000000000), FLT_MAX});
    }
    g.estimate = 0.5f;
    return g;
}

TEST(PathSolver, CorridorOfNStates)
{
    for (State n : {State(2), State(3), State(10), State(257)}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        ListGraph g = Corridor(n);
        PathSolver solver(&g, 1, 6);
        std::vector<State> path{99, 98};
        float cost = -1.0f;
        ASSERT_EQ(solver.Solve(0, n - 1, &path, &cost), PathSolver::SOLVED);
        std::vector<State> expected;
        for (State s = 0; s < n; ++s)
            expected.push_back(s);
        EXPECT_EQ(path, expected);
        EXPECT_EQ(cost, float(n - 1));

        // And back, ending on state 0, which is a state like any other.
        ASSERT_EQ(solver.Solve(n - 1, 0, &path, &cost), PathSolver::SOLVED);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(path, expected);
        EXPECT_EQ(cost, float(n - 1));

        // Blocked entries were dropped before their states were used for anything.
        EXPECT_EQ(g.asked.count(State(-1)), 0u);
        EXPECT_EQ(g.asked.count(State(1000000000)), 0u);
        // The solver empties the list before every call.
        for (size_t size : g.sizesOnEntry)
            EXPECT_EQ(size, 0u);
    }
}

TEST(PathSolver, StartEqualsEnd)
{
    ListGraph g = Corridor(4);
    PathSolver solver(&g, 1, 6);
    std::vector<State> path{1, 2, 3};
    float cost = 7.0f;
    EXPECT_EQ(solver.Solve(2, 2, &path, &cost), PathSolver::START_END_SAME);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(cost, 0.0f);
}

TEST(PathSolver, WalledOffGoal)
{
    struct Case
    {
        const char* label;
        std::vector<StateCost> bridge; // what state 3 lists towards the goal 4
    };
    const Case cases[] = {
        {"no edge at all", {}},
        {"an edge of cost FLT_MAX", {{4, FLT_MAX}}},
        {"an edge of infinite cost", {{4, INFINITY}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ListGraph g;
        g.Link(0, 1, 1.0f);
        g.Link(1, 2, 1.0f);
        g.Link(2, 3, 1.0f);
        g.edges[3].insert(g.edges[3].end(), c.bridge.begin(), c.bridge.end());
        g.Link(4, 5, 1.0f);
        PathSolver solver(&g, 1, 6);
        std::vector<State> path{7};
        float cost = 3.0f;
        EXPECT_EQ(solver.Solve(0, 4, &path, &cost), PathSolver::NO_SOLUTION);
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(cost, 0.0f);
    }
}

TEST(PathSolver, OffGridEntriesAreNeverTouched)
{
    // A 3 x 3 board whose corner and edge cells list neighbours at states below 0 (wrapped to the top of
    // the unsigned range), past the end, and in the neighbouring row, all with FLT_MAX.
    GridGraph g(3, 3,
                "..."
                "..."
                "...");
    PathSolver solver(&g, 1, 6);
    std::vector<State> path;
    float cost = 0.0f;
    ASSERT_EQ(solver.Solve(g.At(0, 0), g.At(2, 2), &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path, (std::vector<State>{0, 4, 8}));
    EXPECT_FLOAT_EQ(cost, 2.82f);
    ASSERT_EQ(solver.Solve(g.At(0, 2), g.At(2, 0), &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path, (std::vector<State>{2, 4, 6}));
}

TEST(PathSolver, DetourAroundAWall)
{
    // Wall in column 2, rows 0-3: from (0,0) to (0,4) the way leads through (4,2).
    // Two diagonals and two straight steps down, the same up: 2 x (2 x 1.41 + 2) = 9.64, nine cells.
    GridGraph g(5, 5,
                "..#.."
                "..#.."
                "..#.."
                "..#.."
                ".....");
    PathSolver solver(&g, 1, 6);
    std::vector<State> path;
    float cost = 0.0f;
    ASSERT_EQ(solver.Solve(g.At(0, 0), g.At(0, 4), &path, &cost), PathSolver::SOLVED);
    ASSERT_EQ(path.size(), 9u);
    EXPECT_EQ(path.front(), g.At(0, 0));
    EXPECT_EQ(path.back(), g.At(0, 4));
    EXPECT_NE(std::find(path.begin(), path.end(), g.At(4, 2)), path.end());
    EXPECT_NEAR(cost, 9.64f, 1e-4f);
    EXPECT_FLOAT_EQ(g.PathCost(path), cost);
}

TEST(PathSolver, CostsChangedBetweenSolvesAreSeen)
{
    // A diamond 0 -> {1, 2} -> 3. No Reset between the two searches.
    ListGraph g;
    g.Link(0, 1, 1.0f);
    g.Link(1, 3, 1.0f);
    g.Link(0, 2, 2.0f);
    g.Link(2, 3, 2.0f);
    PathSolver solver(&g, 1, 6);
    std::vector<State> path;
    float cost = 0.0f;
    ASSERT_EQ(solver.Solve(0, 3, &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path, (std::vector<State>{0, 1, 3}));
    EXPECT_EQ(cost, 2.0f);

    // State 1 becomes impassable from 0.
    g.edges[0] = {{1, FLT_MAX}, {2, 2.0f}};
    ASSERT_EQ(solver.Solve(0, 3, &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path, (std::vector<State>{0, 2, 3}));
    EXPECT_EQ(cost, 4.0f);

    // And the goal becomes unreachable altogether.
    g.edges[0] = {{1, FLT_MAX}, {2, FLT_MAX}};
    EXPECT_EQ(solver.Solve(0, 3, &path, &cost), PathSolver::NO_SOLUTION);

    // A grid: blocking a cell of the first path makes the second one avoid it.
    GridGraph grid(4, 4,
                   "...."
                   "...."
                   "...."
                   "....");
    PathSolver gridSolver(&grid, 1, 6);
    ASSERT_EQ(gridSolver.Solve(grid.At(0, 0), grid.At(3, 3), &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path, (std::vector<State>{0, 5, 10, 15}));
    grid.Block(1, 1);
    ASSERT_EQ(gridSolver.Solve(grid.At(0, 0), grid.At(3, 3), &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(std::find(path.begin(), path.end(), grid.At(1, 1)), path.end());
    EXPECT_FLOAT_EQ(grid.PathCost(path), cost);
    EXPECT_NEAR(cost, 1.0f + 2 * 1.41f + 1.0f, 1e-4f);
}

TEST(PathSolver, SameGraphGivesTheSamePath)
{
    // An open field with many paths of equal cost: the choice among them repeats.
    GridGraph g(9, 7,
                "........."
                "........."
                "...#....."
                "...#....."
                "........."
                "........."
                ".........");
    PathSolver first(&g, 1, 6);
    std::vector<State> a, b, c;
    float ca = 0, cb = 0, cc = 0;
    ASSERT_EQ(first.Solve(g.At(3, 0), g.At(3, 8), &a, &ca), PathSolver::SOLVED);
    ASSERT_EQ(first.Solve(g.At(3, 0), g.At(3, 8), &b, &cb), PathSolver::SOLVED);
    PathSolver second(&g, 250, 8);
    ASSERT_EQ(second.Solve(g.At(3, 0), g.At(3, 8), &c, &cc), PathSolver::SOLVED);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(ca, cb);
    EXPECT_EQ(ca, cc);
    EXPECT_FLOAT_EQ(g.PathCost(a), ca);
    // Eight columns to cross with the wall cell (3,3) in the way: six straight steps and two diagonal
    // ones round it, 6 x 1.0 + 2 x 1.41.
    EXPECT_NEAR(ca, 6.0f + 2 * 1.41f, 1e-4f);
}

TEST(PathSolver, ResetForgetsAndSolvingGoesOn)
{
    ListGraph g = Corridor(6);
    PathSolver solver(&g, 1, 6);
    std::vector<State> path;
    float cost = 0.0f;
    ASSERT_EQ(solver.Solve(0, 5, &path, &cost), PathSolver::SOLVED);
    solver.Reset();
    ASSERT_EQ(solver.Solve(5, 1, &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path, (std::vector<State>{5, 4, 3, 2, 1}));
    EXPECT_EQ(cost, 4.0f);
}

TEST(PathSolver, OverestimatingEstimateStillGivesAWalkablePath)
{
    // The board's estimate may exceed the true cost; here a wildly high one (10 x octile): the path
    // must still be a chain of enterable steps from start to end whose summed cost is reported.
    class Greedy : public GridGraph
    {
    public:
        using GridGraph::GridGraph;
        float LeastCostEstimate(State a, State b) override
        {
            return 10.0f * GridGraph::LeastCostEstimate(a, b);
        }
    };
    Greedy g(8, 6,
             "........"
             ".######."
             "......#."
             ".####.#."
             "....#..."
             "........");
    PathSolver solver(&g, 1, 6);
    std::vector<State> path;
    float cost = 0.0f;
    ASSERT_EQ(solver.Solve(g.At(2, 0), g.At(2, 5), &path, &cost), PathSolver::SOLVED);
    EXPECT_EQ(path.front(), g.At(2, 0));
    EXPECT_EQ(path.back(), g.At(2, 5));
    EXPECT_GT(g.PathCost(path), 0.0f);
    EXPECT_FLOAT_EQ(g.PathCost(path), cost);
}

} // namespace
