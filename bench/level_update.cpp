// One board update of a running level 1 with 200 more items, on the manual clock advanced 10 ms:
// the mean and the 99th percentile, the shares of its parts (event delivery, item pulses, the ten
// managers, item updates, the flushes) and the allocations an update makes once the first hundred
// have run; then with 20 buildings more, and the refresh of every building's button that each
// stock change makes; then with the living board (trees, obstacles fading, generators, a standing
// wolf, help signs, a tutorial arrow, the bird, fish and smoke) and each group's share of the
// update. No outside library does this work, so the parts of the update stand where other
// benchmarks print a ratio.
#include "bench/BenchBuildings.h"
#include "bench/BenchLivingBoard.h"
#include "bench/FrameTimes.h"
#include "bench/SilentMusic.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/Resources.h"
#include "game/interface/EffectsLayer.h"
#include "game/units/BaseUnit.h"
#include "game/units/UserUnit.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/sys/Clock.h"
#include "platform/win/MessageBox.h"
#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Level 1 set up as the level screen does, 200 more items, started and running.
struct RunningLevel
{
    plat::ManualClock clock{uint64_t(1000) * 1000 * 1000};
    std::unique_ptr<Kit::AppBase> app;
    std::unique_ptr<Kit::LevelBoard> board;
    Kit::EffectsLayer layer;
    Kit::SharedPtr<LevelData> data;
    std::vector<Kit::SharedPtr<Kit::LevelItem>> timed;
    int32_t sign = 1;
    bool ok = false;

