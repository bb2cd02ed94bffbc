// One frame of level 1's board: the whole draw (water with its mask, the road with its relief, the
// items) onto the display's screen image (and the heads-up panel's draw above it), as the game draws it (a surface, locked for the frame),
// and onto a 1024 x 714 memory image; the water pass on both beside pixman compositing the same
// layers; and the one-off costs of a 40-point road and of the water's set-up. The level is set up
// with a headless display, as the game runs. Prints ms and the ratio.
#include "bench/BenchMain.h"
#include "bench/BenchBuildings.h"
#include "bench/BenchLivingBoard.h"
#include "bench/FrameTimes.h"
#include "bench/SilentMusic.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/WaterBG.h"
#include "game/interface/CriticalBar.h"
#include "game/interface/MainWidget.h"
#include "game/road/Road.h"
#include "game/units/UserUnit.h"
#include "effects/NPyroEffect.h"
#include "platform/particles/ParticleLibrary.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "platform/sys/Headless.h"
#include "platform/win/MessageBox.h"
#include "platform/win/NullWindow.h"
#include "tavro/EventsManager.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 714;

// The application with level 1's groups loaded and its board set up, as the level screen does.
struct Level
{
    std::unique_ptr<Kit::AppBase> app;
    plat::NullWindow window;
    std::unique_ptr<Kit::LevelBoard> board;
    Kit::SharedPtr<LevelData> data;
    bool ok = false;

    Level()
    {
        plat::SetMessageBoxHandler(
            [](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mMusicInterface = new SilentMusic();
        plat::SetHeadless(true);
        app->mColourDepth = 32;
        app->m3DWanted = false;
        app->m3DTestRequested = false;
        window.Create("board", 1024, 768, true);
        auto* display = new Kit::DDInterface(app.get());
        if (display->InitDisplay(&window, true) != 0 || !display->GetScreenImage()) {
            delete display;
            return;
        }
        app->mDisplay = display; // the application owns it from here
        Kit::InitTriangleFillTable();
        new Kit::EventsManager();
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        Kit::ResourceManager& rm = *app->mResourceManager;
        data = Kit::MakeShared<LevelData>();
        if (!benchsupport::LoadLevelOne(rm, *data)) return;
        board = std::make_unique<Kit::LevelBoard>();
        board->SetBounds(0, 54, kW, kH);
        board->Init(64, 44, 0, data);
        // The panel as the level screen has it, at the end of its intro.
        panel = std::make_unique<Kit::MainWidget>();
        panel->StartLevel(Kit::SharedPtr<Kit::LevelBoard>(
            std::shared_ptr<Kit::LevelBoard>(board.get(), [](Kit::LevelBoard*) {})));
        panel->menuButton->MoveTo(Kit::MainWidget::kButtonHomeX, 0);
        panel->timeBar->value.current = panel->timeBar->value.target = 1.0f;
        ok = true;
    }
    std::unique_ptr<Kit::MainWidget> panel;
};

Level& TheLevel()
{
    static Level* level = new Level();
    return *level;
}

// The set-up level, or null with the benchmark marked as failed.
Level* ReadyLevel(benchmark::State& state)
{
    Level& level = TheLevel();
    if (!level.ok) state.SkipWithError("level 1 does not set up");
    return level.ok ? &level : nullptr;
}

// An opaque black image of the board's size, as the screen the board draws on.
void MakeScreen(Kit::MemoryImage& canvas)
{
    canvas.CreateBlank(kW, kH);
    std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(kW) * kH, 0xFF000000u);
    canvas.mHasTrans = canvas.mHasAlpha = false;
    canvas.MarkPixelsChanged();
}


// Draws the level with `draw` onto a screen-like image, once per iteration.
template <class Draw> void ScreenLoop(benchmark::State& state, Draw draw)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    Kit::MemoryImage canvas;
    MakeScreen(canvas);
    Kit::Graphics g(&canvas);
    for (auto _ : state) {
        draw(*ready, &g);
        benchmark::DoNotOptimize(canvas.mBits);
    }
}

