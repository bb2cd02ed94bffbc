// leveldemo on the blast levels: the bot wins level 10 for five seeds without the rows reaching
// the top; the same seed gives the same game; the screen shows the task, the rows, the bar's
// frame and the menu button; the developer key wins.
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/leveldemo";
const fs::path kSource = QUORVALE_SOURCE_DIR;

// Runs leveldemo from the source folder with a fresh data folder; stdout.
std::string RunDemo(const std::string& name, const std::string& args, int& status)
{
    const fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("blastdemo_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "run");
    const std::string cmd = "cd '" + kSource.string() + "' && XDG_DATA_HOME='" + (folder / "data").string() +
                            "' XDG_RUNTIME_DIR='" + (folder / "run").string() + "' QUORVALE_HEADLESS=1 '" +
                            kTool.string() + "' " + args + " 2>/dev/null";
    std::string out = testrun::RunCommand(cmd, status);
    fs::remove_all(folder);
    return out;
}

int Number(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return -1;
    return std::stoi(m[1].str());
}

// The bot's whole games (five seeds) and the repeated games play once, in the release build; the
// sanitizer build keeps the screen and the developer key's win.
TEST(BlastBotWholeRun, WinsLevel10)
{
    std::vector<std::future<std::pair<int, std::string>>> runs;
    for (int seed = 1; seed <= 5; ++seed)
        runs.push_back(std::async(std::launch::async, [seed] {
            int status = -1;
            std::string out = RunDemo("seed" + std::to_string(seed),
                                      "--level 10 --bot --fast --no-draw --seed " + std::to_string(seed) + " --frames 60000",
                                      status);
            return std::make_pair(status, out);
        }));
    for (int seed = 1; seed <= 5; ++seed) {
        const auto [status, out] = runs[size_t(seed - 1)].get();
        EXPECT_EQ(status, 0) << "seed " << seed;
        EXPECT_TRUE(std::regex_search(out, std::regex("result 10 state 2 score [0-9]+"))) << "seed " << seed << ":\n" << out;
        EXPECT_EQ(out.find("lost"), std::string::npos) << "seed " << seed;
        EXPECT_GE(Number(out, "top row ([0-9]+)"), 1) << "seed " << seed << ":\n" << out;
    }
}

TEST(BlastDemoWholeRun, TheSameSeedPlaysTheSameGame)
{
    // After 1500 updates the game still runs: the pictures (drawn at the last update only) tell the
    // games apart.
    const fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("blastdemo_pictures_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int s1 = -1, s2 = -1, s3 = -1;
    RunDemo("pic1", "--level 10 --bot --fast --no-draw --seed 7 --frames 1500 --screenshot '" + (folder / "a.png").string() + "'", s1);
    RunDemo("pic2", "--level 10 --bot --fast --no-draw --seed 7 --frames 1500 --screenshot '" + (folder / "b.png").string() + "'", s2);
    RunDemo("pic3", "--level 10 --bot --fast --no-draw --seed 8 --frames 1500 --screenshot '" + (folder / "c.png").string() + "'", s3);
    ImageLib::ImagePtr pa = ImageLib::ReadPNGImage((folder / "a.png").string());
    ImageLib::ImagePtr pb = ImageLib::ReadPNGImage((folder / "b.png").string());
    ImageLib::ImagePtr pc = ImageLib::ReadPNGImage((folder / "c.png").string());
    fs::remove_all(folder);
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s2, 0);
    EXPECT_EQ(s3, 0);
    ASSERT_TRUE(pa && pb && pc);
    EXPECT_TRUE(pa->mBits == pb->mBits) << "seed 7 twice";
    EXPECT_FALSE(pa->mBits == pc->mBits) << "seeds 7 and 8";
}

TEST(BlastDemo, TheScreenShowsTheGameAndTheDeveloperKeyWins)
{
    const fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("blastdemo_shots_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = -1;
    // Drawn only in the last updates: the same game update for update, and the same picture.
    RunDemo("screen", "--level 10 --fast --draw-only-shots --seed 3 --frames 600 --screenshot '" + (folder / "s.png").string() + "'",
            status);
    ASSERT_EQ(status, 0);
    ImageLib::ImagePtr shot = ImageLib::ReadPNGImage((folder / "s.png").string());
    fs::remove_all(folder);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->mWidth, 1024);
    auto at = [&](int x, int y) { return shot->mBits[size_t(y) * 1024 + size_t(x)]; };
    auto bright = [&](int x, int y) {
        const uint32_t p = at(x, y);
        return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    };
    // The three start rows stand in rows 11 to 13 (stones are bright), the rows above are the dark well.
    int lit = 0;
    for (int c = 0; c < 12; ++c)
        lit += bright(373 + 32 * c + 16, 149 + 32 * 12 + 16) > 200 ? 1 : 0;
    EXPECT_GE(lit, 10);
    EXPECT_LT(bright(373 + 16, 149 + 32 * 3 + 16), 150);
    // The bottom row in its strip, the empty bar in its frame, the frame's gold line.
    lit = 0;
    for (int c = 0; c < 12; ++c)
        lit += bright(372 + 32 * c + 16, 691 + 16) > 200 ? 1 : 0;
    EXPECT_GE(lit, 10);
    EXPECT_LT(bright(285, 500), 100) << "the bar is empty";
    // The task text's band and the menu button.
    int text = 0;
    for (int x = 300; x < 724; ++x)
        text += bright(x, 24) > 400 ? 1 : 0;
    EXPECT_GT(text, 20);
    EXPECT_GT(bright(930, 715), 200);

    const std::string won = RunDemo("cheat", "--level 10 --fast --no-draw --seed 3 --cheat-win --frames 1500", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_search(won, std::regex("result 10 state 2 score 0"))) << won;
}

} // namespace