    RunningLevel()
    {
        plat::SetMessageBoxHandler(
            [](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        plat::SetClock(&clock);
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mMusicInterface = new SilentMusic();
        app->LoadStringTable();
        Kit::InitTriangleFillTable();
        new Kit::EventsManager();
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        Kit::ResourceManager& rm = *app->mResourceManager;
        data = Kit::MakeShared<LevelData>();
        if (!benchsupport::LoadLevelOne(rm, *data)) return;
        board = std::make_unique<Kit::LevelBoard>();
        board->SetBounds(0, 54, 1024, 714);
        board->Init(64, 44, 0, data);
        board->effectsLayer = &layer;
        AddItems();
        Kit::GetResources()->SetFood(20);
        Kit::EventsManager& events = *Kit::GetEventsManager();
        for (int32_t code : {int32_t(Kit::EventCode::LevelStarted), int32_t(Kit::EventCode::PanelTweenDone),
                             int32_t(Kit::EventCode::ClickToStart)}) {
            events.Send(code, this);
            Step();
        }
        Step(); // the board's 64
        board->GetLevelManager()->totalMs = board->GetLevelManager()->remainingMs = 1000000000;
        board->tooltip.ShowAt(500, 300, 0, L"A berry bush\\nGives:   10|IMG_II_FOOD|");
        ok = board->running;
    }

    // 200 items of the food and wood templates on free ground the flood reaches, each with a tag.
    void AddItems()
    {
        std::mt19937 random(20261214u);
        board->RecomputeAccessibility();
        std::vector<std::pair<int, int>> cells;
        for (int r = 0; r < 44; ++r)
            for (int c = 0; c < 64; ++c)
                if (board->waveChecker.IsReached(r, c) && board->IsCellKind(r, c, 1))
                    cells.emplace_back(r, c);
        std::shuffle(cells.begin(), cells.end(), random);
        for (int i = 0; i < 200 && i < int(cells.size()); ++i) {
            Kit::SharedPtr<Kit::LevelItem> item = board->CreateLevelItem(i % 2 ? "wood" : "food");
            item->SetCell(cells[size_t(i)].second, cells[size_t(i)].first);
            item->tag = "bench_" + std::to_string(i);
            board->PlaceItem(item);
            item->accessible = true;
            switch (i % 4) {
            case 0:
            case 1:
                item->StartAction();
                timed.push_back(item);
                break;
            case 2:
                item->swayOn = true;
                break;
            default:
                item->blinkOnAccess = true;
                break;
            }
        }
        board->RecomputeAccessibility();
    }

    void Step()
    {
        clock.AdvanceMs(10);
        board->OnUpdate();
    }

    // One update as the benchmark measures it: the stock changes once, the actions restart at
    // their time, the board steps.
    void Update()
    {
        Kit::GetResources()->AddFood(sign);
        sign = -sign;
        for (auto& item : timed)
            if (item->actionProgressMs >= item->timeForActionMs) item->StartAction();
        Step();
    }
};

RunningLevel& Level()
{
    static RunningLevel* level = new RunningLevel();
    return *level;
}

template <class Work> double MicrosOf(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The mean and the 99th percentile of the timed updates, as the row's counters.
void SetMeanAndP99(benchmark::State& state, const std::vector<double>& micros)
{
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (double m : micros)
        sum += m;
    state.counters["mean_us"] = micros.empty() ? 0.0 : sum / double(micros.size());
    state.counters["p99_us"] =
        sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}

void LevelUpdate(benchmark::State& state)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    for (int i = 0; i < 100; ++i)
        level.Update();
    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
        micros.push_back(MicrosOf([&] { level.Update(); }));
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    SetMeanAndP99(state, micros);
    // Counted by the tracking allocation operators; a build without them has no count to give.
    if (MemoryTrackerBuiltIn() && !micros.empty())
        state.counters["allocs_per_update"] = double(allocations) / double(micros.size());
}

// 20 more workers, made as the game makes them, walk board paths of 30 cells or more between the
// start cell and far free cells, turning back before they arrive, so that all of them walk at
// every update.
struct Walkers
{
    std::vector<Kit::SharedPtr<Kit::BaseUnit>> workers;
    std::vector<std::vector<Kit::LevelBoard::Cell>> paths;
    std::vector<bool> outward;

    explicit Walkers(Kit::LevelBoard& board)
    {
        Kit::UnitsManager& units = *board.unitsManager;
        std::vector<std::vector<Kit::LevelBoard::Cell>> far;
        for (int r = 43; r >= 0 && far.size() < 20; --r)
            for (int c = 63; c >= 0 && far.size() < 20; c -= 3)
                if (board.IsCellKind(r, c, 1)) {
                    const auto& path = board.FindPath(false, r, c, units.startRow, units.startColumn,
                                                      Kit::SharedPtr<Kit::LevelItem>());
                    if (path.size() >= 30) far.push_back(path);
                }
        for (size_t i = 0; i < far.size(); ++i) {
            Kit::SharedPtr<Kit::BaseUnit> worker(units.CreateUnit());
            workers.push_back(worker);
            paths.push_back(far[i]);
            outward.push_back(true);
            Send(i);
        }
    }
    // Along the path, or back along it.
    void Send(size_t i)
    {
        Kit::BaseUnit& worker = *workers[i];
        std::vector<Kit::LevelBoard::Cell> path = paths[i];
        if (!outward[i]) std::reverse(path.begin(), path.end());
        worker.busy = false;
        worker.SetCellPosition(path.front().first, path.front().second);
        worker.GoTo(path, Kit::SharedPtr<Kit::LevelItem>());
    }
    // Turns a worker about one cell before the end of its path.
    void Turn()
    {
        for (size_t i = 0; i < workers.size(); ++i)
            if (size_t(workers[i]->pathIndex) + 1 >= workers[i]->path.size()) {
                outward[i] = !outward[i];
                Send(i);
            }
    }
};

Walkers& TheWalkers(RunningLevel& level)
{
    static Walkers* walkers = new Walkers(*level.board);
    return *walkers;
}

void LevelUpdateWithWorkers(benchmark::State& state)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    Walkers* walkers = &TheWalkers(level);
    if (walkers->workers.size() < 20) {
        state.SkipWithError("fewer than 20 far cells");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        walkers->Turn();
        micros.push_back(MicrosOf([&] { level.Update(); }));
    }
    SetMeanAndP99(state, micros);
    state.counters["workers"] = double(level.board->unitsManager->units.size());
}

// The parts of the update, each timed on its own over the same board, as shares of their sum.
void LevelUpdateParts(benchmark::State& state)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    Kit::LevelBoard& board = *level.board;
    double events = 0, pulses = 0, managers = 0, items = 0, flushes = 0;
    for (auto _ : state) {
        Kit::GetResources()->AddFood(level.sign);
        level.sign = -level.sign;
        events += MicrosOf([] { Kit::GetEventsManager()->Update(); });
        pulses += MicrosOf([&] {
            for (auto& item : board.items)
                item->UpdatePulse(10);
        });
        managers += MicrosOf([&] {
            board.interactionManager->Update(10);
            board.buildingsManager->Update(10);
            board.unitsManager->Update(10);
            board.levelManager->Update(10);
            board.resourcesManager->Update(10);
            board.animalsManager->Update(10);
            board.tutorialsManager->Update(10);
            board.helpManager->Update(10);
            board.bonusManager->Update(10);
            board.brokeManager->Update(10);
        });
        items += MicrosOf([&] {
            for (auto& item : board.items)
                item->Update(10);
        });
        flushes += MicrosOf([&] {
            board.FlushItemRemovals();
            board.FlushNewItems();
        });
        for (auto& item : level.timed)
            if (item->actionProgressMs >= item->timeForActionMs) item->StartAction();
    }
    const double total = events + pulses + managers + items + flushes;
    auto share = [total](double part) { return total > 0.0 ? 100.0 * part / total : 0.0; };
    state.counters["events_pct"] = share(events);
    state.counters["pulses_pct"] = share(pulses);
    state.counters["managers_pct"] = share(managers);
    state.counters["items_pct"] = share(items);
    state.counters["flushes_pct"] = share(flushes);
}

