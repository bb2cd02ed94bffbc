// The sample-music front: samples from WAV and Ogg Vorbis files, allocated samples with locks
// and loop points, channels by index with volume, pause and loop mode.
#include "platform/audio/AudioMixer.h"
#include "platform/audio/FmodLike.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

namespace fs = std::filesystem;

// Builds the whole WAV image in memory and writes it in one go. `samples` holds the values of all
// channels interleaved, so the sizes count values, not frames. Four mono values at 22050 give a
// data size of 8, a RIFF size of 44 and 44100 bytes a second.
void WriteWave16(const fs::path& p, const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate)
{
    std::vector<uint8_t> w;
    // Shifting the bytes out lowest first gives the little-endian order WAV needs, whatever the
    // host's own order is.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // data.
    put32(uint32_t(36 + samples.size() * 2));
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(uint16_t(channels * 2));
    put16(16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    put32(uint32_t(samples.size() * 2));
    for (int16_t s : samples)
        put16(uint16_t(s));
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(w.data()), std::streamsize(w.size()));
}

class FmodLike : public ::testing::Test
{
protected:
    AudioMixer mixer;
    // The process id keeps test processes running at once in the same working directory out of
    // each other's files.
    std::string dir = "fmodlike_" + std::to_string(::getpid());

    void SetUp() override
    {
        fs::create_directories(dir);
        FmodLikeUseMixer(&mixer);
        ASSERT_EQ(FSOUND_Init(44100, 64, 2), 1);
    }
    void TearDown() override
    {
        // The front closes while the mixer is still attached. Tests may leave samples allocated,
        // as the count below must reach zero through closing alone.
        FSOUND_Close();
        FmodLikeUseMixer(nullptr);
        EXPECT_EQ(FmodLikeSampleCount(), 0) << "closing frees every sample";
        EXPECT_EQ(mixer.GetVoiceCount(), 0u);
        fs::remove_all(dir);
    }

    // Pulls the next `frames` stereo frames and keeps the left value of each pair. Playback moves
    // on with each call, so successive calls read consecutive stretches of a sound.
    std::vector<int> MixLeft(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        mixer.Mix(out.data(), frames);
        std::vector<int> left;
        for (uint32_t i = 0; i < frames; ++i)
            left.push_back(out[2 * i]);
        return left;
    }
};

TEST_F(FmodLike, SamplesFromFilesDescribeTheirFormat)
{
    WriteWave16(dir + "/mono.wav", {1, 2, 3, 4}, 1, 22050);
    FmodSample* wav = FSOUND_Sample_Load(FSOUND_FREE, (dir + "/mono.wav").c_str(), 0, 0);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetMode(wav), FSOUND_MONO | FSOUND_16BITS | FSOUND_LOOP_OFF);
    EXPECT_EQ(FSOUND_Sample_GetLength(wav), 4u);
    int32_t frequency = 0, volume = 0;
    EXPECT_EQ(FSOUND_Sample_GetDefaults(wav, &frequency, &volume, nullptr, nullptr), 1);
    EXPECT_EQ(frequency, 22050);

    FmodSample* ogg = FSOUND_Sample_Load(FSOUND_FREE, QUORVALE_SOURCE_DIR "/res/sounds/axe.ogg", 0, 0);
    ASSERT_NE(ogg, nullptr);
    // Masked, unlike the WAV check, so the loop bits are left out of the comparison.
    EXPECT_EQ(FSOUND_Sample_GetMode(ogg) & (FSOUND_MONO | FSOUND_16BITS), FSOUND_MONO | FSOUND_16BITS);
    FSOUND_Sample_GetDefaults(ogg, &frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 22050);
    // 0.25 * 22050 is 5512.5, which lround takes away from zero to 5513.
    EXPECT_EQ(FSOUND_Sample_GetLength(ogg), uint32_t(std::lround(0.25 * 22050))); // the quarter-second sound

    // This file exists, so the null below comes from its content; the missing file is a separate
    // case.
    std::ofstream(dir + "/song.mp3") << "ID3 not decoded here";
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, (dir + "/song.mp3").c_str(), 0, 0), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, (dir + "/missing.wav").c_str(), 0, 0), nullptr);
    EXPECT_EQ(FMUSIC_LoadSong(QUORVALE_SOURCE_DIR "/res/sounds/axe.ogg"), nullptr) << "no tracker decoder";
    FSOUND_Sample_Free(wav);
    // Only the Ogg sample remains: the failed loads added nothing to the count.
    EXPECT_EQ(FmodLikeSampleCount(), 1);
}

