// Images that the manifest marks "ddsurface": loaded as images of the display that live on a
// surface, and drawn onto the screen by one surface blit.
#include "appframework/DisplayTestSupport.h"
#include "appframework/TestFiles.h"

#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "platform/win/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using displaytest::DisplayFixture;
using displaytest::SurfacePixel;

// A display, a scratch folder and an app joined to that display, for tests that load images
// through a manifest. A test writes its pictures with Png first, then calls Load once with the
// Image elements that name them, since loading reads the files.
struct LoadedImages
{
    // Members are built in this order and destroyed in reverse: display comes from f.Init(), so f
    // has to stand first, and it outlives the folder.
    DisplayFixture f{32};
    Kit::DDInterface& display = f.Init();
    // Named after the running test, so a LoadedImages can only be made inside a test body: outside
    // one, current_test_info() is null.
    testfiles::ScratchFolder folder{testing::UnitTest::GetInstance()->current_test_info()->name()};

    LoadedImages()
    {
        // Answers any message box raised through plat with OK, so that a failed load ends in a
        // failed assertion and not in a wait for a click.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        f.app.mDisplay = &display;
    }
    ~LoadedImages()
    {
        // The images of the display go before it does.
        f.app.mResourceManager->UnloadGroup("G");
        // Runs after the group is unloaded and while mDisplay is still set, because the images
        // have to go before the display.
        f.app.CleanSharedImages();
        f.app.mDisplay = nullptr; // the fixture owns the display
        plat::SetMessageBoxHandler(nullptr);
    }
    std::string Png(const std::string& name, int w, int h, uint32_t argb)
    {
        ImageLib::Image image(w, h);
        for (uint32_t& p : image.mBits)
            p = argb;
        const std::string path = folder / name;
        EXPECT_TRUE(ImageLib::WritePNGImage(path, image));
        return path;
    }
    // The idprefix applies to each id in images, so id="SOLID" is fetched as IMAGE_SOLID. False
    // when the manifest doesn't parse, in which case no loading is tried, or when group G doesn't
    // load.
    bool Load(const std::string& images)
    {
        const std::string manifest = folder / "resources.xml";
        testfiles::WriteFile(manifest, testfiles::ToBytes("<?xml version=\"1.0\"?>\n<ResourceManifest>\n"
                                                          "<Resources id=\"G\">\n<SetDefaults path=\"" +
                                                          folder.rel + "\" idprefix=\"IMAGE_\"/>\n" + images +
                                                          "</Resources>\n</ResourceManifest>\n"));
        return f.app.mResourceManager->ParseManifestFile(manifest) && f.app.mResourceManager->LoadResources("G");
    }
};

TEST(SurfaceDrawResource, ADdsurfaceImageWithoutPartialAlphaReachesTheScreenByOneSurfaceBlit)
{
    LoadedImages t;
    t.Png("solid.png", 8, 6, 0xFF336699u);
    t.Png("soft.png", 8, 6, 0x80336699u);
    ASSERT_TRUE(t.Load("<Image path=\"solid.png\" id=\"SOLID\" ddsurface=\"\"/>\n"
                       "<Image path=\"soft.png\" id=\"SOFT\" ddsurface=\"\"/>\n"
                       "<Image path=\"solid.png\" id=\"PLAIN\" variant=\"other\"/>\n"));
    Kit::ResourceManager& rm = *t.f.app.mResourceManager;

    auto* solid = dynamic_cast<Kit::DDImage*>(rm.GetImage("IMAGE_SOLID").GetImage());
    ASSERT_NE(solid, nullptr) << "a ddsurface image is an image of the display";
    EXPECT_NE(solid->mSurface, nullptr);
    EXPECT_EQ(solid->mBits, nullptr) << "the surface holds its only copy";
    // Partial alpha keeps an image off the surfaces.
    auto* soft = dynamic_cast<Kit::DDImage*>(rm.GetImage("IMAGE_SOFT").GetImage());
    // Either outcome will do: an image of another class, or a display image without a surface.
    EXPECT_TRUE(soft == nullptr || soft->mSurface == nullptr);

    auto screen = displaytest::MakeFilled(t.display, 32, 24, 0xFF000000u);
    ASSERT_TRUE(screen->CreateSurface());
    // Installed before the draw, so that the count of 1 below is DrawImage's own.
    displaytest::CountingSurface* counting = displaytest::CountBlitsOn(*screen);
    Kit::Graphics g(screen.get());
    g.DrawImage(solid, 3, 2);
    EXPECT_EQ(counting->blits, 1);
    // The 8 x 6 picture at (3, 2) covers columns 3 to 10 and rows 2 to 7: its first and last
    // pixels are checked, then (11, 8), just past the corner. The mask leaves the top byte out.
    EXPECT_EQ(SurfacePixel(screen->mSurface, 3, 2) & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(SurfacePixel(screen->mSurface, 10, 7) & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(SurfacePixel(screen->mSurface, 11, 8) & 0xFFFFFFu, 0u);
}

// An image with pixels gets its surface uncleared: every pixel of the surface is then the image's
// own, whatever the memory held before (the freed blocks of the surface's size are dirty).
TEST(SurfaceDrawResource, ASurfaceMadeUnclearedFromAnImageHoldsEveryPixelOfIt)
{
    DisplayFixture f{32};
    Kit::DDInterface& display = f.Init();
    constexpr int kWidth = 19, kHeight = 11;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // Scattered colours, with the alpha forced to 255 by the OR whatever the product's upper bits
    // hold.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    pixels[0] = 0xFF000000u; // black too
    auto image = displaytest::MakeImage(display, kWidth, kHeight, pixels);
    // Bytes per row: 19 x 4 = 76, rounded up to 80, plus 16 makes 96, so each block below has 96 x
    // 11 = 1056 bytes.
    const size_t pitch = ((kWidth * 4 + 15) & ~15) + 16;
    // An allocator often hands a freed block out again, so a pixel that CreateSurface failed to
    // write could show up as 0xA5A5A5 instead of a lucky zero.
    for (int i = 0; i < 4; ++i) {
        void* block = std::malloc(pitch * kHeight);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, pitch * kHeight);
        std::free(block);
    }
    ASSERT_TRUE(image->CreateSurface());
    size_t wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += (SurfacePixel(image->mSurface, x, y) & 0xFFFFFFu) != (pixels[size_t(y) * kWidth + x] & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0u);
    image.reset(); // before the display
}

} // namespace
