// The blast field's costs: the group checker's hover check and click on the worst field (one
// colour everywhere, the deepest flood) and on a random four-colour field, beside a breadth-first
// search of Boost.Graph over the same grid filtered to the clicked colour; a fall-controller run to
// rest after the middle four columns are taken; one update and one draw of a busy field.
#include "bench/BenchMain.h"
#include "game/blast/BlastField.h"
#include "game/blast/BlastLevel.h"
#include "game/blast/BlastRandom.h"

#include "SilentMusic.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/filtered_graph.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds per call of f, the best of five rounds of n calls (setup excluded when given).
double NsPerCall(int n, const std::function<void()>& f, const std::function<void()>& setup = nullptr)
{
    // Starts above any real time so that the first round replaces it. The minimum is kept because
    // interruptions from other work only add time.
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        double total = 0.0;
        if (!setup) {
            // Without a setup the clock is read once around all n calls, so its own cost is spread
            // thin: 2,000,000 ns over 20000 calls gives 100 ns each.
            const auto t0 = Clock::now();
            for (int i = 0; i < n; ++i)
                f();
            total = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        } else {
            for (int i = 0; i < n; ++i) {
                setup();
                // With a setup each call is timed alone to leave the setup out, so every sample
                // also carries the cost of reading the clock.
                const auto t0 = Clock::now();
                f();
                total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
            }
        }
        best = std::min(best, total / n);
    }
    return best;
}

// The application and a running blast field that all cases share. The field is declared after the
// application, so it is destroyed first. When anything fails to load, ok stays false and main
// gives up.
struct Setup
{
    std::unique_ptr<Kit::AppBase> app;
    std::unique_ptr<Kit::BlastField> field;
    bool ok = false;
    Setup()
    {
        // Message boxes are answered with OK at once, so none can hold up an unattended run.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        // The resource paths below are relative, so the working directory must be set before the
        // manifest is read.
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mMusicInterface = new SilentMusic();
        app->mSoundManager = new Kit::DSoundManager(nullptr, false);
        Kit::InitTriangleFillTable();
        new Kit::EventsManager();
        Kit::SetBlastSoundHook([](const std::string&) {});
        Kit::ResourceManager& rm = *app->mResourceManager;
        if (!rm.ParseManifestFile("res/xml/resources.xml") || !rm.LoadResources("BLAST")) {
            std::fprintf(stderr, "blast_field: %s\n", rm.GetErrorText().c_str());
            return;
        }
        field = std::make_unique<Kit::BlastField>(nullptr, "idBlastField");
        Kit::BlastLevel level;
        level.startLines = 0;
        level.collectKind = Kit::BLAST_YELLOW;
        level.plainKinds.Set({1, 2, 3, 4}, {1, 1, 1, 1});
        field->StartLevel(level);
        // The field does not run straight after StartLevel, so it is updated until it does. The
        // limit of 200 updates turns a field that never starts into a failed set-up in place of an
        // endless loop.
        for (int i = 0; i < 200 && !field->running; ++i)
            field->OnUpdate();
        ok = field->running;
    }
    // The fourteen play rows filled: one kind everywhere, or random colours 1 to 4 (fixed seed).
    void Fill(bool random)
    {
        Kit::BlastField& f = *field;
        // Each fill takes 14 * 12 = 168 elements from the pool and fills are repeated thousands of
        // times, so the earlier elements are given back first: those in the grid here, then those
        // in use but off the field.
        f.grid.ReleaseAll([](Kit::Element* e) { e->OnRelease(); });
        for (Kit::Element* e : f.pool->objects)
            if (e->inUse && !e->onField) e->OnRelease();
        // The generator is seeded anew on each call, so every random fill gives the same field and
        // repeated clicks meet the same group.
        std::mt19937 rng(12345);
        for (int r = 0; r < 14; ++r)
            for (int c = 0; c < 12; ++c) {
                Kit::Element* e = f.pool->Acquire();
                e->SetKind(random ? int(rng() % 4) + 1 : Kit::BLAST_BLUE);
                Kit::BlastField::SetElementRow(e, r, c);
                // The flag and the grid cell are set together; the sweep above relies on the flag
                // to tell loose elements from placed ones.
                e->onField = true;
                f.grid.At(r, c) = e;
            }
    }
};