TEST_F(FmodLike, AllocatedSamplesLockAndPlayOnTheirChannel)
{
    FmodSample* s = FSOUND_Sample_Alloc(FSOUND_FREE, 4, FSOUND_MONO, 44100, 255, 128, 0);
    ASSERT_NE(s, nullptr);
    // p2 and n2 start non-zero so that the checks below prove the lock cleared them.
    void *p1 = nullptr, *p2 = reinterpret_cast<void*>(1);
    uint32_t n1 = 0, n2 = 9;
    ASSERT_EQ(FSOUND_Sample_Lock(s, 0, 8, &p1, &p2, &n1, &n2), 1);
    EXPECT_EQ(n1, 8u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    const int16_t values[4] = {1000, 2000, 3000, 4000};
    std::memcpy(p1, values, sizeof values);
    EXPECT_EQ(FSOUND_Sample_Unlock(s, p1, p2, n1, n2), 1);
    // Offsets and lengths are in bytes: 4 + 8 = 12 runs past the 8 bytes of four 16-bit values.
    EXPECT_EQ(FSOUND_Sample_Lock(s, 4, 8, &p1, &p2, &n1, &n2), 0) << "beyond the sample";

    EXPECT_EQ(FSOUND_PlaySound(7, s), 7);
    EXPECT_EQ(FSOUND_SetVolume(7, 50), 1);
    EXPECT_EQ(FSOUND_IsPlaying(7), 1);
    // Volume 50 halves the values, 1000 to 500, so the channel's scale here runs to 100, not 255.
    EXPECT_EQ(MixLeft(2), (std::vector<int>{500, 1000}));
    FSOUND_SetPaused(7, 1);
    EXPECT_EQ(MixLeft(1), (std::vector<int>{0}));
    FSOUND_SetPaused(7, 0);
    // Pausing kept the position: the third value follows, 3000 halved, then the fourth, then
    // silence past the end.
    EXPECT_EQ(MixLeft(3), (std::vector<int>{1500, 2000, 0}));
    EXPECT_EQ(FSOUND_IsPlaying(7), 0);
    EXPECT_EQ(FSOUND_IsPlaying(8), 0);

    // Looping between the loop points.
    FSOUND_Sample_SetLoopPoints(s, 1, 3);
    FSOUND_PlaySound(7, s);
    FSOUND_SetLoopMode(7, FSOUND_LOOP_NORMAL);
    // The value before the loop start plays once, then indices 1 and 2 repeat; the end point 3 is
    // exclusive, so 4000 is never heard. Full values show that the earlier volume of 50 did not
    // carry over to the new sound.
    EXPECT_EQ(MixLeft(6), (std::vector<int>{1000, 2000, 3000, 2000, 3000, 2000}));
    FSOUND_StopSound(7);
    EXPECT_EQ(FSOUND_IsPlaying(7), 0);
}

TEST_F(FmodLike, FreeingAPlayingSampleStopsItsChannel)
{
    FmodSample* s = FSOUND_Sample_Alloc(FSOUND_FREE, 100, FSOUND_MONO, 44100, 255, 128, 0);
    FSOUND_PlaySound(0, s);
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    // Nothing has been mixed, so the sound cannot have ended by itself; only this call can remove
    // the voice.
    FSOUND_Sample_Free(s);
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    EXPECT_EQ(FSOUND_IsPlaying(0), 0);
    EXPECT_EQ(FSOUND_Sample_GetLength(s), 0u) << "a freed sample is no longer known";
}

} // namespace
