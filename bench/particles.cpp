// The particle engine: 10 emitters of 1000 live particles each (a steady stream of "soft" 8-pixel
// particles drawn additively), stepped by 16.7 ms and drawn through the device into a 1024 x 768
// memory image, beside the least work the picture takes (a plain loop over the same particles and
// 8 x 8 additive splats by hand) and pixman compositing the same splats with PIXMAN_OP_ADD, unturned
// and, as the engine draws them, each turned by its own angle (nearest sampling). Then the level's
// rain with all of its 2048 drops alive: one update of 10 ms and one draw.
#include "bench/BenchMain.h"
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "effects/NPyroEffect.h"
#include "game/interface/Particle.h"
#include "game/other/weather/Weather.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <atomic>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/MallocCount.h"

namespace {

// Five benchmarks run in turn and leave their per-frame CPU times in file-level globals, from
// which main prints a closing summary. The engine and rain cases read the thread clock themselves,
// because they report step and draw apart and keep the clearing of the canvas out of both. The
// plain and pixman cases are timed whole by the benchmark library, and Collector picks their
// figures out of its reports. Both of those share the particles, texture and frame buffer of
// Plain, so they differ only in how a splat reaches the pixels.
constexpr int kW = 1024, kH = 768;
constexpr int kEmitters = 10, kPerEmitter = 1000, kParticles = kEmitters * kPerEmitter;
constexpr uint32_t kGrey = 0xFF303030u;
constexpr float kStepMs = 16.7f;

// The calling thread's CPU time, so a loaded machine does not count against the figures.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::string BenchEffect()
{
    std::string s = "<effect version=\"1\" seed=\"5\">\n";
    // Everything here has a counterpart in Plain: the two colours are the ends of Ramp, the
    // gravity of 30 is in Move, and the 900 x 600 extent is the box the plain particles start in.
    // Change them together, or the ratios compare different pictures.
    for (int i = 0; i < kEmitters; ++i)
        s += "<emitter name=\"e" + std::to_string(i) +
             "\" texture=\"soft\" texture_size=\"8\" blend=\"add\" rate=\"1000\" max=\"1000\" life=\"1 1\""
             " speed=\"40 120\" size=\"8 8\" spread=\"360\" gravity=\"0 30\" shape=\"rect\" extent=\"900 600\">"
             "<color t=\"0\" argb=\"C0FFC060\"/><color t=\"1\" argb=\"20FF4010\"/></emitter>\n";
    return s + "</effect>\n";
}

struct Ours
{
    // Builds the whole chain in order: the library gets its device and file reader and is made the
    // application's library before the effect is initialised.
    Ours()
    {
        Kit::InitTriangleFillTable();
        library = PyroParticles::CreateParticleLibrary(0x1010A);
        library->Init(&device);
        const std::string text = BenchEffect();
        // The reader ignores the requested name and hands back the generated text for whatever is
        // asked. The text is captured by value because the local string is gone once the
        // constructor returns.
        library->SetFileReader([text](const std::string&, std::string& bytes, std::string&) {
            bytes = text;
            return true;
        });
        PyroParticles::SetApplicationParticles(library, &device);
        canvas.CreateBlank(kW, kH);
        effect = std::make_unique<Kit::NPyroEffect>();
        effect->Init("bench", kW / 2.0f, kH / 2.0f);
        effect->Start();
        g = std::make_unique<Kit::Graphics>(&canvas);
        // 100 frames of 16.7 ms are 1.67 s, longer than the 1 s life of a particle, so the
        // emitters have reached their steady count before anything is measured.
        for (int i = 0; i < 100; ++i)
            Frame();
    }
    ~Ours()
    {
        // The library is a raw pointer destroyed in this body, while members are destroyed only
        // after it. The effect and the graphics therefore have to be reset by hand first, and the
        // application's pointer cleared before the library goes.
        effect.reset();
        g.reset();
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        PyroParticles::DestroyParticleLibrary(library);
    }
    void Frame()
    {
        // The clear writes straight through the pixel pointer, so the image is told about it
        // afterwards. It comes before the first clock reading and counts in neither step nor draw.
        uint32_t* px = canvas.GetPixels();
        std::fill(px, px + size_t(kW) * kH, kGrey);
        canvas.MarkPixelsChanged();
        const double a = ThreadCpuMs();
        effect->Step(kStepMs);
        const double b = ThreadCpuMs();
        effect->DrawEmitters(g.get());
        const double c = ThreadCpuMs();
        stepMs += b - a;
        drawMs += c - b;
        ++frames;
    }

