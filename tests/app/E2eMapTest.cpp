// The real program on the road from the main menu through the world map and the briefing to
// level 1 and back through the statistics, and the picture of the world map (headless and on a
// virtual X server).
#include "dialogs/ProfileBlock.h"
#include "dialogs/ProfileManager.h"

#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test hands the built program a list of steps and starts it over a player the fixture has
// put on disk, so that Play leads to the map without a name popup or comics. The main road test
// then follows the log in order and reads the saved profile back. The two picture tests walk the
// same short way to the map, one headless and one under a virtual X server, and hold their
// screenshots against one kept picture.
const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";
const fs::path kExpectedMap = fs::path(QUORVALE_SOURCE_DIR) / "tests" / "data" / "app" / "map_expected.png";

// Pixels whose channels differ by more than 8 in any of the three colours, as a share of those
// compared; the rectangle (x0, y0)-(x1, y1) is left out.
double DifferingShare(const ImageLib::Image& a, const ImageLib::Image& b, int x0, int y0, int x1, int y1)
{
    size_t differing = 0, compared = 0;
    for (int y = 0; y < a.mHeight; ++y)
        for (int x = 0; x < a.mWidth; ++x) {
            // The right and lower edges are outside the rectangle: 800 to 960 leaves out columns
            // 800 to 959.
            if (x >= x0 && x < x1 && y >= y0 && y < y1)
                continue;
            ++compared;
            // Both pictures are indexed with the width of `a`, so they must be of one size;
            // `ExpectMapPicture` asserts that before it calls.
            const uint32_t p = a.mBits[size_t(y * a.mWidth + x)], q = b.mBits[size_t(y * b.mWidth + x)];
            // The three low bytes are compared and the top one is ignored. A difference of exactly
            // 8 still passes, and the `break` counts a pixel once however many of its channels
            // differ.
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8) {
                    ++differing;
                    break;
                }
        }
    // With nothing compared the share is 1.0, so an empty comparison fails the caller's limit.
    return compared ? double(differing) / double(compared) : 1.0;
}

class QuorvaleRun : public ::testing::Test
{
protected:
    // The test's name and the process id together keep the folders of tests running at the same
    // time apart.
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" /
                      ("QuorvaleRun_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       "_" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path player = data / "Quorvale";
    fs::path log = folder / "stderr.txt";

    // A player ABC who has seen the opening comics (the comics screen is not there yet), chosen.
    QuorvaleRun()
    {
        fs::remove_all(folder);
        fs::create_directories(player);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the program starts.
        std::ofstream(player / "users.dat", std::ios::binary) << Kit::ProfileManager::FormatUserList({"ABC"});
        Kit::ProfileBlock block;
        block.comicsSeen = 1;
        std::ofstream profile(player / "profile_ABC.dat", std::ios::binary);
        // A profile file is one version byte followed by the block; the main road test takes it
        // apart the same way.
        profile.put(char(Kit::ProfileManager::kFileVersion));
        profile.write(reinterpret_cast<const char*>(block.mBytes.data()), std::streamsize(block.mBytes.size()));
        profile.close();
        std::ofstream(player / "config.ini", std::ios::binary) << "UserName=ABC\r\n";
    }
    ~QuorvaleRun() override { fs::remove_all(folder); }

    // The program from the source tree with the steps; its exit code.
    int Run(const std::string& steps, const std::string& options, bool headless = true)
    {
        std::ofstream(folder / "run.steps") << steps;
        // The shell expands `$ASAN_OPTIONS` inside the double quotes, so options set from outside
        // are kept, with leak detection switched off after them for the X server run only.
        const std::string env = headless ? "QUORVALE_HEADLESS=1 " : "QUORVALE_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";
        // `-a` lets xvfb-run pick a free server number, so runs side by side do not collide. It
        // returns the exit code of the program it ran.
        const std::string xvfb = headless ? "" : "xvfb-run -a -s '-screen 0 1280x1024x24' ";
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && " + env + "XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' " + xvfb + "'" +
                                kProgram.string() + "' --frames 30000 --steps '" + (folder / "run.steps").string() +
                                "' " + options + " 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() { return testrun::ReadText(log); }

    // A failed ASSERT in here returns to the test and does not end it, so callers make this their
    // last step.
    void ExpectMapPicture(const fs::path& shot)
    {
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
        ImageLib::ImagePtr kept = ImageLib::ReadPNGImage(kExpectedMap.string());
        ASSERT_TRUE(picture && kept);
        ASSERT_EQ(picture->mWidth, kept->mWidth);
        ASSERT_EQ(picture->mHeight, kept->mHeight);
        // The volcanoes' effects play at (865, 519) and (890, 554).
        EXPECT_LT(DifferingShare(*picture, *kept, 800, 440, 960, 640), 0.005);
    }
};

// The wait lets the map run for 300 updates before the steps end and the picture is taken.
const char* const kToTheMap = "screen MainMenu\nclick idStartGame\nscreen MapMenu\nwait 300\n";

TEST_F(QuorvaleRun, e2e_main_road)
{
    const std::string steps = testrun::ReadText(fs::path(QUORVALE_SOURCE_DIR) / "tests" / "data" / "app" / "main_road.steps");
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(Run(steps, ""), 0) << Log();
    const std::string text = Log();
    // Each search starts just after the beginning of the previous match, so the lines must come in
    // this order, with others allowed between them. That is also why the second "screen: MapMenu"
    // cannot be met by the first.
    size_t at = 0;
    for (const char* line : {"screen: MapMenu", "map: level 1 open 1", "screen: LoadLevelMenu", "screen: level 1",
                             "popup: StatisticsMenu", "screen: MapMenu", "map: level 2 open 2"}) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << text;
        at = found + 1;
    }
    const std::string bytes = testrun::ReadText(player / "profile_ABC.dat");
    // The copy below reads a full block after the version byte, so a shorter file has to stop the
    // test here.
    ASSERT_EQ(bytes.size(), 1 + Kit::ProfileBlock::kSize);
    Kit::ProfileBlock block;
    std::memcpy(block.mBytes.data(), bytes.data() + 1, Kit::ProfileBlock::kSize);
    EXPECT_EQ(block.GetRecord(1).GetState(), 1);
    EXPECT_EQ(block.GetRecord(1).GetScore(), 300);
    // Level 2 is open on the map by now, but its record still has state 0: being open is not the
    // same as being won.
    EXPECT_EQ(block.GetRecord(2).GetState(), 0);
}

TEST_F(QuorvaleRun, e2e_map)
{
    const fs::path shot = folder / "map.png";
    ASSERT_EQ(Run(kToTheMap, "--screenshot '" + shot.string() + "'"), 0) << Log();
    EXPECT_NE(Log().find("map: level 1 open 1"), std::string::npos) << Log();
    ExpectMapPicture(shot);
}

TEST_F(QuorvaleRun, e2e_map_xvfb)
{
    // `command -v` fails when the shell finds no such program; the test is then skipped and not
    // failed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path shot = folder / "map.png";
    // `false` asks for the X server run, which must give the same picture as the headless one
    // within the same limit.
    ASSERT_EQ(Run(kToTheMap, "--screenshot '" + shot.string() + "'", false), 0) << Log();
    ExpectMapPicture(shot);
}

} // namespace
