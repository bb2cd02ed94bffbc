// Drawing images through texture pieces: the quads of a blit and what lands on the target, empty
// sources, mirrored, stretched and transformed blits, and textured triangles in batches and across
// pieces.
#include "appframework/D3DTestSupport.h"

#include "duzeze/appframework/display/ImageTextureTiles.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using d3dtest::D3DFixture;
using d3dtest::MakeImage;

// White at full alpha leaves the image's colours as they are, so pixels on the target can be
// compared with the image's own bits.
const Kit::Color kWhite(255, 255, 255, 255);

std::vector<plat::SoftD3DCall> Draws()
{
    return D3DFixture::Calls("DrawPrimitive");
}

TEST(D3DDraw, ABlitSendsOneQuadPerPieceAndLandsTheImageExactly)
{
    D3DFixture f(400, 200);
    auto image = MakeImage(300, 100, d3dtest::PositionPixels(300, 100));
    // Eight bits per channel hold the image's colours exactly, which the pixel comparison below
    // relies on.
    image->mTextureFlags = Kit::Force8888;
    f.R().Blit(image.get(), 10, 20, Kit::Rect(0, 0, 300, 100), kWhite, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    struct Quad
    {
        float x0, x1, u1;
    };
    // 256 columns on the first piece (u to 1), 44 of the 64 of the second (u to 44 / 64).
    const Quad quads[2] = {{9.5f, 265.5f, 1.0f}, {265.5f, 309.5f, 0.6875f}};
    for (int q = 0; q < 2; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(draws[q].a, uint32_t(plat::D3DPT_TRIANGLESTRIP));
        // In the strip, vertex 1 lies below vertex 0 and vertex 2 lies to the right of it.
        const auto& v = draws[q].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].sx, quads[q].x0);
        EXPECT_EQ(v[2].sx, quads[q].x1);
        EXPECT_EQ(v[0].sy, 19.5f);
        EXPECT_EQ(v[1].sy, 119.5f);
        EXPECT_EQ(v[0].tu, 0.0f);
        EXPECT_EQ(v[2].tu, quads[q].u1);
        // The pieces are 128 rows high and the image fills 100 of them: 100 / 128 = 0.78125.
        EXPECT_EQ(v[1].tv, 0.78125f);
    }
    f.R().EndScene();
    // Columns 255 to 257 straddle the border of the two pieces, and 298 and 299 are the last of
    // the image. The mask drops the alpha byte, since only colour is compared.
    for (int y = 0; y < 100; y += 9)
        for (int x : {0, 1, 100, 255, 256, 257, 298, 299}) {
            ASSERT_EQ(f.Pixel(10 + x, 20 + y), image->mBits[size_t(y) * 300 + size_t(x)] & 0xFFFFFF) << x << "," << y;
        }
    for (int x : {0, 128, 256, 299}) EXPECT_EQ(f.Pixel(10 + x, 119), image->mBits[99 * 300 + size_t(x)] & 0xFFFFFF);
    // Column 310 and row 120 are the first ones past the image, at 10 + 300 and 20 + 100, and must
    // stay untouched.
    EXPECT_EQ(f.Pixel(310, 20), 0u);
    EXPECT_EQ(f.Pixel(10, 120), 0u);
}

TEST(D3DDraw, AnEmptySourceDrawsNothing)
{
    D3DFixture f;
    auto image = MakeImage(10, 10, d3dtest::PositionPixels(10, 10));
    // One source has no width and the other no height; either alone must keep a quad from being
    // sent.
    f.R().Blit(image.get(), 0, 0, Kit::Rect(0, 0, 0, 10), kWhite, 0, false);
    f.R().BlitClipped(image.get(), 0, 0, Kit::Rect(0, 0, 10, 0), Kit::Rect(0, 0, 100, 100), kWhite, 0);
    EXPECT_TRUE(Draws().empty());
}

