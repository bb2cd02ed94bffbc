/*
 * Draws small images onto each other with MemoryImage::Blit and compares the resulting pixels with
 * integer sums worked out in the tests. Canvas builds source and destination from short pixel
 * lists, Blit writes into the destination in place, and At reads the result back. The alphas of
 * the destination matter as much as the drawn pixel: an opaque destination and one with a
 * transparent pixel round the same source differently, so the lists are chosen to reach one or the
 * other. Later tests cover colours, the additive mode, palettes, clamping, and sources or modes
 * that draw nothing.
 */
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Kit;

namespace {

// An image filled from a list in row order. A list shorter than the image has its last pixel
// repeated, so {0xFF0A0B0C} on a 6 by 1 canvas makes six equal pixels, while {d, 0} on a 2 by 1
// canvas keeps a transparent neighbour.
struct Canvas
{
    MemoryImage img;
    Canvas(int32_t w, int32_t h, std::vector<uint32_t> px)
    {
        // The fill value is read before resize runs and is a copy, not a reference into the vector
        // being grown. An empty list has no last pixel, so it is filled with 0; a list longer than
        // w * h is cut.
        px.resize(size_t(w) * size_t(h), px.empty() ? 0 : px.back());
        img.SetPixels(px.data(), w, h, true);
    }
    // Pixels lie row by row. There is no range check, so the coordinates must be inside the image.
    uint32_t At(int32_t x, int32_t y) { return img.GetPixels()[y * img.mWidth + x]; }
};

// The plain path, written out from its definition.
uint32_t Plain(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    // Besides keeping d, this keeps the division below defined: from here on a is at least 1, and
    // so is na, even over a transparent d.
    if (a == 0) return d;
    uint32_t dA = d >> 24;
    // The source alpha fills part of what the destination leaves open. Source 128 over destination
    // 127 gives 128 * 128 / 255 = 64, plus 127 = 191; the weight is then 128 * 255 / 191 = 170.
    uint32_t na = ((255 - dA) * a) / 255 + dA;
    // na is never smaller than a, so w stays at or below 255 and at least 1/256 of the destination
    // remains, even under an opaque source.
    uint32_t w = (a * 255) / na;
    // Red and blue share one word. Each product is shifted before the sum, and that rounding
    // shows: white on opaque white gives blue (255 * 1 >> 8) + (255 * 255 >> 8) = 0 + 254, while
    // red and green reach 255 through a carry from the bits below them. Adding first would give
    // 255 in all three.
    uint32_t rb = ((((d & 0xFF00FF) * (256 - w)) >> 8) + (((s & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
    uint32_t g = ((((d & 0xFF00) * (256 - w)) >> 8) + (((s & 0xFF00) * w) >> 8)) & 0xFF00;
    return (na << 24) | rb | g;
}

} // namespace

TEST(SoftwareBlit, PathTableForAnOpaqueWhitePixel)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> dest; // pixel 0 is the one drawn onto
        uint32_t expected;
    };
    // The same white pixel gives three results. Over transparent the weight is 255, so each
    // channel becomes 255 * 255 >> 8 = 254. Over opaque white, blue alone ends at 254. In the last
    // case the single entry fills both pixels, the destination is opaque throughout, and the
    // source is stored unchanged.
    const Case cases[] = {
        {"plain onto transparent", {0x00000000u}, 0xFFFEFEFEu},
        // A transparent second pixel keeps the destination off the run-length path.
        {"plain onto opaque white", {0xFFFFFFFFu, 0x00000000u}, 0xFFFFFFFEu},
        {"run-length onto opaque", {0xFF000000u}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Canvas src(1, 1, {0xFFFFFFFFu});
        Canvas dst(2, 1, c.dest);
        dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
        EXPECT_EQ(dst.At(0, 0), c.expected) << c.name;
    }
}

TEST(SoftwareBlit, OpaqueDestinationsStayOpaque)
{
    // Runs of every class: opaque copies, transparent skips, partial blends to alpha 255.
    std::vector<uint32_t> px = {0x00FF00FFu, 0x00FF00FFu, 0x80FF8040u, 0x40102030u, 0xFF123456u, 0xFF654321u};
    Canvas src(6, 1, px);
    Canvas dst(6, 1, {0xFF0A0B0Cu});
    dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 6, 1), Color::White, DRAWMODE_NORMAL);
    // Over an opaque destination the new alpha is 255 and the weight equals the source alpha
    // itself. For px[2], 0x80FF8040 over 0xFF0A0B0C, the weight is 128: red 5 + 127 = 132, green
    // 69, blue 38, so 0xFF844526.
    auto blend = [](uint32_t d, uint32_t s) {
        uint32_t a = s >> 24;
        uint32_t rb = ((((d & 0xFF00FF) * (256 - a)) >> 8) + (((s & 0xFF00FF) * a) >> 8)) & 0xFF00FF;
        uint32_t g = ((((d & 0xFF00) * (256 - a)) >> 8) + (((s & 0xFF00) * a) >> 8)) & 0xFF00;
        return 0xFF000000u | rb | g;
    };
    EXPECT_EQ(dst.At(0, 0), 0xFF0A0B0Cu);
    EXPECT_EQ(dst.At(1, 0), 0xFF0A0B0Cu);
    EXPECT_EQ(dst.At(2, 0), blend(0xFF0A0B0Cu, px[2]));
    EXPECT_EQ(dst.At(3, 0), blend(0xFF0A0B0Cu, px[3]));
    EXPECT_EQ(dst.At(4, 0), px[4]);
    EXPECT_EQ(dst.At(5, 0), px[5]);

    // A rectangle that starts inside a run reads the run from there.
    Canvas part(2, 1, {0xFF000000u});
    // Source pixels 2 and 3 form one run of partial alphas and 4 and 5 one opaque run. Starting at
    // 3 must find one blended pixel left, not two, and the opaque run must be cut to the one pixel
    // that still fits the rectangle.
    part.img.Blit(&src.img, 0, 0, Rect(3, 0, 2, 1), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(part.At(0, 0), blend(0xFF000000u, px[3]));
    EXPECT_EQ(part.At(1, 0), px[4]);
}

TEST(SoftwareBlit, TransparentSourcePixelsNeverChangeTheDestination)
{
    // The destinations are transparent, half-transparent and opaque, and the colours are white,
    // per channel and grey with alpha. The source has white channels under its alpha of 0, so a
    // path that ignored the alpha would show at once.
    for (uint32_t dest : {0x00000000u, 0x80402010u, 0xFF405060u}) {
        for (Color c : {Color::White, Color(10, 200, 30, 255), Color(90, 90, 90, 77)}) {
            Canvas src(1, 1, {0x00FFFFFFu});
            Canvas dst(1, 1, {dest});
            dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), c, DRAWMODE_NORMAL);
            EXPECT_EQ(dst.At(0, 0), dest);
        }
    }
}

