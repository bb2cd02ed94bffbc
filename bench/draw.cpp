// Software drawing on 1024x768 images: our blits, fills and stretches beside pixman compositing the
// same pixels (OVER, ADD, SRC) and memcpy of the same bytes. Prints MPix/s and the ratio ours/pixman.
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr double kPixels = double(kW) * kH;

enum class Kind
{
    Opaque,     // every pixel alpha 255
    Sprite,     // runs of transparent, opaque and anti-aliased edge pixels
    Translucent // every pixel alpha 128
};

std::vector<uint32_t> MakePixels(int w, int h, Kind kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = rng() & 0xFFFFFF;
            uint32_t a = 255;
            if (kind == Kind::Translucent) {
                a = 128;
            } else if (kind == Kind::Sprite) {
                // Circles of 32 px: inside opaque, a two-pixel soft edge, outside clear.
                int dx = (x % 64) - 32, dy = (y % 64) - 32;
                int d2 = dx * dx + dy * dy;
                a = d2 < 26 * 26   ? 255
                    : d2 < 28 * 28 ? uint32_t(255 - (d2 - 26 * 26) * 255 / (28 * 28 - 26 * 26))
                                   : 0;
            }
            px[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | rgb;
        }
    return px;
}

// pixman wants premultiplied pixels.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t p = px[i], a = p >> 24;
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return out;
}

struct Images
{
    Kit::MemoryImage src, dst;
    Images(Kind srcKind, Kind dstKind, int sw = kW, int sh = kH)
    {
        auto s = MakePixels(sw, sh, srcKind, 1);
        auto d = MakePixels(kW, kH, dstKind, 2);
        src.SetPixels(s.data(), sw, sh, true);
        dst.SetPixels(d.data(), kW, kH, true);
    }
};

struct PixmanImages
{
    std::vector<uint32_t> s, d;
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    PixmanImages(Kind srcKind, Kind dstKind, int sw = kW, int sh = kH)
        : s(Premultiplied(MakePixels(sw, sh, srcKind, 1))), d(Premultiplied(MakePixels(kW, kH, dstKind, 2)))
    {
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, s.data(), sw * 4);
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, d.data(), kW * 4);
    }
    ~PixmanImages()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
};

