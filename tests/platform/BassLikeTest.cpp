// The streaming-music front: streams from memory, play states, levels, looping and positions,
// heard through a mixer the test owns.
#include "platform/audio/AudioMixer.h"
#include "platform/audio/BassLike.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace plat;

namespace {

// Builds a complete PCM WAV file in memory: a 44-byte header, then the samples, with every number
// low byte first. For several channels the samples must already be interleaved. The rate is
// written as given, even an absurd one, which lets a test make damaged headers.
std::vector<uint8_t> Wave16(const std::vector<int16_t>& samples, uint16_t channels = 1, uint32_t rate = 44100)
{
    std::vector<uint8_t> w;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header: 4 for WAVE, 24 for the format chunk, 8
    // for the data header, then the samples. Three samples give 36 + 6 = 42 in a file of 50 bytes.
    put32(36 + bytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(uint16_t(channels * 2));
    put16(16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    put32(bytes);
    for (int16_t s : samples)
        put16(uint16_t(s));
    return w;
}

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a fresh mixer and an initialised library. No audio device takes part: time
// passes for a stream only when the test mixes frames.
class BassLike : public ::testing::Test
{
protected:
    AudioMixer mixer;

    void SetUp() override
    {
        // The mixer is handed over before BASS_Init, so the library starts on this one.
        BassLikeUseMixer(&mixer);
        ASSERT_EQ(BASS_Init(1, 44100, 0, 0, nullptr), BASS_TRUE);
    }
    void TearDown() override
    {
        // Streams must be freed while the mixer is still attached. The voice count afterwards
        // shows whether any of them stayed behind.
        BASS_Free();
        BassLikeUseMixer(nullptr);
        EXPECT_EQ(mixer.GetVoiceCount(), 0u) << "every stream leaves the mixer";
    }

    // The left side of the next `frames` frames.
    std::vector<int> MixLeft(uint32_t frames)
    {
        // Mixing moves the playing streams on, so each call continues where the one before ended.
        std::vector<int16_t> out(frames * 2);
        mixer.Mix(out.data(), frames);
        std::vector<int> left;
        for (uint32_t i = 0; i < frames; ++i)
            left.push_back(out[2 * i]);
        return left;
    }

    BassHandle Stream(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
    {
        return BASS_StreamCreateFile(BASS_TRUE, bytes.data(), 0, bytes.size(), flags);
    }
};

TEST_F(BassLike, LevelTimesGlobalStreamLevel)
{
    const auto wav = Wave16(std::vector<int16_t>(100, 1000));
    const BassHandle s = Stream(wav);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 35), uint32_t(BASS_TRUE));
    // Sets only the volume; -1 and -101 leave the rate and the pan as they are.
    EXPECT_EQ(BASS_ChannelSetAttributes(s, -1, 50, -101), BASS_TRUE);
    ASSERT_EQ(BASS_ChannelPlay(s, BASS_TRUE), BASS_TRUE);
    std::vector<int16_t> out(8);
    mixer.Mix(out.data(), 4);
    for (int16_t v : out)
        EXPECT_EQ(v, 175); // 1000 x 0.50 x 0.35 on both sides of a mono stream
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 35u);
}

TEST_F(BassLike, AttributesOutOfRangeAreRefusedAndMinusOneLeavesThem)
{
    const auto wav = Wave16(std::vector<int16_t>(100, 1000));
    const BassHandle s = Stream(wav);
    // The refused 101 must change nothing, and neither may the last call, which leaves all three
    // values alone. What remains is 20 percent, panned right: 0 on the left and 1000 x 0.20 = 200
    // on the right.
    EXPECT_EQ(BASS_ChannelSetAttributes(s, -1, 101, -101), BASS_FALSE);
    EXPECT_EQ(BASS_ChannelSetAttributes(s, -1, 20, 100), BASS_TRUE); // right only
    EXPECT_EQ(BASS_ChannelSetAttributes(s, -1, -1, -101), BASS_TRUE);
    BASS_ChannelPlay(s, BASS_TRUE);
    std::vector<int16_t> out(2);
    mixer.Mix(out.data(), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 200);
}

TEST_F(BassLike, PlayStopPauseAndTheEnd)
{
    // Every sample is different, so the values heard tell the exact position in the stream.
    std::vector<int16_t> ramp;
    for (int i = 1; i <= 6; ++i)
        ramp.push_back(int16_t(i * 100));
    const auto wav = Wave16(ramp);
    const BassHandle s = Stream(wav);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    BASS_ChannelPlay(s, BASS_FALSE);
    EXPECT_EQ(MixLeft(2), (std::vector<int>{100, 200}));
    // Stop keeps the position: play without restart continues.
    BASS_ChannelStop(s);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    // A stopped stream gives silence and uses up no samples, otherwise the next mix would start at
    // 400 instead of 300.
    EXPECT_EQ(MixLeft(1), (std::vector<int>{0}));
    BASS_ChannelPlay(s, BASS_FALSE);
    EXPECT_EQ(MixLeft(2), (std::vector<int>{300, 400}));
    // Paused answers 3 and continues too.
    EXPECT_EQ(BASS_ChannelPause(s), BASS_TRUE);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    BASS_ChannelPlay(s, BASS_FALSE);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    // Past the end: stopped, and play without restart starts over.
    EXPECT_EQ(MixLeft(4), (std::vector<int>{500, 600, 0, 0}));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    BASS_ChannelPlay(s, BASS_FALSE);
    EXPECT_EQ(MixLeft(2), (std::vector<int>{100, 200}));
    // Restart goes back to the start.
    BASS_ChannelPlay(s, BASS_TRUE);
    EXPECT_EQ(MixLeft(1), (std::vector<int>{100}));
}

TEST_F(BassLike, LoopFlagLoopsWithoutAGapAndPositionsAreDecodedBytes)
{
    const auto wav = Wave16({1, 2, 3});
    const BassHandle s = Stream(wav, BASS_SAMPLE_LOOP);
    BASS_ChannelPlay(s, BASS_TRUE);
    // Seven frames from three samples wrap twice inside one mix, with no silent frame at the
    // joins.
    EXPECT_EQ(MixLeft(7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(BASS_ChannelSetPosition(s, 4), BASS_TRUE); // byte 4 of 16-bit mono: the third sample
    EXPECT_EQ(MixLeft(2), (std::vector<int>{3, 1}));
    // The stream is 6 bytes long, so the valid positions end before 6; the length itself is
    // refused.
    EXPECT_EQ(BASS_ChannelSetPosition(s, 6), BASS_FALSE) << "beyond the end";
    // Clearing the loop flag works on a stream that is already playing. From byte 2 it gives the
    // second and third samples, then silence.
    BASS_ChannelSetFlags(s, 0);
    BASS_ChannelSetPosition(s, 2);
    EXPECT_EQ(MixLeft(3), (std::vector<int>{2, 3, 0}));
}

TEST_F(BassLike, StreamsAreResampledLinearly)
{
    const auto wav = Wave16({0, 1000, 2000, 3000}, 1, 22050);
    const BassHandle s = Stream(wav);
    BASS_ChannelPlay(s, BASS_TRUE);
    // At half the mixer's rate each output frame moves half a source frame, so frame 1 lies midway
    // between 0 and 1000 and reads 500. Seven frames end exactly on the last sample, so nothing
    // past it is tested.
    EXPECT_EQ(MixLeft(7), (std::vector<int>{0, 500, 1000, 1500, 2000, 2500, 3000}));
}

TEST_F(BassLike, OggStreamsDecodeAsTheyPlay)
{
    const auto ogg = ReadBytes(std::filesystem::path(QUORVALE_SOURCE_DIR) / "res/sounds/axe.ogg");
    ASSERT_FALSE(ogg.empty());
    const BassHandle s = Stream(ogg);
    ASSERT_NE(s, 0u);
    BASS_ChannelPlay(s, BASS_TRUE);
    const auto heard = MixLeft(44100 / 4);
    // There are no expected samples to compare with, so one non-zero value in the first 11025
    // frames is enough.
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int v) { return v != 0; }));
    MixLeft(44100 / 4); // a quarter-second sound has ended by now
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
}

