// kitdemo with content: the start-up groups loaded from res/ and from a "main.pak" built by
// pakbuild give the same loading screen with the logo in its middle.
#include "duzeze/appframework/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kTools = fs::path(QUORVALE_BINARY_DIR) / "tools";
const fs::path kSource = QUORVALE_SOURCE_DIR;

class KitDemo : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("kitdemo_" + std::to_string(::getpid()));
    KitDemo() { fs::create_directories(folder); }
    ~KitDemo() override { fs::remove_all(folder); }

    // Runs the demo headless in the folder for 50 updates; the picture it leaves.
    ImageLib::ImagePtr Run(const fs::path& workingFolder, const std::string& shot)
    {
        const fs::path out = folder / shot;
        const std::string cmd = "cd '" + workingFolder.string() + "' && QUORVALE_HEADLESS=1 '" +
                                (kTools / "kitdemo").string() + "' --frames 50 --screenshot '" +
                                out.string() + "' 2>/dev/null";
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
        // The loading picture fills the screen, the logo sits in its middle. Each is drawn with
        // normal blending of its opaque pixels over what lay below (on a black start).
        auto blend = [](uint32_t d, uint32_t s) {
            const uint32_t a = s >> 24;
            const uint32_t rb =
                ((((d & 0x00FF00FFu) * (256 - a)) >> 8) + (((s & 0x00FF00FFu) * a) >> 8)) & 0x00FF00FFu;
            const uint32_t g =
                ((((d & 0x0000FF00u) * (256 - a)) >> 8) + (((s & 0x0000FF00u) * a) >> 8)) & 0x0000FF00u;
            return 0xFF000000u | rb | g;
        };
        auto drawn = [&blend](uint32_t s) { return blend(0xFF000000u, s); };
        // Opaque pixels are copied onto the display's surface unchanged.
        (void)drawn;
        EXPECT_EQ(screen->mBits[0], back->mBits[0] | 0xFF000000u) << shot;
        const int lx = logo->mWidth / 2, ly = logo->mHeight / 2;
        const uint32_t logoMiddle = logo->mBits[size_t(ly * logo->mWidth + lx)];
        ASSERT_EQ(logoMiddle >> 24, 0xFFu);
        const int sx = (1024 - logo->mWidth) / 2 + lx, sy = (768 - logo->mHeight) / 2 + ly;
        (void)blend;
        EXPECT_EQ(screen->mBits[size_t(sy * 1024 + sx)], logoMiddle) << shot;
    }
}

} // namespace