    PyroParticles::CGraphics_DuzEze device{nullptr};
    PyroParticles::IPyroParticleLibrary* library = nullptr;
    Kit::MemoryImage canvas;
    std::unique_ptr<Kit::Graphics> g;
    std::unique_ptr<Kit::NPyroEffect> effect;
    // Running sums over `frames`. The constructor's warm-up frames add to them too, so a
    // measurement starts by zeroing all three.
    double stepMs = 0, drawMs = 0;
    long frames = 0;
};

// Mean CPU ms per frame, set at the end of BM_Weather and printed by main; they stay 0 if the
// resources fail to load.
double gWeatherUpdate = 0, gWeatherDraw = 0;

// Rain at full tint with every drop alive: the drops that died are emitted again before each frame
// (not timed), so that each timed update and draw sees all 2048.
void BM_Weather(benchmark::State& state)
{
    // The manifest path is relative, so the working directory moves to the source tree for the
    // run. Both the error exit and the normal end put it back.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(QUORVALE_SOURCE_DIR);
    Kit::InitTriangleFillTable();
    {
        Kit::AppBase app;
        // The group is loaded only if the manifest parsed; either failure skips the benchmark with
        // the manager's own error text.
        if (!app.mResourceManager->ParseManifestFile("res/xml/resources.xml") ||
            !app.mResourceManager->LoadResources("LEVELS_SHARED")) {
            state.SkipWithError(app.mResourceManager->GetErrorText().c_str());
            std::filesystem::current_path(previous);
            return;
        }
        SeedRandom(3);
        Kit::MemoryImage canvas;
        canvas.CreateBlank(kW, kH);
        Kit::Graphics g(&canvas);
        {
            // The inner block ends the weather's life before the resource group is unloaded and
            // the app is destroyed.
            Kit::Weather weather;
            weather.Init(Kit::WEATHER_RAIN, 0, 1000000000, 1000000000, 1000000000);
            weather.Update(0);
            double updateMs = 0, drawMs = 0;
            long frames = 0;
            for (auto _ : state) {
                // This refill and the clear below lie inside the library's timed loop, so its own
                // figure for this case includes them. The update and draw means come from the
                // clock readings further down and do not.
                for (int i = 0; i < Kit::Weather::kParticleCount; ++i) {
                    Kit::Particle* p = weather.particles[i];
                    if (!p->IsActive())
                        weather.EmitRaindrop(p, RandomFloat(-10.0f, 1014.0f), RandomFloat(-50.0f, 668.0f));
                }
                uint32_t* px = canvas.GetPixels();
                std::fill(px, px + size_t(kW) * kH, kGrey);
                canvas.MarkPixelsChanged();
                const double a = ThreadCpuMs();
                weather.Update(10);
                const double b = ThreadCpuMs();
                weather.Draw(&g);
                const double c = ThreadCpuMs();
                updateMs += b - a;
                drawMs += c - b;
                ++frames;
            }
            gWeatherUpdate = updateMs / double(frames);
            gWeatherDraw = drawMs / double(frames);
        }
        app.mResourceManager->UnloadGroup("");
    }
    std::filesystem::current_path(previous);
}

// The gOurs figures and the allocation count are set by BM_Ours, the last three by Collector.
// gOursFrame is step plus draw, without the clear.
double gOursStep = 0, gOursDraw = 0, gOursFrame = 0, gAllocationsPerFrame = 0, gPlain = 0, gPixman = 0,
       gPixmanTurned = 0;

void BM_Ours(benchmark::State& state)
{
    Ours ours;
    // Drops what the warm-up added. The allocation counter is likewise zeroed only now, so
    // building the effect and filling the emitters do not count.
    ours.stepMs = ours.drawMs = 0;
    ours.frames = 0;
    gMallocs = 0;
    gCounting = true;
    for (auto _ : state)
        ours.Frame();
    gCounting = false;
    gOursStep = ours.stepMs / double(ours.frames);
    gOursDraw = ours.drawMs / double(ours.frames);
    gOursFrame = gOursStep + gOursDraw;
    gAllocationsPerFrame = double(gMallocs.load()) / double(ours.frames);
}

// The plain loop's particles and texture.
struct Plain
{
    struct P
    {
        float x, y, vx, vy, age;
    };
    Plain() : texture(64), pixels(size_t(kW) * kH)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Texel centres map to -0.875 .. 0.875 on each axis. The corners lie more than 1
                // from the centre, so f is clamped to 0 there; the four middle texels get f =
                // 0.823 and a value of 172, the texture's peak.
                const float dx = (x + 0.5f) / 4.0f - 1.0f, dy = (y + 0.5f) / 4.0f - 1.0f;
                const float f = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                texture[size_t(y * 8 + x)] = uint8_t(f * f * 255.0f);
            }
        uint32_t seed = 1;
        // A small generator with a fixed seed, so each Plain starts with the same particles. The
        // top 24 bits divided by 2^24 give a value from 0 up to but not including 1.
        auto rnd = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / 16777216.0f;
        };
        // Starts in a 900 x 600 box centred on the frame: 62 = (1024 - 900) / 2 and 84 = (768 -
        // 600) / 2. Random ages spread the particles over the whole colour ramp from the first
        // frame.
        for (int i = 0; i < kParticles; ++i)
            particles.push_back({62 + rnd() * 900, 84 + rnd() * 600, rnd() * 160 - 80, rnd() * 160 - 80, rnd()});
    }
    // The colour ramp of the effect at a particle's age.
    static void Ramp(float f, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b)
    {
        // Linear from argb C0FFC060 at age 0 to 20FF4010 at age 1; halfway it gives a = 112, g =
        // 128, b = 56.
        a = uint32_t(192 + (32 - 192) * f);
        r = 255;
        g = uint32_t(192 + (64 - 192) * f);
        b = uint32_t(96 + (16 - 96) * f);
    }
    // `dt` is in seconds, unlike the engine's step in milliseconds. Age wraps at 1, so the count
    // never changes, and one subtraction is enough for steps below a second.
    void Move(float dt)
    {
        for (P& p : particles) {
            p.vy += 30 * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.age += dt;
            if (p.age >= 1) p.age -= 1;
        }
    }
    std::vector<uint8_t> texture;
    std::vector<uint32_t> pixels;
    std::vector<P> particles;
};

