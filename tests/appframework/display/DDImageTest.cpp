// Images of the display: the surface made from the pixels, conversion and read-back, the colour
// key, nested locks and the life of the surface.
#include "appframework/DisplayTestSupport.h"

namespace {

using displaytest::DisplayFixture;
using displaytest::MakeImage;
using displaytest::SurfacePixel;

TEST(DDImageSurface, PixelsGoIntoTheSurfaceByTheirTopBitsAndReadBackWithLowBitsClear)
{
    DisplayFixture f(16);
    Kit::DDInterface& display = f.Init();
    auto image = MakeImage(display, 2, 1, {0xFF123456u, 0xFFFFFFFFu}); // (18, 52, 86) and white
    ASSERT_TRUE(image->CreateSurface());
    // In 5-6-5 the channels lose their low bits: 18 >> 3 is 2, 52 >> 2 is 13 and 86 >> 3 is 10.
    const uint32_t p = SurfacePixel(image->mSurface, 0, 0);
    EXPECT_EQ((p >> 11) & 31, 2u);
    EXPECT_EQ((p >> 5) & 63, 13u);
    EXPECT_EQ(p & 31, 10u);
    EXPECT_EQ(SurfacePixel(image->mSurface, 1, 0), 0xFFFFu);
    // With the memory copy dropped the pixels come back from the surface.
    image->FreeCpuSideData();
    const uint32_t* back = image->GetPixels();
    ASSERT_NE(back, nullptr);
    // Shifting back gives 2 << 3 = 16, 13 << 2 = 52 and 10 << 3 = 80. The surface stores no alpha,
    // so the pixel returns opaque.
    EXPECT_EQ(back[0], 0xFF103450u); // (16, 52, 80, 255)
    EXPECT_EQ(back[1], 0xFFF8FCF8u);
    // The pixel buffer holds one word more than the image has pixels, and the read-back has to put
    // the guard there again.
    EXPECT_EQ(back[2], Kit::MemoryImage::kGuardWord);
    EXPECT_NE(image->mSurface, nullptr);
}

TEST(DDImageSurface, PartialAlphaGetsNoSurface)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    // The second pixel is half transparent. A colour key can only show or hide a pixel, so a
    // surface could not hold this image.
    auto image = MakeImage(display, 2, 1, {0xFF000000u, 0x80FFFFFFu});
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_EQ(image->GetSurface(), nullptr);
    EXPECT_FALSE(image->LockSurface());
    // The refusal leaves the pixels in memory, where the image can still be drawn from.
    EXPECT_NE(image->mBits, nullptr);
}

TEST(DDImageSurface, ColourKeyIsTheLowestUnusedValueWhenTheTransparentColourCollides)
{
    struct Case
    {
        int depth;
        std::vector<uint32_t> pixels;
        bool keyed;
        // The key is given in the surface's own format, so transparent red becomes 0xF800 at 16
        // bits. At that depth the blue of 8 in the first case becomes 1.
        uint32_t key;
    };
    const Case cases[] = {
        // Transparent black converts to 0 as the opaque black does: 0 and 1 are taken, 2 is the key.
        {16, {0x00000000u, 0xFF000000u, 0xFF000008u}, true, 2},
        // A transparent pixel of its own colour keeps it (converted).
        {16, {0xFF000000u, 0x00FF0000u}, true, 0xF800},
        {32, {0x00000000u, 0xFF000000u, 0xFF000001u}, true, 2},
        {32, {0x00123456u, 0xFF000000u}, true, 0x123456},
        // No transparent pixel, no key.
        {16, {0xFF000000u, 0xFFFFFFFFu}, false, 0},
    };
    for (const Case& c : cases) {
        DisplayFixture f(c.depth);
        Kit::DDInterface& display = f.Init();
        auto image = MakeImage(display, int(c.pixels.size()), 1, c.pixels);
        ASSERT_TRUE(image->CreateSurface());
        plat::DDSURFACEDESC desc;
        ASSERT_EQ(image->mSurface->GetSurfaceDesc(&desc), plat::DD_OK);
        EXPECT_EQ((desc.flags & plat::DDSD_CKSRCBLT) != 0, c.keyed) << c.depth;
        if (!c.keyed) continue;
        // Both ends of the key range are the same, so exactly one value is transparent.
        EXPECT_EQ(desc.srcBltKey.low, c.key) << c.depth;
        EXPECT_EQ(desc.srcBltKey.high, c.key);
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            if ((c.pixels[i] >> 24) == 0) {
                // Transparent pixels must be stored as the key itself; any other value would show
                // up in a keyed copy.
                EXPECT_EQ(SurfacePixel(image->mSurface, int(i), 0), c.key);
            }
        }
    }
}

