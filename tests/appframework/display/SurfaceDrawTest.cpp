// Drawing on the surfaces of display images: fills and lines, blits on every route, rotated blits
// and nearest-pixel stretches, with expected pixels from the documented arithmetic.
#include "appframework/ClearSpanStretches.h"
#include "appframework/DisplayTestSupport.h"

#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <cmath>
#include <random>

namespace {

using displaytest::DisplayFixture;
using displaytest::MakeFilled;
using displaytest::MakeImage;
using displaytest::SurfacePixel;

const Kit::Color kWhite(255, 255, 255, 255);

// An opaque destination image of the display with a surface.
std::unique_ptr<Kit::DDImage> Destination(Kit::DDInterface& display, int w, int h, uint32_t argb)
{
    auto image = MakeFilled(display, w, h, argb);
    EXPECT_TRUE(image->CreateSurface());
    return image;
}

// The pixels of a w x h screen image holding background after the smooth stretch of source onto
// it, through the vector level given.
std::vector<uint32_t> StretchedOnto(Kit::DDInterface& display, int w, int h, const std::vector<uint32_t>& background,
                                    Kit::MemoryImage& source, const Kit::Rect& dest, const Kit::Rect& src,
                                    const Kit::Rect& clip, int level)
{
    auto screen = MakeImage(display, w, h, background);
    EXPECT_TRUE(screen->CreateSurface());
    const int saved = Kit::detail::GetVectorLevel();
    Kit::detail::SetVectorLevel(level);
    screen->StretchBlit(&source, dest, src, clip, kWhite, 0, false);
    Kit::detail::SetVectorLevel(saved);
    std::vector<uint32_t> got;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            got.push_back(SurfacePixel(screen->mSurface, x, y));
    return got;
}

TEST(SurfaceFill, OpaqueWhiteAndAdditiveFillsPerDepth)
{
    struct Case
    {
        int depth;
        uint32_t fill;     // opaque white
        uint32_t additive; // white added at alpha 255 over a dark pixel
    };
    for (const Case c : {Case{16, 0xFFFF, 0xFFFF}, Case{32, 0xFEFEFE, 0xFFFFFF}}) {
        DisplayFixture f(c.depth);
        Kit::DDInterface& display = f.Init();
        auto image = Destination(display, 8, 8, 0xFF102030u);
        image->FillRect(Kit::Rect(1, 1, 3, 2), kWhite, 0);
        EXPECT_EQ(SurfacePixel(image->mSurface, 1, 1), c.fill) << c.depth;
        EXPECT_EQ(SurfacePixel(image->mSurface, 3, 2), c.fill);
        EXPECT_NE(SurfacePixel(image->mSurface, 4, 2), c.fill);
        EXPECT_EQ(image->mBits, nullptr); // the surface is the only copy now
        image->FillRect(Kit::Rect(5, 5, 1, 1), kWhite, 1);
        EXPECT_EQ(SurfacePixel(image->mSurface, 5, 5), c.additive) << c.depth;
    }
}

TEST(SurfaceFill, TranslucentFillOfAlphaZeroLeavesColours)
{
    for (int depth : {16, 32}) {
        DisplayFixture f(depth);
        Kit::DDInterface& display = f.Init();
        auto image = Destination(display, 4, 4, 0xFF8040C0u);
        const uint32_t before = SurfacePixel(image->mSurface, 1, 1);
        image->FillRect(Kit::Rect(0, 0, 4, 4), Kit::Color(255, 0, 0, 0), 0);
        EXPECT_EQ(SurfacePixel(image->mSurface, 1, 1), before) << depth;
    }
}

TEST(SurfaceFill, CoverageSpansWeighEachPixelByItsCoverageAndTheAlpha)
{
    // Opaque red over black: the weight is (coverage + 1) x alpha / 256, so full coverage weighs
    // 255 (red 0xFE x 255 / 256 = 0xFD), half coverage 128 and none 0.
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto image = Destination(display, 6, 3, 0xFF000000u);
    std::vector<uint8_t> coverage(6 * 3, 0);
    coverage[6 + 1] = 255;
    coverage[6 + 2] = 128;
    const Kit::Span span{1, 1, 3}; // row 1, columns 1-3
    image->FillSpansCoverage(&span, 1, Kit::Color(255, 0, 0, 255), 0, coverage.data(), 0, 0, 6, 0);
    const uint32_t expected[5] = {0, 0xFD0000, 0x7F0000, 0, 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(SurfacePixel(image->mSurface, x, 1), expected[x]) << x;
}

TEST(SurfaceLine, WhiteLinesRoundWithTheHalfMask)
{
    struct Case
    {
        int depth;
        uint32_t expected;
    };
    // 5-6-5: (255 * 0xF800 + 0x7C00) >> 8 & 0xF800 is red 30; green 62, blue 30.
    for (const Case c : {Case{16, (30u << 11) | (62u << 5) | 30u}, Case{32, 0xFEFEFEu}}) {
        DisplayFixture f(c.depth);
        Kit::DDInterface& display = f.Init();
        auto image = Destination(display, 16, 16, 0xFF000000u);
        image->DrawLine(2, 2, 10, 6, kWhite, 0);
        EXPECT_EQ(SurfacePixel(image->mSurface, 2, 2), c.expected) << c.depth;
        EXPECT_EQ(SurfacePixel(image->mSurface, 10, 6), c.expected) << c.depth;
    }
}

// Every channel of an opaque line is rounded with its half mask: c x m + (m >> 1), >> 8, masked. On 5-6-5,
// 8 gives red 1, green 2, blue 1 (truncated: 0, 1, 0); on 32 bits 100, 1, 200 give 100, 1, 199 (truncated:
// 99, 0, 199).
TEST(SurfaceLine, OpaqueLinesRoundEachChannelWithTheHalfMask)
{
    struct Case
    {
        int depth;
        Kit::Color color;
        uint32_t expected;
    };
    const Case cases[] = {
        {16, Kit::Color(8, 8, 8), (1u << 11) | (2u << 5) | 1u},
        {16, Kit::Color(33, 0, 66), (4u << 11) | 8u},
        {32, Kit::Color(100, 1, 200), 0x6401C7u},
        {32, Kit::Color(1, 0, 0), 0x010000u},
    };
    for (const Case& c : cases) {
        DisplayFixture f(c.depth);
        Kit::DDInterface& display = f.Init();
        auto image = Destination(display, 16, 16, 0xFF000000u);
        image->DrawLine(2, 2, 10, 6, c.color, 0);
        EXPECT_EQ(SurfacePixel(image->mSurface, 2, 2), c.expected) << c.depth << " " << std::hex << c.expected;
        EXPECT_EQ(SurfacePixel(image->mSurface, 10, 6), c.expected) << c.depth;
    }
}

TEST(SurfaceLine, HorizontalLineIsAFillFromEitherEnd)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto image = Destination(display, 16, 8, 0xFF000000u);
    image->DrawLine(10, 5, 2, 5, kWhite, 0);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(SurfacePixel(image->mSurface, x, 5), x >= 2 && x <= 10 ? 0xFEFEFEu : 0u) << x;
    EXPECT_EQ(SurfacePixel(image->mSurface, 5, 4), 0u);
}

TEST(SurfaceLine, BothDirectionsPlotTheSamePixels)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto forward = Destination(display, 20, 20, 0xFF000000u);
    auto backward = Destination(display, 20, 20, 0xFF000000u);
    forward->DrawLine(1, 2, 17, 9, kWhite, 0);
    backward->DrawLine(17, 9, 1, 2, kWhite, 0);
    int plotted = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(SurfacePixel(forward->mSurface, x, y), SurfacePixel(backward->mSurface, x, y))
                << x << "," << y;
            plotted += SurfacePixel(forward->mSurface, x, y) != 0;
        }
    EXPECT_EQ(plotted, 17);
}

