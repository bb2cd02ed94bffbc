// Which route a draw on a display image takes: DirectDraw's blitter, the surface routines, the
// memory image's routines, and the rasteriser's layout for transformed draws.
#include "appframework/DisplayTestSupport.h"

#include "duzeze/appframework/raster/TriangleFill.h"

namespace {

using displaytest::DisplayFixture;
using displaytest::MakeFilled;
using displaytest::MakeImage;
using displaytest::SurfacePixel;

const Kit::Color kWhite(255, 255, 255, 255);

// Each case gets a fresh fixture and destination, so the blit count starts from nothing. The
// source already has its surface when Blit runs, and the draw is expected to reach the counting
// surface exactly once.
TEST(SurfaceDispatch, WhiteBlitOfASurfaceImageIsOneBlt)
{
    struct Case
    {
        std::vector<uint32_t> pixels;
        bool keyed;
    };
    // The second case differs by its first pixel, whose alpha is 0. That draw must carry the
    // source key flag, and the pixel at (3, 2) must stay at the black fill, 0, while the opaque
    // neighbour still lands at (4, 2) as 0x445566.
    const Case cases[] = {{{0xFF112233u, 0xFF445566u}, false}, {{0x00000000u, 0xFF445566u}, true}};
    for (const Case& c : cases) {
        DisplayFixture f(32);
        Kit::DDInterface& display = f.Init();
        auto dest = MakeFilled(display, 8, 4, 0xFF000000u);
        displaytest::CountingSurface* counting = displaytest::CountBlitsOn(*dest);
        auto source = MakeImage(display, 2, 1, c.pixels);
        ASSERT_TRUE(source->CreateSurface());
        dest->Blit(source.get(), 3, 2, Kit::Rect(0, 0, 2, 1), kWhite, 0);
        EXPECT_EQ(counting->blits, 1);
        // DDBLT_WAIT makes DirectDraw retry while the blitter is busy instead of returning an
        // error with nothing drawn.
        EXPECT_TRUE(counting->lastFlags & plat::DDBLT_WAIT);
        EXPECT_EQ((counting->lastFlags & plat::DDBLT_KEYSRC) != 0, c.keyed);
        EXPECT_EQ(SurfacePixel(dest->mSurface, 3, 2), c.keyed ? 0u : 0x112233u);
        EXPECT_EQ(SurfacePixel(dest->mSurface, 4, 2), 0x445566u);
    }
}

TEST(SurfaceDispatch, VideoMemorySourceOntoSystemMemoryTakesTheCopyRoute)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = MakeFilled(display, 8, 4, 0xFF000000u);
    displaytest::CountingSurface* counting = displaytest::CountBlitsOn(*dest);
    auto source = MakeFilled(display, 2, 2, 0xFF0000FFu);
    // Set ahead of CreateSurface, so the request is in place when the surface is made.
    source->SetUseVideoMemory(true);
    ASSERT_TRUE(source->CreateSurface());
    dest->Blit(source.get(), 0, 0, Kit::Rect(0, 0, 2, 2), kWhite, 0);
    // A correct pixel alone would not tell the routes apart; the zero count shows that the blitter
    // was not used.
    EXPECT_EQ(counting->blits, 0);
    // The copy writes the native word, the source alpha in the top byte.
    EXPECT_EQ(SurfacePixel(dest->mSurface, 1, 1), 0xFF0000FFu);
}

// The fill's alpha is 0x80, neither clear nor opaque. The result is therefore checked in mBits,
// and the destination must still have no surface after the draw.
TEST(SurfaceDispatch, PartialAlphaDestinationDrawsInMemory)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = MakeFilled(display, 4, 4, 0x80000000u);
    auto source = MakeFilled(display, 2, 2, 0xFFFF0000u);
    dest->Blit(source.get(), 1, 1, Kit::Rect(0, 0, 2, 2), kWhite, 0);
    EXPECT_EQ(dest->mSurface, nullptr);
    ASSERT_NE(dest->mBits, nullptr);
    // The image is 4 wide, so index 1 * 4 + 1 = 5 is pixel (1, 1), the first one covered. Shifting
    // by 16 isolates red, and 0xFE is accepted to leave room for blending to round down by one.
    EXPECT_GE((dest->mBits[1 * 4 + 1] >> 16) & 0xFF, 0xFEu);
    EXPECT_EQ(dest->mBits[0], 0x80000000u);
}

