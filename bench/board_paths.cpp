// The board's path search on a 64x44 board with about 30 % blocked cells (fixed seed): 1000 start
// and goal pairs through LevelBoard::FindPath beside Boost.Graph's astar_search over an adjacency
// list of the same grid (same eight steps, costs, diagonal rule and estimate); the accessibility
// flood with 300 items; the nearest-source search over 100 candidates.
#include "bench/BenchMain.h"
#include "game/LevelBoard.h"
#include "game/items/ResourceItem.h"
#include "game/items/Tree.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/FastMath.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/MallocCount.h"

namespace {

// A cell's index is row * kColumns + column in the Boost graph, in solve and in Estimate, so row
// 2, column 5 is 2 * 64 + 5 = 133. The labels printed in main spell out the board size and pair
// count, so they must be changed along with these constants.
constexpr int kRows = 44;
constexpr int kColumns = 64;
constexpr int kPairs = 1000;

// The application object and its images (the board's constructor looks some up).
struct Environment
{
    std::unique_ptr<Kit::AppBase> app;
    Environment()
    {
        // Answers every message box with OK, so a box raised while the application loads cannot
        // halt an unattended run. It is set before AppBase is constructed.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        const auto previous = std::filesystem::current_path();
        // The manifest is opened by a relative name, so the working directory has to be the data
        // folder until the resources are loaded; the earlier directory is put back afterwards.
        std::filesystem::current_path(std::filesystem::path(QUORVALE_SOURCE_DIR) / "tests" / "data" / "board");
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mResourceManager->ParseManifestFile("manifest.xml");
        app->mResourceManager->LoadResources("BOARD"); // the fonts are not needed here
        std::filesystem::current_path(previous);
        new Kit::EventsManager();
    }
};

Environment& Env()
{
    // Built on the first call only and then shared, because every benchmark makes its own board
    // and the library may call a benchmark function several times.
    static Environment env;
    return env;
}

// A board of 64 x 44 cells, about 30 % blocked at random (fixed seed), the corner region free.
std::unique_ptr<Kit::LevelBoard> MakeBoard()
{
    // Has to come before the LevelBoard is constructed, since its constructor looks up images that
    // Env() loads.
    Env();
    auto board = std::make_unique<Kit::LevelBoard>();
    board->columns = kColumns;
    board->rows = kRows;
    board->CreateGrid(kRows * kColumns);
    board->waveChecker.Init(kRows, kColumns, board.get());
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The random draw stands first in the condition, so each cell uses up one number, even in the
    // free 3 x 3 corner. Testing the corner first would shift the pattern of all later cells.
    // GetCell takes the column before the row.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (unit(random) < 0.3 && (r > 2 || c > 2)) board->GetCell(c, r)->kind = CellBlocked;
    board->unitsManager = Kit::MakeShared<Kit::UnitsManager>();
    return board;
}

// Returns (row, column) pairs in row-major order. On a board from MakeBoard the first entry is
// therefore (0, 0), which PlaceItems relies on.
std::vector<std::pair<int, int>> FreeCells(Kit::LevelBoard& board)
{
    std::vector<std::pair<int, int>> free;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (board.GetCell(c, r)->kind == CellFree) free.emplace_back(r, c);
    return free;
}

struct Pair
{
    int fromRow, fromColumn, toRow, toColumn;
};

// The fixed seed gives both path benchmarks the same pairs on the same grid. Whether a route
// exists is not checked, so a pair may have none, and a pair may occur more than once.
std::vector<Pair> MakePairs(Kit::LevelBoard& board)
{
    const auto free = FreeCells(board);
    std::mt19937 random(4242u);
    // Both ends are inclusive, hence the - 1. The list must not be empty, or size() - 1 would wrap
    // around; the free corner of MakeBoard guarantees nine cells.
    std::uniform_int_distribution<size_t> pick(0, free.size() - 1);
    std::vector<Pair> pairs;
    while (pairs.size() < size_t(kPairs)) {
        const auto a = free[pick(random)], b = free[pick(random)];
        if (a == b) continue;
        pairs.push_back({a.first, a.second, b.first, b.second});
    }
    return pairs;
}

// Per-search times and allocations of one benchmark, for the table.
struct Figures
{
    double meanMicros = 0, p99Micros = 0, allocationsPerSearch = 0, found = 0;
};
// Filled by the two path benchmarks and read in main. When the library repeats a benchmark with
// more iterations, the later call overwrites the entry, so the last run is the one shown.
std::map<std::string, Figures> gFigures;

// Sorts the caller's vector in place. The mean and p99 come from the stored samples, while
// allocations are divided by all searches, which can outnumber the samples once the buffer is
// full.
Figures Summarise(std::vector<double>& micros, long allocations, long searches, long found)
{
    Figures f;
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros)
        sum += m;
    f.meanMicros = micros.empty() ? 0 : sum / double(micros.size());
    // With 1000 samples the index is 990, the 991st smallest time. The min keeps the index inside
    // the vector.
    f.p99Micros = micros.empty() ? 0 : micros[std::min(micros.size() - 1, size_t(double(micros.size()) * 0.99))];
    f.allocationsPerSearch = searches ? double(allocations) / double(searches) : 0;
    f.found = double(found);
    return f;
}