void SetRate(benchmark::State& state)
{
    state.counters["MPix/s"] =
        benchmark::Counter(kPixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// ---- ours ----

void OursBlit(benchmark::State& state, Kind srcKind, Kind dstKind, Kit::Color color, Kit::DrawMode mode,
              bool palette)
{
    Images im(srcKind, dstKind);
    if (palette) {
        // Limit the source to 256 colours so that it palettises: 16 greys times 16 alphas (the
        // soft edges keep 16 steps; clear and opaque stay as they are).
        std::vector<uint32_t> px(im.src.GetPixels(), im.src.GetPixels() + im.src.PixelCount());
        for (uint32_t& p : px)
            p = ((p >> 28) * 0x11u << 24) | ((p & 0x0F) * 0x111111u);
        im.src.SetPixels(px.data(), kW, kH, true);
        if (!im.src.Palettise()) state.SkipWithError("palettise failed");
    }
    for (auto _ : state) {
        im.dst.Blit(&im.src, 0, 0, Kit::Rect(0, 0, kW, kH), color, mode);
        benchmark::DoNotOptimize(im.dst.mBits);
    }
    SetRate(state);
}

void OursFill(benchmark::State& state)
{
    Images im(Kind::Opaque, Kind::Opaque);
    for (auto _ : state) {
        im.dst.FillRect(Kit::Rect(0, 0, kW, kH), Kit::Color(40, 80, 160, 128), Kit::DRAWMODE_NORMAL);
        benchmark::DoNotOptimize(im.dst.mBits);
    }
    SetRate(state);
}

void OursStretch(benchmark::State& state, bool fast)
{
    Images im(Kind::Sprite, Kind::Opaque, kW / 2, kH / 2);
    for (auto _ : state) {
        im.dst.StretchBlit(&im.src, Kit::Rect(0, 0, kW, kH), Kit::Rect(0, 0, kW / 2, kH / 2),
                           Kit::Rect(0, 0, kW, kH), Kit::Color::White, Kit::DRAWMODE_NORMAL, fast);
        benchmark::DoNotOptimize(im.dst.mBits);
    }
    SetRate(state);
}

// ---- pixman ----

void PixmanComposite(benchmark::State& state, Kind srcKind, Kind dstKind, pixman_op_t op, bool mask)
{
    PixmanImages im(srcKind, dstKind);
    pixman_color_t half = {0x8000, 0x8000, 0x8000, 0x8000};
    pixman_image_t* m = mask ? pixman_image_create_solid_fill(&half) : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(op, im.src, m, im.dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(im.d.data());
    }
    if (m) pixman_image_unref(m);
    SetRate(state);
}

void PixmanFill(benchmark::State& state)
{
    PixmanImages im(Kind::Opaque, Kind::Opaque);
    pixman_color_t c = {0x2800 / 2, 0x5000 / 2, 0xA000 / 2, 0x8000};
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, im.dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(im.d.data());
    }
    pixman_image_unref(solid);
    SetRate(state);
}

void PixmanStretch(benchmark::State& state, pixman_filter_t filter)
{
    PixmanImages im(Kind::Sprite, Kind::Opaque, kW / 2, kH / 2);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(im.src, &t);
    pixman_image_set_filter(im.src, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, im.src, nullptr, im.dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(im.d.data());
    }
    SetRate(state);
}

void Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kW) * kH, 0xFF102030u), b(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// ---- the table ----

struct Row
{
    const char* name;
    const char* ours;
    const char* theirs;
};

const Row kRows[] = {
    {"opaque blit (vs pixman SRC)", "ours/opaque", "pixman/opaque_src"},
    {"opaque blit (vs memcpy)", "ours/opaque", "memcpy"},
    {"alpha blit onto opaque (OVER)", "ours/alpha_opaque_dest", "pixman/alpha_over_opaque"},
    {"alpha blit onto translucent (OVER)", "ours/alpha_translucent_dest", "pixman/alpha_over_translucent"},
    {"colourised blit (OVER, solid mask)", "ours/colourised", "pixman/colourised"},
    {"additive blit (ADD)", "ours/additive", "pixman/additive"},
    {"FillRect alpha 128 (OVER solid)", "ours/fill", "pixman/fill"},
    {"nearest stretch 2x (OVER nearest)", "ours/stretch_nearest", "pixman/stretch_nearest"},
    {"filtered stretch 2x (OVER bilinear)", "ours/stretch_filtered", "pixman/stretch_bilinear"},
    {"palettised blit (OVER)", "ours/palettised", "pixman/alpha_over_opaque"},
};

class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> rates;
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            auto it = r.counters.find("MPix/s");
            if (it == r.counters.end()) continue;
            // With repetitions, the median of the runs stands for the case.
            if (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.str()))
                rates[r.run_name.str()] = it->second.value;
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians.insert(r.run_name.str());
                rates[r.run_name.str()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    using Kit::Color;
    benchmark::RegisterBenchmark("ours/opaque", OursBlit, Kind::Opaque, Kind::Opaque, Color::White, 0, false);
    benchmark::RegisterBenchmark("ours/alpha_opaque_dest", OursBlit, Kind::Sprite, Kind::Opaque, Color::White,
                                 0, false);
    benchmark::RegisterBenchmark("ours/alpha_translucent_dest", OursBlit, Kind::Sprite, Kind::Translucent,
                                 Color::White, 0, false);
    benchmark::RegisterBenchmark("ours/colourised", OursBlit, Kind::Sprite, Kind::Opaque,
                                 Color(128, 128, 128, 128), 0, false);
    benchmark::RegisterBenchmark("ours/additive", OursBlit, Kind::Sprite, Kind::Opaque, Color::White, 1,
                                 false);
    benchmark::RegisterBenchmark("ours/fill", OursFill);
    benchmark::RegisterBenchmark("ours/stretch_nearest", OursStretch, true);
    benchmark::RegisterBenchmark("ours/stretch_filtered", OursStretch, false);
    benchmark::RegisterBenchmark("ours/palettised", OursBlit, Kind::Sprite, Kind::Opaque, Color::White, 0,
                                 true);
    benchmark::RegisterBenchmark("pixman/opaque_src", PixmanComposite, Kind::Opaque, Kind::Opaque,
                                 PIXMAN_OP_SRC, false);
    benchmark::RegisterBenchmark("pixman/alpha_over_opaque", PixmanComposite, Kind::Sprite, Kind::Opaque,
                                 PIXMAN_OP_OVER, false);
    benchmark::RegisterBenchmark("pixman/alpha_over_translucent", PixmanComposite, Kind::Sprite,
                                 Kind::Translucent, PIXMAN_OP_OVER, false);
    benchmark::RegisterBenchmark("pixman/colourised", PixmanComposite, Kind::Sprite, Kind::Opaque,
                                 PIXMAN_OP_OVER, true);
    benchmark::RegisterBenchmark("pixman/additive", PixmanComposite, Kind::Sprite, Kind::Opaque,
                                 PIXMAN_OP_ADD, false);
    benchmark::RegisterBenchmark("pixman/fill", PixmanFill);
    benchmark::RegisterBenchmark("pixman/stretch_nearest", PixmanStretch, PIXMAN_FILTER_NEAREST);
    benchmark::RegisterBenchmark("pixman/stretch_bilinear", PixmanStretch, PIXMAN_FILTER_BILINEAR);
    benchmark::RegisterBenchmark("memcpy", Memcpy);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\nvector level %d (0 scalar, 1 SSE2, 2 AVX2), %dx%d\n", Kit::detail::GetVectorLevel(), kW,
                kH);
    std::printf("%-38s %12s %12s %8s\n", "case", "ours MPix/s", "ref MPix/s", "ratio");
    for (const Row& row : kRows) {
        auto o = collector.rates.find(row.ours), t = collector.rates.find(row.theirs);
        if (o == collector.rates.end() || t == collector.rates.end()) continue;
        std::printf("%-38s %12.0f %12.0f %8.2f\n", row.name, o->second, t->second, o->second / t->second);
    }
    benchmark::Shutdown();
    return 0;
}