// The same board (with the walkers) and 20 buildings more: ten producing, whose goods the benchmark
// takes away so that they cycle, two storehouses, one under construction, six broken, the food
// helper; the castle shows its worker faces. Registered after the others, which keep their board.
benchsupport::AddedBuildings& Buildings(RunningLevel& level)
{
    static benchsupport::AddedBuildings* added =
        new benchsupport::AddedBuildings(benchsupport::AddBuildings(*level.board));
    return *added;
}

void LevelUpdateWithBuildings(benchmark::State& state)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    benchsupport::AddedBuildings& added = Buildings(level);
    if (added.all.size() < 20) {
        state.SkipWithError("no room for 20 buildings");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        added.TakeGoods(*level.board);
        micros.push_back(MicrosOf([&] { level.Update(); }));
    }
    SetMeanAndP99(state, micros);
    state.counters["buildings"] = double(level.board->buildingsManager->buildings.size());
}

// One stock change as the buildings manager hears it: every building refreshes its button.
void ButtonsRefresh(benchmark::State& state)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    Buildings(level);
    Kit::BuildingsManager& manager = *level.board->buildingsManager;
    Kit::Event change(Kit::EventCode::FoodChanged, level.board.get(), 0, 0);
    for (auto _ : state)
        manager.OnEvent(&change);
    state.counters["buildings"] = double(manager.buildings.size());
}

// The same board (walkers and buildings) with the living board added, away from the walkers' paths.
// Registered after the others, which keep their board.
benchsupport::LivingBoard* LivingBoardOf(RunningLevel& level, benchmark::State& state)
{
    static benchsupport::LivingBoard* added = nullptr;
    if (!added) {
        Buildings(level);
        std::set<std::pair<int, int>> paths;
        for (const auto& path : TheWalkers(level).paths)
            for (const auto& [row, column] : path)
                for (int r = -1; r <= 1; ++r)
                    for (int c = -1; c <= 1; ++c)
                        paths.insert({row + r, column + c});
        added = new benchsupport::LivingBoard(benchsupport::AddLivingBoard(*level.board, paths));
    }
    if (!added->complete) {
        state.SkipWithError("no room for the living board");
        return nullptr;
    }
    return added;
}

void LevelUpdateWithLivingBoard(benchmark::State& state)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    benchsupport::LivingBoard* added = LivingBoardOf(level, state);
    if (!added) return;
    benchsupport::AddedBuildings& buildings = Buildings(level);
    Walkers& walkers = TheWalkers(level);
    std::vector<double> micros;
    for (auto _ : state) {
        walkers.Turn();
        buildings.TakeGoods(*level.board);
        added->KeepAlive(*level.board);
        micros.push_back(MicrosOf([&] { level.Update(); }));
    }
    SetMeanAndP99(state, micros);
    state.counters["items"] = double(level.board->items.size() + level.board->fishAnimations.size());
}

// The groups of the living board whose share of the update the rows below give.
enum LivingGroup { kTreesObstacles, kGenerators, kAnimal, kDecor, kGroups };