// Boost's breadth-first search over the play grid, restricted to cells of the clicked colour.
struct BoostGrid
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    // One vertex per play cell, numbered row * 12 + column, so row 13, column 0 is vertex 156.
    Graph graph{14 * 12};
    // A copy of the colours taken at construction, used only to look up the start cell's colour.
    // Build the object after the field is filled, or the copy will not match the grid.
    std::vector<int> colour = std::vector<int>(14 * 12);
    std::vector<boost::default_color_type> marks = std::vector<boost::default_color_type>(14 * 12);
    explicit BoostGrid(Kit::BlastField& field)
    {
        grid = &field.grid;
        for (int r = 0; r < 14; ++r)
            for (int c = 0; c < 12; ++c) {
                const int v = r * 12 + c;
                colour[size_t(v)] = field.grid.At(r, c) ? field.grid.At(r, c)->colourGroup : 0;
                // Each cell is joined only to its right and lower neighbours, which covers each
                // undirected pair once: 154 + 156 = 310 edges. The check on c keeps column 11 from
                // being joined to column 0 of the next row.
                if (c < 11) boost::add_edge(v, v + 1, graph);
                if (r < 13) boost::add_edge(v, v + 12, graph);
            }
    }
    // Reads the field's grid itself, as the checker does.
    struct SameColour
    {
        // The defaults let the predicate be default-constructed, which Boost's filtered graph asks
        // of it.
        const Kit::Field2D<Kit::Element*>* grid = nullptr;
        int wanted = 0;
        bool operator()(Graph::vertex_descriptor v) const
        {
            // The vertex number indexes the cells directly, so this depends on the grid storing
            // its rows one after another, 12 cells wide. Empty cells are never part of a group.
            const Kit::Element* e = grid->cells[v];
            return e && e->colourGroup == wanted;
        }
    };
    const Kit::Field2D<Kit::Element*>* grid = nullptr;
    struct Counter : boost::default_bfs_visitor
    {
        // Boost passes visitors by value, so the count is kept outside and reached through a
        // pointer; a plain member would be counted in a copy and lost.
        int* count;
        explicit Counter(int* c) : count(c) {}
        template <class V, class G> void discover_vertex(V, const G&) { ++*count; }
    };
    // Returns how many cells the search reaches from start, the start included. The colour marks
    // are a member, so their storage is reused from one search to the next.
    int Search(int start)
    {
        SameColour keep{grid, colour[size_t(start)]};
        boost::filtered_graph<Graph, boost::keep_all, SameColour> view(graph, boost::keep_all(), keep);
        std::fill(marks.begin(), marks.end(), boost::white_color);
        int count = 0;
        boost::breadth_first_search(
            view, boost::vertex(size_t(start), graph),
            boost::visitor(Counter(&count))
                .color_map(boost::make_iterator_property_map(marks.begin(), boost::get(boost::vertex_index, graph))));
        return count;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Every case runs: a word can only pick none of them.
    const std::string word = benchsupport::PickedWord(argc, argv);
    if (!word.empty()) benchsupport::NothingMatched("blast_field", word);
    Setup setup;
    if (!setup.ok) {
        std::fprintf(stderr, "blast_field: the field does not set up\n");
        return 1;
    }
    Kit::BlastField& field = *setup.field;
    Kit::Checker& checker = field.checker;
    // Results are added to a volatile so that the compiler cannot drop the timed calls.
    volatile int sink = 0;

    std::printf("blast field: 12 x 14 play cells; ns per call, best of five rounds\n");
    std::printf("%-34s %12s %12s %12s %8s\n", "case", "ours ns", "boost bfs ns", "ratio", "found");
    for (bool random : {false, true}) {
        setup.Fill(random);
        // The clicked cell is a corner of the play grid, so in the one-colour case the search has
        // to cross the whole field.
        const int row = 13, column = 0;
        const double hover = NsPerCall(20000, [&] { sink = sink + int(checker.CheckGroup(row, column)); });
        // Built after the fill, so its colour copy matches the field, and outside the timing.
        BoostGrid boost(field);
        const double bfs = NsPerCall(20000, [&] { sink = sink + boost.Search(row * 12 + column); });
        // An untimed check that leaves the count for this cell in the checker for the table.
        checker.CheckGroup(row, column);
        const int found = checker.count;
        std::printf("%-34s %12.1f %12.1f %12.2f %8d\n", random ? "hover check, four colours" : "hover check, one colour",
                    hover, bfs, hover / bfs, found);
        // A click changes the field, so the setup refills it and clears the fades before every
        // call; otherwise only the first click would meet the full group.
        const double click = NsPerCall(
            2000, [&] { sink = sink + checker.CollectGroup(row, column).count; },
            [&] {
                setup.Fill(random);
                field.removalFades.Fill(Kit::sRemovedElement{});
            });
        std::printf("%-34s %12.1f %12.1f %12.2f\n", random ? "click, four colours (refilled)" : "click, one colour (refilled)",
                    click, bfs, click / bfs);
    }

    // The fall: the middle four columns taken from a full field, the states stepped at 10 ms.
    double fallBest = 1e300;
    int fallUpdates = 0;
    for (int round = 0; round < 20; ++round) {
        setup.Fill(false);
        for (int r = 0; r < 14; ++r)
            for (int c = 4; c < 8; ++c) {
                // The element is released and its cell emptied: 14 * 4 = 56 cells are left open
                // for the fall.
                field.grid.At(r, c)->OnRelease();
                field.grid.At(r, c) = nullptr;
            }
        field.fall.moving = false;
        const auto t0 = Clock::now();
        field.fall.Start();
        int updates = 0;
        // Rest means not busy, not moving and the state machine back in state 0. The limit of 5000
        // updates, 50 s of game time, ends a fall that does not settle.
        while ((field.fall.busy || field.fall.moving || field.fall.machine.GetStateId() != 0) && updates < 5000) {
            field.fall.machine.Update(10);
            ++updates;
        }
        // The time covers the whole fall, Start included, not a single update.
        fallBest = std::min(fallBest, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        fallUpdates = updates;
    }
    std::printf("%-34s %12.1f us of work over %d updates\n", "fall to rest, middle four taken", fallBest, fallUpdates);

    // One update and one draw: a full grid, 180 fades, the win sequence running.
    setup.Fill(true);
    for (Kit::sRemovedElement& fade : field.removalFades.cells)
        fade = {Kit::GetBlastTableImage(Kit::BLAST_RED), 32.0f, 32.0f, 7.0f, true};
    field.resultRow->need = 1000;
    field.OnGoalReached();
    setup.Fill(true); // the burst emptied the grid: fill it again while the win runs
    Kit::MemoryImage canvas;
    canvas.CreateBlank(1024, 768);
    double frameBest = 1e300;
    for (int i = 0; i < 200; ++i) {
        // The fades get their life back before each frame, outside the timing, so that they do not
        // run out over the 200 frames and leave the later ones with less to draw.
        for (Kit::sRemovedElement& fade : field.removalFades.cells)
            fade.life = 7.0f;
        const auto t0 = Clock::now();
        field.OnUpdate();
        Kit::Graphics g(&canvas);
        field.OnDraw(&g);
        // The printed figure is the quickest of the 200 frames, not their average.
        frameBest = std::min(frameBest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("%-34s %12.3f ms (goal under 8 ms)\n", "update + draw, busy field, win", frameBest);
    return sink == -1 ? 1 : 0;
}