TEST(SoftwareBlit, PlainPathAgainstItsDefinition)
{
    // Alphas at both ends and in the middle. The smallest pair is worth knowing: 1 over 1 gives
    // 254 * 1 / 255 = 0, plus 1 = 1, and a weight of 1 * 255 / 1 = 255, so the source colour
    // replaces nearly all of the destination's.
    const uint32_t dests[] = {0x00000000u, 0x01FFFFFFu, 0x7F336699u, 0xC0FF0000u, 0xFFFFFFFFu};
    const uint32_t srcs[] = {0x01FFFFFFu, 0x80FF8000u, 0xFE102030u, 0xFF00FF00u};
    for (uint32_t d : dests)
        for (uint32_t s : srcs) {
            Canvas src(1, 1, {s});
            // The transparent neighbour is needed for the opaque d in the list, which would
            // otherwise make the whole destination opaque and leave the plain path.
            Canvas dst(2, 1, {d, 0x00000000u});
            dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
            EXPECT_EQ(dst.At(0, 0), Plain(d, s)) << std::hex << d << " " << s;
        }
}

TEST(SoftwareBlit, ColourisedAlphaAndChannels)
{
    struct Case
    {
        Color c;
        uint32_t s, d;
    };
    const Case cases[] = {
        {Color(255, 255, 255, 128), 0xFFC08040u, 0x00000000u}, // grey, halves the alpha
        {Color(100, 100, 100, 255), 0xFFC08040u, 0xFF204060u}, // grey
        {Color(255, 0, 128, 200), 0xC0C08040u, 0x80204060u},   // per channel
    };
    for (const Case& c : cases) {
        uint32_t cR = uint32_t(c.c.mRed), cG = uint32_t(c.c.mGreen), cB = uint32_t(c.c.mBlue);
        // The colour's alpha scales the source alpha before the blend. In the third case 192 * 200
        // / 255 = 150; over alpha 128 the new alpha is 127 * 150 / 255 + 128 = 202 and the weight
        // 150 * 255 / 202 = 189.
        uint32_t a = ((c.s >> 24) * uint32_t(c.c.mAlpha)) / 255;
        uint32_t dA = c.d >> 24;
        uint32_t na = ((255 - dA) * a) / 255 + dA;
        uint32_t w = (a * 255) / na;
        uint32_t expected;
        // Equal channels and differing ones are rounded at different points, so the two branches
        // can't be merged. Grey scales red and blue by the colour first, cuts the fraction and
        // then weighs them; green keeps its fraction until the final shift.
        if (cR == cG && cG == cB) {
            uint32_t rb = ((((c.d & 0xFF00FF) * (256 - w)) >> 8) +
                           (((((c.s & 0xFF00FF) * cR) >> 8) & 0xFF00FF) * w >> 8)) &
                          0xFF00FF;
            uint32_t g = ((((c.d & 0xFF00) * (256 - w)) >> 8) + (((c.s & 0xFF00) * cR * w) >> 16)) & 0xFF00;
            expected = (na << 24) | rb | g;
        } else {
            uint32_t b = ((((c.d & 0xFF) * (256 - w)) >> 8) + (((c.s & 0xFF) * w * cB) >> 16)) & 0xFF;
            uint32_t g = ((((c.d & 0xFF00) * (256 - w)) >> 8) + (((c.s & 0xFF00) * w * cG) >> 16)) & 0xFF00;
            // Red is shifted by 8 between the two factors, because 0xFF0000 * 255 * 255 does not
            // fit in 32 bits. Green and blue do fit and are shifted once, by 16.
            uint32_t r =
                ((((c.d & 0xFF0000) * (256 - w)) >> 8) + (((((c.s & 0xFF0000) * w) >> 8) * cR) >> 8)) &
                0xFF0000;
            expected = (na << 24) | r | g | b;
        }
        Canvas src(1, 1, {c.s});
        Canvas dst(1, 1, {c.d});
        dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), c.c, DRAWMODE_NORMAL);
        EXPECT_EQ(dst.At(0, 0), expected) << std::hex << c.s;
    }
    // Colour alpha 128 over a transparent pixel: alpha 255 * 128 / 255 = 128.
    Canvas src(1, 1, {0xFFFFFFFFu});
    Canvas dst(1, 1, {0});
    dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), Color(255, 255, 255, 128), DRAWMODE_NORMAL);
    EXPECT_EQ(dst.At(0, 0) >> 24, 128u);
}

