// leveldemo: level 1 played headless gives the kept event log and picture, level 2 its kept
// picture; the water moves from one frame to the next; the cheat key wins the level with its
// stored result and the darkening; in a window the picture is the same.
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/leveldemo";
const fs::path kSource = QUORVALE_SOURCE_DIR;
const fs::path kExpected = fs::path(QUORVALE_TEST_DATA) / "levels";

struct RunResult
{
    int status = -1;
    std::string out;
    std::vector<std::string> events; // the "event ..." lines of stderr, without the update number
    ImageLib::ImagePtr picture;
    std::string err; // all of stderr
};

// Pixels whose channels differ by more than 8; the pictures must have the same size.
double DifferingShare(const ImageLib::Image& a, const ImageLib::Image& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.mBits.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a.mBits[i] >> shift) & 0xFF) - int((b.mBits[i] >> shift) & 0xFF)) > 8) {
                ++differing;
                break;
            }
    return double(differing) / double(a.mBits.size());
}

// The mean of the three channels over a rectangle.
double MeanBrightness(const ImageLib::Image& image, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = image.mBits[size_t(y) * size_t(image.mWidth) + size_t(x)];
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// The update of the first "event <update> <code> ..." line of that code in stderr, or -1.
int UpdateOf(const std::string& err, int code)
{
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        int update = 0, seen = 0;
        if (std::sscanf(line.c_str(), "event %d %d", &update, &seen) == 2 && seen == code)
            return update;
    }
    return -1;
}

// The evening ribbon between the shot at event 16 (the ribbon still transparent) and the one 100
// updates later: the changed area at the top of the board is the ribbon, its left edge at x 10 and
// its middle at screen y 94 (board y 40).
void ExpectTheEveningRibbon(const ImageLib::Image& a, const ImageLib::Image& b)
{
    int left = 1 << 30, top = 1 << 30, bottom = -1;
    for (int y = 55; y < 200; ++y)
        for (int x = 0; x < 700; ++x) {
            const uint32_t p = a.mBits[size_t(y) * size_t(a.mWidth) + size_t(x)];
            const uint32_t q = b.mBits[size_t(y) * size_t(b.mWidth) + size_t(x)];
            int change = 0;
            for (int shift : {0, 8, 16})
                change += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            if (change < 96) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, 0) << "no ribbon";
    // The ribbon's picture starts its folded end a few pixels inside its left edge.
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 14);
    EXPECT_NEAR((top + bottom) / 2.0, 94.0, 3.0);
}

class LevelScreen : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) /
                      ("leveldemo_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       "_" + std::to_string(::getpid()));
    LevelScreen()
    {
        fs::create_directories(folder / "data");
        fs::create_directories(folder / "run");
    }
    ~LevelScreen() override { fs::remove_all(folder); }

    // Runs leveldemo in the source tree with a fresh user folder and runtime folder of its own
    // (the single-instance guard lives there); the picture it leaves, its stdout and its events.
    // `launcher` goes before the tool (e.g. "env -u DISPLAY ").
    RunResult Run(const std::string& args, bool headless = true, const fs::path& content = kSource,
                  const std::string& launcher = "")
    {
        const fs::path shot = folder / "shot.png", err = folder / "stderr.txt";
        const std::string cmd = "cd '" + content.string() + "' && XDG_DATA_HOME='" + (folder / "data").string() +
                                "' XDG_RUNTIME_DIR='" + (folder / "run").string() + "' " +
                                (headless ? "QUORVALE_HEADLESS=1 "
                                          : "QUORVALE_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ") +
                                launcher + "'" + kTool.string() + "' --level 1 --events --screenshot '" + shot.string() + "' " +
                                args + " 2>'" + err.string() + "'";
        RunResult result;
        result.out = testrun::RunCommand(cmd, result.status);
        std::istringstream lines(testrun::ReadText(err));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("event ", 0) != 0)
                continue;
            const size_t afterUpdate = line.find(' ', 6);
            result.events.push_back(line.substr(0, 6) + line.substr(afterUpdate + 1));
        }
        result.picture = ImageLib::ReadPNGImage(shot.string());
        result.err = testrun::ReadText(err);
        return result;
    }
};

// The event log and the last picture of 300 updates after the start click are the kept ones, on the
// manual clock, so that they do not depend on how quickly frames are drawn.
// The level played to its end (the clock run out) and the win played twice for the fireworks' pictures
// run once, in the release build; the sanitizer build keeps the other runs of the level screen.
class LevelScreenWholeRun : public LevelScreen
{};