TEST(DDImageSurface, NestedLocksLockOnce)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto image = displaytest::MakeFilled(display, 4, 4, 0xFF102030u);
    // DirectDraw refuses a second lock on a locked surface, so the image counts its locks and only
    // the first one reaches the surface.
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 2);
    plat::DDSURFACEDESC other;
    // Locking the surface directly, past the image's counter, shows whether it is really locked.
    EXPECT_EQ(image->mSurface->Lock(nullptr, &other, 0, nullptr), plat::DDERR_SURFACEBUSY);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mSurface->Lock(nullptr, &other, 0, nullptr), plat::DDERR_SURFACEBUSY);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mLockCount, 0);
    // Only the last unlock frees the surface. This probing lock succeeds and so has to be undone
    // below.
    EXPECT_EQ(image->mSurface->Lock(nullptr, &other, 0, nullptr), plat::DD_OK);
    image->mSurface->Unlock(nullptr);
}

TEST(DDImageSurface, MarkPixelsChangedDropsTheSurfaceWithoutReadingItBack)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto image = displaytest::MakeFilled(display, 2, 2, 0xFF102030u);
    ASSERT_TRUE(image->CreateSurface());
    // The surface now differs from the memory pixels, so a read-back would be noticed.
    displaytest::SetSurfacePixel(image->mSurface, 0, 0, 0x00FFFFFF);
    image->MarkPixelsChanged();
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF102030u);
    // The next surface is made from the memory pixels.
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_EQ(SurfacePixel(image->mSurface, 0, 0), 0x102030u);
}

TEST(DDImageSurface, VideoMemorySwitchKeepsThePixelsAndDropsTheSurface)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto image = displaytest::MakeFilled(display, 2, 2, 0xFF405060u);
    ASSERT_TRUE(image->CreateSurface());
    plat::IDirectDrawSurface* first = image->mSurface;
    // This is the setting the image already has, so the surface stays.
    image->SetUseVideoMemory(false);
    EXPECT_EQ(image->mSurface, first);
    // The surface now holds the only copy of the pixels. The switch has to read them back before
    // it drops the surface, or the picture would be lost.
    image->FreeCpuSideData();
    image->SetUseVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[3], 0xFF405060u);
    ASSERT_NE(image->GetSurface(), nullptr);
    plat::DDSURFACEDESC desc;
    image->mSurface->GetSurfaceDesc(&desc);
    EXPECT_TRUE(desc.caps.caps & plat::DDSCAPS_VIDEOMEMORY);
}

TEST(DDImageSurface, AdoptedScreenImageKeepsItsSurface)
{
    DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    // The screen image shares the display's draw surface. Dropping caches must not release it,
    // since it is no cache that could be made again from pixels in memory.
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mSurface, display.mDrawSurface);
    screen->FreeNativeCaches();
    screen->FreeAllCaches();
    screen->DropCpuPixels();
    EXPECT_EQ(screen->mSurface, display.mDrawSurface);
    // Memory drawing on the screen reaches the draw surface.
    screen->ClearRect(Kit::Rect(0, 0, 2, 2));
    EXPECT_EQ(screen->mSurface, display.mDrawSurface);
    // This pixel is written straight to the surface, so the memory copy has to go before GetPixels
    // can see it. The screen is 64 wide, which puts (5, 5) at index 5 * 64 + 5.
    displaytest::SetSurfacePixel(display.mDrawSurface, 5, 5, 0x00ABCDEF);
    screen->FreeCpuSideData();
    EXPECT_EQ(screen->GetPixels()[5 * 64 + 5], 0xFFABCDEFu);
}

} // namespace