// An opaque picture drawn with a colour of full alpha covers the pixels below it whole, clear or
// half-transparent ones too: alpha 255, each channel the picture's times the colour's / 255. Rows
// of one and of nine pixels take the single-pixel and the wide route.
TEST(SoftwareBlit, AColouredOpaquePictureAtFullAlphaLeavesOpaquePixels)
{
    struct Case
    {
        Color c;
        uint32_t d;
        int32_t width;
    };
    const Case cases[] = {
        {Color(100, 100, 100, 255), 0x00000000u, 1}, {Color(100, 100, 100, 255), 0x00000000u, 9},
        {Color(255, 0, 128, 255), 0x00000000u, 1},   {Color(255, 0, 128, 255), 0x00000000u, 9},
        {Color(255, 0, 128, 255), 0x40204060u, 1},   {Color(255, 0, 128, 255), 0x40204060u, 9},
    };
    const uint32_t s = 0xFFC08040u;
    for (const Case& c : cases) {
        Canvas src(c.width, 1, {s});
        Canvas dst(c.width, 1, {c.d});
        dst.img.Blit(&src.img, 0, 0, Rect(0, 0, c.width, 1), c.c, DRAWMODE_NORMAL);
        for (int32_t x = 0; x < c.width; ++x) {
            const uint32_t p = dst.At(x, 0);
            SCOPED_TRACE(testing::Message() << "colour " << c.c.mRed << "," << c.c.mGreen << "," << c.c.mBlue
                                            << " over " << std::hex << c.d << std::dec << ", width " << c.width
                                            << ", x " << x);
            EXPECT_EQ(p >> 24, 255u);
            // The tolerance covers the rounding of the shifts. For red 192 and colour 100 the
            // division gives 75, while (192 * 100 >> 8) * 255 >> 8 gives 74.
            EXPECT_NEAR(int((p >> 16) & 0xFF), 0xC0 * c.c.mRed / 255, 2);
            EXPECT_NEAR(int((p >> 8) & 0xFF), 0x80 * c.c.mGreen / 255, 2);
            EXPECT_NEAR(int(p & 0xFF), 0x40 * c.c.mBlue / 255, 2);
        }
    }
}

