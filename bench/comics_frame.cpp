// One frame of a comics page: the four layers of the shipped page "comics_01_4" drawn as the comics
// screen draws them (linear blending, each layer scaled about its centre), at zooms 100 and 120 %:
// onto the display's screen image in the 844 x 418 picture window, as the running program draws
// them, and into a memory image of the window's size; beside pixman compositing the same layers
// through a scaling transform with its bilinear filter (OP_OVER). Prints ms and the ratio.
#include "bench/BenchMain.h"
#include "dialogs/ComicsDlg.h"
#include "dialogs/ComicsXml.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/sys/Headless.h"
#include "platform/win/NullWindow.h"

#include "bench/FrameTimes.h"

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

constexpr int kW = 844, kH = 418;
constexpr float kOriginX = kW / 2.0f, kOriginY = kH / 2.0f;
const char* const kPage = "comics_01_4";

struct Page
{
    std::unique_ptr<Kit::AppBase> app;
    plat::NullWindow window;
    Kit::ComicsXml page;
    bool ok = false;

    Page()
    {
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        plat::SetHeadless(true);
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mColourDepth = 32;
        app->m3DWanted = false;
        app->m3DTestRequested = false;
        window.Create("comics", 1024, 768, true);
        auto* display = new Kit::DDInterface(app.get());
        if (display->InitDisplay(&window, true) != 0 || !display->GetScreenImage()) {
            delete display;
            return;
        }
        app->mDisplay = display; // the application owns it from here
        Kit::ResourceManager& rm = *app->mResourceManager;
        if (!rm.ParseManifestFile("res\\xml\\resources.xml") || !rm.LoadResources("COMICS"))
            return;
        page.Load(kPage);
        ok = page.mLayers.size() == 4;
    }

    // Every layer at the zoom, where the page starts.
    void SetZoom(float zoom)
    {
        for (Kit::ComicsLayer& layer : page.mLayers) {
            layer.mZoom = zoom;
            layer.mDrawX = layer.mStartX;
            layer.mDrawY = layer.mStartY;
        }
    }
};

Page* ReadyPage(benchmark::State& state)
{
    static Page* page = new Page();
    if (!page->ok)
        state.SkipWithError("the page does not load with four layers");
    return page->ok ? page : nullptr;
}

void MakeWindow(Kit::MemoryImage& canvas)
{
    canvas.CreateBlank(kW, kH);
    std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(kW) * kH, 0xFF000000u);
    canvas.mHasTrans = canvas.mHasAlpha = false;
    canvas.MarkPixelsChanged();
}

void Ours(benchmark::State& state)
{
    Page* ready = ReadyPage(state);
    if (!ready)
        return;
    ready->SetZoom(float(state.range(0)));
    Kit::MemoryImage canvas;
    MakeWindow(canvas);
    Kit::Graphics g(&canvas);
    g.SetFastStretch(false);
    g.SetLinearBlend(true);
    g.SetColorizeImages(false);
    for (auto _ : state) {
        ready->page.Draw(&g, kOriginX, kOriginY);
        benchmark::DoNotOptimize(canvas.mBits);
    }
}

// The page as the comics screen draws it on the display's screen image, locked for the frame as the
// widget manager locks it: the black window, the layers about the screen's origin, and the fade.
void Screen(benchmark::State& state)
{
    Page* ready = ReadyPage(state);
    if (!ready)
        return;
    ready->SetZoom(float(state.range(0)));
    Kit::DDImage* screen = ready->app->mDisplay->GetScreenImage();
    using Dlg = Kit::ComicsDlg;
    for (auto _ : state) {
        const bool locked = screen->LockSurface();
        Kit::Graphics g(screen);
        g.SetClipRect(Dlg::kWindowX, Dlg::kWindowY, Dlg::kWindowWidth, Dlg::kWindowHeight);
        g.SetFastStretch(false);
        g.SetLinearBlend(true);
        g.SetColorizeImages(false);
        g.SetColor(Kit::Color(0, 0, 0, 255));
        g.FillRect(Dlg::kWindowX, Dlg::kWindowY, Dlg::kWindowWidth, Dlg::kWindowHeight);
        ready->page.Draw(&g, Dlg::kOriginX, Dlg::kOriginY);
        g.SetColor(Kit::Color(0, 0, 0, 0));
        g.FillRect(Dlg::kWindowX, Dlg::kWindowY, Dlg::kWindowWidth, Dlg::kWindowHeight);
        if (locked)
            screen->UnlockSurface();
        benchmark::DoNotOptimize(screen->mSurface);
    }
}