void BM_PlainLoop(benchmark::State& state)
{
    Plain plain;
    for (auto _ : state) {
        std::fill(plain.pixels.begin(), plain.pixels.end(), kGrey);
        plain.Move(kStepMs / 1000.0f);
        for (const Plain::P& p : plain.particles) {
            const int x0 = int(p.x) - 4, y0 = int(p.y) - 4;
            // A splat that crosses an edge is left out whole, which spares the inner loops any
            // bounds test. At p.x = 1020.5, x0 is 1016 and the splat just fits; at 1021 it is
            // dropped.
            if (x0 < 0 || y0 < 0 || x0 + 8 > kW || y0 + 8 > kH) continue;
            uint32_t a, r, g, b;
            Plain::Ramp(p.age, a, r, g, b);
            for (int y = 0; y < 8; ++y) {
                uint32_t* row = &plain.pixels[size_t(y0 + y) * kW + size_t(x0)];
                for (int x = 0; x < 8; ++x) {
                    // Texel times particle alpha, then times colour, added and capped at 255. A
                    // middle texel at age 0 gives k = 172 * 192 / 255 = 129, so the grey 0x30 (48)
                    // becomes 177 red, 145 green and 96 blue.
                    const uint32_t k = (plain.texture[size_t(y * 8 + x)] * a) / 255;
                    const uint32_t d = row[x];
                    const uint32_t nr = std::min(255u, ((d >> 16) & 0xFF) + r * k / 255);
                    const uint32_t ng = std::min(255u, ((d >> 8) & 0xFF) + g * k / 255);
                    const uint32_t nb = std::min(255u, (d & 0xFF) + b * k / 255);
                    row[x] = (d & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
                }
            }
        }
        // Makes the pixels count as used, so the compiler cannot drop the drawing.
        benchmark::DoNotOptimize(plain.pixels.data());
    }
}

// The plain loop's particles composited by pixman: the white soft texture (premultiplied), a
// one-pixel mask that carries each splat's colour, and the frame.
struct PixmanSplats
{
    // `plain` is declared before the other members and so is already built here, with its texture
    // filled and its pixel buffer at its final size.
    PixmanSplats() : tex(64)
    {
        for (size_t i = 0; i < 64; ++i) {
            const uint32_t a = plain.texture[i];
            tex[i] = (a << 24) | (a << 16) | (a << 8) | a;
        }
        // pixman works directly on the memory it is given and does not own it, so these vectors
        // must not be resized while the images exist. The last argument is the row stride in
        // bytes.
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 8, 8, tex.data(), 32);
        mask = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &maskPixel, 4);
        // Repeating stretches the single mask pixel over the whole splat. Component alpha makes
        // each mask channel scale its own source channel; without it only the mask's alpha would
        // count and the splats would stay white.
        pixman_image_set_repeat(mask, PIXMAN_REPEAT_NORMAL);
        pixman_image_set_component_alpha(mask, true);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, plain.pixels.data(), kW * 4);
    }
    ~PixmanSplats()
    {
        pixman_image_unref(dst);
        pixman_image_unref(mask);
        pixman_image_unref(src);
    }
    // Clears the frame, moves the particles and composites each with `composite(index, particle)`
    // after setting the mask to its colour.
    template <class Composite> void Frame(Composite composite)
    {
        std::fill(plain.pixels.begin(), plain.pixels.end(), kGrey);
        plain.Move(kStepMs / 1000.0f);
        for (size_t i = 0; i < plain.particles.size(); ++i) {
            const Plain::P& p = plain.particles[i];
            uint32_t a, r, g, b;
            Plain::Ramp(p.age, a, r, g, b);
            // The colour is premultiplied by its alpha. At age 0 (a = 192, r = 255, g = 192, b =
            // 96) the pixel is 0xC0C09048.
            maskPixel = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
            composite(i, p);
        }
        benchmark::DoNotOptimize(plain.pixels.data());
    }

    Plain plain;
    std::vector<uint32_t> tex;
    // The mask image reads this word through the address taken in the constructor, so a new colour
    // needs only a store, and the object must not be copied or moved.
    uint32_t maskPixel = 0;
    pixman_image_t* src = nullptr;
    pixman_image_t* mask = nullptr;
    pixman_image_t* dst = nullptr;
};

