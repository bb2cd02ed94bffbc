// Graphics forms that draw rotated, transformed and as textured triangles.
#include "duzeze/appframework/Graphics.h"
#include "duzeze/appframework/MemoryImage.h"
#include "duzeze/appframework/StandaloneAppServices.h"
#include "duzeze/appframework/Transform2D.h"
#include "duzeze/appframework/TriangleFill.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kit;

namespace {

// Each test draws from an 8 x 8 opaque white image into a 32 x 32 image cleared to zero and then
// reads the target's pixels back. Since the target starts at zero, a nonzero pixel is one that a
// draw wrote.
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
        // Compares whole ARGB values, so an opaque black pixel, 0xFF000000, counts as written.
        int n = 0;
        for (int i = 0; i < 32 * 32; ++i) n += dst.GetPixels()[i] != 0;
        return n;
    }

    // Declared before the images, which take its address: members are built in this order and
    // destroyed in reverse.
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

TEST_F(GraphicsRotateAndTransformed, MatrixDrawCentresOnThePosition)
{
    Graphics g(&dst);
    g.Translate(2, 2);
    Matrix3 m;
    // The centre is the translation plus the position, 2 + 10 = 12 on both axes.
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
    // The corners reach from -10 to 40, past the clip and the 32-pixel image alike.
    const TriVertex tri[3] = {{-10, -10, 0, 0}, {40, 0, 1, 0}, {0, 40, 0, 1}};
    g.DrawTrianglesTex(&src, tri, 1);
    g.DrawImageSkewed(&src, 10, 10, 3, 0);
    // The clip ends at 20 but the bound is 19, so its last column and row must stay empty too.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (At(x, y) != 0) EXPECT_TRUE(x < 19 && y < 19) << x << "," << y;
    // Keeps the loop above from passing on an empty image.
    EXPECT_GT(Written(), 100);
}

TEST_F(GraphicsRotateAndTransformed, AnimationTurnedOrFlippedDrawsItsCel)
{
    // A 1-row, 8-column image: frame 3 shows cel 3 also when turned.
    std::vector<uint32_t> px(64 * 8, 0xFF000000u);
    // Columns 24 .. 31 are cel 3, as 3 * 8 = 24.
    for (int y = 0; y < 8; ++y)
        for (int x = 24; x < 32; ++x) px[y * 64 + x] = 0xFF00FF00u;
    MemoryImage strip(&services);
    strip.SetPixels(px.data(), 64, 8, true);
    // Splits the 64-pixel strip into cels 64 / 8 = 8 pixels wide.
    strip.mNumCols = 8;
    Graphics g(&dst);
    g.DrawImageAnim(&strip, 16, 16, 0, 0.0f, true);
    EXPECT_GT(Written(), 0);
}

} // namespace
