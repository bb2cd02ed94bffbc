// interface_demo headless: the screen of the in-level interface's pieces, read back from its
// screenshot at the places the demo names and compared with the content's own pictures.
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = QUORVALE_SOURCE_DIR;
const uint32_t kBackground = 0xFF202838;

// Every channel within the tolerance (the screen's format may round a blend).
bool Near(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

// A source pixel (alpha included) laid over the opaque background.
uint32_t Over(uint32_t source, uint32_t below)
{
    const int a = Channel(source, 24);
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16})
        out |= uint32_t((Channel(source, shift) * a + Channel(below, shift) * (255 - a) + 127) / 255)
               << shift;
    return out;
}

std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// One picture of the content's images.
ImageLib::ImagePtr Content(const std::string& name)
{
    ImageLib::ImagePtr image = ImageLib::ReadPNGImage((kSource / "res/images/ingame" / name).string());
    EXPECT_TRUE(image) << name;
    return image;
}

uint32_t At(const ImageLib::Image& image, int x, int y)
{
    return image.mBits[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

class InterfaceDemo : public testing::Test
{
protected:
    fs::path folder =
        fs::path(QUORVALE_BINARY_DIR) /
        ("interface_demo_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    InterfaceDemo()
    {
        fs::create_directories(folder / "data");
        fs::create_directories(folder / "run");
    }
    ~InterfaceDemo() override { fs::remove_all(folder); }

    // Runs the demo from the source tree with fresh user and runtime folders; its last picture.
    ImageLib::ImagePtr Run(const std::string& args)
    {
        const fs::path shot = folder / "parts.png";
        const std::string cmd = "cd '" + kSource.string() + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                (folder / "data").string() + "' XDG_RUNTIME_DIR='" +
                                (folder / "run").string() + "' '" +
                                (fs::path(QUORVALE_BINARY_DIR) / "tools/interface_demo").string() +
                                "' --frames 200 --screenshot '" + shot.string() + "' " + args + " 2>&1";
        int status = -1;
        const std::string out = testrun::RunCommand(cmd, status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        ImageLib::ImagePtr image = ImageLib::ReadPNGImage(shot.string());
        EXPECT_TRUE(image) << out;
        if (image) {
            EXPECT_EQ(1024, image->mWidth);
            EXPECT_EQ(768, image->mHeight);
        }
        return image;
    }
};

TEST_F(InterfaceDemo, DrawsEveryPart)
{
    ImageLib::ImagePtr shot = Run("");
    ASSERT_TRUE(shot && shot->mWidth == 1024 && shot->mHeight == 768);
    auto at = [&](int x, int y) { return At(*shot, x, y); };
    EXPECT_TRUE(Near(kBackground, at(1000, 300)));

    // The level-time bar at 0.2: the critical picture over its first fifth (40 of 200 pixels) at
    // (40, 70), the background beyond.
    ImageLib::ImagePtr critical = Content("progress_critical.png");
    ASSERT_TRUE(critical);
    for (int y = 0; y < critical->mHeight; y += 3)
        for (int x = 0; x < critical->mWidth; ++x) {
            const uint32_t expected = x < 40 ? Over(At(*critical, x, y), kBackground) : kBackground;
            ASSERT_TRUE(Near(expected, at(40 + x, 70 + y), 3))
                << x << ", " << y << ": " << Hex(at(40 + x, 70 + y)) << " not " << Hex(expected);
        }

    // The kind-3 indicator at (220, 360): the arc's right half over the second cel, the cel alone
    // on the left (the cel is round, so both sides would match without the arc).
    ImageLib::ImagePtr strip = Content("round_bar.png");
    ASSERT_TRUE(strip);
    const int cel = strip->mWidth / 3, half = cel / 2;
    for (int d : {3, 6, 9}) {
        const uint32_t left = at(220 - d - 1, 360), right = at(220 + d, 360);
        EXPECT_TRUE(Near(Over(At(*strip, cel + half - d - 1, half), kBackground), left, 3))
            << d << ": " << Hex(left);
        EXPECT_FALSE(Near(left, right, 8)) << d << ": " << Hex(right);
    }

    // Both tooltips are fully shown: a point just inside each box's right edge is the box picture's
    // pixel at full alpha (the kind-0 box lies at the right edge from y 26 down, the kind-1 box ends
    // at the right edge and at y 580).
    struct Tip
    {
        const char* picture;
        int y;
        int pictureY;
    };
    for (const Tip& tip : {Tip{"tips_bg.png", 26 + 4, 4}, Tip{"tips_red_bg.png", 580 - 5, 24 - 5}}) {
        ImageLib::ImagePtr box = Content(tip.picture);
        ASSERT_TRUE(box);
        const uint32_t expected = Over(At(*box, box->mWidth - 5, tip.pictureY), kBackground);
        EXPECT_TRUE(Near(expected, at(1023 - 4, tip.y), 4))
            << tip.picture << ": " << Hex(at(1023 - 4, tip.y)) << " not " << Hex(expected);
    }

    // The other pieces are where the demo puts them: the level-time bar at 0.8 (160 of 200 pixels)
    // in green, the bonus bar at 0.5 (80 of 160) in blue, the building button and the two fills.
    const uint32_t time = at(45, 47);
    EXPECT_GT(Channel(time, 8), Channel(time, 16));
    EXPECT_FALSE(Near(kBackground, at(40 + 159, 47)));
    EXPECT_TRUE(Near(kBackground, at(40 + 161, 47)));
    const uint32_t bonus = at(45, 106);
    EXPECT_GT(Channel(bonus, 0), Channel(bonus, 16));
    EXPECT_TRUE(Near(kBackground, at(40 + 81, 106)));
    // The building button comes from the demo's own strip of flat cels, not from the game's art.
    ImageLib::ImagePtr buttons = ImageLib::ReadPNGImage((kSource / "res/images/test_buttons.png").string());
    ASSERT_TRUE(buttons);
    const int row = buttons->mHeight / 9;
    EXPECT_TRUE(Near(Over(At(*buttons, 2, 7 * row + 2), kBackground),
                     at(100 - buttons->mWidth / 2 + 2, 260 - row / 2 + 2), 3))
        << "row 7 of the test strip of buttons";
    EXPECT_FALSE(Near(kBackground, at(200 - 20, 260)));
    const uint32_t animal = at(300, 260 + 15);
    EXPECT_GT(Channel(animal, 16), Channel(animal, 8));

    // With the backdrop over everything a background pixel has half its brightness.
    ImageLib::ImagePtr dark = Run("--backdrop");
    ASSERT_TRUE(dark && dark->mWidth == 1024 && dark->mHeight == 768);
    const uint32_t p = At(*dark, 1000, 300);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(kBackground, shift) / 2, Channel(p, shift), 2) << Hex(p);
}

} // namespace
