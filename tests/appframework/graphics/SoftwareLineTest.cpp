/*
 * Checks which pixels MemoryImage's lines touch and what values they leave. Sloping lines take one
 * pixel per step along their longer direction, horizontal and vertical ones behave like fills, and
 * smooth lines share each step between two pixels by coverage. Canvas::Changed turns a drawing
 * into a set of coordinates, so shape and colour can be tested apart. Modes that draw nothing must
 * still raise the image's change count.
 */
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

using namespace Kit;

namespace {

struct Canvas
{
    MemoryImage img;
    Canvas(int32_t w, int32_t h, uint32_t fill)
    {
        std::vector<uint32_t> px(size_t(w) * size_t(h), fill);
        img.SetPixels(px.data(), w, h, true);
    }
    uint32_t At(int32_t x, int32_t y) { return img.GetPixels()[y * img.mWidth + x]; }
    // Collects the pixels that differ from the background. A pixel drawn in the background's own
    // value is not reported, so the line colour has to differ from it.
    std::set<std::pair<int, int>> Changed(uint32_t background)
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < img.mHeight; ++y)
            for (int x = 0; x < img.mWidth; ++x)
                if (At(x, y) != background) out.insert({x, y});
        return out;
    }
};

// Channel scaling of the normal line: v -> (v * 255 + 127.5) / 256, rounded down.
uint32_t LineChannel(uint32_t v)
{
    // Numerator and denominator are doubled to keep the half in whole numbers. 255 gives 130305 /
    // 512 = 254, 200 gives 199 and 100 stays 100.
    return (v * 255 * 2 + 255) / 512;
}

} // namespace