// A line within one pixel, also one whose ends are the same point (no slope to divide by), plots
// that pixel and nothing else.
TEST(SurfaceLine, OnePixelSmoothLineReturns)
{
    const struct
    {
        double x1, y1, x2, y2;
    } cases[] = {{3.2, 3.1, 3.7, 3.6}, {3.2, 3.1, 3.2, 3.1}, {3.0, 3.0, 3.0, 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        DisplayFixture f(32);
        Kit::DDInterface& display = f.Init();
        auto image = Destination(display, 8, 8, 0xFF000000u);
        image->DrawLineSmooth(c.x1, c.y1, c.x2, c.y2, kWhite, 0);
        EXPECT_NE(SurfacePixel(image->mSurface, 3, 3), 0u);
        EXPECT_EQ(SurfacePixel(image->mSurface, 4, 4), 0u);
        EXPECT_EQ(SurfacePixel(image->mSurface, 4, 3), 0u);
    }
}

TEST(SurfaceBlit, AllTransparentSourceChangesNothingOnAnyRoute)
{
    struct Route
    {
        const char* name;
        bool hint;
        Kit::Color color;
        Kit::DrawMode mode;
        bool mirrored;
        bool sourceSurface;
    };
    const Route routes[] = {
        {"copy", false, kWhite, 0, false, false},
        {"hint", true, kWhite, 0, false, false},
        {"tint", false, Kit::Color(255, 0, 0, 128), 0, false, false},
        {"additive", false, kWhite, 1, false, false},
        {"mirrored", false, kWhite, 0, true, false},
        {"mirrored additive", false, kWhite, 1, true, false},
        {"blitter", false, kWhite, 0, false, true},
    };
    for (int depth : {16, 32}) {
        for (const Route& r : routes) {
            DisplayFixture f(depth);
            Kit::DDInterface& display = f.Init();
            auto dest = Destination(display, 6, 4, 0xFF8040C0u);
            const uint32_t before = SurfacePixel(dest->mSurface, 1, 1);
            auto source = MakeFilled(display, 4, 2, 0x00FFFFFFu);
            source->mBlitHint = r.hint;
            if (r.sourceSurface) {
                ASSERT_TRUE(source->CreateSurface());
            }
            if (r.mirrored)
                dest->BlitMirrored(source.get(), 1, 1, Kit::Rect(0, 0, 4, 2), r.color, r.mode);
            else
                dest->Blit(source.get(), 1, 1, Kit::Rect(0, 0, 4, 2), r.color, r.mode);
            for (int x = 1; x < 5; ++x)
                EXPECT_EQ(SurfacePixel(dest->mSurface, x, 1), before) << r.name << " " << depth << " x " << x;
            EXPECT_TRUE(source->mDrawn);
        }
    }
}

TEST(SurfaceBlit, MirroredBlitWritesTheFirstColumnAtTheRight)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = Destination(display, 16, 2, 0xFF000000u);
    auto source = MakeImage(display, 3, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u});
    dest->BlitMirrored(source.get(), 10, 0, Kit::Rect(0, 0, 3, 1), kWhite, 0);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 12, 0) & 0xFFFFFF, 1u);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 11, 0) & 0xFFFFFF, 2u);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 10, 0) & 0xFFFFFF, 3u);
}

