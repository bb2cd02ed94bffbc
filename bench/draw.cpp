// Software drawing of 1024x768 frames, on the routes the program has: onto a memory image, onto the
// display's screen image (a surface, as the game draws), and onto that screen image with the
// per-pixel surface routines that the row routines replaced; beside pixman compositing the same
// pixels (OVER, ADD, SRC) and memcpy/memset of the same bytes. Every case runs on two kinds of
// source: sprites (large clear and opaque areas with soft edges) and random alpha (srand(1), rand()
// for every pixel, as a reference C program makes it); the additive blit also on random alpha with
// a quarter of the pixels clear at random places. Each figure is the median (and minimum) of 7
// repetitions of wall time; the machine is shared, so read medians. A word on the command line runs
// only the cases whose names hold it.
#include "bench/BenchMain.h"
#include "bench/FrameTimes.h"
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include "platform/ddraw/Presenter.h"
#include "platform/sys/Headless.h"
#include "platform/win/NullWindow.h"

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kRepetitions = 7;

enum class Kind
{
    Opaque, // every pixel alpha 255
    Sprite, // circles of 32 px: opaque inside, a soft edge, clear outside
    Random, // random alpha (srand(1))
    Holes   // random alpha, and a quarter of the pixels clear (no colour either), strewn at random
};

std::vector<uint32_t> MakePixels(int w, int h, Kind kind, unsigned seed)
{
    std::srand(seed);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t rgb = ((uint32_t(std::rand()) & 0xFFF) << 12) | (uint32_t(std::rand()) & 0xFFF);
            uint32_t a = 255;
            if (kind == Kind::Holes && (std::rand() & 3) == 0) {
                px[size_t(y) * size_t(w) + size_t(x)] = 0;
                continue;
            }
            if (kind == Kind::Random || kind == Kind::Holes) {
                a = uint32_t(std::rand()) & 0xFF;
            } else if (kind == Kind::Sprite) {
                const int dx = (x % 64) - 32, dy = (y % 64) - 32, d2 = dx * dx + dy * dy;
                a = d2 < 26 * 26   ? 255
                    : d2 < 28 * 28 ? uint32_t(255 - (d2 - 26 * 26) * 255 / (28 * 28 - 26 * 26))
                                   : 0;
            }
            px[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | rgb;
        }
    return px;
}

struct Timing
{
    double median = NAN, minimum = NAN; // wall ms per operation
    double cpu = NAN;                   // median of the thread's CPU ms per operation
};

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Set while a case times each call after 12 ms asleep, as the program draws a frame after its wait
// for the display's vertical blank: by then the caches have lost much of what the last call left.
bool gAsleepFirst = false;

// Runs op 40 times, each alone after 12 ms asleep; ms per call.
Timing TimeAfterSleeps(const std::function<void()>& op)
{
    using Clock = std::chrono::steady_clock;
    op();
    std::vector<double> per, cpu;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        const auto s = Clock::now();
        const double c = ThreadCpuMs();
        op();
        cpu.push_back(ThreadCpuMs() - c);
        per.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count());
    }
    std::sort(per.begin(), per.end());
    std::sort(cpu.begin(), cpu.end());
    return Timing{per[per.size() / 2], per.front(), cpu[cpu.size() / 2]};
}

// Runs op in 7 repetitions of enough calls for about 40 ms each; ms per call.
Timing Time(const std::function<void()>& op)
{
    if (gAsleepFirst) return TimeAfterSleeps(op);
    using Clock = std::chrono::steady_clock;
    op(); // warm-up: caches of the source are made here
    const auto t0 = Clock::now();
    op();
    const double once = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const int calls = std::clamp(int(40.0 / std::max(once, 1e-3)), 1, 2000);
    std::vector<double> per, cpu;
    for (int r = 0; r < kRepetitions; ++r) {
        const auto s = Clock::now();
        const double c = ThreadCpuMs();
        for (int i = 0; i < calls; ++i)
            op();
        cpu.push_back((ThreadCpuMs() - c) / calls);
        per.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s).count() / calls);
    }
    std::sort(per.begin(), per.end());
    std::sort(cpu.begin(), cpu.end());
    return Timing{per[per.size() / 2], per.front(), cpu[cpu.size() / 2]};
}

