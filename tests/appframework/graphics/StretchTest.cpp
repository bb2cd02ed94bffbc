/*
 * Checks MemoryImage::StretchBlit in its two forms, nearest pixels and filtered, which the last
 * argument chooses. The tests work out the sampling positions and weights by hand, then blend the
 * sample onto the destination; onto a transparent one that costs each channel a factor of 255 /
 * 256. Clipping is tested both on the rectangles alone and through the drawing, because a cut
 * destination has to move the start in the source by a fraction of a pixel. The filtered form is
 * also run at each vector level.
 */
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Kit;

namespace {

struct Canvas
{
    MemoryImage img;
    Canvas(int32_t w, int32_t h, std::vector<uint32_t> px)
    {
        // A list shorter than the image is continued with its last pixel, so {0} makes a
        // transparent canvas and {white} a white one.
        px.resize(size_t(w) * size_t(h), px.empty() ? 0 : px.back());
        img.SetPixels(px.data(), w, h, true);
    }
    uint32_t At(int32_t x, int32_t y) { return img.GetPixels()[y * img.mWidth + x]; }
};

// The nearest-pixel blend of a sample onto a transparent pixel: alpha a, weight 255, each channel
// (v * 255) >> 8.
uint32_t OntoTransparent(uint32_t s)
{
    // The weight of 255 instead of 256 lowers most values by one: 255 becomes 254 and 128 becomes
    // 127, while 0 stays. The alpha is taken over unchanged.
    uint32_t r = ((((s >> 16) & 0xFF) * 255) >> 8), g = ((((s >> 8) & 0xFF) * 255) >> 8),
             b = (((s & 0xFF) * 255) >> 8);
    return (s & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

} // namespace

TEST(Stretch, NearestDoublingRepeatsColumns)
{
    const uint32_t a = 0xFF204080u, b = 0xFF80A0C0u;
    Canvas src(2, 1, {a, b});
    Canvas dst(4, 2, {0});
    // The rectangles are, in order, destination, source and clip. Each destination column moves
    // half a source column, at 0, 0.5, 1 and 1.5, which cuts to 0, 0, 1, 1.
    dst.img.StretchBlit(&src.img, Rect(0, 0, 4, 2), Rect(0, 0, 2, 1), Rect(0, 0, 4, 2), Color::White,
                        DRAWMODE_NORMAL, true);
    const uint32_t expected[4] = {OntoTransparent(a), OntoTransparent(a), OntoTransparent(b),
                                  OntoTransparent(b)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y), expected[x]) << x << "," << y;
}

TEST(Stretch, NearestNeedsWhite)
{
    Canvas src(2, 1, {0xFFFFFFFFu});
    Canvas dst(4, 1, {0});
    int32_t count = dst.img.mBitsChangedCount;
    // An alpha of 254 is enough for the colour not to count as white, and the nearest form then
    // leaves the pixels alone.
    dst.img.StretchBlit(&src.img, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1),
                        Color(255, 255, 255, 254), DRAWMODE_NORMAL, true);
    EXPECT_EQ(dst.At(0, 0), 0u);
    EXPECT_EQ(dst.img.mBitsChangedCount, count + 1); // still marked
}

TEST(Stretch, FilteredAtScaleOneKeepsOpaqueAlpha)
{
    std::vector<uint32_t> px = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF808080u, 0xFFFFFFFFu, 0xFF010203u};
    Canvas src(3, 2, px);
    Canvas dst(3, 2, {0});
    dst.img.StretchBlit(&src.img, Rect(0, 0, 3, 2), Rect(0, 0, 3, 2), Rect(0, 0, 3, 2), Color::White,
                        DRAWMODE_NORMAL, false);
    // Weights 257 and 256 give back each channel; A = 255; onto transparent each channel is (v * 255) >> 8.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dst.At(i % 3, i / 3), OntoTransparent(px[size_t(i)])) << i;
}