// Draws the level with `draw` onto the display's screen image, locked for the frame as the widget
// manager locks it; the board sits 54 pixels down, as on the level screen.
template <class Draw> void SurfaceLoop(benchmark::State& state, Draw draw, bool perPixel = false)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    Kit::DDImage* screen = ready->app->mDisplay->GetScreenImage();
    screen->mPerPixelRoutines = perPixel;
    {
        Kit::Graphics clear(screen);
        clear.SetColor(Kit::Color(0, 0, 0, 255));
        clear.FillRect(0, 0, screen->mWidth, screen->mHeight);
    }
    for (auto _ : state) {
        const bool locked = screen->LockSurface();
        Kit::Graphics g(screen);
        g.Translate(0, 54);
        draw(*ready, &g);
        if (locked) screen->UnlockSurface();
        benchmark::DoNotOptimize(screen->mSurface);
    }
    screen->mPerPixelRoutines = false;
}

void BoardFrame(benchmark::State& state)
{
    ScreenLoop(state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); });
}

void BoardFrameScreen(benchmark::State& state)
{
    SurfaceLoop(state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); });
}

// The heads-up panel's draw onto the display's screen image: the strip, then its children (the
// counters, the bars, the task line, the menu button) as the widget tree draws them.
void PanelDraw(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    Kit::DDImage* screen = ready->app->mDisplay->GetScreenImage();
    Kit::MainWidget& panel = *ready->panel;
    for (auto _ : state) {
        const bool locked = screen->LockSurface();
        Kit::Graphics g(screen);
        panel.OnDraw(&g);
        for (Kit::Widget* child : panel.mChildren) {
            if (!child->mVisible) continue;
            Kit::Graphics childG(g);
            childG.Translate(child->mX, child->mY);
            child->OnDraw(&childG);
        }
        if (locked) screen->UnlockSurface();
        benchmark::DoNotOptimize(screen->mSurface);
    }
}

// The memory-image frame with 20 workers walking among level 1's items (registered last: the
// workers stay on the board).
void BoardFrameWithWorkers(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    static bool staffed = false;
    if (!staffed) {
        staffed = true;
        Kit::UnitsManager& units = *ready->board->unitsManager;
        for (int i = 0; i < 20; ++i) {
            Kit::SharedPtr<Kit::UserUnit> worker = units.CreateUnit();
            const int row = 14 + (i % 5) * 3, column = 6 + (i / 5) * 7;
            worker->SetCellPosition(row, column);
            worker->GoTo({{row, column}, {row, column + 1}, {row, column + 2}},
                         Kit::SharedPtr<Kit::LevelItem>());
            worker->Update(0);
            worker->Update(30);
        }
    }
    ScreenLoop(state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); });
}

// Level 1 won, on the display's screen image: the board darkened and its ten fireworks at their
// fullest (all started together and stepped 500 ms, before their sparks fade), drawn through the
// particle engine and its device as the game draws them.
// The particle engine and its device as the game installs them, once.
void InstallParticles(Level& level)
{
    static PyroParticles::CGraphics_DuzEze device(level.app.get());
    static PyroParticles::IPyroParticleLibrary* library = nullptr;
    if (!library) {
        library = PyroParticles::CreateParticleLibrary(0x1010A);
        library->Init(&device);
        PyroParticles::SetApplicationParticles(library, &device);
    }
}

void WonFrameScreen(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    InstallParticles(*ready);
    Kit::LevelBoard& board = *ready->board;
    board.finished = true;
    board.darkness = 1.0f;
    for (Kit::NPyroEffect* firework : board.fireworks) {
        firework->Start();
        for (int step = 0; step < 50; ++step)
            firework->Step(10.0f);
    }
    if (board.fireworks.empty() || !board.fireworks.front()->IsActive()) {
        state.SkipWithError("the fireworks do not play");
        return;
    }
    SurfaceLoop(state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); });
    board.finished = false;
    board.darkness = 0.0f;
}

