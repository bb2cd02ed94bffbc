// The real program from its start to the main menu: headless, and in a window on a virtual X
// server. Each run has an empty per-user folder and its own runtime folder (the single-instance
// guard).
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

class QuorvaleRun : public ::testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" /
                      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "_" +
                       std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path shot = folder / "menu.png";
    fs::path log = folder / "stderr.txt";

    QuorvaleRun()
    {
        fs::remove_all(folder);
        fs::create_directories(data);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~QuorvaleRun() override { fs::remove_all(folder); }

    // Runs the program from the source tree; its exit code.
    int Run(const std::string& prefix, bool headless)
    {
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=" +
                                (headless ? "1" : "0") +
                                // The desktop's sound and X libraries keep blocks in modules unloaded before the leak check.
                                (headless ? "" : " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"") + " XDG_DATA_HOME='" + data.string() + "' XDG_RUNTIME_DIR='" +
                                runtime.string() + "' " + prefix + "'" + kProgram.string() +
                                "' --frames 10000 --run-until MainMenu --screenshot '" + shot.string() + "' 2>'" +
                                log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs the program headless from the source tree through a step file of tests/data/app (the
    // program's --steps); its exit code.
    int RunSteps(const std::string& steps)
    {
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                                "' --frames 30000 --steps '" + (fs::path(QUORVALE_TEST_DATA) / "app" / steps).string() +
                                "' 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The program's step runner arrives with the main road's steps.
    static bool HasStepRunner() { return fs::exists(fs::path(QUORVALE_TEST_DATA) / "app" / "main_road.steps"); }
    std::string Log()
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The screen image is neither one colour nor black.
    void CheckPicture()
    {
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->mWidth, 1024);
        EXPECT_EQ(picture->mHeight, 768);
        const auto& bits = picture->mBits;
        const uint32_t first = bits[0] & 0x00FFFFFFu;
        EXPECT_TRUE(std::any_of(bits.begin(), bits.end(), [first](uint32_t p) { return (p & 0x00FFFFFFu) != first; }))
            << "uniform";
        EXPECT_TRUE(std::any_of(bits.begin(), bits.end(), [](uint32_t p) { return (p & 0x00FFFFFFu) != 0; }))
            << "black";
    }
};

TEST_F(QuorvaleRun, e2e_startup)
{
    ASSERT_EQ(Run("", true), 0) << Log();
    const std::string log = Log();
    const size_t splash = log.find("screen: splash");
    const size_t loading = log.find("screen: loading");
    const size_t menu = log.find("screen: MainMenu");
    EXPECT_NE(splash, std::string::npos) << log;
    EXPECT_NE(loading, std::string::npos) << log;
    ASSERT_NE(menu, std::string::npos) << log;
    EXPECT_LT(splash, loading);
    EXPECT_LT(loading, menu);
    CheckPicture();
}

TEST_F(QuorvaleRun, e2e_startup_xvfb)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    fs::create_directories(data / "Quorvale");
    std::ofstream(data / "Quorvale" / "config.ini") << "ScreenMode=0\r\n";
    ASSERT_EQ(Run("xvfb-run -a -s '-screen 0 1280x1024x24' ", false), 0) << Log();
    EXPECT_NE(Log().find("screen: MainMenu"), std::string::npos) << Log();
    CheckPicture();
}

TEST_F(QuorvaleRun, AScreenThatIsNeverReachedEndsTheRunWithAnError)
{
    const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                            data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                            "' --frames 30 --run-until MapMenu 2>'" + log.string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(Log().find("screen MapMenu not reached"), std::string::npos) << Log();
}

// A fresh player's Play brings the opening comics, which plays through its pages without a click
// and hands over to the world map; the next start of the program goes from Play to the map.
TEST_F(QuorvaleRun, e2e_first_start_comics)
{
    if (!HasStepRunner())
        GTEST_SKIP() << "quorvale --steps is not there yet";
    ASSERT_EQ(RunSteps("first_start_comics.steps"), 0) << Log();
    const std::string first = Log();
    const size_t comics = first.find("screen: ComicsMenu");
    const size_t map = first.find("screen: MapMenu");
    ASSERT_NE(comics, std::string::npos) << first;
    ASSERT_NE(map, std::string::npos) << "the map follows the last page: " << first;
    EXPECT_LT(comics, map);
    EXPECT_EQ(first.find("screen: ComicsMenu", comics + 1), std::string::npos) << "one comics";
    std::ifstream in(data / "Quorvale" / "profile_ABC.dat", std::ios::binary);
    const std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(profile.size(), 1173u);
    EXPECT_EQ(profile[1173], 1) << "the comics-seen flag";

    ASSERT_EQ(RunSteps("second_start.steps"), 0) << Log();
    const std::string second = Log();
    EXPECT_EQ(second.find("screen: ComicsMenu"), std::string::npos) << second;
    EXPECT_NE(second.find("screen: MapMenu"), std::string::npos) << second;
}

} // namespace