TEST(SoftwareLine, StepsOnePixelPerColumn)
{
    Canvas cv(10, 10, 0);
    cv.img.DrawLine(0, 0, 5, 2, Color::White, DRAWMODE_NORMAL);
    // The line rises 0.4 per column: 0, 0.4, 0.8, 1.2, 1.6, 2, rounded to the nearest row 0, 0, 1,
    // 1, 2, 2.
    std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    EXPECT_EQ(cv.Changed(0), expected);
    // Reversed end points draw the same pixels.
    Canvas back(10, 10, 0);
    back.img.DrawLine(5, 2, 0, 0, Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(back.Changed(0), expected);
}

TEST(SoftwareLine, SteepLinesStepOnePixelPerRow)
{
    Canvas cv(10, 10, 0);
    cv.img.DrawLine(1, 1, 3, 7, Color::White, DRAWMODE_NORMAL);
    auto changed = cv.Changed(0);
    // Seven pixels over seven different rows means exactly one in each row. With one pixel per
    // column there would be three, and gaps between them.
    EXPECT_EQ(changed.size(), 7u);
    std::set<int> rows;
    for (auto& p : changed)
        rows.insert(p.second);
    EXPECT_EQ(rows, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(SoftwareLine, OpaqueWhiteBecomes254)
{
    Canvas cv(10, 10, 0);
    cv.img.DrawLine(0, 0, 5, 2, Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(cv.At(0, 0), 0xFFFEFEFEu);
    Canvas colour(10, 10, 0);
    colour.img.DrawLine(0, 0, 5, 2, Color(100, 0, 200), DRAWMODE_NORMAL);
    // 100 stays 100 and 200 becomes 199, so the pixel is 0xFF6400C7.
    EXPECT_EQ(colour.At(5, 2), 0xFF000000u | (LineChannel(100) << 16) | LineChannel(200));
    // An opaque line stores its colour: nothing of a white pixel under it is left.
    Canvas over(10, 10, 0xFFFFFFFFu);
    over.img.DrawLine(0, 0, 5, 2, Color(100, 0, 200), DRAWMODE_NORMAL);
    EXPECT_EQ(over.At(5, 2), 0xFF000000u | (LineChannel(100) << 16) | LineChannel(200));
}

TEST(SoftwareLine, TranslucentLinesLeaveOpaquePixels)
{
    // The background has alpha 0 but colour in its channels. The line treats that colour as
    // present and leaves alpha 255.
    Canvas cv(10, 10, 0x00204060u);
    Color c(255, 128, 0, 100);
    cv.img.DrawLine(0, 0, 5, 2, c, DRAWMODE_NORMAL);
    // Premultiplied channel, scaled; destination channels scaled by 256 - a with rounding.
    uint32_t a = 100, k = 256 - a;
    auto pre = [&](uint32_t v) { return LineChannel((v * a + 128) >> 8); };
    uint32_t r = ((0x20u * k * 65536 + 0x7F8000) >> 8) & 0xFF0000;
    uint32_t g = ((0x4000u * k + 0x7F80) >> 8) & 0xFF00;
    uint32_t b = ((0x60u * k + 0x7F) >> 8) & 0xFF;
    // A plain sum of words works because each channel's two parts stay below 256; a carry out of
    // red would spoil the alpha checked below.
    uint32_t expected = r + (0xFF000000u | (pre(255) << 16) | (pre(128) << 8) | pre(0)) + g + b;
    EXPECT_EQ(cv.At(3, 1), expected);
    EXPECT_EQ(expected >> 24, 255u);
}

TEST(SoftwareLine, StraightLinesAreFills)
{
    struct Case
    {
        double x1, y1, x2, y2;
        Rect expected;
    };
    // The ends are put in order, cut to whole pixels and both included: 3.2 to 10.7 covers columns
    // 3 to 10, which is 8 wide, and 1.5 to 8.9 covers rows 1 to 8.
    const Case cases[] = {
        {10.7, 5, 3.2, 5, {3, 5, 8, 1}},
        {4, 8.9, 4, 1.5, {4, 1, 1, 8}},
    };
    for (const Case& c : cases) {
        // Both modes expect the normal blend, 255 * 128 >> 8 = 127. Adding black would have left
        // the white pixels as they were.
        for (DrawMode mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
            Canvas cv(12, 12, 0xFFFFFFFFu);
            cv.img.DrawLine(c.x1, c.y1, c.x2, c.y2, Color(0, 0, 0, 128), mode);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    bool in = x >= c.expected.mX && x < c.expected.mX + c.expected.mWidth &&
                              y >= c.expected.mY && y < c.expected.mY + c.expected.mHeight;
                    EXPECT_EQ(cv.At(x, y), in ? 0xFF7F7F7Fu : 0xFFFFFFFFu) << x << "," << y;
                }
        }
    }
}

TEST(SoftwareLine, AdditiveLinesSaturate)
{
    Canvas cv(10, 10, 0x40C80A0Au); // (200, 10, 10), alpha 64
    cv.img.DrawLine(0, 0, 5, 2, Color(255, 0, 0, 255), DRAWMODE_ADDITIVE);
    // Red 200 + 255 stops at 255, green and blue get 0 added. The alpha goes from 64 to 255,
    // unlike in an additive blit, which keeps the destination's.
    EXPECT_EQ(cv.At(0, 0), 0xFFFF0A0Au);
    Canvas half(10, 10, 0xFF000000u);
    half.img.DrawLine(0, 0, 5, 2, Color(255, 100, 30, 128), DRAWMODE_ADDITIVE);
    // The colour is scaled by its alpha with a division by 255, giving 128, 50 and 15 onto black.
    EXPECT_EQ(half.At(5, 2),
              0xFF000000u | ((255u * 128 / 255) << 16) | ((100u * 128 / 255) << 8) | (30u * 128 / 255));
    // Any other mode draws nothing but still marks the change.
    Canvas other(10, 10, 0);
    int32_t count = other.img.mBitsChangedCount;
    other.img.DrawLine(0, 0, 5, 2, Color::White, 2);
    EXPECT_TRUE(other.Changed(0).empty());
    EXPECT_EQ(other.img.mBitsChangedCount, count + 1);
}

TEST(SoftwareLine, SmoothLines)
{
    // Additive smooth lines draw nothing and still mark the change.
    Canvas add(10, 10, 0);
    int32_t count = add.img.mBitsChangedCount;
    add.img.DrawLineSmooth(0, 0, 5, 2, Color::White, DRAWMODE_ADDITIVE);
    EXPECT_TRUE(add.Changed(0).empty());
    EXPECT_EQ(add.img.mBitsChangedCount, count + 1);

    // Both ends in one pixel: drawn twice, nothing else.
    Canvas one(10, 10, 0xFF000000u);
    // Both ends are cut to pixel (2, 3). The check is on the place alone, since drawing it twice
    // changes its value.
    one.img.DrawLineSmooth(2.2, 3.1, 2.6, 3.7, Color(255, 255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(one.Changed(0xFF000000u), (std::set<std::pair<int, int>>{{2, 3}}));

    // Integer ends (1, 1) to (5, 3): slope one half in 16.16; each step draws c0 and, below, 255 - c0.
    Canvas diag(10, 10, 0xFF000000u);
    diag.img.DrawLineSmooth(1, 1, 5, 3, Color::White, DRAWMODE_NORMAL);
    // Coverage 255 gives 254, 127 gives 126 and 128 gives 127; the factor copies the byte into the
    // three channels without reaching the alpha.
    auto white = [](uint32_t w) { return 0xFF000000u | ((255 * w) >> 8) * 0x010101u; }; // onto opaque black
    EXPECT_EQ(diag.At(1, 1), white(255));
    EXPECT_EQ(diag.At(2, 1), white(127));
    // At x = 2 the line is at y = 1.5, so the coverage is split 127 above and 128 below. At x = 3
    // it is at y = 2 exactly, and the lower pixel gets 0.
    EXPECT_EQ(diag.At(2, 2), white(128));
    EXPECT_EQ(diag.At(3, 2), white(255));
    EXPECT_EQ(diag.At(3, 3), 0xFF000000u); // coverage 0 leaves the pixel
    EXPECT_EQ(diag.At(4, 2), white(127));
    EXPECT_EQ(diag.At(4, 3), white(128));
    EXPECT_EQ(diag.At(5, 3), white(127));
    EXPECT_EQ(diag.Changed(0xFF000000u).size(), 7u);

    // Lines near the edges never write outside the image.
    Canvas edge(4, 4, 0);
    edge.img.DrawLineSmooth(0, 0, 3, 3.9, Color::White, DRAWMODE_NORMAL);
    edge.img.DrawLineSmooth(3.9, 0, 0, 3.9, Color::White, DRAWMODE_NORMAL);
    // A smooth step also touches the pixel below. The second line ends in (0, 3), and the pixel
    // below that, (0, 4), would be word 4 * 4 + 0 = 16, the guard.
    EXPECT_EQ(edge.img.mBits[16], MemoryImage::kGuardWord);
}
