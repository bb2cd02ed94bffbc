// kitdemo with content: the start-up groups loaded from res/ and from a "main.pak" built by
// pakbuild give the same loading screen with the logo in its middle.
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Windowed runs skip the leak check: the desktop's sound and X libraries keep blocks that a
// suppression cannot name (their modules are unloaded before the check).
const std::string kHeadless = "QUORVALE_HEADLESS=1 ";
const std::string kWindowed = "QUORVALE_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";

const fs::path kTools = fs::path(QUORVALE_BINARY_DIR) / "tools";
const fs::path kSource = QUORVALE_SOURCE_DIR;

class KitDemo : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("kitdemo_" + std::to_string(::getpid()));
    KitDemo() { fs::create_directories(folder); }
    ~KitDemo() override { fs::remove_all(folder); }

    // Runs the demo in the folder, headless or in a window, for some updates; the picture it leaves.
    ImageLib::ImagePtr Run(const fs::path& workingFolder, const std::string& shot, bool headless = true,
                           int frames = 50)
    {
        const fs::path out = folder / shot;
        const std::string cmd = "cd '" + workingFolder.string() + "' && " + (headless ? kHeadless : kWindowed) +
                                " '" + (kTools / "kitdemo").string() + "' --frames " + std::to_string(frames) +
                                " --screenshot '" + out.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ImageLib::ReadPNGImage(out.string());
    }
};

TEST_F(KitDemo, ShowsTheLogoFromLooseFilesAndFromThePak)
{
    ImageLib::ImagePtr logo = ImageLib::ReadPNGImage((kSource / "res/images/logo.png").string());
    ImageLib::ImagePtr back = ImageLib::ReadPNGImage((kSource / "res/images/loading_back.png").string());
    ASSERT_TRUE(logo && back);

    const fs::path packed = folder / "packed";
    fs::create_directories(packed);
    const std::string pack = "cd '" + kSource.string() + "' && '" + (kTools / "pakbuild").string() +
                             "' res '" + (packed / "main.pak").string() + "' >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

    for (const auto& [where, shot] : {std::pair{kSource, "loose.png"}, std::pair{packed, "pak.png"}}) {
        ImageLib::ImagePtr screen = Run(where, shot);
        ASSERT_TRUE(screen) << shot;
        ASSERT_EQ(screen->mWidth, 1024);
        ASSERT_EQ(screen->mHeight, 768);
        // The loading picture fills the screen, the logo sits in its middle; their opaque pixels
        // reach the display's surface unchanged.
        EXPECT_EQ(screen->mBits[0], back->mBits[0] | 0xFF000000u) << shot;
        const int lx = logo->mWidth / 2, ly = logo->mHeight / 2;
        const uint32_t logoMiddle = logo->mBits[size_t(ly * logo->mWidth + lx)];
        ASSERT_EQ(logoMiddle >> 24, 0xFFu);
        const int sx = (1024 - logo->mWidth) / 2 + lx, sy = (768 - logo->mHeight) / 2 + ly;
        EXPECT_EQ(screen->mBits[size_t(sy * 1024 + sx)], logoMiddle) << shot;
    }
}

// In a window on the virtual X server (windowed, 1024 x 768 as the demo asks) the screen image is
// the headless one, pixel for pixel.
TEST_F(KitDemo, WindowedRunShowsTheSameScreenXvfb)
{
    ImageLib::ImagePtr headless = Run(kSource, "headless.png");
    ImageLib::ImagePtr windowed = Run(kSource, "windowed.png", false, 200);
    ASSERT_TRUE(headless && windowed);
    ASSERT_EQ(windowed->mWidth, 1024);
    ASSERT_EQ(windowed->mHeight, 768);
    EXPECT_TRUE(headless->mBits == windowed->mBits);
}

} // namespace
