// The row routines of 32-bit surfaces against the per-pixel routines they replace: random images
// drawn both ways through every draw mode, colour, clip and alignment must give the same pixels;
// skewed pictures on the screen image alike at every vector level; and the blend arithmetic itself,
// pinned by hand-computed pixels.
#include "appframework/DisplayTestSupport.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <array>
#include <functional>
#include <random>

namespace {

using displaytest::DisplayFixture;
using displaytest::MakeFilled;
using displaytest::MakeImage;
using displaytest::SurfacePixel;

// Random pixels with runs of clear, opaque and partial alpha (runs of 1 to 40 pixels).
std::vector<uint32_t> RandomPixels(std::mt19937& rng, int w, int h, bool partial, bool clear)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFFu), runLength(1, 40), kind(0, 2), alpha(1, 254);
    size_t i = 0;
    while (i < pixels.size()) {
        const uint32_t k = kind(rng);
        const size_t n = std::min<size_t>(runLength(rng), pixels.size() - i);
        for (size_t j = 0; j < n; ++j, ++i) {
            uint32_t a = 255;
            if (k == 0 && clear) a = 0;
            if (k == 2 && partial) a = alpha(rng);
            pixels[i] = (a << 24) | any(rng);
        }
    }
    return pixels;
}

// Rows of one kind each, in turn: clear, opaque, mixed (as RandomPixels), opaque but for partial
// pixels in the first four columns, clear but for two opaque columns at the right end.
std::vector<uint32_t> WholeRowPixels(std::mt19937& rng, int w, int h)
{
    std::vector<uint32_t> pixels = RandomPixels(rng, w, h, true, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = pixels[size_t(y) * size_t(w) + size_t(x)];
            const uint32_t rgb = p & 0xFFFFFFu;
            switch (y % 5) {
            case 0: p = rgb; break;
            case 1: p = 0xFF000000u | rgb; break;
            case 2: break;
            case 3: p = (x < 4 ? 0x80000000u : 0xFF000000u) | rgb; break;
            default: p = (x >= w - 2 ? 0xFF000000u : 0u) | rgb; break;
            }
        }
    return pixels;
}

// Every pixel of a surface as stored.
std::vector<uint32_t> SurfaceWords(Kit::DDImage& image)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            out.push_back(SurfacePixel(image.mSurface, x, y));
    return out;
}

enum class Op { Blit, BlitMirrored, Fill, Rotated, Shifted, ShiftedAcross, ShiftedDown };

struct Case
{
    const char* name;
    Op op;
    Kit::DrawMode mode;
    Kit::Color color;
    bool partial; // the source has partial alpha
    bool clear;   // the source has clear pixels
    bool palette; // the source is palettised
    bool wholeRows = false; // the source's rows are clear, opaque or mixed (WholeRowPixels)
};