TEST(SurfaceDispatch, DrawModeTwoDrawsNothingButFreesTheMemoryCopy)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto dest = MakeFilled(display, 4, 4, 0xFF000000u);
    // With the surface made first, the black fill survives there once mBits is gone. A draw that
    // did happen would leave red at (0, 0) instead of 0.
    ASSERT_TRUE(dest->CreateSurface());
    auto source = MakeFilled(display, 2, 2, 0xFFFF0000u);
    dest->Blit(source.get(), 0, 0, Kit::Rect(0, 0, 2, 2), kWhite, 2);
    EXPECT_EQ(dest->mBits, nullptr);
    ASSERT_NE(dest->mSurface, nullptr);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 0, 0), 0u);
}

TEST(SurfaceDispatch, RasteriserLayoutOfSurfaces)
{
    struct Case
    {
        uint32_t bits, red, green, blue;
        Kit::PixelFormatTag tag;
    };
    // Depth alone cannot settle a 16-bit layout: 0x07E0 is six bits of green and gives 0x565,
    // while 0x03E0 is five and gives 0x555. The last row swaps the red and blue masks of 0x565 and
    // must yield 0.
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0x888},
        {16, 0xF800, 0x07E0, 0x001F, 0x565},
        {16, 0x7C00, 0x03E0, 0x001F, 0x555},
        {16, 0x001F, 0x07E0, 0xF800, 0}, // other masks: the rasteriser has no layout
    };
    for (const Case& c : cases) {
        plat::DDSURFACEDESC desc;
        desc.pixelFormat.rgbBitCount = c.bits;
        desc.pixelFormat.redMask = c.red;
        desc.pixelFormat.greenMask = c.green;
        desc.pixelFormat.blueMask = c.blue;
        EXPECT_EQ(Kit::DDImage::TriangleFormatOf(desc), c.tag);
    }
}

TEST(SurfaceDispatch, BlitTransformedWritesTheSurfaceInItsOwnLayout)
{
    struct Case
    {
        int depth;
        uint32_t red, green, blue;
        // All channels full fill 16 bits in 5-6-5, 0xFFFF, but only 15 in 5-5-5, 0x7FFF, leaving
        // the top bit clear.
        uint32_t white; // an opaque white source as the layout stores it
    };
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFFFFu},
        {16, 0xF800, 0x07E0, 0x001F, 0xFFFFu},
        {16, 0x7C00, 0x03E0, 0x001F, 0x7FFFu},
    };
    Kit::InitTriangleFillTable();
    for (const Case& c : cases) {
        DisplayFixture f(c.depth);
        Kit::DDInterface& display = f.Init();
        // A surface of the case's layout, adopted by an image.
        plat::DDSURFACEDESC2 desc;
        // DirectDraw reads only the fields flagged here. The pixel format flag matters because
        // both 16-bit cases share a depth and differ only in their masks.
        desc.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        desc.width = 16;
        desc.height = 16;
        desc.caps.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_SYSTEMMEMORY;
        desc.pixelFormat.flags = plat::DDPF_RGB;
        desc.pixelFormat.rgbBitCount = uint32_t(c.depth);
        desc.pixelFormat.redMask = c.red;
        desc.pixelFormat.greenMask = c.green;
        desc.pixelFormat.blueMask = c.blue;
        plat::IDirectDrawSurface7* made = nullptr;
        ASSERT_EQ(display.mDD7->CreateSurface(&desc, &made, nullptr), plat::DD_OK);
        void* first = nullptr;
        ASSERT_EQ(made->QueryInterface(plat::IID_IDirectDrawSurface, &first), plat::DD_OK);
        // QueryInterface added a reference of its own, so the surface outlives this release
        // through the older interface.
        made->Release();
        auto* surface = static_cast<plat::IDirectDrawSurface*>(first);
        Kit::DDImage dest(&display);
        dest.AdoptSurface(surface);
        // Drops the test's own reference only after the adoption; from here on the surface is
        // reached through dest.mSurface.
        surface->Release();
        dest.ForceAlphaFlags(false, false);
        auto source = MakeFilled(display, 8, 8, 0xFFFFFFFFu);
        dest.BlitTransformed(source.get(), 8.0f, 8.0f, Kit::Matrix3(), Kit::Rect(0, 0, 16, 16), kWhite, 0,
                             Kit::Rect(0, 0, 8, 8), false);
        // The red mask is printed on failure because it differs in every case, whereas the depth
        // does not.
        EXPECT_EQ(SurfacePixel(dest.mSurface, 8, 8), c.white) << std::hex << c.red;
        EXPECT_EQ(SurfacePixel(dest.mSurface, 0, 0), 0u);
    }
}

} // namespace