TEST(SurfaceBlit, GreyTintOn565UsesTheSpreadForm)
{
    DisplayFixture f(16);
    Kit::DDInterface& display = f.Init();
    auto dest = Destination(display, 4, 1, 0xFF000000u);
    auto source = MakeFilled(display, 1, 1, 0xFFFFFFFFu);
    dest->Blit(source.get(), 0, 0, Kit::Rect(0, 0, 1, 1), Kit::Color(128, 128, 128, 255), 0);
    // k = 128 >> 3 = 16: each spread field of white times 16 / 32 is half, truncated.
    const uint32_t spread = ((0xFFFFu | 0xFFFFu << 16) & 0x07E0F81Fu) * 16 >> 5 & 0x07E0F81Fu;
    EXPECT_EQ(SurfacePixel(dest->mSurface, 0, 0), ((spread >> 16) | spread) & 0xFFFFu);
}

TEST(SurfaceRotated, AngleZeroLeavesTheLastColumnAndRowUndrawn)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = Destination(display, 20, 20, 0xFF000000u);
    auto source = MakeFilled(display, 6, 4, 0xFFFFFFFFu);
    const int x = 5, y = 7, W = 6, H = 4;
    dest->BlitRotated(source.get(), float(x), float(y), Kit::Rect(0, 0, W, H), Kit::Rect(0, 0, 20, 20),
                      kWhite, 0, 0.0, 0.0f, 0.0f);
    for (int py = 0; py < 20; ++py)
        for (int px = 0; px < 20; ++px) {
            const bool drawn = px >= x + 1 && px <= x + W - 2 && py >= y && py <= y + H - 2;
            EXPECT_EQ(SurfacePixel(dest->mSurface, px, py) != 0, drawn) << px << "," << py;
        }
    // Weights 254, 0, 0, 0 on an opaque white source over black: red and blue are
    // (0x00FF00FF * 254 & 0xFF00FF00) >> 8, green (0xFF00 * 254 & 0xFF0000) >> 8: 253 each.
    const uint32_t rb = ((0x00FF00FFu * 254u) & 0xFF00FF00u) >> 8;
    const uint32_t g = ((0xFF00u * 254u) & 0x00FF0000u) >> 8;
    EXPECT_EQ(SurfacePixel(dest->mSurface, x + 1, y), rb | g);
    EXPECT_EQ(rb | g, 0xFDFDFDu);
}