TEST(D3DDraw, MirroredBlitsPutTheLeftColumnAtTheRight)
{
    D3DFixture f;
    auto image = MakeImage(10, 10, d3dtest::PositionPixels(10, 10));
    f.R().BlitMirrored(image.get(), 100, 20, Kit::Rect(0, 0, 10, 10), kWhite, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The half-pixel shifts before and after the matrix add up in y, giving 20 - 1 = 19. In x the
    // mirroring reverses the first shift, so the two cancel and the edges are at exactly 100 and
    // 110.
    const auto& v = draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The texture is 16 wide: 10 columns are u 0 to 0.625.
    EXPECT_FLOAT_EQ(v[0].sx, 110.0f);
    EXPECT_FLOAT_EQ(v[0].sy, 19.0f);
    EXPECT_EQ(v[0].tu, 0.0f);
    EXPECT_FLOAT_EQ(v[3].sx, 100.0f);
    EXPECT_FLOAT_EQ(v[3].sy, 29.0f);
    EXPECT_EQ(v[3].tu, 0.625f);
}

TEST(D3DDraw, StretchesFilterByPointWhenFastAndLinearOtherwise)
{
    D3DFixture f;
    auto image = MakeImage(10, 10, d3dtest::PositionPixels(10, 10));
    // The clip begins below zero because the shifted quad does too, at -0.5 * 4 - 0.5 = -2.5. A
    // clip at 0 would cut the quad, and vertex 3 would no longer have to be the far corner.
    const Kit::Rect clip(-10, -10, 400, 400);
    // The filter flag is global and keeps what the latest stretch chose, so it is read right after
    // each call. The two calls differ only in the fast argument.
    f.R().StretchBlit(image.get(), Kit::Rect(0, 0, 40, 40), Kit::Rect(0, 0, 10, 10), clip, kWhite, 0, false, false);
    EXPECT_TRUE(Kit::gTextureFilterLinear);
    f.R().StretchBlit(image.get(), Kit::Rect(0, 0, 40, 40), Kit::Rect(0, 0, 10, 10), clip, kWhite, 0, true, false);
    EXPECT_FALSE(Kit::gTextureFilterLinear);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Scaled by 4 from the corner, shifted half a pixel before and after the matrix.
    EXPECT_FLOAT_EQ(draws[1].vertices[3].sx, 9.5f * 4.0f - 0.5f);
}

TEST(D3DDraw, TransformedQuadsAcrossTheClipAreCutAndOthersDrawnAsStrips)
{
    D3DFixture f;
    auto image = MakeImage(16, 16, d3dtest::PositionPixels(16, 16));
    Kit::Matrix3 matrix;
    const Kit::Rect clip(0, 0, 100, 100);
    // At x = 50 the 16 pixel quad is well inside the clip and goes out as a strip. At 95 it
    // reaches past x = 100, and the polygon left after cutting is sent as a fan.
    f.R().BlitTransformed(image.get(), &clip, kWhite, 0, Kit::Rect(0, 0, 16, 16), matrix, true, 50, 50, true);
    f.R().BlitTransformed(image.get(), &clip, kWhite, 0, Kit::Rect(0, 0, 16, 16), matrix, true, 95, 50, true);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].a, uint32_t(plat::D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(draws[1].a, uint32_t(plat::D3DPT_TRIANGLEFAN));
    for (const auto& v : draws[1].vertices) EXPECT_LE(v.sx, 100.0f);
}

TEST(D3DDraw, TrianglesOfOnePieceGoInListsOfAHundred)
{
    D3DFixture f;
    auto image = MakeImage(16, 16, d3dtest::PositionPixels(16, 16));
    // The texture is made beforehand and the log cleared, so that only the calls of the drawing
    // itself are counted.
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    plat::ClearSoftD3DLog();
    std::vector<Kit::TriVertex> triangles;
    for (int i = 0; i < 250; ++i) {
        triangles.emplace_back(0.0f, 0.0f, 0.0f, 0.0f);
        triangles.emplace_back(4.0f, 0.0f, 1.0f, 0.0f, i == 0 ? 0xFF102030u : 0u);
        triangles.emplace_back(0.0f, 4.0f, 0.0f, 1.0f);
    }
    f.R().DrawTrianglesTex(triangles.data(), 250, Kit::Color(1, 2, 3, 4), 0, image.get(), 10, 20, false);
    const auto draws = Draws();
    // 250 triangles split into 100, 100 and 50, at three vertices each. All lists use the same
    // piece, so the texture is set just once.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].c, 300u);
    EXPECT_EQ(draws[1].c, 300u);
    EXPECT_EQ(draws[2].c, 150u);
    for (const auto& d : draws) EXPECT_EQ(d.a, uint32_t(plat::D3DPT_TRIANGLELIST));
    EXPECT_EQ(D3DFixture::Calls("SetTexture").size(), 1u);
    // Translated, unshifted; a vertex without colour takes the call's.
    EXPECT_EQ(draws[0].vertices[1].sx, 14.0f);
    EXPECT_EQ(draws[0].vertices[1].sy, 20.0f);
    EXPECT_EQ(draws[0].vertices[1].color, 0xFF102030u);
    // The call's colour (1, 2, 3, 4) packed with alpha on top is 04 01 02 03.
    EXPECT_EQ(draws[0].vertices[0].color, 0x04010203u);
    EXPECT_EQ(draws[0].vertices[4].color, 0x04010203u);
}

TEST(D3DDraw, ATriangleAcrossTwoPiecesIsCutAtTheirBorder)
{
    D3DFixture f;
    auto image = MakeImage(300, 100, d3dtest::PositionPixels(300, 100));
    ASSERT_TRUE(f.R().PrepareImageTexture(image.get()));
    plat::ClearSoftD3DLog();
    // u from 0.5 to 0.95 of the image: pieces 0 and 1 (extent 300 / 256).
    const Kit::TriVertex triangle[3] = {{0, 0, 0.5f, 0.1f}, {100, 0, 0.95f, 0.1f}, {0, 50, 0.5f, 0.5f}};
    f.R().DrawTrianglesTex(triangle, 1, kWhite, 0, image.get(), 0, 0, false);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    const auto textures = D3DFixture::Calls("SetTexture");
    ASSERT_EQ(textures.size(), 2u);
    // Two different objects show that each part was drawn with the texture of its own piece.
    EXPECT_NE(textures[0].object, textures[1].object);
    // About 0.8533, which puts the cut on the top edge at x = 100 * 0.3533 / 0.45, about 78.5.
    const float border = 256.0f / 300.0f; // image u of the pieces' border
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(draws[d].a, uint32_t(plat::D3DPT_TRIANGLEFAN));
        // Both parts need a vertex at the cut; if one had it elsewhere, the parts would overlap or
        // leave a gap.
        bool onBorder = false;
        for (const auto& v : draws[d].vertices) {
            // Cut points lie on the piece's edge u = 1.
            EXPECT_GE(v.tu, 0.0f);
            EXPECT_LE(v.tu, 1.0f);
            // Screen x of the border on the top edge: 100 x (border - 0.5) / 0.45.
            if (std::fabs(v.sx - 100.0f * (border - 0.5f) / 0.45f) < 0.01f) onBorder = true;
        }
        EXPECT_TRUE(onBorder) << d;
    }
}