// The application and its display on a headless desktop, as the program sets them up.
struct Display
{
    Kit::AppBase app;
    plat::NullWindow window;
    std::unique_ptr<Kit::DDInterface> display;
    bool ok = false;
    Display()
    {
        plat::SetHeadless(true);
        app.mWidth = kW;
        app.mHeight = kH;
        app.mColourDepth = 32;
        app.m3DWanted = false;
        app.m3DTestRequested = false;
        window.Create("bench", kW, kH, true);
        display = std::make_unique<Kit::DDInterface>(&app);
        ok = display->InitDisplay(&window, true) == 0 && display->GetScreenImage();
    }
};

Display& TheDisplay()
{
    static Display* display = new Display();
    return *display;
}

struct Result
{
    std::string name;
    Timing memory, screen, perPixel, reference;
    std::string referenceName;
};

// The destinations of one case: a memory image and the screen image, filled with the same opaque
// pixels before each repetition set.
struct Targets
{
    Kit::MemoryImage memory;
    Kit::DDImage* screen = nullptr;
    std::vector<uint32_t> background = MakePixels(kW, kH, Kind::Opaque, 2);
    Targets()
    {
        memory.SetPixels(background.data(), kW, kH, true);
        screen = TheDisplay().display->GetScreenImage();
        Kit::MemoryImage fill;
        fill.SetPixels(background.data(), kW, kH, true);
        Kit::Graphics g(screen);
        g.DrawImage(&fill, 0, 0);
    }
    // Times the drawing onto the memory image, onto the screen, and onto the screen through the
    // per-pixel routines.
    template <class Draw> void TimeRoutes(Result& r, Draw draw)
    {
        r.memory = Time([&] { draw(&memory); });
        r.screen = Time([&] { draw(screen); });
        screen->mPerPixelRoutines = true;
        r.perPixel = Time([&] { draw(screen); });
        screen->mPerPixelRoutines = false;
    }
};


std::vector<Result> gResults;
const char* gOnly = nullptr; // the command line's word: only the cases whose names hold it

bool Wanted(const std::string& name)
{
    return !gOnly || name.find(gOnly) != std::string::npos;
}

// The table's head, printed with its first row (a command line that picks no case prints none).
void PrintHead()
{
    std::printf("%dx%d frames; vector level %d (0 scalar, 1 SSE2, 2 AVX2); ms per draw, median of %d "
                "repetitions\n",
                kW, kH, Kit::detail::GetVectorLevel(), kRepetitions);
    std::printf("%-44s %8s %8s %8s %8s  %-14s %6s\n", "case", "memory", "screen", "per-pix", "ref", "ref is",
                "scr x");
}

void Report(const Result& r)
{
    if (gResults.empty()) PrintHead();
    std::printf("%-44s %8.4f %8.4f %8.4f %8.4f  %-14s %6.2f\n", r.name.c_str(), r.memory.median, r.screen.median,
                r.perPixel.median, r.reference.median, r.referenceName.c_str(),
                r.reference.median / r.screen.median);
    std::fflush(stdout);
    gResults.push_back(r);
}

// Draws src (w x h) with the colour and mode on every route, beside the pixman operation.
void BlitCase(const std::string& name, Kind kind, Kit::Color color, Kit::DrawMode mode, pixman_op_t op,
              uint16_t maskAlpha)
{
    if (!Wanted(name)) return;
    Targets t;
    const std::vector<uint32_t> pixels = MakePixels(kW, kH, kind, 1);
    Kit::MemoryImage src;
    src.SetPixels(pixels.data(), kW, kH, true);
    auto draw = [&](Kit::Image* onto) {
        Kit::Graphics g(onto);
        g.SetColor(color);
        g.SetColorizeImages(true);
        g.SetDrawMode(mode);
        g.DrawImage(&src, 0, 0);
    };
    Result r;
    r.name = name;
    t.TimeRoutes(r, draw);

    std::vector<uint32_t> s = benchsupport::Premultiplied(pixels), d = t.background;
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, s.data(), kW * 4);
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, d.data(), kW * 4);
    const pixman_color_t half = {0, 0, 0, maskAlpha};
    pixman_image_t* m = maskAlpha != 0xFFFF ? pixman_image_create_solid_fill(&half) : nullptr;
    r.reference = Time([&] { pixman_image_composite32(op, ps, m, pd, 0, 0, 0, 0, 0, 0, kW, kH); });
    r.referenceName = op == PIXMAN_OP_SRC ? "pixman SRC" : op == PIXMAN_OP_ADD ? "pixman ADD" : "pixman OVER";
    if (m) pixman_image_unref(m);
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    Report(r);
}

