#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Mix
{
    std::vector<int16_t> left, right;
    size_t bytes = 0;
};

Mix RunDemo(const std::string& args)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/sound_demo";
    const fs::path out = fs::temp_directory_path() / ("quorvale_demo_" + std::to_string(::getpid()) + ".raw");
    const std::string cmd = "QUORVALE_HEADLESS=1 QUORVALE_AUDIO_FILE=" + out.string() + " " + tool.string() + " " + args;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);
    Mix m;
    m.bytes = bytes.size();
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        m.left.push_back(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8)));
        m.right.push_back(int16_t(uint16_t(bytes[i + 2] | bytes[i + 3] << 8)));
    }
    return m;
}

double Rms(const std::vector<int16_t>& v)
{
    double sum = 0;
    for (int16_t s : v)
        sum += double(s) * s;
    return v.empty() ? 0.0 : std::sqrt(sum / double(v.size()));
}

TEST(SoundDemo, FiveSecondsOfUpdatesWriteFiveSecondsOfSound)
{
    const Mix m = RunDemo("--sound SND_BTN_CLICK_METAL --frames 500");
    EXPECT_EQ(m.bytes, 5u * 176400u);
    EXPECT_GT(Rms(m.left), 0.0);
    EXPECT_GT(Rms(m.right), 0.0);
}

TEST(SoundDemo, FullLeftPanReachesTheLeftChannelOnly)
{
    const Mix m = RunDemo("--sound SND_AXE --frames 50 --pan -10000");
    EXPECT_EQ(m.bytes, 50u * 441u * 4u);
    EXPECT_GT(Rms(m.left), 0.0);
    EXPECT_EQ(Rms(m.right), 0.0);
}

TEST(SoundDemo, LoopsPlayOnAndOneShotsEnd)
{
    const Mix loop = RunDemo("--sound SND_RAIN --frames 700 --loop");
    ASSERT_EQ(loop.left.size(), 700u * 441u);
    // The 5 s loop still sounds in its second pass.
    EXPECT_GT(Rms(std::vector<int16_t>(loop.left.end() - 44100, loop.left.end())), 0.0);
    const Mix shot = RunDemo("--sound SND_RAIN --frames 700");
    EXPECT_EQ(Rms(std::vector<int16_t>(shot.left.end() - 44100, shot.left.end())), 0.0);
}

} // namespace
