// interfacedemo headless: the screen of the in-level interface's pieces, read back from its
// screenshot at the places the demo names.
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

// Every channel within 2 steps (the screen's format may round the backdrop's colour).
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
    return true;
}

int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xFF);
}

TEST(InterfaceDemo, TheBarsShowTheirValuesInTheirColours)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/interfacedemo";
    const fs::path shot =
        fs::path(QUORVALE_BINARY_DIR) / ("interfacedemo_" + std::to_string(::getpid()) + ".png");
    const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 '" +
                            tool.string() + "' --frames 30 --screenshot '" + shot.string() + "' 2>&1";
    int status = -1;
    const std::string out = testrun::RunCommand(cmd, status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    ImageLib::ImagePtr image = ImageLib::ReadPNGImage(shot.string());
    fs::remove(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(1024, image->mWidth);
    auto at = [&](int x, int y) { return image->mBits[size_t(y) * 1024 + size_t(x)]; };
    const uint32_t background = 0xFF202838;
    EXPECT_TRUE(Near(background, at(1000, 20)));

    // The level-time bar: 60 % of 200 pixels in green, then the backdrop.
    const uint32_t time = at(45, 47);
    EXPECT_GT(Channel(time, 8), Channel(time, 16));
    EXPECT_GT(Channel(time, 8), Channel(time, 0));
    EXPECT_FALSE(Near(background, at(40 + 119, 47)));
    EXPECT_TRUE(Near(background, at(40 + 121, 47)));
    // At 25 % the critical image: red, 50 pixels.
    const uint32_t low = at(45, 77);
    EXPECT_GT(Channel(low, 16), Channel(low, 8));
    EXPECT_TRUE(Near(background, at(40 + 51, 77)));
    // The bonus bar: half of 160 pixels in blue.
    const uint32_t bonus = at(45, 106);
    EXPECT_GT(Channel(bonus, 0), Channel(bonus, 16));
    EXPECT_TRUE(Near(background, at(40 + 81, 106)));
    // The building buttons' rows: the first kind's normal button is blue, the second kind's orange.
    const uint32_t button0 = at(60, 300 - 8);
    EXPECT_GT(Channel(button0, 0), Channel(button0, 16));
    const uint32_t button3 = at(60 + 120, 300 - 8);
    EXPECT_GT(Channel(button3, 16), Channel(button3, 0));
    // The building bar at 60 %: the green fill on the left of its frame; the animal bar's red fill
    // from the bottom.
    const uint32_t fill = at(100 - 18, 240);
    EXPECT_GT(Channel(fill, 8), Channel(fill, 16));
    const uint32_t animal = at(500, 260 + 15);
    EXPECT_GT(Channel(animal, 16), Channel(animal, 8));
    // The round indicator of kind 3 (the second background under the arc) covers its centre.
    EXPECT_FALSE(Near(background, at(100 + 120, 400)));
}

} // namespace
