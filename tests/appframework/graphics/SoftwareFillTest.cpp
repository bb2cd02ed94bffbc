/*
 * Checks fills, clears, outlines and coverage spans of MemoryImage on small one-coloured canvases,
 * mostly against exact pixel values. Blend gives the expected result where source and destination
 * mix, and Canvas supplies the image and reads it back. The remaining checks are about which
 * pixels are touched: the clamping of rectangles, the reach of an outline and the end of a span.
 */
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Kit;

namespace {

// The normal blend of fills, written out from its definition.
uint32_t Blend(uint32_t d, uint32_t s, uint32_t a)
{
    // Either the destination alpha or a must be above 0, or na is 0 and the next line divides by
    // it. The tests pass 128 and 200.
    uint32_t dA = d >> 24;
    uint32_t na = ((255 - dA) * a) / 255 + dA;
    uint32_t w = (a * 255) / na;
    // The two products are added before the shift, so one rounding is made per channel. The
    // weights sum to 256, so blue stays below 65536 and cannot carry into red, and the total fits
    // in 32 bits.
    uint32_t rb = (((d & 0xFF00FF) * (256 - w) + (s & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    uint32_t g = (((d & 0xFF00) * (256 - w) + (s & 0xFF00) * w) >> 8) & 0xFF00;
    return (na << 24) | rb | g;
}

struct Canvas
{
    MemoryImage img;
    Canvas(int32_t w, int32_t h, uint32_t fill)
    {
        std::vector<uint32_t> px(size_t(w) * size_t(h), fill);
        img.SetPixels(px.data(), w, h, true);
    }
    uint32_t At(int32_t x, int32_t y) { return img.GetPixels()[y * img.mWidth + x]; }
};

} // namespace

TEST(SoftwareFill, HalfTransparentBlack)
{
    struct Case
    {
        uint32_t dest, expected;
    };
    // Over transparent, alpha 128 gets weight 255 and black stays black. Over opaque white the
    // weight is 128, so 255 * 128 >> 8 = 127. In the last case the new alpha is 127 * 128 / 255 +
    // 128 = 191 and the weight 170, leaving red 255 * 86 >> 8 = 85: 0xBF550000.
    const Case cases[] = {
        {0x00000000u, 0x80000000u}, // over transparent: black with alpha 128
        {0xFFFFFFFFu, 0xFF7F7F7Fu}, // over opaque white: 127s, opaque
        {0x80FF0000u, Blend(0x80FF0000u, 0x80000000u, 128)},
    };
    for (const Case& c : cases) {
        Canvas cv(2, 2, c.dest);
        cv.img.FillRect(Rect(0, 0, 2, 2), Color(0, 0, 0, 128), DRAWMODE_NORMAL);
        EXPECT_EQ(cv.At(1, 1), c.expected) << std::hex << c.dest;
    }
}

TEST(SoftwareFill, OpaqueFillsStoreTheColourAndAdditiveFillsBlendNormally)
{
    Canvas cv(3, 1, 0x00000000u);
    cv.img.FillRect(Rect(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
    cv.img.FillRect(Rect(1, 0, 1, 1), Color(10, 20, 30, 200), DRAWMODE_ADDITIVE);
    // The full 255 shows that an opaque fill is stored and not blended, since the blend would give
    // 255 * 255 >> 8 = 254.
    EXPECT_EQ(cv.At(0, 0), 0xFFFFFFFFu);
    // Over a transparent pixel the weight is 255, so 10, 20, 30 become 9, 19, 29 with alpha 200,
    // though the additive mode was asked for.
    EXPECT_EQ(cv.At(1, 0), Blend(0, Color(10, 20, 30, 200).ToInt(), 200));
    EXPECT_EQ(cv.At(2, 0), 0u);
}

TEST(SoftwareFill, RectanglesAreClampedToTheImage)
{
    // The context normally clips; a direct call reaching outside still writes only inside.
    Canvas cv(4, 4, 0);
    cv.img.FillRect(Rect(-2, 2, 100, 100), Color::White, DRAWMODE_NORMAL);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(cv.At(x, y), y >= 2 ? 0xFFFFFFFFu : 0u);
    // Sixteen pixels fill words 0 to 15; word 16 is the first one behind the image.
    EXPECT_EQ(cv.img.mBits[16], MemoryImage::kGuardWord);
    cv.img.ClearRect(Rect(1, -5, 1, 100));
    EXPECT_EQ(cv.At(1, 3), 0u);
    EXPECT_EQ(cv.At(2, 3), 0xFFFFFFFFu);
}

TEST(SoftwareFill, OutlineCoversOneMorePixelEachWay)
{
    Canvas cv(20, 20, 0);
    cv.img.DrawRect(Rect(10, 10, 5, 5), Color::White, DRAWMODE_NORMAL);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The right and bottom lines lie at 10 + 5 = 15, so a rectangle of 5 by 5 gets an
            // outline of 6 by 6 with 20 pixels.
            bool edge =
                (x >= 10 && x <= 15 && (y == 10 || y == 15)) || (y >= 10 && y <= 15 && (x == 10 || x == 15));
            EXPECT_EQ(cv.At(x, y), edge ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(SoftwareFill, CoverageSpansWeighEachPixel)
{
    Canvas cv(6, 2, 0xFF000000u);
    // The span takes the first four bytes. The 9s behind them belong to columns 4 and 5, so
    // reading on past the span would tint column 4, which is checked below.
    const uint8_t coverage[] = {255, 0, 127, 255, 9, 9, 0, 0, 0, 0, 0, 0};
    Span span{0, 0, 4};
    Color c(200, 100, 50, 255);
    cv.img.FillSpansCoverage(&span, 1, c, 0, coverage, 0, 0, 6, 0);
    auto expect = [&](uint8_t cover) {
        // Adding 1 lets coverage 255 keep the whole colour alpha: 256 * 255 >> 8 = 255. Coverage
        // 127 gives 127, and coverage 0 gives 255 >> 8 = 0.
        uint32_t w = ((uint32_t(cover) + 1) * 255) >> 8;
        if (w == 0) return 0xFF000000u;
        // Opaque destination: new alpha 255, weight w; each channel alone.
        uint32_t s = c.ToInt(), d = 0xFF000000u;
        // The black destination adds nothing, so full coverage gives 200 * 255 >> 8 = 199, then 99
        // and 49, and weight 127 gives 99, 49 and 24.
        uint32_t r = (((d & 0xFF0000) * (256 - w) + (s & 0xFF0000) * w) >> 8) & 0xFF0000;
        uint32_t g = (((d & 0xFF00) * (256 - w) + (s & 0xFF00) * w) >> 8) & 0xFF00;
        uint32_t b = (((d & 0xFF) * (256 - w) + (s & 0xFF) * w) >> 8) & 0xFF;
        return 0xFF000000u | r | g | b;
    };
    EXPECT_EQ(cv.At(0, 0), expect(255));
    EXPECT_EQ(cv.At(1, 0), 0xFF000000u); // zero coverage leaves the pixel
    EXPECT_EQ(cv.At(2, 0), expect(127));
    EXPECT_EQ(cv.At(3, 0), expect(255));
    EXPECT_EQ(cv.At(4, 0), 0xFF000000u);
}
