// Graphics forms that draw rotated, transformed and as textured triangles.
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageAnimInfo.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace Kit;

namespace {

class GraphicsRotateAndTransformed : public testing::Test
{
protected:
    void SetUp() override
    {
        InitTriangleFillTable();
        std::vector<uint32_t> px(8 * 8, 0xFFFFFFFFu);
        src.SetPixels(px.data(), 8, 8, true);
        std::vector<uint32_t> zero(32 * 32, 0);
        dst.SetPixels(zero.data(), 32, 32, true);
    }
    uint32_t At(int x, int y) { return dst.GetPixels()[y * 32 + x]; }
    int Written()
    {
        int n = 0;
        for (int i = 0; i < 32 * 32; ++i) n += dst.GetPixels()[i] != 0;
        return n;
    }

    StandaloneAppServices services;
    MemoryImage src{&services};
    MemoryImage dst{&services};
};

TEST_F(GraphicsRotateAndTransformed, FloatDrawIsARotationByZeroWithTheTranslation)
{
    Graphics g(&dst);
    g.Translate(4, 5);
    g.DrawImageF(&src, 1, 2);
    // At (5, 7): columns 1 .. 6 and rows 0 .. 6 of the image, 253 from one texel of weight 254.
    EXPECT_EQ(At(5 + 1, 7), 0xFFFDFDFDu);
    EXPECT_EQ(At(5, 7), 0u);
    EXPECT_EQ(At(5 + 6, 7 + 6), 0xFFFDFDFDu);
    EXPECT_EQ(At(5 + 7, 7), 0u);
    EXPECT_EQ(Written(), 6 * 7);
}

// A picture wider than the destination, drawn at a fractional x, covers every column up to the
// destination's right edge; each row of the span reaches it, whatever fraction the bounds begin at.
TEST_F(GraphicsRotateAndTransformed, FloatDrawAtAFractionReachesTheRightEdge)
{
    std::vector<uint32_t> wide(64 * 8, 0xFFFFFFFFu);
    MemoryImage picture{&services};
    picture.SetPixels(wide.data(), 64, 8, true);
    for (float x : {0.5f, 0.25f, 0.75f, -0.5f, 3.3f}) {
        SCOPED_TRACE(x);
        std::vector<uint32_t> zero(32 * 32, 0);
        dst.SetPixels(zero.data(), 32, 32, true);
        Graphics g(&dst);
        g.DrawImageF(&picture, x, 0.0f);
        EXPECT_EQ(At(31, 3) >> 24, 0xFFu);
        EXPECT_EQ(At(31, 6) >> 24, 0xFFu);
        // The left edge: the first column the image covers wholly is drawn, none before the image.
        const int first = int(std::floor(x)) + 1;
        if (first > 0) {
            EXPECT_EQ(At(first - 1, 3), 0u);
        }
        EXPECT_EQ(At(std::max(first, 0), 3) >> 24, 0xFFu);
    }
}

TEST_F(GraphicsRotateAndTransformed, MatrixDrawCentresOnThePosition)
{
    Graphics g(&dst);
    g.Translate(2, 2);
    Matrix3 m;
    g.DrawImageMatrix(&src, m, Rect(0, 0, 8, 8), 10, 10);
    // Corners at 12 - 4 - 0.5 .. 12 + 4 - 0.5: columns and rows 8 .. 15.
    EXPECT_EQ(At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(At(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Written(), 64);
}

TEST_F(GraphicsRotateAndTransformed, TransformedWithoutPartsIsAFloatDraw)
{
    Graphics g(&dst);
    Transform2D t;
    g.DrawImageTransformed(&src, t, 16.5f, 16.5f);
    // Top-left at 16.5 - 4 + 0.5 = 13.
    EXPECT_EQ(At(13 + 1, 13), 0xFFFDFDFDu);
    EXPECT_EQ(Written(), 6 * 7);
}

TEST_F(GraphicsRotateAndTransformed, TrianglesAndSkewStayInsideTheClip)
{
    Graphics g(&dst);
    g.ClipRect(0, 0, 20, 20);
    const TriVertex tri[3] = {{-10, -10, 0, 0}, {40, 0, 1, 0}, {0, 40, 0, 1}};
    g.DrawTrianglesTex(&src, tri, 1);
    g.DrawImageSkewed(&src, 10, 10, 3, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (At(x, y) != 0) {
                EXPECT_TRUE(x < 19 && y < 19) << x << "," << y;
            }
    EXPECT_GT(Written(), 100);
}

// A 3 x 2 grid of 9 x 7 cels, each one opaque colour with every channel 0 or 255 and no two
// alike; frame 4 of its looping animation (100 ms a frame) shows cel 4, the middle of the
// second row, which is green and blue.
constexpr int kCelW = 9, kCelH = 7;
constexpr uint32_t kCelColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

void MakeCelGrid(MemoryImage& image, const std::vector<uint32_t>& px)
{
    image.SetPixels(px.data(), 3 * kCelW, 2 * kCelH, true);
    image.mNumCols = 3;
    image.mNumRows = 2;
    auto* info = new ImageAnimInfo;
    info->mAnimType = AnimType_Loop;
    info->mFrameDelay = 100;
    info->SetUp(6, 0, 0);
    image.mAnimInfo = info;
}

std::vector<uint32_t> UniformCels()
{
    std::vector<uint32_t> px(size_t(3 * kCelW) * size_t(2 * kCelH));
    for (int y = 0; y < 2 * kCelH; ++y)
        for (int x = 0; x < 3 * kCelW; ++x)
            px[size_t(y) * 3 * kCelW + size_t(x)] = kCelColours[(y / kCelH) * 3 + x / kCelW];
    return px;
}

struct TurnedDraw
{
    const char* name;
    float angle;
    bool flip;
    float scale;     // through DrawImageAnimTransformed when not 1
    bool rasterised; // drawn by the triangle rasteriser (point-sampled) rather than the rotated blit
};

const TurnedDraw kTurnedDraws[] = {
    {"turned", 0.7f, false, 1.0f, false},
    {"turned the other way", -2.2f, false, 1.0f, false},
    {"turned and flipped", 0.7f, true, 1.0f, true},
    {"turned far and flipped", 2.0f, true, 1.0f, true},
    {"scaled and turned", 1.1f, false, 1.5f, true},
};

TEST_F(GraphicsRotateAndTransformed, TurnedAnimationSamplesOnlyItsCel)
{
    MemoryImage grid(&services);
    MakeCelGrid(grid, UniformCels());
    for (const TurnedDraw& c : kTurnedDraws) {
        std::vector<uint32_t> black(32 * 32, 0xFF000000u);
        dst.SetPixels(black.data(), 32, 32, true);
        Graphics g(&dst);
        if (c.scale != 1.0f) {
            Transform2D t;
            t.Scale(c.scale, c.scale);
            t.RotateRad(c.angle);
            g.DrawImageAnimTransformed(&grid, t, 16.0f, 16.0f, 450);
        } else {
            g.DrawImageAnim(&grid, 16, 16, 450, c.angle, c.flip);
        }
        const int reach = c.scale != 1.0f ? 10 : 7;
        int written = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t p = At(x, y);
                if (p == 0xFF000000u) continue;
                ++written;
                // Within the cel's turned footprint about (16, 16).
                EXPECT_LE(std::abs(x - 16), reach) << c.name << " at " << x << "," << y;
                EXPECT_LE(std::abs(y - 16), reach) << c.name << " at " << x << "," << y;
                if (c.rasterised) {
                    // A point sample of a texel of cel 4 is written as it is.
                    EXPECT_EQ(p, 0xFF00FFFFu) << c.name << " at " << x << "," << y;
                } else {
                    // Weighted samples of green-and-blue texels over opaque black: red stays 0,
                    // green and blue are both 255 x (sum of the weights) >> 8, alpha 255.
                    EXPECT_EQ(p >> 24, 0xFFu) << c.name;
                    EXPECT_EQ((p >> 16) & 0xFF, 0u) << c.name << " at " << x << "," << y;
                    EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << c.name << " at " << x << "," << y;
                }
            }
        // Most of the cel lands (the rotated blit keeps its 2 x 2 samples inside the cel, so it
        // loses about a pixel all round).
        EXPECT_GE(written, (kCelW - 3) * (kCelH - 3)) << c.name;
        if (!c.rasterised) {
            // The middle is covered with full weight.
            EXPECT_GE(At(16, 16) & 0xFF, 245u) << c.name;
        }
    }
}

TEST_F(GraphicsRotateAndTransformed, TurnedAnimationMatchesTheCelDrawnAlone)
{
    // Random texels: the turned cel must come out exactly as an image holding only that cel.
    std::mt19937 rng(31);
    std::vector<uint32_t> px(size_t(3 * kCelW) * size_t(2 * kCelH));
    for (uint32_t& p : px)
        p = rng() | (rng() % 3 == 0 ? 0xFF000000u : 0u);
    MemoryImage grid(&services);
    MakeCelGrid(grid, px);
    std::vector<uint32_t> celPx;
    for (int y = kCelH; y < 2 * kCelH; ++y)
        for (int x = kCelW; x < 2 * kCelW; ++x)
            celPx.push_back(px[size_t(y) * 3 * kCelW + size_t(x)]);
    MemoryImage cel(&services);
    cel.SetPixels(celPx.data(), kCelW, kCelH, true);
    const std::vector<uint32_t> background(32 * 32, 0x80405060u);
    for (float angle : {0.7f, -2.2f, 3.0f}) {
        dst.SetPixels(background.data(), 32, 32, true);
        Graphics g(&dst);
        g.DrawImageAnim(&grid, 16, 16, 450, angle, false);
        const std::vector<uint32_t> turned(dst.GetPixels(), dst.GetPixels() + 32 * 32);
        dst.SetPixels(background.data(), 32, 32, true);
        Transform2D t;
        t.RotateRad(angle);
        Graphics alone(&dst);
        alone.DrawImageTransformed(&cel, t, 16.0f, 16.0f);
        const std::vector<uint32_t> expected(dst.GetPixels(), dst.GetPixels() + 32 * 32);
        EXPECT_NE(turned, background) << angle;
        EXPECT_EQ(turned, expected) << angle;
    }
}

} // namespace
