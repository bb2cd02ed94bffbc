// One frame of the shipped valley: NValleyField::OnUpdateFraction (1.0) and OnDraw into a
// 1024 x 714 memory image, with the castle's ten workers and all 36 board levels unlocked, as the
// valleys screen shows it from the world map. Beside it, pixman copying the valley's background
// picture over the same image (OVER), the least any frame of the valley costs. Prints ms.
//
// The valley's content ("res/xml/levels/level_valley.xml") may not be there yet: the program then
// says so and ends with 0.
#include "bench/BenchMain.h"
#include "bench/FrameTimes.h"
#include "bench/SilentMusic.h"
#include "app/GameApp.h"
#include "dialogs/NValleyField.h"
#include "dialogs/ProfileManager.h"
#include "dialogs/ValleysDlg.h"
#include "game/Resources.h"
#include "game/WaterBG.h"
#include "tests/game/FakeGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/XmlDialogManager.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures updating and drawing a fully unlocked valley, together and apart, against a plain
// pixman composite of its background. The benchmarks share one Valley, built by the first call of
// Ready and kept until the program ends, so updates made by one benchmark carry over to the next.
// If the setup fails, Ready marks the benchmark as skipped and returns null. The main function
// registers the benchmarks, runs them through a collector of wall and CPU times, and prints the
// results by name.
constexpr int kW = Kit::NValleyField::kWidth, kH = Kit::NValleyField::kHeight;

// The application with the board's groups, a player who finished every level, and a valleys
// screen browsing the valley.
struct Valley
{
    std::unique_ptr<Kit::AppBase> app;
    std::unique_ptr<Kit::XmlDialogManager> descriptions;
    std::unique_ptr<gametest::FakeGameApp> game;
    std::unique_ptr<Kit::ProfileManager> profiles;
    std::unique_ptr<Kit::ValleysDlg> screen;
    // Borrowed from the screen, which must outlive its use.
    Kit::NValleyField* field = nullptr;
    // Becomes true only at the end of the constructor, so each early return leaves the valley
    // marked unusable.
    bool ok = false;

    Valley()
    {
        // Answers message boxes with OK, so the run does not wait for a user.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        // The resource and dialog paths below are relative, so the working directory must be set
        // before they are opened.
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mMusicInterface = new SilentMusic();
        Kit::InitTriangleFillTable();
        new Kit::EventsManager();
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        app->LoadStringTable();
        Kit::ResourceManager& rm = *app->mResourceManager;
        if (!rm.ParseManifestFile("res\\xml\\resources.xml"))
            return;
        // The groups the program holds when it shows the valley: the start's and the loading thread's.
        std::vector<std::string> groups = {"INIT"};
        for (const std::string& group : Kit::GameApp::LoadingGroups())
            if (group != "SOUNDS") // no sound device here
                groups.push_back(group);
        // The first group that fails ends the setup, with the reason on stderr.
        for (const std::string& group : groups)
            if (!rm.LoadResources(group)) {
                std::fprintf(stderr, "valley_frame: the group %s did not load: %s\n", group.c_str(),
                             rm.GetErrorText().c_str());
                return;
            }
        descriptions = std::make_unique<Kit::XmlDialogManager>(app.get(), std::string("res/xml/dialogs.xml"));
        game = std::make_unique<gametest::FakeGameApp>();
        profiles = std::make_unique<Kit::ProfileManager>();
        profiles->LoadAchievements();
        // Levels count from 1, so the last number is included. The record is a local copy, and the
        // changes reach the profile only through SetRecord.
        for (int n = 1; n <= Kit::ProfileManager::kLevelCount; ++n) {
            Kit::LevelRecord record = profiles->mProfile.GetRecord(n);
            record.SetState(2);
            record.SetScore(500);
            profiles->mProfile.SetRecord(n, record);
        }
        profiles->mProfile.SetFinishedCount(40);
        for (int e = 0; e < 4; ++e)
            profiles->mProfile.SetExpertCount(e, 9);
        profiles->mProfile.valleyFlag = 1;
        // Connected before the screen is built, so code that asks the game for its profile there
        // can find this one.
        game->profileManager = profiles.get();
        screen = std::make_unique<Kit::ValleysDlg>(app.get(), Kit::ValleyBrowsing, false);
        screen->Prepare();
        // The field is read only after Prepare; if it is still null, the setup stops with ok
        // false.
        field = screen->mField;
        if (!field)
            return;
        // Let the workers set out to the bushes and fields.
        for (int i = 0; i < 1000; ++i)
            field->OnUpdateFraction(1.0f);
        // The warm-up must have counted all 1000 steps. A frozen valley would otherwise be timed
        // doing less work than a running one.
        if (field->valleyUpdates != 1000) {
            std::fprintf(stderr, "valley_frame: the valley did not step (it is frozen)\n");
            return;
        }
        ok = true;
    }
};

Valley* Ready(benchmark::State& state)
{
    // A failed setup is not tried again: the static keeps the failed object, and later benchmarks
    // are skipped as well. Each benchmark calls this before its timed loop, so the setup is not
    // measured.
    static Valley* valley = new Valley();
    if (!valley->ok)
        state.SkipWithError("the valley could not be set up");
    return valley->ok ? valley : nullptr;
}