const Case kCases[] = {
    {"blend white", Op::Blit, 0, Kit::Color(255, 255, 255, 255), true, true, false},
    {"blend white, palette", Op::Blit, 0, Kit::Color(255, 255, 255, 255), true, true, true},
    {"blend grey tint", Op::Blit, 0, Kit::Color(128, 128, 128, 200), true, true, false},
    {"blend colour tint", Op::Blit, 0, Kit::Color(250, 120, 30, 25), true, true, false},
    {"blend opaque colour", Op::Blit, 0, Kit::Color(200, 90, 255, 255), true, true, false},
    {"opaque copy", Op::Blit, 0, Kit::Color(255, 255, 255, 255), false, false, false},
    {"keyed copy", Op::Blit, 0, Kit::Color(255, 255, 255, 255), false, true, false},
    {"keyed copy, palette", Op::Blit, 0, Kit::Color(255, 255, 255, 255), false, true, true},
    {"additive white", Op::Blit, 1, Kit::Color(255, 255, 255, 255), true, true, false},
    {"additive opaque source", Op::Blit, 1, Kit::Color(255, 255, 255, 255), false, true, false},
    {"additive tint", Op::Blit, 1, Kit::Color(40, 200, 255, 180), true, true, false},
    {"mirrored blend", Op::BlitMirrored, 0, Kit::Color(255, 255, 255, 255), true, true, false},
    {"mirrored tint", Op::BlitMirrored, 0, Kit::Color(90, 90, 220, 140), true, true, true},
    {"mirrored additive", Op::BlitMirrored, 1, Kit::Color(255, 255, 255, 255), true, true, false},
    {"rotated bilinear", Op::Rotated, 0, Kit::Color(255, 255, 255, 255), true, true, false},
    {"rotated bilinear, opaque source", Op::Rotated, 0, Kit::Color(255, 255, 255, 255), false, false, false},
    {"fractional position", Op::Shifted, 0, Kit::Color(255, 255, 255, 255), true, true, false},
    {"fractional position, opaque source", Op::Shifted, 0, Kit::Color(255, 255, 255, 255), false, false, false},
    {"fractional x, whole y", Op::ShiftedAcross, 0, Kit::Color(255, 255, 255, 255), true, true, false},
    {"fractional x, whole y, opaque source", Op::ShiftedAcross, 0, Kit::Color(255, 255, 255, 255), false, false,
     false},
    {"whole x, fractional y, opaque source", Op::ShiftedDown, 0, Kit::Color(255, 255, 255, 255), false, false,
     false},
    {"blend white, clear and opaque rows", Op::Blit, 0, Kit::Color(255, 255, 255, 255), true, true, false, true},
    {"blend white, clear and opaque rows, palette", Op::Blit, 0, Kit::Color(255, 255, 255, 255), true, true, true,
     true},
    {"mirrored blend, clear and opaque rows", Op::BlitMirrored, 0, Kit::Color(255, 255, 255, 255), true, true,
     false, true},
    {"blend tint, clear and opaque rows", Op::Blit, 0, Kit::Color(128, 128, 128, 200), true, true, false, true},
    {"half-black fill", Op::Fill, 0, Kit::Color(0, 0, 0, 128), false, false, false},
    {"opaque fill", Op::Fill, 0, Kit::Color(17, 200, 99, 255), false, false, false},
    {"translucent fill", Op::Fill, 0, Kit::Color(250, 10, 128, 77), false, false, false},
    {"fill alpha 0", Op::Fill, 0, Kit::Color(250, 10, 128, 0), false, false, false},
};

// Places and clips: the source's left edge, the destination's, and the clip rectangle (x, y, w, h).
struct Place
{
    int srcX, dstX, dstY;
    Kit::Rect clip;
};

const Place kPlaces[] = {
    {0, 0, 0, Kit::Rect(0, 0, 64, 48)},  {3, 5, 1, Kit::Rect(0, 0, 64, 48)},
    {7, 1, 2, Kit::Rect(2, 3, 37, 20)},  {1, -9, -4, Kit::Rect(0, 0, 64, 48)},
    {5, 50, 30, Kit::Rect(0, 0, 64, 48)}, {2, 9, 6, Kit::Rect(11, 7, 1, 30)},
};

