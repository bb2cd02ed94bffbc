// Software triangle rasteriser beside pixman: a 256 x 256 texture drawn rotated and scaled onto a
// 1024 x 768 target (point-sampled opaque, point-sampled with alpha, filtered with alpha; 32-bit and
// 565 targets), each against pixman's transformed OVER composite of the same image at the same angle.
// Then the rotated blit of a 128 x 128 sprite (its own bilinear routine) beside pixman's transformed
// OVER composite of the same sprite, nearest and bilinear. Last, the main menu's skewed pictures (two
// spruces and a hat, about 60 % of their texels clear) drawn through Graphics::DrawImageSkewed onto a
// 32-bit 8-8-8 target as the screen is, beside pixman's nearest OVER composite through the same skew.
#include "bench/BenchMain.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/TriangleRaster.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Kit;

namespace {

constexpr int kTargetW = 1024, kTargetH = 768, kTex = 256;
constexpr double kAngle = 0.5235987755982988; // 30 degrees
constexpr double kScale = 2.0;
// The pixels the drawn quad covers, the figure both sides are measured by.
constexpr double kQuadPixels = kTex * kScale * kTex * kScale;

std::vector<uint32_t> MakeTexture(bool withAlpha)
{
    std::vector<uint32_t> t(kTex * kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const uint32_t a = withAlpha ? static_cast<uint32_t>((x + y) & 0xFF) : 0xFFu;
            t[y * kTex + x] = (a << 24) | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x40u;
        }
    return t;
}

// The quad as a strip: corners (-128, -128) .. (128, 128) scaled, rotated and centred on the target.
std::vector<TriangleVertex> Quad()
{
    const double c = std::cos(kAngle), s = std::sin(kAngle), h = kTex / 2.0;
    const double corners[4][4] = {{-h, -h, 0, 0}, {h, -h, 1, 0}, {-h, h, 0, 1}, {h, h, 1, 1}};
    std::vector<TriangleVertex> v(4);
    for (int i = 0; i < 4; ++i) {
        const double px = corners[i][0] * kScale, py = corners[i][1] * kScale;
        v[i].x = static_cast<float>(px * c + py * s + kTargetW / 2.0 - 0.5);
        v[i].y = static_cast<float>(-px * s + py * c + kTargetH / 2.0 - 0.5);
        v[i].u = static_cast<float>(corners[i][2]);
        v[i].v = static_cast<float>(corners[i][3]);
    }
    return v;
}

enum Kind
{
    kT,   // opaque texture, point-sampled
    kTA,  // texture with alpha, point-sampled
    kTAL, // filtered (always through the texture-alpha routines)
};

void Ours(benchmark::State& state, Kind kind, int32_t tag)
{
    InitTriangleFillTable();
    const auto texels = MakeTexture(kind != kT);
    const TriangleTexture tex{texels.data(), kTex, kTex, false, kind != kT};
    const auto quad = Quad();
    const bool is16 = tag == 0x565;
    std::vector<uint32_t> dst32(kTargetW * kTargetH, 0xFF202020u);
    std::vector<uint16_t> dst16(kTargetW * kTargetH, 0x2104);
    void* pixels = is16 ? static_cast<void*>(dst16.data()) : static_cast<void*>(dst32.data());
    const uint32_t pitch = kTargetW * (is16 ? 2 : 4);
    for (auto _ : state) {
        DrawTriangleStrip(quad.data(), 4, &tex, TriangleFillColor{}, 0, 0, kTargetW, kTargetH, pixels, pitch, tag,
                          kind == kTAL, false);
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(kQuadPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void Pixman(benchmark::State& state, Kind kind, bool is16)
{
    auto texels = MakeTexture(kind != kT);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTex, kTex, texels.data(), kTex * 4);
    std::vector<uint32_t> dst32(kTargetW * kTargetH, 0xFF202020u);
    std::vector<uint16_t> dst16(kTargetW * kTargetH, 0x2104);
    pixman_image_t* dst = is16 ? pixman_image_create_bits(PIXMAN_r5g6b5, kTargetW, kTargetH,
                                                          reinterpret_cast<uint32_t*>(dst16.data()), kTargetW * 2)
                               : pixman_image_create_bits(PIXMAN_a8r8g8b8, kTargetW, kTargetH, dst32.data(), kTargetW * 4);
    // Destination to source: the inverse of scale, rotate and centre.
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -kTex / 2.0, -kTex / 2.0);
    pixman_f_transform_scale(&f, nullptr, kScale, kScale);
    pixman_f_transform_rotate(&f, nullptr, std::cos(-kAngle), std::sin(-kAngle));
    pixman_f_transform_translate(&f, nullptr, kTargetW / 2.0, kTargetH / 2.0);
    pixman_f_transform inv;
    pixman_f_transform_invert(&inv, &f);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &inv);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, kind == kTAL ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    // The bounding box of the rotated quad.
    const double half = kTex * kScale / 2.0 * (std::cos(kAngle) + std::sin(kAngle));
    const int x0 = static_cast<int>(kTargetW / 2.0 - half), y0 = static_cast<int>(kTargetH / 2.0 - half);
    const int w = static_cast<int>(2 * half) + 1, h = static_cast<int>(2 * half) + 1;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, w, h);
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(kQuadPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// ---- the rotated blit ----

constexpr int kSprite = 128;
constexpr double kSpritePixels = double(kSprite) * kSprite;

// A disc with a two-pixel soft edge on a clear background, colours varying across it.
std::vector<uint32_t> MakeSprite()
{
    std::vector<uint32_t> px(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const int dx = x - kSprite / 2, dy = y - kSprite / 2, d2 = dx * dx + dy * dy;
            const uint32_t a = d2 < 60 * 60 ? 255u : d2 < 62 * 62 ? uint32_t(255 - (d2 - 3600) * 255 / 244) : 0u;
            px[size_t(y) * kSprite + size_t(x)] = (a << 24) | (uint32_t(x * 2) << 16) | (uint32_t(y * 2) << 8) | 0x80u;
        }
    return px;
}

void OursRotated(benchmark::State& state)
{
    const auto px = MakeSprite();
    MemoryImage sprite, target;
    sprite.SetPixels(px.data(), kSprite, kSprite, true);
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH, 0xFF202020u);
    target.SetPixels(background.data(), kTargetW, kTargetH, true);
    const Rect clip(0, 0, kTargetW, kTargetH);
    const float x = kTargetW / 2.0f - kSprite / 2.0f, y = kTargetH / 2.0f - kSprite / 2.0f;
    for (auto _ : state) {
        target.BlitRotated(&sprite, x, y, Rect(0, 0, kSprite, kSprite), clip, Color::White, DRAWMODE_NORMAL, kAngle,
                           kSprite / 2.0f, kSprite / 2.0f);
        benchmark::DoNotOptimize(target.mBits);
    }
    state.counters["MPix/s"] = benchmark::Counter(kSpritePixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void PixmanRotated(benchmark::State& state, pixman_filter_t filter)
{
    // pixman wants premultiplied pixels.
    auto px = MakeSprite();
    for (uint32_t& p : px) {
        const uint32_t a = p >> 24;
        p = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
            ((p & 0xFF) * a / 255);
    }
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH, 0xFF202020u);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, px.data(), kSprite * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kTargetW, kTargetH, background.data(), kTargetW * 4);
    // Destination to source: about the target's centre, by the angle, onto the sprite's centre.
    pixman_f_transform f;
    pixman_f_transform_init_translate(&f, -kTargetW / 2.0, -kTargetH / 2.0);
    pixman_f_transform_rotate(&f, nullptr, std::cos(kAngle), std::sin(kAngle));
    pixman_f_transform_translate(&f, nullptr, kSprite / 2.0, kSprite / 2.0);
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    const double half = kSprite / 2.0 * (std::cos(kAngle) + std::sin(kAngle));
    const int x0 = static_cast<int>(kTargetW / 2.0 - half), y0 = static_cast<int>(kTargetH / 2.0 - half);
    const int size = static_cast<int>(2 * half) + 1;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, size, size);
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(kSpritePixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// ---- the menu's skewed pictures ----

struct Skewed
{
    int w, h;
    float x, y, skew;
};
// The spruces' and the hat's sizes, each swayed a few pixels at the top.
constexpr Skewed kSkewed[] = {{140, 300, 120.0f, 300.0f, 6.5f}, {110, 230, 700.0f, 380.0f, -4.25f},
                              {120, 90, 450.0f, 560.0f, 3.75f}};
constexpr double kSkewedPixels = 140.0 * 300 + 110.0 * 230 + 120.0 * 90;

// A cone on a clear background: each row's middle 80 % x row / height opaque (about 40 % of the texels),
// its edge texels half clear, colours varying across it.
std::vector<uint32_t> MakeCone(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const double half = 0.4 * w * (y + 1) / h;
        for (int x = 0; x < w; ++x) {
            const double d = std::abs(x + 0.5 - w / 2.0);
            const uint32_t a = d < half - 1 ? 255u : d < half ? 128u : 0u;
            px[size_t(y) * size_t(w) + size_t(x)] =
                (a << 24) | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | 0x30u;
        }
    }
    return px;
}

void OursSkewed(benchmark::State& state)
{
    InitTriangleFillTable();
    std::vector<std::vector<uint32_t>> texels;
    std::vector<MemoryImage> pictures(3);
    for (int i = 0; i < 3; ++i) {
        texels.push_back(MakeCone(kSkewed[i].w, kSkewed[i].h));
        pictures[size_t(i)].SetPixels(texels.back().data(), kSkewed[i].w, kSkewed[i].h, true);
    }
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH, 0xFF305020u);
    MemoryImage screen;
    screen.SetPixels(background.data(), kTargetW, kTargetH, true);
    // Drawn as onto the screen: no destination alpha.
    screen.mForcedMode = true;
    screen.mHasTrans = screen.mHasAlpha = false;
    Graphics g(&screen);
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i)
            g.DrawImageSkewed(&pictures[size_t(i)], kSkewed[i].x, kSkewed[i].y, kSkewed[i].skew,
                              float(kSkewed[i].h));
        benchmark::DoNotOptimize(screen.mBits);
    }
    state.counters["MPix/s"] = benchmark::Counter(kSkewedPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void PixmanSkewed(benchmark::State& state)
{
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH, 0xFF305020u);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kTargetW, kTargetH, background.data(), kTargetW * 4);
    std::vector<std::vector<uint32_t>> texels;
    pixman_image_t* src[3];
    for (int i = 0; i < 3; ++i) {
        const Skewed& k = kSkewed[i];
        texels.push_back(MakeCone(k.w, k.h));
        for (uint32_t& p : texels.back()) { // premultiplied, as pixman wants
            const uint32_t a = p >> 24;
            p = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) | ((((p >> 8) & 0xFF) * a / 255) << 8) |
                ((p & 0xFF) * a / 255);
        }
        src[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, k.w, k.h, texels.back().data(), k.w * 4);
        // Destination to source: the top row moved right by the skew, the bottom row kept.
        pixman_f_transform f;
        pixman_f_transform_init_identity(&f);
        f.m[0][1] = k.skew / k.h;
        f.m[0][2] = -k.x - k.skew - k.skew * k.y / k.h;
        f.m[1][2] = -k.y;
        pixman_transform t;
        pixman_transform_from_pixman_f_transform(&t, &f);
        pixman_image_set_transform(src[i], &t);
        pixman_image_set_filter(src[i], PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const Skewed& k = kSkewed[i];
            const int x0 = int(k.x + std::min(k.skew, 0.0f)), y0 = int(k.y);
            const int w = k.w + int(std::ceil(std::abs(k.skew))) + 1;
            pixman_image_composite32(PIXMAN_OP_OVER, src[i], nullptr, dst, x0, y0, 0, 0, x0, y0, w, k.h);
        }
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(kSkewedPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    for (pixman_image_t* s : src) pixman_image_unref(s);
    pixman_image_unref(dst);
}

