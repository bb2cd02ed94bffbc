// The library's per-update logic: the wave checker's flood of a 64x44 board beside Boost.Graph's
// breadth-first search over the same grid, and one event-queue update of 50 events to 14 listeners.
#include "bench/BenchMain.h"
#include "tavro/EventsManager.h"
#include "tavro/WaveChecker.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times one flood of a grid done by Kit::WaveChecker and by Boost's breadth-first search, and one
// round of sending and delivering events. Both floods get the same Grid from a maker function;
// ToGraph turns it into vertices and edges for Boost, and each benchmark reports how many cells it
// reached so the two can be compared. TableReporter stores the times by benchmark name, and main
// looks them up again by those names after the run.
constexpr int kRows = 44;
constexpr int kColumns = 64;

// A board of passable ('.') and blocked ('#') cells with the flood's start.
struct Grid : Kit::IWaveBoard
{
    // Row-major and passable by default: 44 x 64 = 2816 cells.
    std::vector<char> cells = std::vector<char>(size_t(kRows) * kColumns, '.');
    int startRow = 0, startColumn = 0;

    // No range check: r must lie in 0..43 and c in 0..63. Cell (22, 32) is at 22 * 64 + 32 = 1440.
    char& At(int r, int c) { return cells[size_t(r) * kColumns + size_t(c)]; }
    void GetStartCell(int& r, int& c) override { r = startRow, c = startColumn; }
    bool IsPassable(int r, int c) override { return At(r, c) == '.'; }
    bool IsBlocked(int r, int c) override { return !IsPassable(r, c); }
    Kit::IWaveItem* GetItemAt(int, int) override { return nullptr; }
};

// The start at (22, 32) lets the flood spread in all directions from the middle.
Grid OpenGrid()
{
    Grid g;
    g.startRow = kRows / 2;
    g.startColumn = kColumns / 2;
    return g;
}

// A serpentine: every other row is a wall with one gap, alternating between the two ends, so the
// flood walks the whole board row by row.
Grid MazeGrid()
{
    // The start stays at (0, 0), the far end of the first corridor from its gap.
    Grid g;
    for (int r = 1; r < kRows; r += 2) {
        for (int c = 0; c < kColumns; ++c)
            g.At(r, c) = '#';
        // Row 1 gives 1 / 2 = 0, even, so its gap is at column 63; row 3 gives 1, so its gap is at
        // column 0. With 22 open rows and 22 gaps, 22 * 64 + 22 = 1430 cells are passable.
        g.At(r, (r / 2) % 2 == 0 ? kColumns - 1 : 0) = '.';
    }
    return g;
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;

// Walls become vertices too, without edges, so a vertex number is also the cell's index in
// Grid::cells.
Graph ToGraph(Grid& g)
{
    Graph graph(size_t(kRows) * kColumns);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (!g.IsPassable(r, c)) continue;
            const size_t v = size_t(r) * kColumns + size_t(c);
            // Looking only right and down adds each undirected edge once. The bound on c also
            // keeps the last cell of a row from being joined to the first cell of the next, which
            // is v + 1.
            if (c + 1 < kColumns && g.IsPassable(r, c + 1)) boost::add_edge(v, v + 1, graph);
            if (r + 1 < kRows && g.IsPassable(r + 1, c)) boost::add_edge(v, v + kColumns, graph);
        }
    return graph;
}

void WaveCheckerRun(benchmark::State& state, Grid (*make)())
{
    // The board and checker are set up before the timed loop, so only Run and the probe of one
    // cell are measured.
    Grid grid = make();
    Kit::WaveChecker checker;
    checker.Init(kRows, kColumns, &grid);
    for (auto _ : state) {
        checker.Run();
        benchmark::DoNotOptimize(checker.IsReached(0, 0));
    }
    // Counted after the loop, outside the measured time.
    int reached = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            reached += checker.IsReached(r, c);
    state.counters["cells"] = reached;
}

