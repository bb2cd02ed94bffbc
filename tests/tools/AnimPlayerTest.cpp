/*
 * These tests run the anim_player tool as a separate process and judge it by its exit status, its
 * printed text and its screenshots. Player builds the shell command and collects status and
 * output; Value reads one number from a trace line, and Frame turns a run into an image. The tool
 * looks for res/ in its current folder, so each run first changes to the source tree or to a
 * folder the test has filled. One frame is one update of 10 ms. Files written for a run carry the
 * process id, which keeps test programs running at the same time apart.
 */
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct PlayerRun
{
    // The player's exit code, or -1 when it didn't exit normally, for example when a signal ended
    // it. No test expects -1, so a crash can't pass for an expected failure.
    int status = -1;
    std::string out;
};

// Runs the player in a folder (the source tree, where res/ is, by default) and collects what it
// prints, its errors too when asked.
PlayerRun Player(const std::string& args, const fs::path& folder = QUORVALE_SOURCE_DIR, bool errors = false)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/anim_player";
    // The folder and tool paths are quoted here, but args goes in as it is, so a caller must quote
    // paths inside it. The redirection applies to the player: its error text is dropped unless
    // errors is set.
    const std::string cmd = "cd '" + folder.string() + "' && QUORVALE_HEADLESS=1 '" + tool.string() + "' " +
                            args + (errors ? " 2>&1" : " 2>/dev/null");
    PlayerRun r;
    int status = -1;
    r.out = testrun::RunCommand(cmd, status);
    r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The value of "key=" in a trace line.
float Value(const std::string& line, const std::string& key)
{
    // The blank in front keeps a key from matching the end of a longer one. The number starts
    // after the blank, the key and the "=": for " alpha=5.1" that is 7 characters on. A missing
    // key gives -1, so a real value of -1 can't be told from it.
    const size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1.0f : std::stof(line.substr(at + key.size() + 2));
}

TEST(AnimPlayer, LogoTraceRisesHoldsFallsAndStops)
{
    const PlayerRun r = Player("logo --frames 1000 --trace");
    ASSERT_EQ(0, r.status) << r.out;
    std::istringstream in(r.out);
    std::string line;
    std::vector<float> alpha;
    std::vector<std::string> completions;
    int stopUpdate = -1;
    while (std::getline(in, line)) {
        if (line.find(" complete ") != std::string::npos) {
            completions.push_back(line);
            // stoi reads the number at the front of the line and ignores the rest, which gives the
            // update of the stop.
            if (line.find("tag=stop") != std::string::npos) stopUpdate = std::stoi(line);
            continue;
        }
        const float a = Value(line, "alpha");
        // This also catches a line without alpha, since Value then gives -1.
        ASSERT_GE(a, 0.0f) << line;
        EXPECT_EQ(int(alpha.size()), std::stoi(line)) << line; // numbered 0, 1, 2, ...
        EXPECT_NE(-1.0f, Value(line, "param4")) << line;
        alpha.push_back(a);
    }
    ASSERT_EQ(1001u, alpha.size());
    // Rising to 255, held, falling to 0.
    const size_t top = size_t(std::find(alpha.begin(), alpha.end(), 255.0f) - alpha.begin());
    ASSERT_LT(top, alpha.size());
    for (size_t i = 1; i <= top; ++i)
        EXPECT_GE(alpha[i], alpha[i - 1]) << i;
    size_t fall = top;
    while (fall < alpha.size() && alpha[fall] == 255.0f)
        ++fall;
    EXPECT_GT(fall - top, 100u); // the wait
    ASSERT_LT(fall, alpha.size());
    for (size_t i = fall; i < alpha.size(); ++i)
        EXPECT_LE(alpha[i], alpha[i - 1]) << i;
    // The loop above would accept a curve that stays level, so this makes sure that alpha really
    // drops.
    EXPECT_LT(alpha[fall + 10], alpha[fall]);
    EXPECT_EQ(0.0f, alpha.back());
    ASSERT_FALSE(completions.empty());
    EXPECT_NE(std::string::npos, completions.back().find("name=logo tag=stop action=fade_out"));
    EXPECT_GT(stopUpdate, int(fall));
}

TEST(AnimPlayer, EveryBlockOfEveryScriptPlays)
{
    const PlayerRun r = Player("--all --frames 500");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("logo: 3 blocks")) << r.out;
    // The count is that of the scripts in the source tree, so adding or removing one there means
    // changing it here.
    EXPECT_NE(std::string::npos, r.out.find("17 scripts")) << r.out;
}

TEST(AnimPlayer, AllStopsAtTheFirstFatalError)
{
    const fs::path root = fs::path(QUORVALE_BINARY_DIR) / ("anim_player_all_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "res/animations");
    fs::create_directories(root / "res/xml");
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete before the player starts.
    auto write = [&](const fs::path& file, const std::string& text) { std::ofstream(root / file) << text; };
    write("res/xml/resources.xml", "<ResourceManifest></ResourceManifest>");
    write("res/animations/a_good.xml", R"(<animation><commands><a id="w" type="wait" time="10"/></commands>
        <program><b id="start"><command action="w"/></b></program></animation>)");
    // This script is well formed and its action exists; the missing block is met when the wait
    // completes. At 10 ms that is the third update, well within the 10 frames asked for.
    write("res/animations/b_bad.xml", R"(<animation><commands><a id="w" type="wait" time="10"/></commands>
        <program><b id="start"><command action="w" block_on_complete="gone"/></b></program></animation>)");
    // Errors are collected too, because the fatal message is looked for in the output.
    const PlayerRun r = Player("--all --frames 10", root, true);
    // Removed before the checks, so a failing test leaves no folder behind.
    fs::remove_all(root);
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("a_good: 1 blocks")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("FATAL ERROR: XmlEffect: Block 'gone' was not found")) << r.out;
}