void OpaqueBlitVsMemcpy()
{
    if (!Wanted("opaque blit (vs memcpy)")) return;
    Targets t;
    const std::vector<uint32_t> pixels = MakePixels(kW, kH, Kind::Opaque, 1);
    Kit::MemoryImage src;
    src.SetPixels(pixels.data(), kW, kH, true);
    auto draw = [&](Kit::Image* onto) {
        Kit::Graphics g(onto);
        g.DrawImage(&src, 0, 0);
    };
    Result r;
    r.name = "opaque blit (vs memcpy)";
    t.TimeRoutes(r, draw);
    std::vector<uint32_t> a = pixels, b(a.size());
    r.reference = Time([&] {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        asm volatile("" : : "r"(b.data()) : "memory");
    });
    r.referenceName = "memcpy";
    Report(r);
}

void FillCase(const std::string& name, Kit::Color color)
{
    if (!Wanted(name)) return;
    Targets t;
    auto draw = [&](Kit::Image* onto) {
        Kit::Graphics g(onto);
        g.SetColor(color);
        g.FillRect(0, 0, kW, kH);
    };
    Result r;
    r.name = name;
    t.TimeRoutes(r, draw);
    std::vector<uint32_t> d = t.background;
    if (color.mAlpha == 255) {
        r.reference = Time([&] {
            std::memset(d.data(), 0x5A, d.size() * 4);
            asm volatile("" : : "r"(d.data()) : "memory");
        });
        r.referenceName = "memset";
    } else {
        pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, d.data(), kW * 4);
        const uint16_t a = uint16_t(color.mAlpha * 257);
        const pixman_color_t c = {uint16_t(color.mRed * color.mAlpha), uint16_t(color.mGreen * color.mAlpha),
                                  uint16_t(color.mBlue * color.mAlpha), a};
        pixman_image_t* solid = pixman_image_create_solid_fill(&c);
        r.reference = Time([&] { pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); });
        r.referenceName = "pixman OVER";
        pixman_image_unref(solid);
        pixman_image_unref(pd);
    }
    Report(r);
}

// Times pixman compositing the premultiplied w x h source s OVER the background (through the
// transform with the bilinear filter when one is given) into dw x dh pixels at (dx, dy), and
// reports the case beside it.
void ReportBesidePixmanOver(Result& r, std::vector<uint32_t> s, int w, int h, const Targets& t,
                            const pixman_transform_t* transform, int dx, int dy, int dw, int dh)
{
    std::vector<uint32_t> d = t.background;
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, s.data(), w * 4);
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, d.data(), kW * 4);
    if (transform) {
        pixman_image_set_transform(ps, transform);
        pixman_image_set_filter(ps, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    r.reference = Time([&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, dx, dy, dw, dh); });
    r.referenceName = "pixman OVER";
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    Report(r);
}