TEST(SurfaceRoute, RowRoutinesMatchThePerPixelRoutinesOnRandomImages)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    const int maxLevel = Kit::detail::GetMaxVectorLevel();
    std::mt19937 rng(7);
    for (int level = 0; level <= maxLevel; ++level) {
        Kit::detail::SetVectorLevel(level);
        for (const Case& c : kCases) {
            for (const Place& place : kPlaces) {
                const int sw = 41, sh = 23;
                const std::vector<uint32_t> background = RandomPixels(rng, 64, 48, false, false);
                auto rows = MakeImage(display, 64, 48, background);
                auto reference = MakeImage(display, 64, 48, background);
                ASSERT_TRUE(rows->CreateSurface());
                ASSERT_TRUE(reference->CreateSurface());
                reference->mPerPixelRoutines = true;
                std::vector<uint32_t> pixels =
                    c.wholeRows ? WholeRowPixels(rng, sw, sh) : RandomPixels(rng, sw, sh, c.partial, c.clear);
                if (c.palette)
                    for (uint32_t& p : pixels) // 16 alphas times 16 greys: it palettises
                        p = ((p >> 28) * 0x11u << 24) | ((p & 0x0F) * 0x111111u);
                auto source = MakeImage(display, sw, sh, pixels);
                if (c.palette) {
                    ASSERT_TRUE(source->Palettise()) << c.name;
                }
                const std::vector<uint32_t> before = SurfaceWords(*reference);
                for (Kit::DDImage* target : {rows.get(), reference.get()}) {
                    Kit::Graphics g(target);
                    g.SetClipRect(place.clip);
                    g.SetColor(c.color);
                    g.SetColorizeImages(true);
                    g.SetDrawMode(c.mode);
                    const Kit::Rect src(place.srcX, 1, sw - place.srcX, sh - 1);
                    if (c.op == Op::Blit)
                        g.DrawImageRect(source.get(), place.dstX, place.dstY, src);
                    else if (c.op == Op::BlitMirrored)
                        g.DrawImageMirror(source.get(), place.dstX, place.dstY, src);
                    else if (c.op == Op::Shifted)
                        g.DrawImageFRect(source.get(), float(place.dstX) + 0.3f, float(place.dstY) + 0.6f, src);
                    else if (c.op == Op::ShiftedAcross)
                        g.DrawImageFRect(source.get(), float(place.dstX) + 0.8f, float(place.dstY), src);
                    else if (c.op == Op::ShiftedDown)
                        g.DrawImageFRect(source.get(), float(place.dstX), float(place.dstY) + 0.45f, src);
                    else if (c.op == Op::Rotated)
                        g.DrawImageRotatedF(source.get(), float(place.dstX) + 0.3f, float(place.dstY) + 0.6f,
                                            0.52 + 0.4 * place.srcX, 10.0f, 7.0f, &src);
                    else
                        g.FillRect(place.dstX, place.dstY, 33, 17);
                }
                const std::vector<uint32_t> got = SurfaceWords(*rows), want = SurfaceWords(*reference);
                ASSERT_EQ(got.size(), want.size());
                int wrong = 0;
                for (size_t i = 0; i < got.size() && wrong < 3; ++i)
                    if (got[i] != want[i]) {
                        ++wrong;
                        ADD_FAILURE() << c.name << ", vector level " << level << ", source x " << place.srcX
                                      << ", at " << (i % 64) << "," << (i / 64) << ": " << std::hex << got[i]
                                      << " instead of " << want[i];
                    }
                if (c.color.mAlpha != 0) {
                    EXPECT_NE(want, before) << c.name << ": the case drew nothing";
                }
            }
        }
    }
    Kit::detail::SetVectorLevel(maxLevel);
}

