// dialog_viewer: every dialog of the game's file becomes a picture, and clicks on the options
// dialog reach the host and tick the box in the picture.
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/dialog_viewer";
const fs::path kSource = QUORVALE_SOURCE_DIR;

class DialogViewer : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("dialog_viewer_" + std::to_string(::getpid()));
    DialogViewer() { fs::create_directories(folder); }
    ~DialogViewer() override { fs::remove_all(folder); }

    // Runs the viewer headless in the source tree, with a user data folder of its own that starts
    // empty as on a fresh machine; its stdout, and its exit status in `status`.
    std::string Run(const std::string& args, int& status) const
    {
        const std::string cmd = "cd '" + kSource.string() + "' && XDG_DATA_HOME='" +
                                (folder / "data").string() + "' QUORVALE_HEADLESS=1 '" + kTool.string() +
                                "' " + args + " 2>/dev/null";
        return testrun::RunCommand(cmd, status);
    }
};

TEST_F(DialogViewer, WritesAPictureOfEveryDialog)
{
    int status = 0;
    Run("--all --out '" + folder.string() + "'", status);
    ASSERT_EQ(status, 0);
    const char* const dialogs[] = {
        "MainMenu",        "MapMenu",       "ValleysMenu",  "LoadLevelMenu",      "ComicsMenu",
        "StatisticsMenu",  "GameMenu",      "OptionsDlg",   "ExitMenu",           "YesNoMenu",
        "MessageMenu",     "ItemInfoMenu",  "TutorialMenu", "ValleyTutorialMenu", "TimeOutMenu",
        "TimeOutMiniMenu", "EnterNameMenu", "ProfilesMenu", "HighscoresMenu",     "BlastBeforeMenu",
        "BlastMenu"};
    for (const char* id : dialogs) {
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage((folder / (std::string(id) + ".png")).string());
        ASSERT_TRUE(picture) << id;
        EXPECT_EQ(picture->mWidth, 1024) << id;
        EXPECT_EQ(picture->mHeight, 768) << id;
    }
}

TEST_F(DialogViewer, ClicksReachTheHostAndTickTheBox)
{
    // The options popup (480 x 400) is centred: its corner at (272, 184); the mute box (32 x 32)
    // stands at (40, 228) in it. Its picture has the checked cel on top of the unchecked one: the
    // box shows one or the other, found at the pixels where the two cels differ and are opaque.
    const int boxX = 272 + 40, boxY = 184 + 228;
    ImageLib::ImagePtr cels =
        ImageLib::ReadPNGImage(std::string(QUORVALE_SOURCE_DIR) + "/res/images/dialogs/checkbox.png");
    ASSERT_TRUE(cels);
    ASSERT_EQ(cels->mWidth, 32);
    ASSERT_EQ(cels->mHeight, 64);
    std::vector<std::pair<int, int>> differing;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t checked = cels->mBits[size_t(y) * 32 + size_t(x)];
            const uint32_t unchecked = cels->mBits[size_t(y + 32) * 32 + size_t(x)];
            if ((checked >> 24) == 0xFF && (unchecked >> 24) == 0xFF && checked != unchecked)
                differing.emplace_back(x, y);
        }
    ASSERT_GT(differing.size(), 20u) << "the cels hardly differ";
    // How many of those pixels show the checked cel in a screen picture.
    auto showingChecked = [&](const ImageLib::Image& screen) {
        size_t count = 0;
        for (const auto& [x, y] : differing) {
            const uint32_t shown = screen.mBits[size_t(boxY + y) * 1024 + size_t(boxX + x)] & 0xFFFFFFu;
            count += shown == (cels->mBits[size_t(y) * 32 + size_t(x)] & 0xFFFFFFu);
        }
        return count;
    };
    auto showingUnchecked = [&](const ImageLib::Image& screen) {
        size_t count = 0;
        for (const auto& [x, y] : differing) {
            const uint32_t shown = screen.mBits[size_t(boxY + y) * 1024 + size_t(boxX + x)] & 0xFFFFFFu;
            count += shown == (cels->mBits[size_t(y + 32) * 32 + size_t(x)] & 0xFFFFFFu);
        }
        return count;
    };
    int status = 0;
    const fs::path plain = folder / "plain.png", clicked = folder / "clicked.png";
    const std::string untouched = Run("OptionsDlg --screenshot '" + plain.string() + "'", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(untouched, "");
    const std::string out =
        Run("OptionsDlg --click idMuteSoundBox --click idOk --screenshot '" + clicked.string() + "'", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out, "checkbox idMuteSoundBox checked 1\nbutton idOk clicked\n");

    ImageLib::ImagePtr before = ImageLib::ReadPNGImage(plain.string());
    ImageLib::ImagePtr after = ImageLib::ReadPNGImage(clicked.string());
    ASSERT_TRUE(before && after);
    EXPECT_EQ(showingUnchecked(*before), differing.size());
    EXPECT_EQ(showingChecked(*before), 0u);
    EXPECT_EQ(showingChecked(*after), differing.size());
    EXPECT_EQ(showingUnchecked(*after), 0u);
}

TEST_F(DialogViewer, AnUnknownDialogOrControlFails)
{
    int status = 0;
    Run("NoSuchDialog --screenshot '" + (folder / "x.png").string() + "'", status);
    EXPECT_NE(status, 0);
    Run("OptionsDlg --click idNoSuchControl --screenshot '" + (folder / "y.png").string() + "'", status);
    EXPECT_NE(status, 0);
    Run("OptionsDlg", status);
    EXPECT_NE(status, 0);
}

} // namespace