TEST(SurfaceRotated, OpaqueWhiteOn565ReachesFullWhite)
{
    DisplayFixture f(16);
    Kit::DDInterface& display = f.Init();
    auto dest = Destination(display, 10, 10, 0xFFFFFFFFu);
    auto source = MakeFilled(display, 4, 4, 0xFFFFFFFFu);
    dest->BlitRotated(source.get(), 2.0f, 2.0f, Kit::Rect(0, 0, 4, 4), Kit::Rect(0, 0, 10, 10), kWhite, 0,
                      0.0, 0.0f, 0.0f);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 3, 2), 0xFFFFu);
}

TEST(SurfaceRotated, AHairlineAngleSkipsTheRowsOutsideTheSource)
{
    // At such angles the source coordinate barely moves along a row: rows of the bounding box
    // above or below the source have no span at all (and their start lies far beyond the row).
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    for (double angle : {0.00002, -0.00002}) {
        auto dest = Destination(display, 20, 20, 0xFF000000u);
        auto source = MakeFilled(display, 6, 4, 0xFFFFFFFFu);
        dest->BlitRotated(source.get(), 5.0f, 7.0f, Kit::Rect(0, 0, 6, 4), Kit::Rect(0, 0, 20, 20), kWhite, 0,
                          angle, 0.0f, 0.0f);
        EXPECT_NE(SurfacePixel(dest->mSurface, 7, 8), 0u) << angle;
        EXPECT_EQ(SurfacePixel(dest->mSurface, 8, 2), 0u) << angle;
        EXPECT_EQ(SurfacePixel(dest->mSurface, 8, 15), 0u) << angle;
    }
}