void BoardFindPath(benchmark::State& state)
{
    auto board = MakeBoard();
    const auto pairs = MakePairs(*board);
    board->FindPath(false, pairs[0].toRow, pairs[0].toColumn, pairs[0].fromRow, pairs[0].fromColumn, nullptr);
    // A first pass over every pair lets the solver and the path grow to their largest.
    for (const Pair& p : pairs)
        board->FindPath(false, p.toRow, p.toColumn, p.fromRow, p.fromColumn, nullptr);
    std::vector<double> micros;
    // Room for 64 passes over the pairs. Sampling stops when the capacity is reached, so push_back
    // never reallocates inside the benchmark loop.
    micros.reserve(size_t(kPairs) * 64);
    long allocations = 0, searches = 0, found = 0;
    for (auto _ : state) {
        for (const Pair& p : pairs) {
            // Counting is switched on before the first clock reading and off after the second, so
            // the switching itself is not timed and the bookkeeping below adds nothing to the
            // allocation count.
            gMallocs = 0;
            gCounting = true;
            const auto start = std::chrono::steady_clock::now();
            const auto& path = board->FindPath(false, p.toRow, p.toColumn, p.fromRow, p.fromColumn, nullptr);
            const auto stop = std::chrono::steady_clock::now();
            gCounting = false;
            allocations += gMallocs;
            ++searches;
            found += path.empty() ? 0 : 1;
            if (micros.size() < micros.capacity())
                micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    // found adds up over all passes, so it is divided by the number of passes: 3000 searches are 3
    // passes, and 2700 hits become 900 per pass. The max avoids dividing by zero.
    gFigures["FindPath"] = Summarise(micros, allocations, searches, found / std::max<long>(1, searches / kPairs));
}

// The same grid as a Boost graph: one vertex per cell, an edge for every step the board allows.
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

// Blocked cells keep a vertex without outgoing edges, so vertex numbers equal the board's state
// numbers and a.state can be used directly as an edge target. Steps costing 1e30 or more are left
// out, so Boost cannot take them at all.
BoostGraph ToBoostGraph(Kit::LevelBoard& board)
{
    BoostGraph graph(size_t(kRows) * kColumns);
    std::vector<micropather::StateCost> adjacent;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (board.GetCell(c, r)->kind != CellFree) continue;
            adjacent.clear();
            const std::uintptr_t state = std::uintptr_t(r * kColumns + c);
            board.AdjacentCost(state, &adjacent);
            for (const auto& a : adjacent)
                if (a.cost < 1e30f) boost::add_edge(state, a.state, a.cost, graph);
        }
    return graph;
}

// Thrown to leave the Boost search at the goal. It carries no data because the route is already in
// the predecessor map.
struct Found
{
};

// astar_search has no goal of its own and would go on through everything reachable. The check is
// made when a vertex is taken from the queue, not when it is first discovered, as a cheaper way to
// it could still turn up until then.
class GoalVisitor : public boost::default_astar_visitor
{
public:
    explicit GoalVisitor(size_t goal) : goal(goal) {}
    template <class Graph> void examine_vertex(size_t v, const Graph&)
    {
        if (v == goal) throw Found();
    }
    size_t goal;
};

class Estimate : public boost::astar_heuristic<BoostGraph, float>
{
public:
    explicit Estimate(size_t goal) : goal(goal) {}
    float operator()(size_t v) const
    {
        // The conversion to int comes before the subtraction, because unsigned values would wrap
        // below zero. From vertex 386 (row 6, column 2) to goal 133 (row 2, column 5) this gives 4
        // and -3, a distance of about 5.
        const int dr = int(v / kColumns) - int(goal / kColumns);
        const int dc = int(v % kColumns) - int(goal % kColumns);
        return FastSqrt(float(dr * dr + dc * dc));
    }
    size_t goal;
};

void BoostAStar(benchmark::State& state)
{
    auto board = MakeBoard();
    const auto pairs = MakePairs(*board);
    // Built once before any timing, so the edge costs are already stored when the searches start.
    // The maps below are likewise allocated once and reused.
    const BoostGraph graph = ToBoostGraph(*board);
    const size_t n = boost::num_vertices(graph);
    std::vector<size_t> predecessors(n);
    std::vector<float> distances(n), costs(n);
    std::vector<boost::default_color_type> colours(n);
    std::vector<std::pair<int, int>> path;
    // A route visits a vertex at most once, so n entries are enough and the path never grows
    // during a search.
    path.reserve(n);
    std::vector<double> micros;
    micros.reserve(size_t(kPairs) * 64);
    long allocations = 0, searches = 0, found = 0;
    auto solve = [&](const Pair& p) {
        const size_t from = size_t(p.fromRow * kColumns + p.fromColumn);
        const size_t to = size_t(p.toRow * kColumns + p.toColumn);
        path.clear();
        try {
            // The no_init form leaves the maps as it finds them, so reset must run before every
            // call. If the goal cannot be reached, the search returns normally and the path stays
            // empty, which counts as not found.
            boost::astar_search_no_init(
                graph, from, Estimate(to),
                boost::visitor(GoalVisitor(to))
                    .predecessor_map(boost::make_iterator_property_map(predecessors.begin(),
                                                                       boost::get(boost::vertex_index, graph)))
                    .distance_map(boost::make_iterator_property_map(distances.begin(),
                                                                    boost::get(boost::vertex_index, graph)))
                    .rank_map(boost::make_iterator_property_map(costs.begin(), boost::get(boost::vertex_index, graph)))
                    .color_map(boost::make_iterator_property_map(colours.begin(),
                                                                 boost::get(boost::vertex_index, graph))));
        } catch (const Found&) {
            // Follows the predecessors from the goal back to the start. The loop stops before
            // adding the start, so that is appended separately, and the reversal puts the route in
            // start-to-goal order.
            for (size_t v = to; v != from; v = predecessors[v])
                path.emplace_back(int(v / kColumns), int(v % kColumns));
            path.emplace_back(p.fromRow, p.fromColumn);
            std::reverse(path.begin(), path.end());
        }
    };
    // Marks every vertex as undiscovered and infinitely far, and makes it its own predecessor. A
    // rank of 0 for the start, instead of its estimate, changes nothing because it is alone in the
    // queue at first.
    auto reset = [&](size_t from) {
        std::fill(colours.begin(), colours.end(), boost::white_color);
        std::fill(distances.begin(), distances.end(), std::numeric_limits<float>::max());
        std::fill(costs.begin(), costs.end(), std::numeric_limits<float>::max());
        for (size_t v = 0; v < n; ++v)
            predecessors[v] = v;
        distances[from] = 0;
        costs[from] = 0;
    };
    for (const Pair& p : pairs) {
        reset(size_t(p.fromRow * kColumns + p.fromColumn));
        solve(p);
    }
    for (auto _ : state) {
        for (const Pair& p : pairs) {
            gMallocs = 0;
            gCounting = true;
            const auto start = std::chrono::steady_clock::now();
            // The reset is timed with the search, since no search can run without it.
            reset(size_t(p.fromRow * kColumns + p.fromColumn));
            solve(p);
            const auto stop = std::chrono::steady_clock::now();
            gCounting = false;
            allocations += gMallocs;
            ++searches;
            found += path.empty() ? 0 : 1;
            if (micros.size() < micros.capacity())
                micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    gFigures["Boost"] = Summarise(micros, allocations, searches, found / std::max<long>(1, searches / kPairs));
}

// Items of one kind on random free cells (fixed seed).
template <class Item>
void PlaceItems(Kit::LevelBoard& board, int count, const std::string& type, const std::string& subtype, unsigned seed)
{
    auto free = FreeCells(board);
    // Drops the first free cell, which is (0, 0) on these boards. This must happen before the
    // shuffle, while the list is still in row-major order.
    free.erase(free.begin(), free.begin() + 1); // keep the start cell free
    std::mt19937 random(seed);
    std::shuffle(free.begin(), free.end(), random);
    // Each item takes its own entry of the shuffled list, so no two share a cell. With fewer free
    // cells than count, fewer items are placed.
    for (int i = 0; i < count && size_t(i) < free.size(); ++i) {
        auto item = Kit::MakeShared<Item>();
        item->templateType = type;
        item->templateSubtype = subtype;
        item->tiles = {{0, 0}};
        // The pair holds (row, column) but SetCell is given the column first, hence second before
        // first.
        item->SetCell(free[size_t(i)].second, free[size_t(i)].first);
        board.PlaceItem(item);
    }
}

void RecomputeAccessibility(benchmark::State& state)
{
    auto board = MakeBoard();
    PlaceItems<Kit::Tree>(*board, 300, "tree", "", 7u);
    // One untimed flood first, so the loop measures repeated floods over an unchanged board.
    board->RecomputeAccessibility();
    Kit::GetEventsManager()->Clear();
    for (auto _ : state)
        board->RecomputeAccessibility();
    // Counted after the loop, so it adds nothing to the measured time.
    int reached = 0;
    for (const auto& item : board->items)
        reached += item->IsAccessible() ? 1 : 0;
    state.counters["items"] = double(board->items.size());
    state.counters["reached"] = reached;
    Kit::GetEventsManager()->Clear();
}

void FindNearestSourceOf(benchmark::State& state)
{
    auto board = MakeBoard();
    PlaceItems<Kit::ResourceItem>(*board, 100, "resource", "food", 11u);
    Kit::GetEventsManager()->Clear();
    Kit::SharedPtr<Kit::LevelItem> found;
    for (auto _ : state) {
        found = board->FindNearestSourceOf(Kit::ResFood);
        // Keeps the compiler from discarding the search as unused work.
        benchmark::DoNotOptimize(found.Get());
    }
    state.counters["candidates"] = double(board->items.size());
    state.counters["found"] = found ? 1 : 0;
}

// Keeps the mean time per run of every benchmark for the closing table.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    // Prints the usual console output, then stores only plain iteration runs; aggregates such as
    // mean or deviation are skipped. With repetitions the last one stays.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) micros[r.benchmark_name()] = r.GetAdjustedRealTime(); // in us
    }
    std::map<std::string, double> micros;
};

} // namespace