// One update of the same board taken apart as the board runs it (events, pulses, the managers, the
// item updates, the flushes), each piece timed and charged to its group or to the rest (the items'
// pulses and updates run group by group, each group's loop timed whole): `group`'s
// microseconds per update beside the whole update's in the same run, and its share of it.
void LivingGroupShare(benchmark::State& state, int group)
{
    RunningLevel& level = Level();
    if (!level.ok) {
        state.SkipWithError("level 1 does not start");
        return;
    }
    benchsupport::LivingBoard* added = LivingBoardOf(level, state);
    if (!added) return;
    benchsupport::AddedBuildings& buildings = Buildings(level);
    Walkers& walkers = TheWalkers(level);
    Kit::LevelBoard& board = *level.board;
    std::map<const Kit::LevelItem*, int> groupOf;
    for (const auto& tree : added->trees)
        groupOf[tree.Get()] = kTreesObstacles;
    for (const auto& obstacle : added->obstacles)
        groupOf[obstacle.Get()] = kTreesObstacles;
    for (const auto& generator : added->generators)
        groupOf[generator.Get()] = kGenerators;
    groupOf[added->animal.Get()] = kAnimal;
    for (const auto& fish : added->fish)
        groupOf[fish.Get()] = kDecor;
    for (const auto& smoke : added->smokes)
        groupOf[smoke.Get()] = kDecor;
    auto of = [&](const Kit::LevelItem* item) {
        auto it = groupOf.find(item);
        return it == groupOf.end() ? int(kGroups) : it->second;
    };
    double spent[kGroups + 1] = {};
    auto charge = [&](int to, auto work) { spent[to] += MicrosOf(work); };
    for (auto _ : state) {
        walkers.Turn();
        buildings.TakeGoods(board);
        added->KeepAlive(board);
        Kit::GetResources()->AddFood(level.sign);
        level.sign = -level.sign;
        for (auto& item : level.timed)
            if (item->actionProgressMs >= item->timeForActionMs) item->StartAction();
        level.clock.AdvanceMs(10);
        charge(kGroups, [] { Kit::GetEventsManager()->Update(); });
        // The board's items sorted by group outside the timing; each group's loop is timed whole.
        std::vector<Kit::SharedPtr<Kit::LevelItem>> members[kGroups + 1];
        for (const auto& item : board.items)
            members[of(item.Get())].push_back(item);
        for (int g = 0; g <= kGroups; ++g)
            charge(g, [&] {
                for (const auto& item : members[g])
                    item->UpdatePulse(10);
            });
        charge(kDecor, [&] {
            for (const auto& item : board.fishAnimations)
                item->Update(10);
        });
        charge(kDecor, [&] {
            board.birdManager->Update(10);
            board.fishManager->Update(10);
        });
        charge(kGroups, [&] {
            board.interactionManager->Update(10);
            board.buildingsManager->Update(10);
            board.unitsManager->Update(10);
            board.levelManager->Update(10);
            board.resourcesManager->Update(10);
            board.brokeManager->Update(10);
        });
        charge(kAnimal, [&] { board.animalsManager->Update(10); });
        charge(kDecor, [&] {
            board.tutorialsManager->Update(10);
            board.helpManager->Update(10);
        });
        charge(kGenerators, [&] { board.bonusManager->Update(10); });
        charge(kTreesObstacles, [&] { board.itemEffects.Update(10); }); // the obstacles' dust
        for (int g = 0; g <= kGroups; ++g)
            charge(g, [&] {
                for (const auto& item : members[g])
                    item->Update(10);
            });
        charge(kGroups, [&] {
            board.FlushItemRemovals();
            board.FlushNewItems();
        });
    }
    double total = 0.0;
    for (double part : spent)
        total += part;
    const double updates = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["group_us"] = spent[group] / updates;
    state.counters["update_us"] = total / updates;
    state.counters["share_pct"] = total > 0.0 ? 100.0 * spent[group] / total : 0.0;
}

} // namespace

BENCHMARK(LevelUpdate)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelUpdateParts)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelUpdateWithWorkers)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelUpdateWithBuildings)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ButtonsRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelUpdateWithLivingBoard)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LivingGroupShare, trees_and_obstacles, int(kTreesObstacles))
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LivingGroupShare, generators, int(kGenerators))->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LivingGroupShare, animal_and_bar, int(kAnimal))->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LivingGroupShare, signs_arrow_bird_fish, int(kDecor))
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