TEST(SurfaceStretch, DoublingRepeatsEachSourcePixelInTwoByTwoBlocks)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = Destination(display, 24, 24, 0xFF000000u);
    std::vector<uint32_t> pixels(100);
    for (int i = 0; i < 100; ++i)
        pixels[size_t(i)] = 0xFF000000u | uint32_t(i + 1);
    // A memory image source: the loops, not the blitter.
    Kit::MemoryImage source(&f.app);
    source.SetPixels(pixels.data(), 10, 10, true);
    dest->StretchBlit(&source, Kit::Rect(0, 0, 20, 20), Kit::Rect(0, 0, 10, 10), Kit::Rect(0, 0, 24, 24),
                      kWhite, 0, true);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(SurfacePixel(dest->mSurface, x, y), 0xFF000000u | uint32_t((y / 2) * 10 + x / 2 + 1))
                << x << "," << y;
    EXPECT_EQ(SurfacePixel(dest->mSurface, 20, 0), 0u);

    // Clipped 3 columns in, the stretch starts half-way into source column 1: the first drawn
    // column shows what it shows unclipped.
    auto clipped = Destination(display, 24, 24, 0xFF000000u);
    clipped->StretchBlit(&source, Kit::Rect(0, 0, 20, 20), Kit::Rect(0, 0, 10, 10), Kit::Rect(3, 0, 21, 24),
                         kWhite, 0, true);
    for (int x = 2; x < 6; ++x)
        EXPECT_EQ(SurfacePixel(clipped->mSurface, x, 4), x < 3 ? 0u : 0xFF000000u | uint32_t(2 * 10 + x / 2 + 1))
            << x;
}

// A filtered stretch onto a surface leaves the pixels that stretching into a clear picture and
// blitting that over gives: enlarged, shrunk, and cut by the clip on each side, from a source of
// every alpha (clear, opaque and between).
TEST(SurfaceStretch, FilteredStretchLeavesThePixelsOfTheStretchedPictureBlittedOver)
{
    struct Case
    {
        Kit::Rect dest, src, clip;
    };
    const Case cases[] = {
        {Kit::Rect(3, 2, 37, 29), Kit::Rect(0, 0, 16, 12), Kit::Rect(0, 0, 48, 40)},
        {Kit::Rect(5, 4, 11, 9), Kit::Rect(2, 1, 14, 11), Kit::Rect(0, 0, 48, 40)},
        {Kit::Rect(-6, -3, 41, 35), Kit::Rect(0, 0, 16, 12), Kit::Rect(4, 5, 30, 27)},
        {Kit::Rect(10, 9, 45, 40), Kit::Rect(1, 0, 15, 12), Kit::Rect(0, 0, 48, 40)},
    };
    std::vector<uint32_t> pixels(16 * 12);
    uint32_t seed = 7;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t alpha = i % 5 == 0 ? 0 : i % 3 == 0 ? 255 : seed >> 24;
        pixels[i] = (alpha << 24) | (seed >> 4 & 0x00FFFFFFu);
    }
    for (const Case& c : cases) {
        DisplayFixture f(32);
        Kit::DDInterface& display = f.Init();
        Kit::MemoryImage source(&f.app);
        source.SetPixels(pixels.data(), 16, 12, true);
        auto screen = Destination(display, 48, 40, 0xFF336699u);
        screen->StretchBlit(&source, c.dest, c.src, c.clip, kWhite, 0, false);

        Kit::MemoryImage picture(&f.app);
        picture.CreateBlank(48, 40);
        picture.StretchBlit(&source, c.dest, c.src, c.clip, kWhite, 0, false);
        auto expected = Destination(display, 48, 40, 0xFF336699u);
        expected->Blit(&picture, 0, 0, Kit::Rect(0, 0, 48, 40), kWhite, 0);
        int changed = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                const uint32_t got = SurfacePixel(screen->mSurface, x, y);
                ASSERT_EQ(got, SurfacePixel(expected->mSurface, x, y)) << x << "," << y << " dest " << c.dest.mX;
                changed += (got & 0xFFFFFFu) != 0x336699u;
            }
        EXPECT_GT(changed, 50) << "the stretch drew";
    }
}