TEST(SoftwareBlit, Additive)
{
    struct Case
    {
        uint32_t s, d;
        Color c;
        uint32_t expected;
    };
    // The sums stop at 255 and the destination keeps its alpha: red 200 + 255 becomes 255 under
    // alpha 0x40. In the last case the colour alpha gives 128 and 0x80 * 128 >> 8 = 64, copied
    // into the three channels by the factor 0x010101, so 0xFF404040.
    const Case cases[] = {
        {0xFFFF0000u, 0x40C86400u, Color::White, 0x40FF6400u}, // red onto (200, 100, 0), alpha stays
        {0x00FFFFFFu, 0x10010203u, Color::White, 0x10FFFFFFu}, // no partial alpha: even alpha 0 adds
        {0xFF808080u, 0xFF000000u, Color(255, 255, 255, 128),
         0xFF000000u | (((0x80u * (255 * 128 / 255)) >> 8) * 0x010101u)},
    };
    for (const Case& c : cases) {
        Canvas src(1, 1, {c.s});
        Canvas dst(1, 1, {c.d});
        dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), c.c, DRAWMODE_ADDITIVE);
        EXPECT_EQ(dst.At(0, 0), c.expected) << std::hex << c.s;
    }
}

TEST(SoftwareBlit, AdditiveWithPartialAlphaRoundsBlueApart)
{
    // Red and green carry the first product's fraction; blue does not.
    const uint32_t s = 0xFF818181u;
    // The second pixel is not drawn. Its alpha of 0x80 gives the image partial alpha, which makes
    // the source alpha count in additive drawing.
    Canvas src(2, 1, {s, 0x80000000u});
    ASSERT_TRUE(src.img.mHasAlpha);
    Canvas dst(1, 1, {0xFF000000u});
    Color c(255, 255, 255, 254);
    dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), c, DRAWMODE_ADDITIVE);
    uint32_t cp = 255 * 254 / 255, sa = 0xFF, v = 0x81;
    // With v = 129, cp = 254 and sa = 255, one shift at the end gives 8355330 >> 16 = 127. Blue
    // loses its fraction half-way: 32766 >> 8 = 127, then 127 * 255 >> 8 = 126.
    uint32_t redGreen = (v * cp * sa) >> 16;
    uint32_t blue = (((v * cp) >> 8) * sa) >> 8;
    EXPECT_EQ(dst.At(0, 0), 0xFF000000u | (redGreen << 16) | (redGreen << 8) | blue);
    // Keeps the chosen numbers useful: if both roundings gave the same value, the test could not
    // tell them apart.
    EXPECT_NE(redGreen, blue);

    // White with partial alpha: each channel weighed by the source alpha.
    Canvas d2(1, 1, {0x00101010u});
    d2.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), Color::White, DRAWMODE_ADDITIVE);
    // 16 + (129 * 255 >> 8) = 16 + 128 = 144 in each channel; the destination's alpha of 0 stays.
    uint32_t add = 0x10 + ((v * sa) >> 8);
    EXPECT_EQ(d2.At(0, 0), add * 0x010101u);
}