// Each kernel, every vector level, row lengths 0 to 40, against its scalar form.
TEST(SurfaceRoute, VectorKernelsMatchTheirScalarFormsAtEveryLength)
{
    std::mt19937 rng(3);
    const int maxLevel = Kit::detail::GetMaxVectorLevel();
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFFFFu);
    for (int n = 0; n <= 40; ++n) {
        // Premultiplied source words, as the display makes them.
        std::vector<uint32_t> src(size_t(n) + 1), dst(size_t(n) + 1);
        for (int i = 0; i <= n; ++i) {
            const uint32_t p = any(rng);
            const uint32_t a = (i % 5 == 0) ? 0 : (i % 7 == 0) ? 255 : p >> 24;
            uint32_t word = a << 24;
            for (int s = 0; s < 24; s += 8)
                word |= (((((p >> s) & 0xFF) * (a + 1)) >> 8) & 0xFF) << s;
            src[size_t(i)] = word;
            dst[size_t(i)] = any(rng);
        }
        for (int level = 1; level <= maxLevel; ++level) {
            auto check = [&](const char* name, auto scalar, auto vector) {
                std::vector<uint32_t> a = dst, b = dst;
                Kit::detail::SetVectorLevel(level);
                vector(b.data());
                scalar(a.data());
                EXPECT_EQ(a, b) << name << " n=" << n << " level " << level;
            };
            const uint32_t* s = src.data();
            check("blend", [&](uint32_t* d) { Kit::detail::SurfaceBlendRowScalar(d + 1, s + 1, n); },
                  [&](uint32_t* d) { Kit::detail::SurfaceBlendRow(d + 1, s + 1, n); });
            // Straight words of every alpha (the kernel makes them premultiplied).
            check("premultiply", [&](uint32_t* d) { Kit::detail::SurfacePremultiplyRowScalar(d, n); },
                  [&](uint32_t* d) { Kit::detail::SurfacePremultiplyRow(d, n); });
            check("keyed", [&](uint32_t* d) { Kit::detail::SurfaceCopyKeyedRowScalar(d, s, n); },
                  [&](uint32_t* d) { Kit::detail::SurfaceCopyKeyedRow(d, s, n); });
            for (uint32_t alpha : {0u, 1u, 25u, 64u, 128u, 191u, 192u, 254u, 255u}) {
                check("tint", [&](uint32_t* d) { Kit::detail::SurfaceBlendRowColorScalar(d, s, n, 200, 7, 99, alpha); },
                      [&](uint32_t* d) { Kit::detail::SurfaceBlendRowColor(d, s, n, 200, 7, 99, alpha); });
                check("grey", [&](uint32_t* d) { Kit::detail::SurfaceBlendRowColorScalar(d, s, n, 60, 60, 60, alpha); },
                      [&](uint32_t* d) { Kit::detail::SurfaceBlendRowColor(d, s, n, 60, 60, 60, alpha); });
                check("fill", [&](uint32_t* d) { Kit::detail::SurfaceFillBlendRowScalar(d, n, 0x00304050u, 256 - alpha); },
                      [&](uint32_t* d) { Kit::detail::SurfaceFillBlendRow(d, n, 0x00304050u, 256 - alpha); });
            }
            // Rotated rows: a 64 x 64 source, steps forward and backward, and unturned at a fraction,
            // at a fraction across only, down only, and at a whole pixel, every sample inside it. The
            // source has blocks of clear, opaque and random words, 16 wide and 4 high, so that the
            // samples of eight neighbours may all be clear.
            std::vector<uint32_t> image(64 * 64);
            for (size_t i = 0; i < image.size(); ++i) {
                const uint32_t p = any(rng), block = uint32_t((i % 64) / 16 + (i / 64) / 4) % 3;
                image[i] = block == 0 ? p & 0x00FFFFFFu : block == 1 ? p | 0xFF000000u : p;
            }
            for (const std::array<int32_t, 4>& step :
                 {std::array<int32_t, 4>{2 * 65536 + 32768, 3 * 65536 + 16384, 58982, 32768},
                  std::array<int32_t, 4>{60 * 65536 + 1234, 50 * 65536 + 999, -72089, -29000},
                  std::array<int32_t, 4>{5 * 65536 + 40000, 7 * 65536 + 12345, 65536, 0},
                  std::array<int32_t, 4>{1 * 65536 + 52429, 8 * 65536, 65536, 0},
                  std::array<int32_t, 4>{7 * 65536, 9 * 65536 + 65535, 65536, 0},
                  std::array<int32_t, 4>{3 * 65536, 2 * 65536, 65536, 0}}) {
                const int32_t u = step[0], v = step[1], du = step[2], dv = step[3];
                check("rotate", [&](uint32_t* d) { Kit::detail::SurfaceRotateRowScalar(d, n, image.data(), 64, u, v, du, dv); },
                      [&](uint32_t* d) { Kit::detail::SurfaceRotateRow(d, n, image.data(), 64, u, v, du, dv); });
                if (du == 65536 && dv == 0)
                    check("shift", [&](uint32_t* d) { Kit::detail::SurfaceRotateRowScalar(d, n, image.data(), 64, u, v, du, dv); },
                          [&](uint32_t* d) { Kit::detail::SurfaceShiftRowScalar(d, n, image.data(), 64, u, v); });
            }
            // Unturned rows over an opaque source at fractions from none to almost one, across and down:
            // the samples of every eight pixels are all opaque.
            std::vector<uint32_t> opaque(64 * 64);
            for (uint32_t& p : opaque)
                p = any(rng) | 0xFF000000u;
            for (int32_t fu : {0, 1, 2, 16384, 32768, 32769, 52429, 65534, 65535})
                for (int32_t fv : {0, 1, 30000, 65535}) {
                    const int32_t u = 3 * 65536 + fu, v = 5 * 65536 + fv;
                    check("opaque shift", [&](uint32_t* d) { Kit::detail::SurfaceRotateRowScalar(d, n, opaque.data(), 64, u, v, 65536, 0); },
                          [&](uint32_t* d) { Kit::detail::SurfaceRotateRow(d, n, opaque.data(), 64, u, v, 65536, 0); });
                }
            for (bool white : {true, false})
                check("add", [&](uint32_t* d) { Kit::detail::SurfaceAddRowScalar(d, s, n, white, 255, 128, 3); },
                      [&](uint32_t* d) { Kit::detail::SurfaceAddRow(d, s, n, white, 255, 128, 3); });
        }
    }
    Kit::detail::SetVectorLevel(maxLevel);
}