TEST(Stretch, FilteredGrowthInterpolates)
{
    const uint32_t p0 = 0xFF00C810u, p1 = 0xFF006420u; // green 200 and 100, blue 16 and 32
    Canvas src(2, 1, {p0, p1});
    Canvas dst(4, 1, {0});
    dst.img.StretchBlit(&src.img, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White,
                        DRAWMODE_NORMAL, false);
    // Step 1/3: weights (257, 0), (171, 86), (85, 172), (257, 0); rows weigh 256; >> 16.
    const uint32_t wa[4] = {257, 171, 85, 257}, wb[4] = {0, 86, 172, 0};
    // The second sample of the last column would lie past the source. Its weight is 0, and the
    // table repeats the pixel so that the sum still has a value there.
    const uint32_t g0[4] = {200, 200, 200, 100}, g1[4] = {100, 100, 100, 100};
    const uint32_t b0[4] = {16, 16, 16, 32}, b1[4] = {32, 32, 32, 32};
    for (int k = 0; k < 4; ++k) {
        // For k = 1 green is (200 * 171 + 100 * 86) >> 8 = 167 and blue (16 * 171 + 32 * 86) >> 8
        // = 21. The blend onto transparent then stores 166 and 20.
        uint32_t G = ((g0[k] * wa[k] + g1[k] * wb[k]) * 256) >> 16;
        uint32_t B = ((b0[k] * wa[k] + b1[k] * wb[k]) * 256) >> 16;
        uint32_t A = ((255 * wa[k] + 255 * wb[k]) * 256) >> 16;
        ASSERT_EQ(A, 255u);
        EXPECT_EQ(dst.At(k, 0), 0xFF000000u | (((G * A) >> 8) << 8) | ((B * A) >> 8)) << k;
    }
}

TEST(Stretch, FilteredShrinkAverages)
{
    // Two columns into one: each lands half in the entry (weights trunc(257 * 0.5) = 128).
    Canvas src(2, 1, {0xFF0000C8u, 0xFF000064u});
    Canvas dst(1, 1, {0xFF000000u});
    dst.img.StretchBlit(&src.img, Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), Color::White,
                        DRAWMODE_NORMAL, false);
    // 300 * 128 >> 8 = 150, the mean of 200 and 100, and the alpha comes to 255. The black
    // destination adds nothing, so blue is stored as 150 * 255 >> 8 = 149.
    uint32_t B = ((200 * 128 + 100 * 128) * 256) >> 16;
    uint32_t A = ((255 * 128 * 2) * 256) >> 16;
    uint32_t dA = 255;
    uint32_t na = ((255 - dA) * A) / 255 + dA;
    EXPECT_EQ(dst.At(0, 0), (na << 24) | ((((0u * (256 - A)) >> 8) & 0xFF) + ((B * A) >> 8)));
}

TEST(Stretch, OutsideTheClipDrawsNothing)
{
    Canvas src(2, 2, {0xFFFFFFFFu});
    for (bool fast : {true, false}) {
        Canvas dst(10, 10, {0});
        int32_t count = dst.img.mBitsChangedCount;
        dst.img.StretchBlit(&src.img, Rect(20, 20, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 10, 10), Color::White,
                            DRAWMODE_NORMAL, fast);
        // An empty clipped area returns without marking a change, unlike the refused colour in
        // NearestNeedsWhite, which is marked.
        EXPECT_EQ(dst.img.mBitsChangedCount, count);
        EXPECT_EQ(dst.At(0, 0), 0u);
    }
}

TEST(Stretch, ClippingTakesTheSourceAlong)
{
    DRect area;
    Rect d;
    ASSERT_TRUE(
        MemoryImage::ClipStretchRects(Rect(0, 0, 10, 10), Rect(5, 0, 100, 100), Rect(0, 0, 20, 20), area, d));
    EXPECT_EQ(d, Rect(5, 0, 15, 20));
    EXPECT_EQ(area, DRect(2.5, 0, 7.5, 10));
    ASSERT_TRUE(MemoryImage::ClipStretchRectsMirrored(Rect(0, 0, 10, 10), Rect(5, 0, 100, 100),
                                                      Rect(0, 0, 20, 20), area, d));
    EXPECT_EQ(area, DRect(0, 0, 7.5, 10)); // cut on the left of the destination, off the right of the source
}