// The memory-image frame with 20 buildings more: the button bars pulsing (the stock covers every
// order), the site's progress bar and its build-progress effect, the producing buildings' round
// indicators and doors, the broken farms' repair buttons, the castle's worker faces. Registered
// last: the buildings stay on the board.
void BoardFrameWithBuildings(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    static benchsupport::AddedBuildings* added = nullptr;
    if (!added) {
        InstallParticles(*ready);
        Kit::LevelBoard& board = *ready->board;
        Kit::Resources& stock = *Kit::GetResources();
        stock.food = stock.wood = stock.gold = stock.stones = 500;
        added = new benchsupport::AddedBuildings(benchsupport::AddBuildings(board));
        for (const auto& building : board.buildingsManager->buildings)
            building->RefreshButtonBar();
        // Three seconds of the buildings' own time: production under way, pulses mid-swing.
        for (int step = 0; step < 300; ++step) {
            for (const auto& item : std::vector<Kit::SharedPtr<Kit::LevelItem>>(board.items)) {
                item->UpdatePulse(10);
                item->Update(10);
            }
            Kit::GetEventsManager()->Update();
            added->TakeGoods(board);
            board.FlushItemRemovals();
            board.FlushNewItems();
        }
    }
    if (added->all.size() < 20) {
        state.SkipWithError("no room for 20 buildings");
        return;
    }
    ScreenLoop(state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); });
}

// The memory-image frame with the living board added as well: 50 trees swaying (drawn as textured
// triangles), ten of the 30 obstacles half through their fade with their dust, the bushes and
// generators, the wolf with its bar, the help signs and the tutorial arrow, the fish jumping, two
// chimney smokes and the bird with its shadow over the board. Registered last: it all stays.
void BoardFrameWithLivingBoard(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    static benchsupport::LivingBoard* added = nullptr;
    if (!added) {
        InstallParticles(*ready);
        Kit::LevelBoard& board = *ready->board;
        added = new benchsupport::LivingBoard(benchsupport::AddLivingBoard(board));
        for (const auto& fish : added->fish) {
            fish->pauseTime = fish->pauseLength;
            fish->singleShot = true;
            fish->running = true;
        }
        // A quarter second: the trees mid-swing, the fades and the fish jumps under way.
        for (int step = 0; step < 25; ++step) {
            for (const auto& item : std::vector<Kit::SharedPtr<Kit::LevelItem>>(board.items)) {
                item->UpdatePulse(10);
                item->Update(10);
            }
            for (const auto& fish : board.fishAnimations)
                fish->Update(10);
            board.itemEffects.Update(10);
            board.birdManager->Update(10);
            board.FlushItemRemovals();
            board.FlushNewItems();
        }
        // The bird flies on until it is over the board.
        for (int step = 0; step < 2000 && board.birdManager->flying &&
                            !(board.birdManager->BirdX() > 300.0f && board.birdManager->BirdX() < 700.0f);
             ++step)
            board.birdManager->Update(10);
        if (added->animal) added->animal->bar.progress = 0.5f;
    }
    if (!added->complete) {
        state.SkipWithError("no room for the living board");
        return;
    }
    ScreenLoop(state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); });
    // What the frame held, to show the case is what it claims.
    int swaying = 0, fading = 0, jumping = 0;
    for (const auto& tree : added->trees)
        swaying += tree->swayValue != 0.0f;
    for (const auto& obstacle : added->fading)
        fading += obstacle->hideEffect.mRunning;
    for (const auto& fish : added->fish)
        jumping += fish->currentImage != nullptr;
    Kit::BirdManager& bird = *ready->board->birdManager;
    state.counters["swaying"] = swaying;
    state.counters["fading"] = fading;
    state.counters["fish_jumping"] = jumping;
    state.counters["bird_x"] = bird.flying ? bird.BirdX() : -1.0;
}

// The same with the per-pixel surface routines that the row routines replaced.
void BoardFrameScreenPerPixel(benchmark::State& state)
{
    SurfaceLoop(
        state, [](Level& level, Kit::Graphics* g) { level.board->OnDraw(g); }, true);
}