// A picture drawn onto the surface, then changed in each of the ways a picture's pixels change, then
// drawn again: the second draw shows the new pixels (an opaque pixel copied, a clear one leaving
// the surface as it was), and the same pixels as the per-pixel routines. The picture's rows swap
// between clear, opaque and mixed, so that what was learnt of its rows at the first draw no longer
// holds.
TEST(SurfaceRoute, APictureChangedAfterADrawIsDrawnWithItsNewPixels)
{
    constexpr int kW = 24, kH = 10;
    // Row y of the first picture is clear (y % 3 == 0), opaque (1) or half transparent (2); the
    // second has opaque rows where the first has clear ones and the other way round.
    auto picture = [](bool second) {
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int kind = y % 3;
                if (second && kind != 2) kind = 1 - kind;
                const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : (x % 2 ? 0x80u : 255u);
                pixels[size_t(y) * kW + size_t(x)] = (alpha << 24) | ((second ? 0x2040C0u : 0xC08020u) + uint32_t(x));
            }
        return pixels;
    };
    const std::vector<uint32_t> first = picture(false), second = picture(true);
    struct Change
    {
        const char* name;
        std::function<void(Kit::DDImage&)> apply;
    };
    const Change changes[] = {
        {"SetPixels", [&](Kit::DDImage& p) { p.SetPixels(second.data(), kW, kH, true); }},
        {"written through GetPixels",
         [&](Kit::DDImage& p) {
             std::copy(second.begin(), second.end(), p.GetPixels());
             p.MarkPixelsChanged();
         }},
        {"drawn into",
         [&](Kit::DDImage& p) {
             Kit::MemoryImage art;
             art.SetPixels(second.data(), kW, kH, true);
             p.ClearPixels();
             Kit::Graphics g(&p);
             g.DrawImage(&art, 0, 0);
         }},
        {"palettised, then set",
         [&](Kit::DDImage& p) {
             ASSERT_TRUE(p.Palettise());
             p.SetPixels(second.data(), kW, kH, true);
         }},
        {"set, then palettised",
         [&](Kit::DDImage& p) {
             p.SetPixels(second.data(), kW, kH, true);
             ASSERT_TRUE(p.Palettise());
         }},
    };
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    const uint32_t background = 0xFF506070u;
    for (const Change& change : changes) {
        auto source = MakeImage(display, kW, kH, first);
        std::unique_ptr<Kit::DDImage> targets[2];
        // The first draw, then the second on fresh surfaces.
        for (int draw = 0; draw < 2; ++draw) {
            if (draw == 1) change.apply(*source);
            for (int i = 0; i < 2; ++i) {
                targets[i] = MakeFilled(display, 40, 16, background);
                ASSERT_TRUE(targets[i]->CreateSurface());
                targets[i]->mPerPixelRoutines = i == 1;
                Kit::Graphics g(targets[i].get());
                g.DrawImage(source.get(), 3, 2);
            }
        }
        // The picture as it is now (drawing into it rounds its colours).
        const uint32_t* now = source->GetPixels();
        ASSERT_NE(now, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t p = now[size_t(y) * kW + size_t(x)];
                ASSERT_EQ(p >> 24, second[size_t(y) * kW + size_t(x)] >> 24) << change.name;
                const uint32_t got = SurfacePixel(targets[0]->mSurface, 3 + x, 2 + y);
                ASSERT_EQ(got, SurfacePixel(targets[1]->mSurface, 3 + x, 2 + y))
                    << change.name << ": at " << x << "," << y << " unlike the per-pixel routines";
                if (p >> 24 == 255) {
                    ASSERT_EQ(got, p) << change.name << ": opaque pixel " << x << "," << y;
                } else if (p >> 24 == 0) {
                    ASSERT_EQ(got, background & 0xFFFFFFu) << change.name << ": clear pixel " << x << "," << y;
                }
            }
    }
}