void BM_Pixman(benchmark::State& state)
{
    PixmanSplats px;
    for (auto _ : state)
        px.Frame([&px](size_t, const Plain::P& p) {
            pixman_image_composite32(PIXMAN_OP_ADD, px.src, px.mask, px.dst, 0, 0, 0, 0, int(p.x) - 4, int(p.y) - 4, 8,
                                     8);
        });
}

// The same splats turned, as the engine gives each particle its own angle: pixman samples the
// texture through each particle's rotation (nearest) over the 12 x 12 box that holds it.
void BM_PixmanTurned(benchmark::State& state)
{
    PixmanSplats px;
    pixman_image_set_filter(px.src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    std::vector<float> angles(px.plain.particles.size());
    // Angles are fixed before timing starts and lie in 0 .. 6.282 radians, just under a full turn.
    // With a 64-bit size_t, index 1 gets 2654435761 % 6283 = 204, or 0.204.
    for (size_t i = 0; i < angles.size(); ++i)
        angles[i] = float(i * 2654435761u % 6283u) / 1000.0f;
    for (auto _ : state)
        px.Frame([&px, &angles](size_t i, const Plain::P& p) {
            // Destination point -> texture point: move the centre to the origin, turn back, move
            // to the texture's centre.
            pixman_f_transform turn;
            // Each call adds its step after those before it, so the order matters: the particle's
            // centre (p.x, p.y) goes to (0, 0), stays there through the turn and ends at (4, 4),
            // the middle of the texture.
            pixman_f_transform_init_translate(&turn, -p.x, -p.y);
            pixman_f_transform_rotate(&turn, nullptr, std::cos(angles[i]), -std::sin(angles[i]));
            pixman_f_transform_translate(&turn, nullptr, 4.0, 4.0);
            pixman_transform fixed;
            pixman_transform_from_pixman_f_transform(&fixed, &turn);
            // All splats share one source image, so its transform is replaced before each
            // composite.
            pixman_image_set_transform(px.src, &fixed);
            const int x0 = int(p.x) - 6, y0 = int(p.y) - 6;
            // The source origin equals the destination origin, so the transform receives frame
            // coordinates, as its first translation expects. Box pixels that map outside the 8 x 8
            // texture read as clear and add nothing.
            pixman_image_composite32(PIXMAN_OP_ADD, px.src, px.mask, px.dst, x0, y0, 0, 0, x0, y0, 12, 12);
        });
}

class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration) {
                // The adjusted time is per iteration in the run's own unit. Millisecond runs, as
                // main registers them, pass unchanged; other units are taken as nanoseconds.
                const double ms = r.GetAdjustedCPUTime() * (r.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
                if (r.run_name.str().find("plain") != std::string::npos) gPlain = ms;
                // Compared whole, since "particles/pixman" is also the start of the turned case's
                // name. With repetitions, the last run's figure stays.
                if (r.run_name.str() == "particles/pixman") gPixman = ms;
                if (r.run_name.str() == "particles/pixman_turned") gPixmanTurned = ms;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A fixed 200 iterations, so the allocations are averaged over a known number of frames; the
    // plain and pixman cases let the library choose their count.
    benchmark::RegisterBenchmark("particles/ours", BM_Ours)->Unit(benchmark::kMillisecond)->Iterations(200);
    benchmark::RegisterBenchmark("particles/plain", BM_PlainLoop)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("particles/pixman", BM_Pixman)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("particles/pixman_turned", BM_PixmanTurned)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("particles/weather_rain", BM_Weather)->Unit(benchmark::kMillisecond)->Iterations(300);
    benchsupport::Initialize(&argc, argv);
    Collector collector;
    benchsupport::RunSpecified(&collector, argv);
    std::printf("\n%d particles (10 emitters x 1000, soft 8 px, additive) into %dx%d, CPU ms per frame\n", kParticles,
                kW, kH);
    std::printf("ours    step %7.3f  draw %7.3f  frame %7.3f ms  allocations per frame %.2f  (goal under 8 ms, "
                "no allocation)\n",
                gOursStep, gOursDraw, gOursFrame, gAllocationsPerFrame);
    // A ratio above 1 means the engine takes longer than the loop it is set beside.
    std::printf("plain   frame %7.3f ms   ratio ours/plain  %6.2f\n", gPlain, gOursFrame / gPlain);
    std::printf("pixman  frame %7.3f ms   ratio ours/pixman %6.2f  (unturned splats, less work than ours)\n",
                gPixman, gOursFrame / gPixman);
    std::printf("pixman  frame %7.3f ms   ratio ours/pixman %6.2f  (each splat turned, as ours draws them)\n",
                gPixmanTurned, gOursFrame / gPixmanTurned);
    // Assumes cost grows in proportion to the count: at 4 ms per frame, 16.7 / 4 * 10000 = 41750
    // particles. Prints 0 if the engine case did not run.
    std::printf("particles that fit in a 16.7 ms frame at our rate: %.0f\n",
                gOursFrame > 0 ? 16.7 / gOursFrame * kParticles : 0.0);
    std::printf("weather rain, 2048 drops alive: update(10) %7.3f ms  draw %7.3f ms  together %7.3f ms  "
                "(goal under 3 ms)\n",
                gWeatherUpdate, gWeatherDraw, gWeatherUpdate + gWeatherDraw);
    return 0;
}