void WaterScreenPerPixel(benchmark::State& state)
{
    SurfaceLoop(
        state, [](Level& level, Kit::Graphics* g) { level.board->water->Draw(g); }, true);
}

void WaterOurs(benchmark::State& state)
{
    ScreenLoop(state, [](Level& level, Kit::Graphics* g) { level.board->water->Draw(g); });
}

void WaterScreen(benchmark::State& state)
{
    SurfaceLoop(state, [](Level& level, Kit::Graphics* g) { level.board->water->Draw(g); });
}

// pixman wants premultiplied pixels.

// The same three layers with pixman: the under layer copied, the water tile repeated over the
// whole picture at alpha 25, the over layer blended on top.
void WaterPixman(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    Level& level = *ready;
    Kit::WaterBG& water = *level.board->water;
    auto* tileImage = dynamic_cast<Kit::MemoryImage*>(water.waterTile);
    if (!water.underLayer || !tileImage) {
        state.SkipWithError("the level has no water layers");
        return;
    }
    std::vector<uint32_t> under = benchsupport::Premultiplied(*water.underLayer), over = benchsupport::Premultiplied(*water.overLayer),
                          tile = benchsupport::Premultiplied(*tileImage), out(size_t(kW) * kH);
    pixman_image_t* u = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, under.data(), kW * 4);
    pixman_image_t* o = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, over.data(), kW * 4);
    pixman_image_t* t = pixman_image_create_bits(PIXMAN_a8r8g8b8, tileImage->mWidth, tileImage->mHeight,
                                                 tile.data(), tileImage->mWidth * 4);
    pixman_image_set_repeat(t, PIXMAN_REPEAT_NORMAL);
    const pixman_color_t alpha = {0, 0, 0, uint16_t(25 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, u, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_OVER, t, mask, dst, int(water.scrollX), 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_OVER, o, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(out.data());
    }
    for (pixman_image_t* image : {u, o, t, mask, dst})
        pixman_image_unref(image);
}

// A 40-point road winding across the board, 32 x 64 textures with relief.
void RoadBuild(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    Level& level = *ready;
    std::vector<RoadPoint> points;
    for (int i = 0; i < 40; ++i)
        points.push_back(RoadPoint{40.0f + 24.0f * float(i), 350.0f + 120.0f * float(std::sin(i * 0.5)),
                                   i < 10 ? int32_t(RoadPointBuilded) : int32_t(RoadPointEmpty)});
    Kit::ResourceManager& rm = *level.app->mResourceManager;
    Kit::Image* empty = rm.GetImageThrow(level.data->roadTextureEmpty).GetImage();
    Kit::Image* normal = rm.GetImageThrow(level.data->roadTextureNormal).GetImage();
    Kit::Image* delimiter = rm.GetImageThrow(level.data->roadTextureDelim).GetImage();
    Kit::Image* height = rm.GetImageThrow(level.data->roadTextureHeight).GetImage();
    Kit::Road road;
    for (auto _ : state) {
        road.Build("bench", points, empty, normal, delimiter, height);
        benchmark::DoNotOptimize(road.sections.data());
    }
}