// The adjusted time is given in the unit chosen here, so the "us" labels in main depend on it.
// Arguments would add a suffix to the reported name, and the lookup by plain name in main would
// then miss.
BENCHMARK(BoardFindPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoostAStar)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecomputeAccessibility)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindNearestSourceOf)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchsupport::Initialize(&argc, argv);
    TableReporter reporter;
    benchsupport::RunSpecified(&reporter, argv);
    benchmark::Shutdown();

    // If a filter skipped a benchmark, operator[] creates an entry of zeros, so its row still
    // prints.
    const Figures ours = gFigures["FindPath"], boost = gFigures["Boost"];
    std::printf("\n%-34s %12s %12s %18s %8s\n", "64x44 board, 30 % blocked", "mean us", "p99 us", "allocs per search",
                "found");
    std::printf("%-34s %12.2f %12.2f %18.3f %8.0f\n", "LevelBoard::FindPath (1000 pairs)", ours.meanMicros,
                ours.p99Micros, ours.allocationsPerSearch, ours.found);
    std::printf("%-34s %12.2f %12.2f %18.3f %8.0f\n", "Boost astar_search (same pairs)", boost.meanMicros,
                boost.p99Micros, boost.allocationsPerSearch, boost.found);
    // Left out when Boost has no times, which avoids a division by zero. A ratio below 1 means the
    // board's search was faster.
    if (boost.meanMicros > 0)
        std::printf("%-34s %12.2f %12.2f\n", "ratio (ours / Boost)", ours.meanMicros / boost.meanMicros,
                    boost.p99Micros > 0 ? ours.p99Micros / boost.p99Micros : 0.0);
    // Returns -1 for a benchmark that did not run, which cannot be mistaken for a measured time.
    auto get = [&](const char* name) {
        auto it = reporter.micros.find(name);
        return it == reporter.micros.end() ? -1.0 : it->second;
    };
    std::printf("%-34s %12.2f us per flood\n", "RecomputeAccessibility (300 items)", get("RecomputeAccessibility"));
    std::printf("%-34s %12.2f us per search\n", "FindNearestSourceOf (100 candidates)", get("FindNearestSourceOf"));
    return 0;
}