// The same layers, each scaled about its centre to the same place, composited by pixman.
void Pixman(benchmark::State& state)
{
    Page* ready = ReadyPage(state);
    if (!ready)
        return;
    const double zoom = double(state.range(0)) / 100.0;
    ready->SetZoom(float(state.range(0)));
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<pixman_image_t*> sources;
    std::vector<std::pair<int, int>> offsets;
    for (Kit::ComicsLayer& layer : ready->page.mLayers) {
        auto* image = dynamic_cast<Kit::MemoryImage*>(layer.mImage);
        if (!image) {
            state.SkipWithError("a layer is not a memory image");
            return;
        }
        pixels.push_back(benchsupport::Premultiplied(*image));
        pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, image->mWidth, image->mHeight,
                                                          pixels.back().data(), image->mWidth * 4);
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / zoom), pixman_double_to_fixed(1.0 / zoom));
        pixman_image_set_transform(source, &transform);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        sources.push_back(source);
        // The scaled picture's top-left corner in the window.
        const double w = image->mWidth * zoom, h = image->mHeight * zoom;
        offsets.emplace_back(int(std::lround(layer.mDrawX + kOriginX - w / 2)),
                             int(std::lround(layer.mDrawY + kOriginY - h / 2)));
    }
    std::vector<uint32_t> out(size_t(kW) * kH, 0xFF000000u);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    for (auto _ : state) {
        for (size_t i = 0; i < sources.size(); ++i) {
            // Source coordinates of the window's top-left corner, in the scaled picture.
            const int sx = -offsets[i].first, sy = -offsets[i].second;
            pixman_image_composite32(PIXMAN_OP_OVER, sources[i], nullptr, dst, sx, sy, 0, 0, 0, 0, kW, kH);
        }
        benchmark::DoNotOptimize(out.data());
    }
    for (pixman_image_t* image : sources)
        pixman_image_unref(image);
    pixman_image_unref(dst);
}



} // namespace

int main(int argc, char** argv)
{
    for (const int zoom : {100, 120}) {
        benchmark::RegisterBenchmark("comics/screen", Screen)->Arg(zoom)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("comics/ours", Ours)->Arg(zoom)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("comics/pixman", Pixman)->Arg(zoom)->Unit(benchmark::kMillisecond);
    }
    benchsupport::Initialize(&argc, argv);
    benchsupport::FrameTimes collector;
    benchsupport::RunSpecified(&collector, argv);

    auto value = [](const std::map<std::string, double>& table, const std::string& name) {
        auto it = table.find(name);
        return it == table.end() ? std::nan("") : it->second;
    };
    std::printf("\npage %s, four layers into the %dx%d picture window, linear blending; wall ms (CPU ms of the "
                "thread in brackets)\n",
                kPage, kW, kH);
    for (const int zoom : {100, 120}) {
        const std::string pixman = "comics/pixman/" + std::to_string(zoom);
        for (const char* route : {"screen", "ours"}) {
            const std::string ours = std::string("comics/") + route + "/" + std::to_string(zoom);
            std::printf("zoom %3d %%   %-6s %8.3f ms (%8.3f)  pixman %8.3f ms (%8.3f)  ratio %s/pixman %5.2f  goal "
                        "under 2 ms on the screen\n",
                        zoom, route, value(collector.wallMs, ours), value(collector.cpuMs, ours),
                        value(collector.wallMs, pixman), value(collector.cpuMs, pixman), route,
                        value(collector.cpuMs, ours) / value(collector.cpuMs, pixman));
        }
    }
    return 0;
}