TEST_F(BassLike, AnythingElseGivesNoStream)
{
    const auto ogg = ReadBytes(std::filesystem::path(QUORVALE_SOURCE_DIR) / "res/sounds/axe.ogg");
    const std::vector<uint8_t> truncated(ogg.begin(), ogg.begin() + 60);
    // A fixed byte pattern keeps the test repeatable. It starts 7, 138, 13, which matches neither
    // the RIFF nor the OggS mark.
    std::vector<uint8_t> garbage(4000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 131 + 7);
    EXPECT_EQ(Stream(truncated), 0u);
    EXPECT_EQ(Stream(garbage), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    // A damaged header claiming gigahertz would make the resampler step through every frame.
    EXPECT_EQ(Stream(Wave16({1, 2, 3}, 1, 0xFD005622u)), 0u);
    // A very high rate that is still accepted, so the limit can't be tightened below 384000
    // unnoticed. The stream is freed because the count at the end must be 0.
    const BassHandle fastest = Stream(Wave16({1, 2, 3}, 1, 384000));
    EXPECT_NE(fastest, 0u);
    BASS_StreamFree(fastest);
    EXPECT_EQ(BASS_StreamCreateFile(BASS_FALSE, "x.ogg", 0, 0, 0), 0u) << "files are not opened";
    EXPECT_EQ(BASS_MusicLoad(BASS_TRUE, ogg.data(), 0, uint32_t(ogg.size()), 4, 0), 0u) << "no tracker decoder";
    // None of the refused calls may leave a stream behind.
    EXPECT_EQ(BassLikeStreamCount(), 0);
}

TEST_F(BassLike, FreeReleasesEveryStreamAndUnknownHandlesFail)
{
    const auto wav = Wave16({1, 2, 3});
    const BassHandle a = Stream(wav), b = Stream(wav);
    EXPECT_EQ(BassLikeStreamCount(), 2);
    // Freeing a handle makes it unknown at once: a second free and a play both fail, while the
    // other stream stays.
    EXPECT_EQ(BASS_StreamFree(a), BASS_TRUE);
    EXPECT_EQ(BASS_StreamFree(a), BASS_FALSE);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelPlay(a, BASS_TRUE), BASS_FALSE);
    EXPECT_EQ(BASS_Init(1, 44100, 0, 0, nullptr), BASS_FALSE) << "already";
    // BASS_Free also drops the streams that are still open, so handle b is dead without a
    // StreamFree of its own. Init works again afterwards, and TearDown then closes that new
    // session.
    EXPECT_EQ(BASS_Free(), BASS_TRUE);
    EXPECT_EQ(BassLikeStreamCount(), 0);
    EXPECT_EQ(BASS_ChannelPlay(b, BASS_TRUE), BASS_FALSE);
    EXPECT_EQ(BASS_Init(1, 44100, 0, 0, nullptr), BASS_TRUE);
}

TEST_F(BassLike, StopPausesTheOutput)
{
    const auto wav = Wave16(std::vector<int16_t>(10, 1000));
    const BassHandle s = Stream(wav);
    BASS_ChannelPlay(s, BASS_TRUE);
    // Silences the whole output, not one channel, and BASS_Start brings the stream back without
    // another ChannelPlay. The samples are all equal, so the test does not show at which position
    // it resumes.
    BASS_Stop();
    EXPECT_EQ(MixLeft(2), (std::vector<int>{0, 0}));
    BASS_Start();
    EXPECT_EQ(MixLeft(2), (std::vector<int>{1000, 1000}));
}

} // namespace
