// The options popup as the player sees it, in English and in Russian: the quiet end's marks of the
// two volume sliders (a speaker and a cross) stand clear of the popup's frame.
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

// The popup's size (dialogs.xml), centred on the screen; the slider rows' band in it (the two
// rows, from the sound label's top to below the music slider's marks), and a row below them with
// nothing at the popup's right edge.
constexpr int kPopupW = 480, kPopupH = 400;
constexpr int kSliderRowsTop = 86, kSliderRowsBottom = 176, kClearRow = 180;
// How far the marks' ink stays from the frame's inner edge at least, and at most (further, and the
// marks are not at the slider's end at all).
constexpr int kMinGap = 6, kMaxGap = 30;

int Difference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

class OptionsFrame : public ::testing::TestWithParam<const char*>
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("OptionsFrame_" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path shot = folder / "options.png";
    fs::path log = folder / "stderr.txt";

    OptionsFrame()
    {
        fs::remove_all(folder);
        fs::create_directories(data);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~OptionsFrame() override { fs::remove_all(folder); }

    // Runs the program headless from the source tree to the open options popup; its exit code.
    int Run(const std::string& options)
    {
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                                "' " + options + " --fast --frames 30000 --steps '" +
                                (fs::path(QUORVALE_TEST_DATA) / "app" / "options.steps").string() + "' --screenshot '" +
                                shot.string() + "' 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// On each row of the slider band, from the frame's inner edge leftwards: the columns of the panel's
// own colour before the first pixel of anything drawn on it (the cross of the quiet mark). The
// frame's inner edge is where the panel's colour ends on a row with nothing drawn near the frame.
TEST_P(OptionsFrame, TheQuietMarksStandClearOfTheFrame)
{
    ASSERT_EQ(Run(GetParam()), 0) << Log();
    ASSERT_NE(Log().find("popup: OptionsDlg"), std::string::npos) << Log();
    ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
    ASSERT_TRUE(picture);
    const int left = (picture->mWidth - kPopupW) / 2, top = (picture->mHeight - kPopupH) / 2;
    const auto pixel = [&](int x, int y) {
        return picture->mBits[size_t((top + y) * picture->mWidth + left + x)] & 0xFFFFFFu;
    };
    // The frame's inner edge: scanning the clear row from the popup's middle to the right, the
    // first column that is not the panel's colour.
    const uint32_t panel = pixel(kPopupW / 2, kClearRow);
    int inner = kPopupW / 2;
    while (inner < kPopupW && Difference(pixel(inner, kClearRow), panel) <= 16)
        ++inner;
    ASSERT_GT(inner, kPopupW - 32) << "the frame's inner edge";
    ASSERT_LT(inner, kPopupW - 8) << "the frame's inner edge";
    int nearest = kPopupW, nearestRow = -1;
    for (int y = kSliderRowsTop; y <= kSliderRowsBottom; ++y) {
        int x = inner - 1;
        while (x > inner - 1 - kMaxGap - 8 && Difference(pixel(x, y), panel) <= 16)
            --x;
        const int gap = inner - 1 - x;
        if (gap < nearest) {
            nearest = gap;
            nearestRow = y;
        }
    }
    EXPECT_GE(nearest, kMinGap) << "the marks come within " << nearest << " pixels of the frame (row " << nearestRow
                                << " of the popup)";
    EXPECT_LE(nearest, kMaxGap) << "no mark near the frame";
}

INSTANTIATE_TEST_SUITE_P(Language, OptionsFrame, ::testing::Values("", "-rus"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "Russian" : "English");
                         });

} // namespace
