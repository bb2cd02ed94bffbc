/*
 * Runs sound_demo without a real device, has its output written to a raw file and judges the sound
 * by the samples in it. RunDemo turns one run into a Mix of left and right samples; Rms then tells
 * silence from sound, and DecodeStart gives the reference for an exact comparison with a song. The
 * expected sizes all follow from 441 stereo frames for each demo frame, 100 demo frames to the
 * second at 44100 Hz. The last test looks at the error text instead.
 */
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Mix
{
    std::vector<int16_t> left, right;
    // Size of the whole dump, taken before it is split, so stray bytes after the last full stereo
    // frame still count here.
    size_t bytes = 0;
};

Mix RunDemo(const std::string& args)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/sound_demo";
    // Every run in this process uses the same name, so the file is removed once read and cannot
    // pass for the output of a later run.
    const fs::path out = fs::temp_directory_path() / ("quorvale_demo_" + std::to_string(::getpid()) + ".raw");
    const std::string cmd = "QUORVALE_HEADLESS=1 QUORVALE_AUDIO_FILE=" + out.string() + " " + tool.string() + " " + args;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);
    Mix m;
    m.bytes = bytes.size();
    // A stereo frame is 4 bytes, left then right, low byte first: 0x34 0x12 gives 0x1234 and 0xFF
    // 0xFF gives -1. The bound i + 3 skips an incomplete frame at the end.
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
    // An empty channel counts as silence, which also avoids dividing by zero.
    return v.empty() ? 0.0 : std::sqrt(sum / double(v.size()));
}

TEST(SoundDemo, FiveSecondsOfUpdatesWriteFiveSecondsOfSound)
{
    const Mix m = RunDemo("--sound SND_BTN_CLICK_METAL --frames 500");
    // 500 frames of 441 stereo frames at 4 bytes each make 882000 bytes, the same as 5 seconds of
    // 176400.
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
    // Checked with ASSERT because the tail taken below steps back 44100 samples from the end and
    // needs at least that many.
    ASSERT_EQ(loop.left.size(), 700u * 441u);
    // The 5 s loop still sounds in its second pass.
    EXPECT_GT(Rms(std::vector<int16_t>(loop.left.end() - 44100, loop.left.end())), 0.0);
    // The same 7 seconds without the loop: the final second, from 6 to 7, lies past the end of the
    // 5 s sound and must be exactly zero.
    const Mix shot = RunDemo("--sound SND_RAIN --frames 700");
    EXPECT_EQ(Rms(std::vector<int16_t>(shot.left.end() - 44100, shot.left.end())), 0.0);
}

} // namespace

#include <tremor/ivorbisfile.h>

namespace {

// The first `frames` stereo frames of an Ogg Vorbis file, as the game's decoder gives them.
std::vector<int16_t> DecodeStart(const fs::path& p, size_t frames)
{
    FILE* f = std::fopen(p.c_str(), "rb");
    OggVorbis_File vf;
    std::vector<int16_t> out(frames * 2);
    if (!f || ov_open(f, &vf, nullptr, 0) < 0)
        return {};
    size_t done = 0;
    int section = 0;
    while (done < out.size()) {
        // The count passed is in bytes, two for each sample still wanted. A call may deliver less
        // than asked, hence the loop; the returned bytes are halved to move on in samples, and
        // zero or a negative result ends the decoding.
        const long n = ov_read(&vf, reinterpret_cast<char*>(out.data() + done), int((out.size() - done) * 2), &section);
        if (n <= 0)
            break;
        done += size_t(n) / 2;
    }
    // This also closes the file, which ov_open took over when it succeeded.
    ov_clear(&vf);
    out.resize(done);
    return out;
}

TEST(SoundDemo, TheSongIsInTheDump)
{
    const fs::path song = fs::path(QUORVALE_SOURCE_DIR) / "res/music/menu.ogg";
    const Mix m = RunDemo("--song " + song.string() + " --frames 100");
    ASSERT_EQ(m.left.size(), 100u * 441u);
    // Played at full level on its own, the dump is the decoded song itself.
    const auto decoded = DecodeStart(song, m.left.size());
    // The decoded samples are interleaved, so frame i has its left sample at 2 * i and its right
    // one at 2 * i + 1.
    ASSERT_EQ(decoded.size(), 2 * m.left.size());
    for (size_t i = 0; i < m.left.size(); ++i) {
        ASSERT_EQ(m.left[i], decoded[2 * i]) << "frame " << i;
        ASSERT_EQ(m.right[i], decoded[2 * i + 1]) << "frame " << i;
    }
    EXPECT_GT(Rms(m.left), 100.0);

    const Mix both = RunDemo("--song " + song.string() + " --sound SND_BTN_CLICK_METAL --frames 500");
    EXPECT_EQ(both.bytes, 5u * 176400u);
    EXPECT_GT(Rms(std::vector<int16_t>(both.left.end() - 44100, both.left.end())), 100.0)
        << "the song plays on after the click";
}

TEST(SoundDemo, AnOutputThatCannotBeOpenedIsNamedAsTheCause)
{
    // The file output into a folder that does not exist: the device fails, not the song.
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/sound_demo";
    const fs::path song = fs::path(QUORVALE_SOURCE_DIR) / "res/music/menu.ogg";
    const std::string missing = "/nonexistent-quorvale-folder/out.raw";
    int status = 0;
    const std::string errors = testrun::RunCommand("QUORVALE_HEADLESS=1 QUORVALE_AUDIO_FILE=" + missing + " " +
                                                       tool.string() + " --song " + song.string() +
                                                       " --frames 5 2>&1",
                                                   status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << errors;
    EXPECT_NE(errors.find("cannot play the song " + song.string() + ": no sound device could be opened (the file "
                          "output could not be opened: " + missing + ": No such file or directory)"),
              std::string::npos)
        << errors;
    // The two causes have separate messages, and a failed output must not be reported as a song
    // that could not be loaded.
    EXPECT_EQ(errors.find("cannot load the song"), std::string::npos) << errors;
    // A song that is not there is still called so, with a working output.
    const std::string missingSong = testrun::RunCommand("QUORVALE_HEADLESS=1 " + tool.string() +
                                                            " --song /nonexistent-quorvale-folder/none.ogg --frames 1 2>&1",
                                                        status);
    EXPECT_NE(missingSong.find("cannot load the song /nonexistent-quorvale-folder/none.ogg"), std::string::npos)
        << missingSong;
}

} // namespace