// A 128 x 128 sprite turned by 30 degrees about its centre, bilinear, into a 181 x 181 box.
void RotatedCase(const std::string& name, Kind kind)
{
    if (!Wanted(name)) return;
    Targets t;
    const int n = 128, box = 181;
    const std::vector<uint32_t> pixels = MakePixels(n, n, kind, 1);
    Kit::MemoryImage src;
    src.SetPixels(pixels.data(), n, n, true);
    const double angle = 30.0 * M_PI / 180.0;
    auto draw = [&](Kit::Image* onto) {
        Kit::Graphics g(onto);
        g.SetLinearBlend(true);
        g.DrawImageRotatedF(&src, 100.0f, 100.0f, angle, n / 2.0f, n / 2.0f);
    };
    Result r;
    r.name = name;
    t.TimeRoutes(r, draw);
    // Destination pixel (x, y) of the box samples the source at the inverse turn about the centres.
    pixman_transform_t tr;
    pixman_transform_init_identity(&tr);
    pixman_transform_translate(&tr, nullptr, pixman_double_to_fixed(-box / 2.0), pixman_double_to_fixed(-box / 2.0));
    pixman_transform_rotate(&tr, nullptr, pixman_double_to_fixed(std::cos(angle)),
                            pixman_double_to_fixed(-std::sin(angle)));
    pixman_transform_translate(&tr, nullptr, pixman_double_to_fixed(n / 2.0), pixman_double_to_fixed(n / 2.0));
    ReportBesidePixmanOver(r, benchsupport::Premultiplied(pixels), n, n, t, &tr, 100, 100, box, box);
}

// A landscape as the main menu draws it: 1024 x 634 at y 134, its top 39 rows clear, a hilly skyline
// with a soft edge over the next 157 rows (clear above it, opaque below), the last 438 rows opaque;
// or the same rows cut to w x h (a width of 256 and a height of 200 keep source and destination in
// the processor's cache: the arithmetic's cost without the memory's).
void LandscapeCase(int w, int h)
{
    const std::string name = "alpha blit, landscape rows " + std::to_string(w) + "x" + std::to_string(h);
    if (!Wanted(name)) return;
    Targets t;
    const int top = 134;
    std::vector<uint32_t> pixels = MakePixels(w, h, Kind::Opaque, 1);
    for (int x = 0; x < w; ++x) {
        const int sky = 39 + int(78.0 + 70.0 * std::sin(x * 0.011) + 8.0 * std::sin(x * 0.13));
        for (int y = 0; y < 196; ++y) {
            uint32_t& p = pixels[size_t(y) * size_t(w) + size_t(x)];
            const int d = y - sky;
            const uint32_t a = y < 39 || d < 0 ? 0 : d >= 3 ? 255 : uint32_t(64 + 64 * d);
            p = (a << 24) | (p & 0xFFFFFFu);
        }
    }
    Kit::MemoryImage src;
    src.SetPixels(pixels.data(), w, h, true);
    auto draw = [&](Kit::Image* onto) {
        Kit::Graphics g(onto);
        g.DrawImage(&src, 0, top);
    };
    Result r;
    r.name = name;
    t.TimeRoutes(r, draw);
    ReportBesidePixmanOver(r, benchsupport::Premultiplied(pixels), w, h, t, nullptr, 0, top, w, h);
}

// A picture at x (fractional) and a whole y, bilinear, beside pixman's bilinear OVER of the same
// (premultiplied) pixels.
void FractionalCase(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h, float x)
{
    Targets t;
    Kit::MemoryImage src;
    src.SetPixels(pixels.data(), w, h, true);
    auto draw = [&](Kit::Image* onto) {
        Kit::Graphics g(onto);
        g.DrawImageF(&src, x, 0.0f);
    };
    Result r;
    r.name = name;
    t.TimeRoutes(r, draw);
    pixman_transform_t tr;
    pixman_transform_init_translate(&tr, pixman_double_to_fixed(-x), 0);
    ReportBesidePixmanOver(r, benchsupport::Premultiplied(pixels), w, h, t, &tr, 0, 0,
                           std::min(kW, int(std::ceil(float(w) + x))), h);
}

// An opaque 1400 x 420 picture (the size of the menu's clouds), or w x h: 256 x 64 stays in the
// cache.
void FractionalOpaqueCase(int w, int h)
{
    const std::string name = "fractional x, opaque " + std::to_string(w) + "x" + std::to_string(h);
    if (!Wanted(name)) return;
    FractionalCase(name, MakePixels(w, h, Kind::Opaque, 1), w, h, w > kW ? -187.37f : 10.63f);
}