// An opaque picture at a fractional x: its two samples weigh (255 x fraction) >> 16 each, 127 and
// 127 at a half (fractions 32766 and 32767 of 65536) and 191 and 63 at a quarter (49150 and
// 16384), 254 in all, so the surface keeps a weight of 256 - 254 = 2 and shows through by
// (c x 2) >> 8: a white surface adds 1 to each channel.
TEST(SurfaceRoute, AnOpaquePictureAtAFractionLetsTheSurfaceThroughByItsWeight)
{
    struct Pin
    {
        const char* name;
        uint32_t picture, surface; // ARGB
        float x;
        uint32_t expected; // as stored
    };
    const Pin pins[] = {
        // (0 x 254) >> 8 + (255 x 2) >> 8 = 1.
        {"black over white, a half", 0xFF000000u, 0xFFFFFFFFu, 0.5f, 0x00010101u},
        {"black over white, a quarter", 0xFF000000u, 0xFFFFFFFFu, 0.25f, 0x00010101u},
        // (255 x 254) >> 8 = 253 (the sum's low byte dropped), the black surface adds nothing.
        {"white over black, a half", 0xFFFFFFFFu, 0xFF000000u, 0.5f, 0x00FDFDFDu},
        // Each channel: (c x 127 + c x 127) >> 8 with the low byte dropped, plus (d x 2) >> 8:
        // red (200 x 254) >> 8 = 198, + (100 x 2) >> 8 = 0; green 100 -> 99 + 0; blue 50 -> 49 + 0.
        {"colour over grey, a half", 0xFFC86432u, 0xFF646464u, 0.5f, 0x00C66331u},
        // Over white each channel gains 1: 199, 100, 50.
        {"colour over white, a half", 0xFFC86432u, 0xFFFFFFFFu, 0.5f, 0x00C76432u},
    };
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    for (int level = 0; level <= Kit::detail::GetMaxVectorLevel(); ++level) {
        Kit::detail::SetVectorLevel(level);
        for (const Pin& pin : pins) {
            auto dest = MakeFilled(display, 40, 4, pin.surface);
            ASSERT_TRUE(dest->CreateSurface());
            auto source = MakeFilled(display, 32, 2, pin.picture);
            Kit::Graphics g(dest.get());
            g.DrawImageF(source.get(), pin.x, 1.0f);
            // Columns 2 to 29 of the middle row: both samples inside, vector and tail paths alike.
            for (int x = 2; x < 30; ++x)
                EXPECT_EQ(SurfacePixel(dest->mSurface, x, 1), pin.expected) << pin.name << " at " << x << ", level " << level;
        }
    }
    Kit::detail::SetVectorLevel(Kit::detail::GetMaxVectorLevel());
}

