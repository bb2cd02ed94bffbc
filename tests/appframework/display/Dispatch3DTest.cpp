// The drawing dispatch of display images onto the 3-D screen: DirectDraw copies of opaque surface
// images, the renderer's blits with and without filtering, clipped and skipped float blits, the
// no-direct-access screen, span coverage through a temporary image, and fills, lines and polygons.
#include "appframework/D3DTestSupport.h"
#include "appframework/DisplayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using d3dtest::D3DFixture;

// Full white with full alpha means no tint, which leaves the plain DirectDraw copy open to a blit.
const Kit::Color kWhite(255, 255, 255, 255);

// Puts a blit counter in front of the screen's surface (the display's draw surface too).
displaytest::CountingSurface* CountScreenBlits(D3DFixture& f)
{
    // The display's own pointer is read first, because it is replaced below and its reference
    // still has to be released.
    plat::IDirectDrawSurface* real = f.display->mDrawSurface;
    displaytest::CountingSurface* counting = displaytest::CountBlitsOn(f.Screen());
    // The screen image and the display each hold a reference to the surface, so the counter needs
    // a second one when the display takes it too.
    counting->AddRef();
    f.display->mDrawSurface = counting;
    real->Release();
    return counting;
}

TEST(Dispatch3D, OpaqueSurfaceImagesAreCopiedByDirectDrawAndOthersByTheRenderer)
{
    struct Case
    {
        const char* name;
        uint32_t corner; // pixel (0, 0) of a 4 x 4 image, the rest opaque
        Kit::Color color;
        int blits;
        uint32_t flags;
        bool renderer;
    };
    // An alpha of 254 already counts as a tint and sends the blit to the renderer. A transparent
    // corner does not: the colour key takes care of it within the copy.
    const Case cases[] = {
        {"opaque", 0xFF102030u, kWhite, 1, plat::DDBLT_WAIT, false},
        {"colour keyed", 0x00000000u, kWhite, 1, plat::DDBLT_WAIT | plat::DDBLT_KEYSRC, false},
        {"tinted", 0xFF102030u, Kit::Color(255, 255, 255, 254), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DFixture f;
        displaytest::CountingSurface* counting = CountScreenBlits(f);
        std::vector<uint32_t> pixels(16, 0xFF405060u);
        pixels[0] = c.corner;
        auto source = displaytest::MakeImage(*f.display, 4, 4, pixels);
        // The surface is made beforehand, so that the tinted case goes to the renderer because of
        // its colour and not for want of a surface.
        ASSERT_TRUE(source->CreateSurface());
        ASSERT_TRUE(Kit::DDImage::IsScreen3D(&f.Screen()));
        // The filter starts out linear, so finding it off afterwards shows that the renderer's
        // whole-pixel blit chose point filtering.
        Kit::gTextureFilterLinear = true;
        f.Screen().Blit(source.get(), 3, 4, Kit::Rect(0, 0, 4, 4), c.color, 0);
        EXPECT_EQ(counting->blits, c.blits);
        if (c.blits) {
            EXPECT_EQ(counting->lastFlags, c.flags);
        }
        EXPECT_EQ(D3DFixture::Calls("DrawPrimitive").size(), c.renderer ? 1u : 0u);
        if (c.renderer) {
            EXPECT_FALSE(Kit::gTextureFilterLinear);
        }
    }
}

TEST(Dispatch3D, FloatBlitsFilterInsideTheClipCutAcrossItAndSkipOutside)
{
    struct Case
    {
        const char* name;
        float x, y;
        size_t draws;
        uint32_t type;
        bool linear;
    };
    // The clip is 100 wide. At 20.5 the image ends at 30.5 and goes out as a plain strip; at 95 it
    // would reach 105, so it is cut at the edge and sent as a fan; at 150 nothing is left.
    const Case cases[] = {
        {"inside", 20.5f, 20.5f, 1, plat::D3DPT_TRIANGLESTRIP, true},
        {"across", 95.0f, 20.0f, 1, plat::D3DPT_TRIANGLEFAN, true},
        {"outside", 150.0f, 20.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DFixture f;
        auto image = d3dtest::MakeImage(10, 10, d3dtest::PositionPixels(10, 10));
        Kit::gTextureFilterLinear = false;
        f.Screen().BlitAtFloat(image.get(), c.x, c.y, Kit::Rect(0, 0, 10, 10), Kit::Rect(0, 0, 100, 100), kWhite, 0);
        const auto draws = D3DFixture::Calls("DrawPrimitive");
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws) {
            EXPECT_EQ(draws[0].a, c.type);
            EXPECT_EQ(Kit::gTextureFilterLinear, c.linear);
        }
        // The image is marked as drawn even when the clip has thrown the whole blit away.
        EXPECT_TRUE(image->mDrawn);
    }
}

TEST(Dispatch3D, RotatedBlitsOnAScreenWithoutDirectAccessDrawNothing)
{
    D3DFixture f;
    auto image = d3dtest::MakeImage(10, 10, d3dtest::PositionPixels(10, 10));
    f.Screen().mNoDirectAccess = true;
    f.Screen().BlitRotated(image.get(), 20, 20, Kit::Rect(0, 0, 10, 10), Kit::Rect(0, 0, 100, 100), kWhite, 0, 0.5,
                           5, 5);
    EXPECT_TRUE(D3DFixture::Calls("DrawPrimitive").empty());
    // The same call draws once the flag is cleared, so nothing else about it held the first one
    // back.
    f.Screen().mNoDirectAccess = false;
    f.Screen().BlitRotated(image.get(), 20, 20, Kit::Rect(0, 0, 10, 10), Kit::Rect(0, 0, 100, 100), kWhite, 0, 0.5,
                           5, 5);
    EXPECT_EQ(D3DFixture::Calls("DrawPrimitive").size(), 1u);
}

TEST(Dispatch3D, SpanCoverageIsBlittedFromATemporaryImageAndRebasesTheSpans)
{
    D3DFixture f;
    // Each span is row, start and width: columns 10 to 12 of row 5 and 8 to 9 of row 6. Together
    // they cover columns 8 to 12, a box 5 wide and 2 high with its corner at (8, 5).
    Kit::Span spans[2] = {{5, 10, 3}, {6, 8, 2}};
    std::vector<uint8_t> coverage(16 * 16, 255);
    f.Screen().FillSpansCoverage(spans, 2, Kit::Color(255, 0, 0, 255), 0, coverage.data(), 0, 0, 16, 0);
    // The caller's spans are changed in place to count from the corner of the box: 10 - 8 = 2 and
    // 5 - 5 = 0. They no longer hold screen positions after the call.
    EXPECT_EQ(spans[0].y, 0);
    EXPECT_EQ(spans[0].x, 2);
    EXPECT_EQ(spans[0].width, 3);
    EXPECT_EQ(spans[1].y, 1);
    EXPECT_EQ(spans[1].x, 0);
    const auto draws = D3DFixture::Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    // A 5 x 2 image at (8, 5), shifted by half a pixel.
    EXPECT_EQ(draws[0].vertices[0].sx, 7.5f);
    EXPECT_EQ(draws[0].vertices[0].sy, 4.5f);
    // The last vertex of the strip is the opposite corner: 7.5 + 5 = 12.5 and 4.5 + 2 = 6.5.
    EXPECT_EQ(draws[0].vertices[3].sx, 12.5f);
    EXPECT_EQ(draws[0].vertices[3].sy, 6.5f);
    Kit::Span none[1] = {{1, 1, 1}};
    // With a count of 0 the array is not touched, although it holds a span.
    f.Screen().FillSpansCoverage(none, 0, kWhite, 0, coverage.data(), 0, 0, 16, 0);
    EXPECT_EQ(none[0].x, 1);
}

TEST(Dispatch3D, FillsLinesAndPolygonsReachTheRenderer)
{
    D3DFixture f;
    const Kit::Color red(255, 0, 0, 255);
    f.Screen().FillRect(Kit::Rect(1, 1, 5, 5), red, 0);
    f.Screen().DrawLine(0, 10, 20, 10, red, 0);
    f.Screen().DrawLineSmooth(0, 12, 20, 14, red, 1);
    const Kit::Point polygon[3] = {Kit::Point(30, 30), Kit::Point(40, 30), Kit::Point(30, 40)};
    EXPECT_TRUE(f.Screen().FillPolygon3D(polygon, 3, nullptr, red, 0, 0, 0));
    const auto draws = D3DFixture::Calls("DrawPrimitive");
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].a, uint32_t(plat::D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(draws[1].a, uint32_t(plat::D3DPT_LINESTRIP));
    EXPECT_EQ(draws[2].a, uint32_t(plat::D3DPT_LINESTRIP));
    EXPECT_EQ(draws[3].a, uint32_t(plat::D3DPT_TRIANGLEFAN));
    // The scene is ended before the pixels are read, so that the drawing is complete.
    f.R().EndScene();
    EXPECT_EQ(f.Pixel(3, 3), 0xFF0000u);
    EXPECT_EQ(f.Pixel(15, 10), 0xFF0000u);
    EXPECT_EQ(f.Pixel(32, 32), 0xFF0000u);
    // Not the screen: the polygon goes back to the software fill.
    auto other = displaytest::MakeFilled(*f.display, 8, 8, 0xFF000000u);
    // False tells the caller that nothing was drawn and that it has to fill the polygon itself.
    EXPECT_FALSE(other->FillPolygon3D(polygon, 3, nullptr, red, 0, 0, 0));
}

} // namespace