TEST_F(LevelScreen, HeadlessLevel1)
{
    const fs::path tenBefore = folder / "ten_before.png";
    const RunResult run = Run("--click-start --fast --frames 300 --screenshot-at 290 '" + tenBefore.string() + "'");
    ASSERT_EQ(run.status, 0);

    std::vector<std::string> expected;
    std::istringstream lines(testrun::ReadText(kExpected / "level1_events.txt"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            expected.push_back(line);
    EXPECT_EQ(run.events, expected);
    // The panel's one-second intro: 55 comes 100 to 102 updates after 63.
    const int started = UpdateOf(run.err, 63), introDone = UpdateOf(run.err, 55);
    ASSERT_GE(started, 0);
    EXPECT_GE(introDone - started, 100);
    EXPECT_LE(introDone - started, 102);

    // The kept picture has the panel: the counters, the full time bar, the task line and the menu
    // button at x 946.
    ImageLib::ImagePtr kept = ImageLib::ReadPNGImage((kExpected / "level1_frame.png").string());
    ASSERT_TRUE(run.picture && kept);
    ASSERT_EQ(run.picture->mWidth, kept->mWidth);
    ASSERT_EQ(run.picture->mHeight, kept->mHeight);
    EXPECT_LT(DifferingShare(*run.picture, *kept), 0.005);

    // The last ten updates show the castle where it stands: the screen once 290 updates have run and
    // the last one. (The water's scroll has its own tests on the water layer: on the manual clock
    // the first updates of a headless run are paced by drawing, not by time.)
    ImageLib::ImagePtr before = ImageLib::ReadPNGImage(tenBefore.string());
    ASSERT_TRUE(before);
    auto band = [](const ImageLib::Image& image, int y0, int y1) {
        return std::vector<uint32_t>(image.mBits.begin() + y0 * image.mWidth, image.mBits.begin() + y1 * image.mWidth);
    };
    EXPECT_EQ(band(*before, 330, 345), band(*run.picture, 330, 345));
}

// Level 2 as level 1: 300 updates after the start click, on the manual clock, the last picture is
// the kept one (the castle's first stage, the farm site, the storehouse, the sawmill, the bushes and
// log piles, the road's first built section, the panel with level 2's three tasks). The castle
// announces its worker count at set-up, before the level starts.
TEST_F(LevelScreen, HeadlessLevel2)
{
    const RunResult run = Run("--level 2 --click-start --close-popups --fast --frames 300");
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    const std::vector<std::string> milestones = {"event 45 BuildingLevelSet", "event 63 LevelStarted",
                                                 "event 55 PanelTweenDone", "event 56 ClickToStart",
                                                 "event 64 StartClock"};
    std::vector<std::string> seen;
    for (const std::string& event : run.events)
        if (std::find(milestones.begin(), milestones.end(), event) != milestones.end() &&
            std::find(seen.begin(), seen.end(), event) == seen.end())
            seen.push_back(event);
    EXPECT_EQ(seen, milestones);

    ImageLib::ImagePtr kept = ImageLib::ReadPNGImage((kExpected / "level2_frame.png").string());
    ASSERT_TRUE(run.picture && kept);
    ASSERT_EQ(run.picture->mWidth, kept->mWidth);
    ASSERT_EQ(run.picture->mHeight, kept->mHeight);
    EXPECT_LT(DifferingShare(*run.picture, *kept), 0.005);
    // Not level 1's picture: the buildings stand where level 1 has grass.
    ImageLib::ImagePtr levelOne = ImageLib::ReadPNGImage((kExpected / "level1_frame.png").string());
    ASSERT_TRUE(levelOne);
    EXPECT_GT(DifferingShare(*run.picture, *levelOne), 0.01);
}

// Cheat mode and V: the won level's events in order, its stored result (a 300000 ms clock with
// 30000 left, nothing gathered) and the board darkened at the end, measured on the last picture,
// after the fireworks and the level-won panel have gone, on a grass patch away from the panel. On
// the manual clock the win effect gets the same level time however quickly the frames are drawn.
TEST_F(LevelScreen, CheatWinStoresTheResultAndDarkens)
{
    const RunResult won = Run("--click-start --cheat-win --fast --draw-only-shots --frames 1500");
    ASSERT_EQ(won.status, 0);
    const std::vector<std::string> milestones = {"event 63 LevelStarted", "event 55 PanelTweenDone",
                                                 "event 56 ClickToStart", "event 64 StartClock",
                                                 "event 65 AllTasksDone",  "event 66 LevelWon",
                                                 "event 57 WinEffectDone"};
    std::vector<std::string> seen;
    for (const std::string& event : won.events)
        if (std::find(milestones.begin(), milestones.end(), event) != milestones.end())
            seen.push_back(event);
    EXPECT_EQ(seen, milestones);
    EXPECT_NE(won.out.find("result 1 state 1 score 300\n"), std::string::npos) << won.out;
    // The level-won panel waits, zooms in and stays: 57 comes 7 s after it starts, well after 66.
    EXPECT_GE(UpdateOf(won.err, 57) - UpdateOf(won.err, 66), 700);

    // Darkness 1.0 lays black at alpha 80 over the board: a grass patch left of the road.
    ImageLib::ImagePtr kept = ImageLib::ReadPNGImage((kExpected / "level1_frame.png").string());
    ASSERT_TRUE(won.picture && kept);
    const double ratio = MeanBrightness(*won.picture, 20, 470, 200, 590) / MeanBrightness(*kept, 20, 470, 200, 590);
    EXPECT_NEAR(ratio, 1.0 - 80.0 / 255.0, 0.03);
}

// The won level's fireworks, seen on the manual clock: the update U of 66 is read from a first run,
// then the same run shoots the screen at U and 150 updates later. The darkening alone only darkens,
// so at least 2000 board pixels brighter by a channel sum of 96 are the fireworks; the log has their
// ten sounds after 66.
TEST_F(LevelScreenWholeRun, CheatWinFireworks)
{
    const std::string common = "--click-start --cheat-win --fast --sounds --draw-only-shots --frames 1500";
    const RunResult first = Run(common);
    ASSERT_EQ(first.status, 0);
    const int won = UpdateOf(first.err, 66);
    ASSERT_GT(won, 0);

    const fs::path before = folder / "a.png", after = folder / "b.png";
    const RunResult run = Run(common + " --screenshot-at " + std::to_string(won) + " '" + before.string() + "'" +
                              " --screenshot-at " + std::to_string(won + 150) + " '" + after.string() + "'");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(UpdateOf(run.err, 66), won) << "the manual clock gives the same run twice";
    ImageLib::ImagePtr a = ImageLib::ReadPNGImage(before.string()), b = ImageLib::ReadPNGImage(after.string());
    ASSERT_TRUE(a && b);
    int brighter = 0;
    for (int y = 54; y < a->mHeight; ++y)
        for (int x = 0; x < a->mWidth; ++x) {
            const uint32_t p = a->mBits[size_t(y) * size_t(a->mWidth) + size_t(x)];
            const uint32_t q = b->mBits[size_t(y) * size_t(b->mWidth) + size_t(x)];
            int gain = 0;
            for (int shift : {0, 8, 16})
                gain += int((q >> shift) & 0xFF) - int((p >> shift) & 0xFF);
            if (gain >= 96) ++brighter;
        }
    EXPECT_GE(brighter, 2000);

    int fireworks = 0;
    bool afterWin = false;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        int update = 0, code = 0;
        if (std::sscanf(line.c_str(), "event %d %d", &update, &code) == 2 && code == 66) afterWin = true;
        if (afterWin && line.rfind("sound ", 0) == 0 && line.find(" SND_FINAL_FIREWORKS") != std::string::npos)
            ++fireworks;
    }
    EXPECT_EQ(10, fireworks);
}

// Nobody plays: the tutorial popup is closed by its button, then the clock runs out. The hours
// pass every 3001 updates of 10 ms (30010 ms), the warnings come once each before the end, the
// evening ribbon drops in at the board's top left at event 16 (a fixed update on the manual clock),
// the time-out popup shows over the darkened board, and no task is done. Only the frames of the
// shots are drawn.
TEST_F(LevelScreenWholeRun, Level1RunsOutOfTime)
{
    constexpr int kEvening = 21105; // the update of event 16 in this run
    const fs::path before = folder / "before.png", after = folder / "after.png";
    const RunResult run = Run("--click-start --close-popups --fast --draw-only-shots --frames 32000" +
                              std::string(" --screenshot-at ") + std::to_string(kEvening) + " '" + before.string() +
                              "'" + " --screenshot-at " + std::to_string(kEvening + 100) + " '" + after.string() +
                              "'");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(UpdateOf(run.err, 16), kEvening) << "the evening moved: update kEvening to the new update";
    {
        ImageLib::ImagePtr a = ImageLib::ReadPNGImage(before.string()), b = ImageLib::ReadPNGImage(after.string());
        ASSERT_TRUE(a && b);
        ExpectTheEveningRibbon(*a, *b);
    }
    struct Logged
    {
        int update;
        int code;
    };
    std::vector<Logged> log;
    std::istringstream lines(testrun::ReadText(folder / "stderr.txt"));
    for (std::string line; std::getline(lines, line);) {
        Logged entry{};
        if (std::sscanf(line.c_str(), "event %d %d", &entry.update, &entry.code) == 2)
            log.push_back(entry);
    }
    std::vector<int> codes;
    for (const Logged& entry : log)
        codes.push_back(entry.code);
    auto position = [&codes](int code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
    auto count = [&codes](int code) { return std::count(codes.begin(), codes.end(), code); };

    // The start in order.
    const std::vector<int> start = {63, 55, 56, 64};
    std::vector<int> seenStart;
    for (int code : codes)
        if (std::find(start.begin(), start.end(), code) != start.end())
            seenStart.push_back(code);
    EXPECT_EQ(seenStart, start);
    // The warnings and the end once each, in order, 67 right after 14; no win.
    for (int code : {15, 16, 14, 67})
        EXPECT_EQ(1, count(code)) << code;
    EXPECT_LT(position(15), position(16));
    EXPECT_LT(position(16), position(14));
    EXPECT_EQ(position(14) + 1, position(67));
    EXPECT_EQ(0, count(65));
    // The hours while the clock runs: 3001 updates apart.
    std::vector<int> hours;
    for (const Logged& entry : log)
        if (entry.code == 13)
            hours.push_back(entry.update);
    ASSERT_GE(hours.size(), 9u);
    for (size_t i = 1; i < hours.size(); ++i)
        EXPECT_EQ(3001, hours[i] - hours[i - 1]) << "hour " << i;
    EXPECT_LT(size_t(position(13)), size_t(position(14)));
    EXPECT_GT(size_t(position(13)), size_t(position(64)));

    // The darkened board under the popup: a grass patch left of the road.
    ImageLib::ImagePtr kept = ImageLib::ReadPNGImage((kExpected / "level1_frame.png").string());
    ASSERT_TRUE(run.picture && kept);
    const double ratio = MeanBrightness(*run.picture, 20, 470, 200, 590) / MeanBrightness(*kept, 20, 470, 200, 590);
    EXPECT_NEAR(ratio, 1.0 - 80.0 / 255.0, 0.03);
}

// In a window on the virtual X server the picture is the headless one.
TEST_F(LevelScreen, WindowedLevel1Xvfb)
{
    const RunResult windowed = Run("--click-start --fast --frames 300", false);
    ASSERT_EQ(windowed.status, 0);
    ImageLib::ImagePtr kept = ImageLib::ReadPNGImage((kExpected / "level1_frame.png").string());
    ASSERT_TRUE(windowed.picture && kept);
    ASSERT_EQ(windowed.picture->mWidth, kept->mWidth);
    ASSERT_EQ(windowed.picture->mHeight, kept->mHeight);
    EXPECT_LT(DifferingShare(*windowed.picture, *kept), 0.005);
}

// Without a display SDL shows the window nowhere (its offscreen driver): there is no vertical blank
// to keep, so the full-screen loop draws every update and sleeps between them, as headless; a
// display's blanks would leave two updates in five undrawn and the loop never sleeping. How many
// updates are drawn also depends on how busy the machine is (a loop behind the clock leaves
// updates undrawn to catch up, down to the three in five of the blanks on two busy cores), so
// the sleeps tell the two apart; the draws only show that the loop draws.
TEST_F(LevelScreen, WithoutADisplayEveryUpdateIsDrawnAndTheLoopSleeps)
{
    const RunResult run =
        Run("--click-start --frames 200", false, kSource,
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen QUORVALE_DEBUG_OUTPUT=1 ");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The loop's figures, as the program prints them at its end on the debugger output (asked for).
    const std::string text = run.out + run.err;
    auto count = [&](const std::string& name) {
        const size_t at = text.find(name);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + text.find('=', at) + 1);
    };
    const int updates = count("Update Count"), draws = count("Draw Count"), sleeps = count("Sleep Count");
    ASSERT_EQ(updates, 200) << text;
    EXPECT_GT(draws, updates / 2) << text;
    EXPECT_GT(sleeps, 0) << text;
}

// A level file the program cannot use ends the run as every needed file does: its name and the
// reason on stderr, exit code 3, no crash report.
TEST_F(LevelScreen, ABrokenLevelFileEndsTheRunWithItsNameAndCodeThree)
{
    const fs::path content = folder / "content";
    const std::string level = "res/xml/levels/level01.xml";
    const std::string good = testrun::ReadText(kSource / level);
    const struct
    {
        const char* what;
        std::string text;
        const char* reason; // after the file's name on stderr
    } cases[] = {
        {"truncated", good.substr(0, 200), ""},
        {"empty settings", "<root><settings/><items/></root>", "the <settings> element is empty"},
        {"a level time past 2^31 - 1",
         [&] {
             std::string text = good;
             const size_t at = text.find("leveltime_ms=\"210000\"");
             return at == std::string::npos ? text : text.replace(at, 22, "leveltime_ms=\"99999999999999\"");
         }(),
         "99999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(content);
        fs::create_directories(content);
        fs::copy(kSource / "res", content / "res", fs::copy_options::recursive);
        std::ofstream(content / level, std::ios::binary | std::ios::trunc) << c.text;
        const RunResult run = Run("--click-start --fast --frames 50", true, content);
        ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 3) << run.err;
        EXPECT_NE(run.err.find(level), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(content / "crash.txt"));
    }
}

} // namespace