void BoostBfsRun(benchmark::State& state, Grid (*make)())
{
    Grid grid = make();
    const Graph graph = ToGraph(grid);
    const size_t start = size_t(grid.startRow) * kColumns + size_t(grid.startColumn);
    // Allocated once, so the timed part resets the colours but does not allocate them.
    std::vector<boost::default_color_type> colours(boost::num_vertices(graph));
    for (auto _ : state) {
        std::fill(colours.begin(), colours.end(), boost::white_color);
        boost::breadth_first_search(
            graph, start,
            boost::color_map(boost::make_iterator_property_map(colours.begin(), boost::get(boost::vertex_index, graph))));
        benchmark::DoNotOptimize(colours.data());
    }
    int reached = 0;
    // A vertex the search never met is still white after the last run.
    for (auto c : colours)
        reached += c != boost::white_color;
    state.counters["cells"] = reached;
}

struct CountingListener : Kit::EventListener
{
    void OnEvent(Kit::Event* e) override
    {
        switch (e->type) {
        case Kit::EventCode::FoodChanged:
        case Kit::EventCode::WoodChanged: total += e->param1; break;
        case Kit::EventCode::CellsChanged: ++cells; break;
        default: break;
        }
    }
    long total = 0;
    long cells = 0;
};

void EventsUpdate(benchmark::State& state)
{
    auto* manager = new Kit::EventsManager();
    // Sized in full before the addresses are handed out; growing the vector later would move the
    // listeners and leave those pointers dangling.
    std::vector<CountingListener> listeners(14);
    for (auto& l : listeners)
        manager->AddListener(&l);
    const int32_t codes[] = {Kit::EventCode::FoodChanged, Kit::EventCode::WoodChanged, Kit::EventCode::CellsChanged,
                             Kit::EventCode::ClickCounted};
    for (auto _ : state) {
        // With i % 4, 50 events make 13 each of the first two codes and 12 each of the last two.
        for (int i = 0; i < 50; ++i)
            manager->Send(codes[i % 4], nullptr, i, 0);
        manager->Update();
    }
    benchmark::DoNotOptimize(listeners[13].total);
    // The listeners are still alive here, as the vector is destroyed only when the function
    // returns.
    Kit::ReleaseEventsManager();
}

// Keeps the mean time per run of every benchmark for the closing table.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates such as mean and median are passed over; with repetitions, the last one stays
        // in the map.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) micros[r.benchmark_name()] = r.GetAdjustedRealTime() / 1000.0;
    }
    std::map<std::string, double> micros; // time unit ns -> µs
};

} // namespace

BENCHMARK_CAPTURE(WaveCheckerRun, open, &OpenGrid);
BENCHMARK_CAPTURE(BoostBfsRun, open, &OpenGrid);
BENCHMARK_CAPTURE(WaveCheckerRun, maze, &MazeGrid);
BENCHMARK_CAPTURE(BoostBfsRun, maze, &MazeGrid);
BENCHMARK(EventsUpdate);

int main(int argc, char** argv)
{
    benchsupport::Initialize(&argc, argv);
    TableReporter reporter;
    benchsupport::RunSpecified(&reporter, argv);
    benchmark::Shutdown();

    // A benchmark left out by a filter has no entry; -1 marks that, and its row is not printed.
    auto get = [&](const char* name) {
        auto it = reporter.micros.find(name);
        return it == reporter.micros.end() ? -1.0 : it->second;
    };
    std::printf("\n%-28s %14s %14s %8s\n", "64x44 grid flood", "WaveChecker us", "Boost BFS us", "ratio");
    for (const char* grid : {"open", "maze"}) {
        const double ours = get((std::string("WaveCheckerRun/") + grid).c_str());
        const double boost = get((std::string("BoostBfsRun/") + grid).c_str());
        if (ours < 0 || boost < 0) continue;
        // Below 1 the wave checker is faster: 5 us against 20 us prints 0.25.
        std::printf("%-28s %14.2f %14.2f %8.2f\n", grid, ours, boost, ours / boost);
    }
    const double events = get("EventsUpdate");
    if (events >= 0) std::printf("%-28s %14.2f us (50 events x 14 listeners, sends included)\n", "EventsManager::Update", events);
    return 0;
}