void WaterInit(benchmark::State& state)
{
    Level* ready = ReadyLevel(state);
    if (!ready) return;
    Level& level = *ready;
    Kit::WaterBG water;
    for (auto _ : state) {
        water.Init(level.board->backgroundImage, level.board->backgroundAlphaImage, false);
        benchmark::DoNotOptimize(water.overLayer.Get());
    }
}


} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("board/frame_screen", BoardFrameScreen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("board/frame_screen_per_pixel", BoardFrameScreenPerPixel)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("board/frame", BoardFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("water/screen", WaterScreen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("water/screen_per_pixel", WaterScreenPerPixel)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("water/ours", WaterOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("water/pixman", WaterPixman)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("road/build_40_points", RoadBuild)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("water/init_half_mask", WaterInit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("board/frame_20_workers", BoardFrameWithWorkers)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("panel/draw", PanelDraw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("board/won_fireworks_screen", WonFrameScreen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("board/frame_20_buildings", BoardFrameWithBuildings)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("board/frame_living_board", BoardFrameWithLivingBoard)
        ->Unit(benchmark::kMillisecond);
    benchsupport::Initialize(&argc, argv);
    benchsupport::FrameTimes collector;
    benchsupport::RunSpecified(&collector, argv);

    auto ms = [&](const char* name) {
        auto it = collector.wallMs.find(name);
        return it == collector.wallMs.end() ? std::nan("") : it->second;
    };
    auto cpu = [&](const char* name) {
        auto it = collector.cpuMs.find(name);
        return it == collector.cpuMs.end() ? std::nan("") : it->second;
    };
    std::printf("\nlevel 1, %dx%d; wall ms (CPU ms of the thread in brackets; on a busy machine the CPU time "
                "is the steadier figure)\n",
                kW, kH);
    std::printf("%-28s %8.3f ms (%8.3f) goal under 2 ms\n", "board frame, screen image",
                ms("board/frame_screen"), cpu("board/frame_screen"));
    std::printf("%-28s %8.3f ms (%8.3f) the per-pixel surface routines\n", "board frame, screen, per-pixel",
                ms("board/frame_screen_per_pixel"), cpu("board/frame_screen_per_pixel"));
    std::printf("%-28s %8.3f ms (%8.3f)\n", "board frame, memory image", ms("board/frame"),
                cpu("board/frame"));
    std::printf("%-28s %8.3f ms (%8.3f) goal under 8 ms\n", "board frame, 20 workers",
                ms("board/frame_20_workers"), cpu("board/frame_20_workers"));
    std::printf("%-28s %8.3f ms (%8.3f) goal under 8 ms\n", "board frame, 20 buildings",
                ms("board/frame_20_buildings"), cpu("board/frame_20_buildings"));
    std::printf("%-28s %8.3f ms (%8.3f) goal under 8 ms; %5.2f x the board frame (memory image)\n",
                "board frame, living board", ms("board/frame_living_board"), cpu("board/frame_living_board"),
                cpu("board/frame_living_board") / cpu("board/frame"));
    std::printf("%-28s %8.3f ms (%8.3f)\n", "heads-up panel, screen image", ms("panel/draw"),
                cpu("panel/draw"));
    std::printf("%-28s %8.3f ms (%8.3f) ten fireworks at their fullest\n", "won frame, screen image",
                ms("board/won_fireworks_screen"), cpu("board/won_fireworks_screen"));
    std::printf("%-28s %8.3f ms (%8.3f)  pixman %8.3f ms (%8.3f)  ratio ours/pixman %5.2f\n",
                "water pass, screen image", ms("water/screen"), cpu("water/screen"), ms("water/pixman"),
                cpu("water/pixman"), cpu("water/screen") / cpu("water/pixman"));
    std::printf("%-28s %8.3f ms (%8.3f)  pixman %8.3f ms (%8.3f)  ratio ours/pixman %5.2f\n",
                "water pass, screen, per-pixel", ms("water/screen_per_pixel"), cpu("water/screen_per_pixel"),
                ms("water/pixman"), cpu("water/pixman"), cpu("water/screen_per_pixel") / cpu("water/pixman"));
    std::printf("%-28s %8.3f ms (%8.3f)  pixman %8.3f ms (%8.3f)  ratio ours/pixman %5.2f\n",
                "water pass, memory image", ms("water/ours"), cpu("water/ours"), ms("water/pixman"),
                cpu("water/pixman"), cpu("water/ours") / cpu("water/pixman"));
    std::printf("%-28s %8.3f ms (%8.3f) once per level\n", "road build, 40 points",
                ms("road/build_40_points"), cpu("road/build_40_points"));
    std::printf("%-28s %8.3f ms (%8.3f) once per level\n", "water set-up, half mask",
                ms("water/init_half_mask"), cpu("water/init_half_mask"));
    benchmark::Shutdown();
    return 0;
}
