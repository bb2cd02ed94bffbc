// The worst effect files the effect reader accepts, played where a broken or hostile
// `res/fx/Volcano.pyro` would play: as the world map's two volcanoes. Each case makes a file at the
// reader's limits (the pools' particles, the pixels they may cover), checks that the reader takes
// it, and times what the map's frame does with it on one core: one update of the map field (10 ms,
// both volcanoes stepped) and its draw into a 1024 x 768 memory image. Beside it pixman composites
// as many additive sprites of the particles' drawn size, at the same places, into the same image.
// The map with the shipped volcano is the baseline.
#include "bench/BenchMain.h"
#include "bench/BenchMapScreen.h"
#include "effects/NPyroEffect.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "platform/particles/EffectDefinition.h"
#include "platform/sys/Files.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchmap::kH;
using benchmap::kW;
constexpr float kVolcanoes[2][2] = {{865.0f, 519.0f}, {890.0f, 554.0f}};

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// One worst file: its emitters are alike.
struct Worst
{
    const char* name;
    const char* what;
    int emitters;
    int max;
    float size;    // width at birth and at death
    float life;    // seconds
    float speed;   // pixels per second, every direction
    float stretch; // 0: square particles
};

// Each fills the budgets as far as its shape lets it; every particle is drawn additively with the
// full square texture at full alpha, and the rate and burst are the format's largest.
const Worst kWorst[] = {
    {"small", "16 x 512 particles of 10.7 px, each living 0.01 s: the whole pool born again every step", 16,
     512, 10.7f, 0.01f, 0.0f, 0.0f},
    {"medium", "16 x 7 particles of 103 px", 16, 7, 103.0f, 60.0f, 0.0f, 0.0f},
    {"large", "1 particle of 1024 px (over the whole screen)", 1, 1, 1024.0f, 60.0f, 0.0f, 0.0f},
    {"streaks", "16 x 89 streaks of 1 px, stretch 100 at 200 px/s: about 1 x 240 px", 16, 89, 1.0f, 2.0f,
     200.0f, 100.0f},
};

std::string WorstFile(const Worst& w)
{
    char line[1024];
    std::string s = "<effect version=\"1\" seed=\"7\">\n";
    for (int i = 0; i < w.emitters; ++i) {
        std::snprintf(
            line, sizeof line,
            "<emitter name=\"e%d\" texture=\"square\" texture_size=\"128\" blend=\"add\" rate=\"100000\" "
            "burst=\"4096\" max=\"%d\" life=\"%g %g\" speed=\"%g %g\" size=\"%g %g\" stretch=\"%g\">"
            "<color t=\"0\" argb=\"FF402010\"/></emitter>\n",
            i, w.max, double(w.life), double(w.life), double(w.speed), double(w.speed), double(w.size),
            double(w.size), double(w.stretch));
        s += line;
    }
    return s + "</effect>\n";
}

// The application with the map's groups loaded and a map screen's field, its volcanoes played by
// the engine from a file the case gives.
struct Map : benchmap::MapScreen
{
    PyroParticles::CGraphics_DuzEze device{nullptr};
    PyroParticles::IPyroParticleLibrary* library = nullptr;
    std::string volcano; // the file's text; empty: the shipped file
    bool ok = false;

    Map()
    {
        if (!Open([this] { Install(""); })) return;
        ok = field->volcanoes[0] && field->volcanoes[0]->loaded;
    }
    ~Map()
    {
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        PyroParticles::DestroyParticleLibrary(library);
    }

    // A fresh library (each reads a file once) whose volcano file is `text` (empty: the shipped one).
    void Install(const std::string& text)
    {
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        PyroParticles::DestroyParticleLibrary(library);
        volcano = text;
        library = PyroParticles::CreateParticleLibrary(0x1010A);
        library->Init(&device);
        library->SetFileReader([this](const std::string& path, std::string& bytes, std::string& reason) {
            if (!volcano.empty() && path == "res/fx/Volcano.pyro") {
                bytes = volcano;
                return true;
            }
            return PyroParticles::ReadEffectFile(path, bytes, reason);
        });
        PyroParticles::SetApplicationParticles(library, &device);
    }

    // Plays `text` in both volcanoes from their start; false when it does not load.
    bool Play(const std::string& text)
    {
        Install(text);
        for (int i = 0; i < 2; ++i) {
            field->volcanoes[i] = std::make_unique<Kit::NPyroEffect>();
            field->volcanoes[i]->Init("Volcano", kVolcanoes[i][0], kVolcanoes[i][1]);
            field->volcanoes[i]->Start();
            if (!field->volcanoes[i]->loaded) return false;
        }
        for (int i = 0; i < 100; ++i)
            field->OnUpdate();
        return true;
    }
};

Map* Ready(benchmark::State& state)
{
    static Map map;
    if (!map.ok) state.SkipWithError("the map could not be set up");
    return map.ok ? &map : nullptr;
}