TEST(D3DDraw, TexturedTrianglesOnTheScreenIgnoreTheClipRectangle)
{
    D3DFixture f;
    auto image = MakeImage(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    image->mTextureFlags = Kit::Force8888;
    const Kit::TriVertex triangle[3] = {{0, 0, 0, 0}, {40, 0, 1, 0}, {0, 40, 0, 1}};
    f.Screen().DrawTexturedTriangles(image.get(), triangle, 1, Kit::Rect(0, 0, 5, 5), kWhite, 0, 0, 0, false);
    f.R().EndScene();
    // The point (20, 5) is inside the triangle, as 20 + 5 < 40, but outside the 5 by 5 clip, so
    // white here means the clip had no effect.
    EXPECT_EQ(f.Pixel(20, 5), 0xFFFFFFu);
}

// One frame of opaque and alpha images at integer positions, fills and lines along the axes.
void DrawScene(Kit::MemoryImage* screen, Kit::Image* opaque, Kit::Image* alpha)
{
    // The fill of the whole screen comes first and covers anything an earlier frame left, so both
    // modes start from the same picture.
    Kit::Graphics g(screen);
    g.SetColor(Kit::Color(0x20, 0x40, 0x60, 255));
    g.FillRect(0, 0, screen->mWidth, screen->mHeight);
    g.DrawImage(opaque, 10, 12);
    g.DrawImage(alpha, 30, 40);
    g.SetColor(Kit::Color(200, 100, 50, 128));
    g.FillRect(100, 20, 40, 30);
    g.SetColor(Kit::Color(255, 255, 0, 255));
    g.DrawLine(5, 150, 200, 150);
    g.DrawLine(250, 10, 250, 200);
}

std::vector<uint32_t> Presented(Kit::AppBase& app)
{
    // The frame has to be presented before it can be read back. If there is no presenter, the
    // returned vector is empty and the caller's size check stops the comparison.
    app.Redraw(nullptr);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    plat::Presenter* presenter = app.mDisplay->GetPresenter();
    EXPECT_NE(presenter, nullptr);
    if (presenter) {
        EXPECT_TRUE(presenter->ReadBack(pixels, w, h));
    }
    return pixels;
}

TEST(D3DDraw, TheApplicationStartsIn3DAndPresentsAFixedSceneAsIn2D)
{
    // The settings must be in place before the application is built, because it has chosen its
    // renderer by the time the constructor returns. The inner block destroys it before they are
    // reset.
    plat::ResetSoftD3DConfig();
    plat::SetSoftD3DEnabled(true);
    {
        d3dtest::App3D app;
        ASSERT_TRUE(app.Is3DAccelerated());
        EXPECT_EQ(app.mDisplay->mTestFailureReason, "");
        EXPECT_EQ(app.mDisplay->mTestWarning, "");
        // Opaque colours a 5-6-5 texture keeps exactly; the alpha image in 8 bits per channel.
        std::vector<uint32_t> opaquePixels(40 * 30);
        // Each middle value is a 5 or 6 bit level widened by repeating its top bits: red 16 gives
        // 16 * 8 + 16 / 4 = 132 = 0x84, green 32 gives 32 * 4 + 32 / 16 = 130 = 0x82, and blue 8
        // gives 8 * 8 + 8 / 4 = 66 = 0x42.
        const uint32_t reds[3] = {0x00, 0x84, 0xFF}, greens[3] = {0x00, 0x82, 0xFF}, blues[3] = {0x00, 0x42, 0xFF};
        for (int i = 0; i < 40 * 30; ++i)
            opaquePixels[size_t(i)] = 0xFF000000u | reds[i % 3] << 16 | greens[(i / 3) % 3] << 8 | blues[(i / 7) % 3];
        auto opaque = MakeImage(40, 30, opaquePixels);
        auto alpha = MakeImage(50, 20, d3dtest::PositionPixels(50, 20, 0x90));
        DrawScene(app.mDisplay->GetScreenImage(), opaque.get(), alpha.get());
        const std::vector<uint32_t> frame3D = Presented(app);
        // If drawing or presenting had dropped the application to 2D, the test would compare 2D
        // with itself.
        ASSERT_TRUE(app.Is3DAccelerated());

        app.Set3DAcceleration(false, true);
        ASSERT_FALSE(app.Is3DAccelerated());
        // The screen image is asked for again, so nothing depends on the earlier one outliving the
        // switch.
        DrawScene(app.mDisplay->GetScreenImage(), opaque.get(), alpha.get());
        const std::vector<uint32_t> frame2D = Presented(app);
        ASSERT_EQ(frame3D.size(), frame2D.size());
        ASSERT_EQ(frame3D.size(), size_t(320 * 240));
        // The largest difference in one channel, with its pixel index for the message. Shifts 0, 8
        // and 16 leave the alpha byte out.
        int worst = 0;
        size_t where = 0;
        for (size_t i = 0; i < frame3D.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int((frame3D[i] >> shift) & 255) - int((frame2D[i] >> shift) & 255));
                if (d > worst) {
                    worst = d;
                    where = i;
                }
            }
        // Two levels leave room for blending that rounds differently in the two renderers. Two
        // blank frames would pass this as well, hence the fixed pixels checked after it.
        EXPECT_LE(worst, 2) << "at " << where % 320 << "," << where / 320 << ": " << std::hex << frame3D[where]
                            << " against " << frame2D[where];
        // The scene is there: the line, the fill and the opaque image.
        EXPECT_EQ(frame3D[150 * 320 + 100] & 0xFFFFFF, 0xFFFF00u);
        EXPECT_EQ(frame3D[12 * 320 + 10] & 0xFFFFFF, opaquePixels[0] & 0xFFFFFF);
    }
    // These settings are global, so they are put back for the tests that follow.
    plat::ResetSoftD3DEnabled();
    plat::ResetSoftD3DConfig();
}

} // namespace