// The surface arithmetic, worked by hand on one pixel over 0xFF102030 (red 16, green 32, blue 48).
TEST(SurfaceRoute, BlendArithmeticIsPinned)
{
    struct Pin
    {
        const char* name;
        uint32_t source; // ARGB
        Kit::Color color;
        Kit::DrawMode mode;
        bool fill;
        uint32_t expected; // as stored in the surface
    };
    const Pin pins[] = {
        // Source 0x80FF8040 premultiplies to 0x80804020 ((c * 129) >> 8); each channel of the
        // surface is weighted by 256 - 128: 16 * 128 >> 8 = 8, 16, 24; sums 136, 80, 56; alpha 0x80.
        {"blend", 0x80FF8040u, Kit::Color(255, 255, 255, 255), 0, false, 0x80885038u},
        // Colour alpha 128 over an opaque source: a2 = 255 * 128 / 255 = 128, tint 128;
        // (16 * 128 + 255 * 128) >> 8 = 135, (32 * 128 + 128 * 128) >> 8 = 80, (48 * 128 + 64 * 128) >> 8 = 56.
        {"grey tint", 0xFFFF8040u, Kit::Color(255, 255, 255, 128), 0, false, 0x00875038u},
        // Additive: 16 + 32, 32 + 64, 48 + 96, no saturation; the top byte becomes 0.
        {"additive", 0xFF204060u, Kit::Color(255, 255, 255, 255), 1, false, 0x00306090u},
        // Additive saturates at 255 per channel.
        {"additive saturates", 0xFFF0F0F0u, Kit::Color(255, 255, 255, 255), 1, false, 0x00FFFFFFu},
        // Fill (200, 100, 50) at alpha 64: source parts (c * 64 + 127) >> 8 = 50, 25, 12; the surface
        // weighted by 192: 12, 24, 36; sums 62, 49, 48.
        {"translucent fill", 0, Kit::Color(200, 100, 50, 64), 0, true, 0x003E3130u},
    };
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    for (bool perPixel : {false, true})
        for (const Pin& pin : pins) {
            auto dest = MakeFilled(display, 16, 4, 0xFF102030u);
            ASSERT_TRUE(dest->CreateSurface());
            dest->mPerPixelRoutines = perPixel;
            auto source = MakeFilled(display, 16, 4, pin.source);
            Kit::Graphics g(dest.get());
            g.SetColor(pin.color);
            g.SetColorizeImages(true);
            g.SetDrawMode(pin.mode);
            if (pin.fill)
                g.FillRect(0, 0, 16, 4);
            else
                g.DrawImage(source.get(), 0, 0);
            // Every column of the first row, so that the vector and the tail paths both count.
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(SurfacePixel(dest->mSurface, x, 0), pin.expected)
                    << pin.name << (perPixel ? " (per pixel)" : " (rows)") << " at " << x;
        }
}