struct Figures
{
    double update = 0, draw = 0, pixman = 0;
    long quads = 0;
};
std::map<std::string, Figures> gFigures;

// The map's update and draw with the file in both volcanoes, thread CPU per frame.
void MapWith(benchmark::State& state, std::string label, std::string text)
{
    Map* map = Ready(state);
    if (!map) return;
    std::string error;
    PyroParticles::EffectDefinition def;
    if (!text.empty() && !PyroParticles::ParseEffectDefinition(text, "worst.pyro", def, error)) {
        state.SkipWithError(("the reader refuses the file" + error).c_str());
        return;
    }
    if (!map->Play(text)) {
        state.SkipWithError("the volcanoes did not load");
        return;
    }
    Kit::MemoryImage canvas;
    std::vector<uint32_t> black(size_t(kW) * kH, 0xFF000000u);
    canvas.SetPixels(black.data(), kW, kH, true);
    double update = 0, draw = 0;
    long frames = 0;
    for (auto _ : state) {
        const double a = ThreadCpuMs();
        map->field->OnUpdate();
        const double b = ThreadCpuMs();
        Kit::Graphics g(&canvas);
        map->field->OnDraw(&g);
        const double c = ThreadCpuMs();
        benchmark::DoNotOptimize(canvas.GetPixels());
        update += b - a;
        draw += c - b;
        ++frames;
    }
    Figures& f = gFigures[label];
    f.update = update / double(frames);
    f.draw = draw / double(frames);
}

// pixman: as many additive sprites as both volcanoes' pools hold, each of the particles' drawn size
// (a streak as its box along x), at the volcanoes' places, into the same image.
void PixmanWith(benchmark::State& state, std::string label, Worst w)
{
    const int width = std::max(1, int(std::lround(w.size)));
    const int length =
        w.stretch > 0 ? std::max(1, int(std::lround(w.size * (1.0f + w.stretch * w.speed / 100.0f)))) : width;
    std::vector<uint32_t> tex(size_t(width) * size_t(length), 0xFFFFFFFFu);
    std::vector<uint32_t> out(size_t(kW) * kH, 0xFF000000u);
    const pixman_color_t colour = {0x2020, 0x1010, 0x0808, 0x8080};
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, length, width, tex.data(), length * 4);
    pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    const long sprites = 2L * w.emitters * w.max;
    for (auto _ : state) {
        for (long i = 0; i < sprites; ++i) {
            const float* at = kVolcanoes[i & 1];
            pixman_image_composite32(PIXMAN_OP_ADD, src, mask, dst, 0, 0, 0, 0, int(at[0]) - length / 2,
                                     int(at[1]) - width / 2, length, width);
        }
        benchmark::DoNotOptimize(out.data());
    }
    for (pixman_image_t* image : {src, mask, dst})
        pixman_image_unref(image);
    gFigures[label].quads = sprites;
}

class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration && name.rfind("pixman/", 0) == 0)
                gFigures[name.substr(7)].pixman = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("map/shipped", MapWith, std::string("shipped"), std::string())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    for (const Worst& w : kWorst) {
        benchmark::RegisterBenchmark((std::string("map/") + w.name).c_str(), MapWith, std::string(w.name),
                                     WorstFile(w))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(100);
        benchmark::RegisterBenchmark((std::string("pixman/") + w.name).c_str(), PixmanWith,
                                     std::string(w.name), w)
            ->Unit(benchmark::kMillisecond);
    }
    benchsupport::Initialize(&argc, argv);
    Collector collector;
    benchsupport::RunSpecified(&collector, argv);
    std::printf(
        "\nthe world map with its two volcanoes playing the worst files the reader accepts (%d particles, "
        "%lld pixels per file); CPU ms per frame, one core\n",
        PyroParticles::kMaxEffectParticles, static_cast<long long>(PyroParticles::kMaxEffectPixels));
    const Figures& base = gFigures["shipped"];
    std::printf("%-8s update %7.3f  draw %7.3f  frame %7.3f ms  (res/fx/Volcano.pyro as shipped)\n",
                "shipped", base.update, base.draw, base.update + base.draw);
    double worst = 0;
    for (const Worst& w : kWorst) {
        const Figures& f = gFigures[w.name];
        const double frame = f.update + f.draw;
        worst = std::max(worst, frame);
        std::printf("%-8s update %7.3f  draw %7.3f  frame %7.3f ms  pixman %7.3f ms (%ld sprites)  ratio "
                    "ours/pixman %5.2f  %s\n",
                    w.name, f.update, f.draw, frame, f.pixman, f.quads,
                    f.pixman > 0 ? (f.draw + f.update - base.update - base.draw) / f.pixman : 0.0, w.what);
    }
    std::printf("worst accepted map frame %7.3f ms (goal: a few tens of ms)\n", worst);
    return 0;
}