TEST(SoftwareBlit, NonMemorySourcesAndUnknownModesDrawNothing)
{
    Image plain;
    // The size makes the drawn rectangle lie inside the image, so it is the kind of source, not an
    // empty area, that leads to nothing being drawn. The source is still marked as drawn, while
    // the destination's change count stays.
    plain.mWidth = plain.mHeight = 1;
    Canvas dst(1, 1, {0x11223344u});
    int32_t count = dst.img.mBitsChangedCount;
    dst.img.Blit(&plain, 0, 0, Rect(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(dst.img.mBitsChangedCount, count);
    EXPECT_TRUE(plain.mDrawn);

    Canvas src(1, 1, {0xFFFFFFFFu});
    dst.img.Blit(&src.img, 0, 0, Rect(0, 0, 1, 1), Color::White, 2);
    EXPECT_EQ(dst.At(0, 0), 0x11223344u);
    EXPECT_TRUE(src.img.mDrawn);
}

TEST(SoftwareBlit, PalettisedSourcesDrawTheSame)
{
    // Five distinct colours with one repeated, covering opaque, partial and transparent alphas, so
    // the palette is smaller than the picture and its entries need their alpha.
    std::vector<uint32_t> px = {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF102030u, 0x40FF0000u, 0xFF00FF00u};
    for (DrawMode mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
        for (Color c : {Color::White, Color(200, 100, 50, 180)}) {
            Canvas full(3, 2, px);
            Canvas pal(3, 2, px);
            ASSERT_TRUE(pal.img.Palettise());
            Canvas a(3, 2, {0x80336699u, 0x00000000u});
            Canvas b(3, 2, {0x80336699u, 0x00000000u});
            a.img.Blit(&full.img, 0, 0, Rect(0, 0, 3, 2), c, mode);
            b.img.Blit(&pal.img, 0, 0, Rect(0, 0, 3, 2), c, mode);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(a.At(i % 3, i / 3), b.At(i % 3, i / 3));
            EXPECT_NE(pal.img.mColorTable, nullptr); // read through the palette, not expanded
        }
    }
}

TEST(SoftwareBlit, BlitsAreClampedToBothImages)
{
    Canvas src(4, 4, {0xFFFFFFFFu});
    Canvas dst(3, 3, {0xFF000000u});
    dst.img.Blit(&src.img, 1, 1, Rect(-2, -2, 10, 10), Color::White, DRAWMODE_NORMAL);
    // Source (0, 0) lands at (3, 3): outside. Nothing inside reads outside the source.
    EXPECT_EQ(dst.At(0, 0), 0xFF000000u);
    // The nine pixels take words 0 to 8, so word 9 is the first one behind them; a write past the
    // last pixel would change the guard.
    EXPECT_EQ(dst.img.mBits[9], MemoryImage::kGuardWord);
    // The negative position cuts the first row and column: source (1, 1) lands at (0, 0) and
    // source (3, 3) at (2, 2), so the whole destination is covered. It is opaque, so white arrives
    // as 255, not 254.
    dst.img.Blit(&src.img, -1, -1, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(dst.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.At(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(dst.img.mBits[9], MemoryImage::kGuardWord);
}