// The menu's own clouds (res/images/main_clouds.png: soft edges, clear sky between them), as the
// menu draws them: the opaque case leaves out the blend of the edges. Asleep, each draw comes after
// 12 ms asleep, as a full-screen frame comes after the wait for the blank.
void FractionalCloudsCase(bool asleep)
{
    const std::string name = asleep ? "fractional x, clouds after 12 ms asleep" : "fractional x, the menu's clouds";
    if (!Wanted(name)) return;
    const ImageLib::ImagePtr clouds =
        ImageLib::ReadPNGImage((std::filesystem::path(QUORVALE_SOURCE_DIR) / "res/images/main_clouds.png").string());
    if (!clouds) {
        std::fprintf(stderr, "res/images/main_clouds.png does not load\n");
        return;
    }
    gAsleepFirst = asleep;
    FractionalCase(name, clouds->mBits, clouds->mWidth, clouds->mHeight, -187.37f);
    gAsleepFirst = false;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string word = benchsupport::PickedWord(argc, argv);
    if (!word.empty()) gOnly = word.c_str();
    if (!TheDisplay().ok) {
        std::fprintf(stderr, "the display could not be set up\n");
        return 1;
    }
    using Kit::Color;
    const Color white(255, 255, 255, 255);
    for (Kind kind : {Kind::Sprite, Kind::Random}) {
        const std::string data = kind == Kind::Sprite ? ", sprites" : ", random alpha";
        BlitCase("alpha blit onto opaque (OVER)" + data, kind, white, 0, PIXMAN_OP_OVER, 0xFFFF);
        BlitCase("colourised blit, alpha 128 (OVER, mask)" + data, kind, Color(255, 255, 255, 128), 0,
                 PIXMAN_OP_OVER, 0x8080);
        BlitCase("additive blit (ADD)" + data, kind, white, 1, PIXMAN_OP_ADD, 0xFFFF);
        RotatedCase("rotated 30 deg bilinear 128x128" + data, kind);
    }
    // Clear pixels strewn at random: a per-block test of where they fall cannot be predicted here.
    BlitCase("additive blit (ADD), random alpha, 1/4 clear", Kind::Holes, white, 1, PIXMAN_OP_ADD, 0xFFFF);
    BlitCase("opaque blit (vs pixman SRC)", Kind::Opaque, white, 0, PIXMAN_OP_SRC, 0xFFFF);
    OpaqueBlitVsMemcpy();
    LandscapeCase(kW, 634);
    LandscapeCase(256, 200);
    FractionalOpaqueCase(1400, 420);
    FractionalOpaqueCase(256, 64);
    FractionalCloudsCase(false);
    FractionalCloudsCase(true);
    FillCase("fill alpha 128 (OVER solid)", Color(40, 80, 160, 128));
    FillCase("opaque fill (vs memset)", Color(40, 80, 160, 255));

    if (gResults.empty()) benchsupport::NothingMatched("draw", word);
    std::printf("\nmin of the repetitions (ms): memory / screen / per-pixel / reference\n");
    for (const Result& r : gResults)
        std::printf("%-44s %8.4f %8.4f %8.4f %8.4f\n", r.name.c_str(), r.memory.minimum, r.screen.minimum,
                    r.perPixel.minimum, r.reference.minimum);
    std::printf("\nmedian of the thread's CPU time (ms; steadier than wall time on a busy machine): memory / screen "
                "/ per-pixel / reference, and reference / screen\n");
    for (const Result& r : gResults)
        std::printf("%-44s %8.4f %8.4f %8.4f %8.4f %6.2f\n", r.name.c_str(), r.memory.cpu, r.screen.cpu,
                    r.perPixel.cpu, r.reference.cpu, r.reference.cpu / r.screen.cpu);
    std::printf("\nscr x: reference time / screen time (above 1: the screen route is faster). Goals: OVER and "
                "ADD at least 1.0, rotated at least 1.0, opaque blit at least 0.67 of memcpy, opaque fill at least "
                "0.83 of memset.\n");
    return 0;
}