BENCHMARK_CAPTURE(Ours, T_8888, kT, 0x8888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, T_8888, kT, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, TA_8888, kTA, 0x8888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, TA_8888, kTA, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, TAL_8888, kTAL, 0x8888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, TAL_8888, kTAL, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, T_565, kT, 0x565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, T_565, kT, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, TA_565, kTA, 0x565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, TA_565, kTA, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, TAL_565, kTAL, 0x565)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pixman, TAL_565, kTAL, true)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRotated)->Name("Ours/BlitRotated");
BENCHMARK_CAPTURE(PixmanRotated, NEAREST, PIXMAN_FILTER_NEAREST)->Name("Pixman/BlitRotated_NEAREST");
BENCHMARK_CAPTURE(PixmanRotated, BILINEAR, PIXMAN_FILTER_BILINEAR)->Name("Pixman/BlitRotated_BILINEAR");
BENCHMARK(OursSkewed)->Name("Ours/SkewedMenu");
BENCHMARK(PixmanSkewed)->Name("Pixman/SkewedMenu");

// Collects MPix/s per case so the table at the end can set ours beside pixman.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::map<std::string, double>> figures; // case -> side -> MPix/s
    std::set<std::string> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos) continue;
            const auto it = r.counters.find("MPix/s");
            if (it == r.counters.end()) continue;
            // With repetitions, the median of the runs stands for the case.
            const std::string runName = r.run_name.str();
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Iteration && medians.count(runName)) continue;
            if (r.run_type != Run::RT_Iteration && !median) continue;
            if (median) medians.insert(runName);
            const auto cut = runName.find('/');
            figures[runName.substr(cut + 1)][runName.substr(0, cut)] = it->second;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Initialize(&argc, argv);
    TableReporter reporter;
    benchsupport::RunSpecified(&reporter, argv);
    std::printf("\n%-16s %12s %12s %8s\n", "case", "ours MPix/s", "pixman", "ratio");
    for (const auto& [name, sides] : reporter.figures) {
        const auto ours = sides.find("Ours"), pix = sides.find("Pixman");
        if (ours == sides.end() || pix == sides.end()) continue;
        std::printf("%-16s %12.1f %12.1f %8.2f\n", name.c_str(), ours->second, pix->second, ours->second / pix->second);
    }
    // The rotated blit has one routine of ours beside two filters of pixman.
    const auto rotated = reporter.figures.find("BlitRotated");
    for (const char* filter : {"NEAREST", "BILINEAR"}) {
        const auto pix = reporter.figures.find(std::string("BlitRotated_") + filter);
        if (rotated == reporter.figures.end() || pix == reporter.figures.end()) continue;
        const auto ours = rotated->second.find("Ours"), theirs = pix->second.find("Pixman");
        if (ours == rotated->second.end() || theirs == pix->second.end()) continue;
        std::printf("%-16s %12.1f %12.1f %8.2f\n", (std::string("BlitRotated/") + filter).c_str(), ours->second,
                    theirs->second, ours->second / theirs->second);
    }
    benchmark::Shutdown();
    return 0;
}