// The vector routes of the filtered stretch onto a surface leave the pixels of the scalar route:
// enlargements (the route that sums source rows column by column), reductions and mixed ones, of
// widths below and across the vector widths, cut by the clip on every side and reaching the source's
// last column, from plain and palettised sources of every alpha over a random opaque destination.
TEST(SurfaceStretch, FilteredStretchVectorRoutesMatchTheScalarRoute)
{
    struct Case
    {
        const char* name;
        int32_t srcW, srcH;
        Kit::Rect src, dest, clip;
    };
    // Destinations are 72 x 40.
    const Case cases[] = {
        {"one pixel to three", 1, 1, {0, 0, 1, 1}, {2, 2, 3, 3}, {0, 0, 72, 40}},
        {"two to three wide", 2, 3, {0, 0, 2, 3}, {5, 1, 3, 7}, {0, 0, 72, 40}},
        {"below the vector width", 4, 4, {0, 0, 4, 4}, {0, 0, 7, 9}, {0, 0, 72, 40}},
        {"odd widths across it", 13, 9, {0, 0, 13, 9}, {1, 2, 37, 29}, {0, 0, 72, 40}},
        {"a comics zoom", 50, 30, {0, 0, 50, 30}, {3, 1, 60, 36}, {0, 0, 72, 40}},
        {"slightly larger", 63, 33, {0, 0, 63, 33}, {0, 0, 67, 35}, {0, 0, 72, 40}},
        {"clipped on all sides", 16, 12, {0, 0, 16, 12}, {-7, -5, 83, 51}, {3, 2, 61, 33}},
        {"part, reaching the last column", 20, 14, {6, 3, 14, 11}, {2, 2, 45, 31}, {0, 0, 72, 40}},
        {"off the right edge", 12, 10, {0, 0, 12, 10}, {50, 20, 37, 29}, {0, 0, 72, 40}},
        {"halved", 40, 30, {0, 0, 40, 30}, {4, 4, 20, 15}, {0, 0, 72, 40}},
        {"wider but shorter", 10, 40, {0, 0, 10, 40}, {0, 7, 63, 9}, {0, 0, 72, 40}},
    };
    std::mt19937 rng(4242);
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(size_t(c.srcW) * size_t(c.srcH));
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t pick = rng() % 5, alpha = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
            pixels[i] = (alpha << 24) | (rng() & 0x00FFFFFFu);
        }
        std::vector<uint32_t> background(72 * 40);
        for (uint32_t& p : background)
            p = 0xFF000000u | (rng() & 0x00FFFFFFu);
        for (bool palettised : {false, true}) {
            DisplayFixture f(32);
            Kit::DDInterface& display = f.Init();
            Kit::MemoryImage source(&f.app);
            if (palettised) {
                // At most 256 colours: 16 colours times 16 alphas.
                std::vector<uint32_t> few(pixels);
                for (uint32_t& p : few)
                    p = ((p >> 28) * 0x11u << 24) | ((p & 0xF) * 0x111111u);
                source.SetPixels(few.data(), c.srcW, c.srcH, true);
                ASSERT_TRUE(source.Palettise());
            } else {
                source.SetPixels(pixels.data(), c.srcW, c.srcH, true);
            }
            std::vector<uint32_t> expected;
            for (int level = 0; level <= Kit::detail::GetMaxVectorLevel(); ++level) {
                const std::vector<uint32_t> got =
                    StretchedOnto(display, 72, 40, background, source, c.dest, c.src, c.clip, level);
                if (level == 0) {
                    expected = got;
                    int changed = 0;
                    for (size_t i = 0; i < got.size(); ++i)
                        changed += (got[i] & 0xFFFFFFu) != (background[i] & 0xFFFFFFu);
                    EXPECT_GT(changed, 0) << c.name << ": the stretch drew";
                    continue;
                }
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], expected[i]) << c.name << (palettised ? " palettised" : "") << " level "
                                                   << level << " at " << i % 72 << "," << i / 72;
            }
        }
    }
}