// Pictures skewed onto the screen image as the main menu sways its trees: every vector level gives the
// pixels of the scalar triangle walk (level 0); and unskewed, each pixel is its texel's blend.
TEST(SurfaceRoute, SkewedPicturesOnTheScreenMatchTheScalarWalkAtEveryLevel)
{
    constexpr int kW = 128, kH = 96;
    Kit::InitTriangleFillTable();
    DisplayFixture f(32, true, kW, kH);
    Kit::DDInterface& display = f.Init();
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->mWidth, kW);
    std::mt19937 rng(9);
    const std::vector<uint32_t> background = RandomPixels(rng, kW, kH, true, false);
    auto paint = [&] {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                displaytest::SetSurfacePixel(screen->mSurface, x, y, background[size_t(y * kW + x)]);
    };
    struct Picture
    {
        int w, h;
        float x, y, skew, pivot;
    };
    const Picture pictures[] = {
        {37, 45, 10.0f, 8.0f, 5.5f, 45.0f},   // swayed right about its bottom edge
        {23, 61, 60.3f, 20.6f, -3.25f, 61.0f}, // swayed left, at fractions
        {30, 17, 85.0f, 70.5f, 2.0f, 0.0f},    // the bottom edge moved instead
        {41, 33, -12.4f, -9.1f, 4.0f, 33.0f},  // partly off the top left
        {44, 50, 100.2f, 60.7f, -6.0f, 50.0f}, // partly off the bottom right
    };
    std::vector<std::vector<uint32_t>> texels;
    std::vector<std::unique_ptr<Kit::DDImage>> sources;
    for (const Picture& p : pictures) {
        texels.push_back(RandomPixels(rng, p.w, p.h, true, true));
        sources.push_back(MakeImage(display, p.w, p.h, texels.back()));
    }
    auto draw = [&](int level) {
        Kit::detail::SetVectorLevel(level);
        paint();
        Kit::Graphics g(screen);
        for (size_t i = 0; i < sources.size(); ++i)
            g.DrawImageSkewed(sources[i].get(), pictures[i].x, pictures[i].y, pictures[i].skew, pictures[i].pivot);
        return SurfaceWords(*screen);
    };
    const int maxLevel = Kit::detail::GetMaxVectorLevel();
    const std::vector<uint32_t> scalar = draw(0);
    EXPECT_NE(scalar, background);
    for (int level = 1; level <= maxLevel; ++level) {
        const std::vector<uint32_t> got = draw(level);
        int wrong = 0;
        for (size_t i = 0; i < got.size() && wrong < 3; ++i)
            if (got[i] != scalar[i]) {
                ++wrong;
                ADD_FAILURE() << "vector level " << level << ", at " << (i % kW) << "," << (i / kW) << ": "
                              << std::hex << got[i] << " instead of " << scalar[i];
            }
    }

    // Unskewed half a pixel past (x, y), pixel (x + 1 + i, y + 1 + j) samples the middle of texel (i, j)
    // (pixel centres at whole coordinates): alpha 8 or less leaves the screen, 240 or more writes the
    // texel, anything between adds texel x a / 256 and screen x (255 - a) / 256 per channel (each
    // truncated); the top byte becomes 0xFF.
    for (int level = 0; level <= maxLevel; ++level) {
        Kit::detail::SetVectorLevel(level);
        paint();
        const int x0 = 40, y0 = 30, w = 37, h = 45;
        {
            Kit::Graphics g(screen);
            g.DrawImageSkewed(sources[0].get(), float(x0) + 0.5f, float(y0) + 0.5f, 0.0f, float(h));
        }
        const std::vector<uint32_t> got = SurfaceWords(*screen);
        int wrong = 0;
        for (int j = 0; j < h && wrong < 3; ++j)
            for (int i = 0; i < w && wrong < 3; ++i) {
                const uint32_t t = texels[0][size_t(j * w + i)], a = t >> 24;
                const size_t at = size_t((y0 + 1 + j) * kW + x0 + 1 + i);
                const uint32_t under = background[at];
                uint32_t want = under;
                if (a >= 240) {
                    want = t | 0xFF000000u;
                } else if (a > 8) {
                    want = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8)
                        want += ((((t >> shift) & 0xFF) * a) >> 8 << shift) +
                                ((((under >> shift) & 0xFF) * (255 - a)) >> 8 << shift);
                }
                const uint32_t have = got[at];
                if (have != want) {
                    ++wrong;
                    ADD_FAILURE() << "level " << level << ", texel " << i << "," << j << std::hex << " (" << t
                                  << " over " << under << "): " << have << " instead of " << want;
                }
            }
    }
    Kit::detail::SetVectorLevel(maxLevel);
}

} // namespace