// Prepares an opaque black target of the field's size.
void Canvas(Kit::MemoryImage& canvas)
{
    canvas.CreateBlank(kW, kH);
    std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(kW) * kH, 0xFF000000u);
    // The pixels were written directly, so the transparency flags are set by hand to match them
    // and the image is told of the change.
    canvas.mHasTrans = canvas.mHasAlpha = false;
    canvas.MarkPixelsChanged();
}

void ValleyFrame(benchmark::State& state)
{
    Valley* valley = Ready(state);
    if (!valley)
        return;
    Kit::MemoryImage canvas;
    Canvas(canvas);
    for (auto _ : state) {
        // The step comes before the drawing, so each iteration draws a newly advanced valley.
        valley->field->OnUpdateFraction(1.0f);
        // A new Graphics for each frame keeps drawing state from carrying over; making it is part
        // of the measured time.
        Kit::Graphics g(&canvas);
        valley->field->OnDraw(&g);
        benchmark::DoNotOptimize(canvas.GetPixels());
    }
}

void ValleyUpdate(benchmark::State& state)
{
    Valley* valley = Ready(state);
    if (!valley)
        return;
    // Moves the shared valley on, so the draw benchmark after it starts from a later state.
    for (auto _ : state)
        valley->field->OnUpdateFraction(1.0f);
}

void ValleyDraw(benchmark::State& state)
{
    Valley* valley = Ready(state);
    if (!valley)
        return;
    Kit::MemoryImage canvas;
    Canvas(canvas);
    // With no update between iterations, this draws the valley at the point where earlier
    // benchmarks left it. The canvas is not cleared either; each frame goes over the last.
    for (auto _ : state) {
        Kit::Graphics g(&canvas);
        valley->field->OnDraw(&g);
        benchmark::DoNotOptimize(canvas.GetPixels());
    }
}

// The valley's background picture composited over the frame by pixman.
void BackgroundPixman(benchmark::State& state)
{
    Valley* valley = Ready(state);
    if (!valley)
        return;
    // The cast gives null for another image class or for no image at all, and the benchmark is
    // then skipped.
    auto* picture = dynamic_cast<Kit::MemoryImage*>(valley->field->backgroundImage);
    if (!picture) {
        state.SkipWithError("the background is not a memory image");
        return;
    }
    // Pixman's OVER expects colours already multiplied by alpha. The conversion is done once,
    // outside the loop.
    std::vector<uint32_t> source = benchsupport::Premultiplied(*picture);
    std::vector<uint32_t> out(size_t(kW) * kH, 0xFF000000u);
    // Pixman uses these buffers in place and does not copy them, so both vectors must outlive the
    // images. The stride is in bytes, hence width * 4.
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, picture->mWidth, picture->mHeight, source.data(), picture->mWidth * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    for (auto _ : state) {
        // The composite covers the whole target; where the picture is smaller, pixman reads
        // transparent pixels and the target stays as it was.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(out.data());
    }
    // Frees the pixman images only; the pixels belong to the vectors.
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything is registered, so a missing level costs no setup and is not an
    // error.
    const std::filesystem::path level = std::filesystem::path(QUORVALE_SOURCE_DIR) / Kit::NValleyField::kLevelPath;
    if (!std::filesystem::exists(level)) {
        std::printf("valley_frame: %s is not there yet; nothing to measure\n", level.string().c_str());
        return 0;
    }
    // These names are the keys of the lookups below; a name changed here alone would print as nan.
    benchmark::RegisterBenchmark("valley/frame", ValleyFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("valley/update", ValleyUpdate)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("valley/draw", ValleyDraw)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("background/pixman", BackgroundPixman)->Unit(benchmark::kMillisecond);
    benchsupport::Initialize(&argc, argv);
    benchsupport::FrameTimes collector;
    benchsupport::RunSpecified(&collector, argv);
    // NaN stands for a benchmark that gave no time, and it carries through the ratio, so the table
    // still prints.
    auto ms = [&](const char* name) {
        auto it = collector.wallMs.find(name);
        return it == collector.wallMs.end() ? std::nan("") : it->second;
    };
    auto cpu = [&](const char* name) {
        auto it = collector.cpuMs.find(name);
        return it == collector.cpuMs.end() ? std::nan("") : it->second;
    };
    std::printf("\nthe shipped valley, all 36 levels unlocked, ten workers, %dx%d memory image; wall ms (CPU ms)\n", kW,
                kH);
    // The goal is only printed; the exit code does not depend on it.
    std::printf("%-36s %8.3f ms (%8.3f) goal under 8 ms\n", "valley frame (update 1.0 + draw)", ms("valley/frame"),
                cpu("valley/frame"));
    std::printf("%-36s %8.3f ms (%8.3f)\n", "  of it the update", ms("valley/update"), cpu("valley/update"));
    std::printf("%-36s %8.3f ms (%8.3f)\n", "  of it the draw", ms("valley/draw"), cpu("valley/draw"));
    // A 6 ms frame against a 0.5 ms composite prints a ratio of 12.00.
    std::printf("%-36s %8.3f ms (%8.3f) ratio frame/pixman %5.2f\n", "pixman: the background picture, OVER",
                ms("background/pixman"), cpu("background/pixman"), ms("valley/frame") / ms("background/pixman"));
    return 0;
}