TEST(Stretch, AClippedStretchStartsPartWayIntoItsFirstSourceColumn)
{
    // 2 columns onto 4, clipped to the last 3: the clipped part starts half-way into source
    // column 0 (0.5) and spans 1.5 columns.
    const uint32_t p0 = 0xFF00C810u, p1 = 0xFF006420u; // green 200 and 100, blue 16 and 32
    Canvas src(2, 1, {p0, p1});
    const Rect dest(0, 0, 4, 1), clip(1, 0, 3, 1), all(0, 0, 2, 1);

    // Nearest pixels: columns at 0.5, 1.0 and 1.5 of the source.
    Canvas nearest(4, 1, {0});
    nearest.img.StretchBlit(&src.img, dest, all, clip, Color::White, DRAWMODE_NORMAL, true);
    EXPECT_EQ(nearest.At(0, 0), 0u);
    EXPECT_EQ(nearest.At(1, 0), OntoTransparent(p0));
    EXPECT_EQ(nearest.At(2, 0), OntoTransparent(p1));
    EXPECT_EQ(nearest.At(3, 0), OntoTransparent(p1));

    // Filtered, by every route: step (1.5 - 1) / (3 - 1) = 0.25 from 0.5, so the weights are
    // (128, 129), (64, 193) and (257, 0) on column 1; rows weigh 256; >> 16.
    const int saved = detail::GetVectorLevel();
    for (int level = 0; level <= detail::GetMaxVectorLevel(); ++level) {
        detail::SetVectorLevel(level);
        Canvas dst(4, 1, {0});
        dst.img.StretchBlit(&src.img, dest, all, clip, Color::White, DRAWMODE_NORMAL, false);
        EXPECT_EQ(dst.At(0, 0), 0u) << "level " << level;
        // At 0.5 the first weight is 257 * 0.5 cut to 128 and the second takes the remaining 129;
        // at 0.75 they are 64 and 193.
        const uint32_t wa[3] = {128, 64, 257}, wb[3] = {129, 193, 0};
        const uint32_t g0[3] = {200, 200, 100}, g1[3] = {100, 100, 100};
        const uint32_t b0[3] = {16, 16, 32}, b1[3] = {32, 32, 32};
        for (int k = 0; k < 3; ++k) {
            // For k = 0 green is (200 * 128 + 100 * 129) >> 8 = 150 and blue (16 * 128 + 32 * 129)
            // >> 8 = 24, stored as 149 and 23.
            const uint32_t G = ((g0[k] * wa[k] + g1[k] * wb[k]) * 256) >> 16;
            const uint32_t B = ((b0[k] * wa[k] + b1[k] * wb[k]) * 256) >> 16;
            EXPECT_EQ(dst.At(k + 1, 0), 0xFF000000u | (((G * 255) >> 8) << 8) | ((B * 255) >> 8))
                << "level " << level << " column " << k + 1;
        }
    }
    detail::SetVectorLevel(saved);
}

TEST(Stretch, GrowingNeverReadsPastTheSource)
{
    // A one-pixel-wide window at the right edge: the right-hand sample would be past the image.
    Canvas src(3, 1, {0xFF102030u, 0xFF405060u, 0xFF708090u});
    Canvas dst(7, 1, {0});
    dst.img.StretchBlit(&src.img, Rect(0, 0, 7, 1), Rect(2, 0, 1, 1), Rect(0, 0, 7, 1), Color::White,
                        DRAWMODE_NORMAL, false);
    // The source pixels are opaque, so alpha 255 must come out everywhere; a weighted sample from
    // behind the row with a lower alpha would pull it down.
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(dst.At(x, 0) >> 24, 255u);
}

TEST(Stretch, PalettisedSourcesStretchTheSame)
{
    // One colour repeats, and the alphas include 0 and partial ones, so filtering has to mix
    // palette entries with their alpha, not just their colour.
    std::vector<uint32_t> px = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF102030u, 0x40FF0000u, 0xFF00FF00u};
    for (bool fast : {true, false}) {
        Canvas full(3, 2, px), pal(3, 2, px);
        ASSERT_TRUE(pal.img.Palettise());
        // Growing 3 by 2 to 7 by 5 has no whole-number ratio, so samples fall between source
        // pixels, and the half-transparent destination makes the blend weight depend on the
        // sampled alpha.
        Canvas a(7, 5, {0x80336699u}), b(7, 5, {0x80336699u});
        a.img.StretchBlit(&full.img, Rect(0, 0, 7, 5), Rect(0, 0, 3, 2), Rect(0, 0, 7, 5), Color::White, 0,
                          fast);
        b.img.StretchBlit(&pal.img, Rect(0, 0, 7, 5), Rect(0, 0, 3, 2), Rect(0, 0, 7, 5), Color::White, 0,
                          fast);
        for (int i = 0; i < 35; ++i)
            EXPECT_EQ(a.At(i % 7, i / 7), b.At(i % 7, i / 7));
    }
}