TEST(AnimPlayer, ScreenshotShowsTheLastFrameAtTheMiddle)
{
    const fs::path shot =
        fs::path(QUORVALE_BINARY_DIR) / ("anim_player_" + std::to_string(::getpid()) + ".png");
    const PlayerRun r = Player("res_in --image IMAGE_LOGO --frames 40 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(0, r.status) << r.out;
    ImageLib::ImagePtr image = ImageLib::ReadPNGImage(shot.string());
    fs::remove(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(1024, image->mWidth);
    ASSERT_EQ(768, image->mHeight);
    const uint32_t background = 0xFF282830; // (40, 40, 48)
    // Pixels are stored row by row, 1024 to a row, which is why the size is asserted first.
    auto at = [&](int x, int y) { return image->mBits[size_t(y) * 1024 + size_t(x)]; };
    // The 512 x 256 logo, popped in to its full size, covers the middle and ends inside the frame.
    EXPECT_NE(background, at(512, 384));
    // The logo's left edge is at 512 - 256 = 256, so 272 is inside and 242 outside. Its top edge
    // is at 384 - 128 = 256, so 244 is above it.
    EXPECT_NE(background, at(512 - 240, 384));
    EXPECT_EQ(background, at(512 - 270, 384));
    EXPECT_EQ(background, at(512, 384 - 140));
    EXPECT_EQ(background, at(0, 0));
}

// The frame after N updates of a script, without an image of its own.
ImageLib::ImagePtr Frame(const std::string& args, int frames)
{
    // The frame number in the name keeps the shots of different lengths apart. A failed read gives
    // an empty pointer, which the caller has to check.
    const fs::path shot = fs::path(QUORVALE_BINARY_DIR) /
                          ("anim_player_" + std::to_string(::getpid()) + "_" + std::to_string(frames) + ".png");
    const PlayerRun r = Player(args + " --frames " + std::to_string(frames) + " --screenshot '" + shot.string() + "'");
    EXPECT_EQ(0, r.status) << r.out;
    ImageLib::ImagePtr image = ImageLib::ReadPNGImage(shot.string());
    fs::remove(shot);
    return image;
}

TEST(AnimPlayer, ScreenshotsFollowTheScriptsAngleAndAlphaWithAStandInImage)
{
    // tree_fall turns its picture to 85 degrees and fades it out over 1000 ms; it sets no image.
    const uint32_t background = 0xFF282830;
    const ImageLib::ImagePtr early = Frame("tree_fall", 1);
    const ImageLib::ImagePtr middle = Frame("tree_fall", 70);
    ASSERT_TRUE(early && middle);
    auto at = [&](const ImageLib::ImagePtr& image, int x, int y) { return image->mBits[size_t(y) * 1024 + size_t(x)]; };
    // The stand-in square: 64 x 64 at the middle, its upper-left quarter dark blue, the rest white.
    EXPECT_GE(at(early, 512 + 16, 384 + 16) & 0xFF, 0xF0u) << "the square is drawn without --image";
    EXPECT_NE(at(early, 512 - 16, 384 - 16), at(early, 512 + 16, 384 + 16)) << "its quarters differ";
    EXPECT_EQ(at(early, 512 + 40, 384 + 40), background);
    // 700 ms in, the picture has turned and faded: the frames differ, and where the white part
    // is still drawn it is no longer white.
    size_t differing = 0;
    for (size_t i = 0; i < early->mBits.size(); ++i)
        differing += early->mBits[i] != middle->mBits[i];
    EXPECT_GT(differing, 500u);
    int brightest = 0;
    // The lowest byte is blue, and the background's is 0x30. A brighter one must come from the
    // square, while white at full strength would reach 0xFF.
    for (uint32_t p : middle->mBits)
        brightest = std::max(brightest, int(p & 0xFF));
    EXPECT_LT(brightest, 0xF0) << "faded";
    EXPECT_GT(brightest, 0x30) << "but still there";
}

TEST(AnimPlayer, BadArgumentsAndBadScriptsFail)
{
    // Status 2 stands for a command line that can't be read: no script, a missing number or one
    // that isn't a number. Status 1 stands for a readable command whose script, block or image
    // isn't found.
    EXPECT_EQ(2, Player("").status);
    EXPECT_EQ(2, Player("logo --frames").status);
    EXPECT_EQ(2, Player("logo --frames many").status);
    EXPECT_EQ(1, Player("no_such_script").status);
    EXPECT_EQ(1, Player("logo --block nowhere").status);
    EXPECT_EQ(1, Player("res_in --image IMAGE_NOWHERE").status);
}

} // namespace
