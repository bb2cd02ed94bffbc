// kitdemo --widgets: a scripted run clicks the button, types into the edit field and drags the
// slider; what the controls reported and the last frame show the result.
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Windowed runs skip the leak check: the desktop's sound and X libraries keep blocks that a
// suppression cannot name (their modules are unloaded before the check).
const std::string kHeadless = "QUORVALE_HEADLESS=1 ";
const std::string kWindowed = "QUORVALE_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";

struct Run
{
    std::string report;
    ImageLib::ImagePtr shot;
};

Run RunKitdemo(bool headless)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/kitdemo";
    const std::string tag = std::to_string(::getpid()) + (headless ? "h" : "x");
    const fs::path png = fs::temp_directory_path() / ("quorvale_kitdemo_" + tag + ".png");
    const fs::path log = fs::temp_directory_path() / ("quorvale_kitdemo_" + tag + ".log");
    // From the source folder, where the content is.
    const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && " +
                            (headless ? kHeadless : kWindowed) + tool.string() + " --widgets --script --frames 150 --screenshot " + png.string() +
                            " 2>" + log.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Run run;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("widgets:", 0) == 0)
            run.report = line;
    std::ifstream file(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    run.shot = ImageLib::DecodePNGImage(bytes.data(), bytes.size());
    fs::remove(png);
    fs::remove(log);
    return run;
}

void CheckRun(const Run& run)
{
    EXPECT_EQ(run.report, "widgets: clicks 1, text \"Hello, widgets\", status \"Slider at 75%\"");
    ASSERT_NE(run.shot, nullptr);
    ASSERT_EQ(run.shot->GetWidth(), 1024);
    auto pixel = [&](int x, int y) { return run.shot->GetBits()[y * run.shot->GetWidth() + x] & 0xFFFFFFu; };
    // The slider (60, 190, 300 x 24) with its 12 x 20 light grey (0xE0) thumb at 0.75:
    // x = 60 + 288 * 0.75, y = 192. The blit may round a channel down by one.
    auto thumbGrey = [](uint32_t p) {
        for (int shift : {0, 8, 16})
            if (((p >> shift) & 0xFF) < 0xDE || ((p >> shift) & 0xFF) > 0xE0)
                return false;
        return true;
    };
    EXPECT_TRUE(thumbGrey(pixel(276 + 6, 192 + 10)));
    EXPECT_FALSE(thumbGrey(pixel(60 + 6, 192 + 10)));
    // The background of the screen: (0x20, 0x30, 0x48) filled on the display's 32-bit surface, which
    // writes each channel c as c * 255 / 256.
    EXPECT_EQ(pixel(10, 700), (0x20u * 255 / 256) << 16 | (0x30u * 255 / 256) << 8 | (0x48u * 255 / 256));
}

TEST(KitdemoWidgets, ScriptedRunHeadless)
{
    CheckRun(RunKitdemo(true));
}

// The same script through a real window on the virtual X server: clicks, typing and the drag go
// through the window's input.
TEST(KitdemoWidgets, ScriptedRunXvfb)
{
    CheckRun(RunKitdemo(false));
}

// Headless without --frames the demo ends by itself; SIGTERM ends a run with its screenshot.
TEST(KitdemoWidgets, HeadlessRunsEndAndASignalStillWritesTheScreenshot)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/kitdemo";
    char pattern[] = "/tmp/quorvale_kitdemo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const std::string inSource = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && " + kHeadless;

    const fs::path endsShot = folder / "ends.png";
    const std::string ends = inSource + tool.string() + " --widgets --screenshot " + endsShot.string() + " 2>" +
                             (folder / "ends.log").string();
    EXPECT_EQ(std::system(ends.c_str()), 0) << ends;
    EXPECT_TRUE(fs::exists(endsShot));

    // A run far too long to end by itself, stopped once its content has loaded.
    const fs::path shot = folder / "signal.png";
    const fs::path log = folder / "signal.log";
    const fs::path pidFile = folder / "pid";
    const std::string start = inSource + tool.string() + " --widgets --frames 100000000 --screenshot " +
                              shot.string() + " 2>" + log.string() + " & echo $! >" + pidFile.string();
    ASSERT_EQ(std::system(start.c_str()), 0);
    std::string pid;
    for (int i = 0; i < 6000 && pid.empty(); ++i) {
        std::ifstream(pidFile) >> pid;
        if (pid.empty()) usleep(10000);
    }
    ASSERT_FALSE(pid.empty());
    const auto logText = [&] {
        std::ifstream in(log);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    for (int i = 0; i < 6000 && logText().find("content loaded") == std::string::npos; ++i)
        usleep(10000);
    ASSERT_NE(logText().find("content loaded"), std::string::npos) << logText();
    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    // The process is not this one's child: wait until it is gone.
    for (int i = 0; i < 6000 && std::system(("kill -0 " + pid + " 2>/dev/null").c_str()) == 0; ++i)
        usleep(10000);
    EXPECT_NE(logText().find("stopped by a signal"), std::string::npos) << logText();
    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    const ImageLib::ImagePtr image = ImageLib::DecodePNGImage(bytes.data(), bytes.size());
    ASSERT_NE(image, nullptr) << logText();
    EXPECT_EQ(image->GetWidth(), 1024);
    fs::remove_all(folder);
}

} // namespace