// The enlarging stretch onto a surface (the comics' route) skips the clear parts of its source's
// rows and leaves the pixels of the scalar route: sources with clear rows, clear spans at the ends
// and in the middle of rows and barely drawn pixels, over several zooms, offsets and clips, plain
// and palettised. One source takes every shape in turn, so that spans kept from before would show.
TEST(SurfaceStretch, EnlargingOverClearPartsMatchesTheScalarRoute)
{
    using namespace clearspans;
    std::mt19937 rng(616);
    std::vector<uint32_t> background(size_t(kDestW) * kDestH);
    for (uint32_t& p : background)
        p = 0xFF000000u | (rng() & 0x00FFFFFFu);
    for (bool palettised : {false, true}) {
        DisplayFixture f(32);
        Kit::DDInterface& display = f.Init();
        Kit::MemoryImage source(&f.app);
        for (const Shape& shape : Shapes()) {
            const std::vector<uint32_t> pixels = palettised ? FewColours(Pixels(shape, rng)) : Pixels(shape, rng);
            source.SetPixels(pixels.data(), kSourceW, kSourceH, true);
            if (palettised) {
                ASSERT_TRUE(source.Palettise());
            }
            for (const Stretch& c : Stretches()) {
                std::vector<uint32_t> expected;
                for (int level = 0; level <= Kit::detail::GetMaxVectorLevel(); ++level) {
                    const std::vector<uint32_t> got =
                        StretchedOnto(display, kDestW, kDestH, background, source, c.dest, c.src, c.clip, level);
                    if (level == 0) {
                        expected = got;
                        continue;
                    }
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_EQ(got[i], expected[i]) << shape.name << ", " << c.name
                                                       << (palettised ? ", palettised" : "") << ", level " << level
                                                       << ", at " << i % kDestW << "," << i / kDestW;
                }
            }
        }
    }
}

// An opaque fill over whole rows and over part of each row fills exactly its rectangle: every pixel
// inside, none outside, at 32 and 16 bits.
TEST(SurfaceFill, OpaqueFillOfWholeAndPartRowsFillsExactlyTheRectangle)
{
    const Kit::Rect rects[] = {Kit::Rect(0, 2, 40, 5), Kit::Rect(0, 0, 40, 12), Kit::Rect(3, 1, 33, 9),
                               Kit::Rect(0, 11, 40, 1)};
    for (int depth : {32, 16}) {
        for (const Kit::Rect& r : rects) {
            DisplayFixture f(depth);
            Kit::DDInterface& display = f.Init();
            auto image = Destination(display, 40, 12, 0xFF102030u);
            const uint32_t before = SurfacePixel(image->mSurface, 0, 0);
            image->FillRect(r, kWhite, 0);
            const uint32_t white = depth == 32 ? 0xFEFEFEu : 0xFFFFu;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool inside = x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
                    ASSERT_EQ(SurfacePixel(image->mSurface, x, y), inside ? white : before)
                        << depth << " bits, rect " << r.mX << "," << r.mY << " " << r.mWidth << "x" << r.mHeight
                        << " at " << x << "," << y;
                }
        }
    }
}

TEST(SurfaceStretch, MirroredStretchWritesRowsRightToLeft)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = Destination(display, 8, 1, 0xFF000000u);
    // A memory image source: the mirrored stretch has no blitter route.
    Kit::MemoryImage source(&f.app);
    const uint32_t abcd[4] = {0xFF00000Au, 0xFF00000Bu, 0xFF00000Cu, 0xFF00000Du};
    source.SetPixels(abcd, 4, 1, true);
    dest->StretchBlitMirrored(&source, Kit::Rect(2, 0, 4, 1), Kit::Rect(0, 0, 4, 1), Kit::Rect(0, 0, 8, 1),
                              kWhite, 0, true);
    const uint32_t expected[4] = {0xD, 0xC, 0xB, 0xA};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SurfacePixel(dest->mSurface, 2 + i, 0) & 0xFFFFFF, expected[i]) << i;
}

} // namespace
