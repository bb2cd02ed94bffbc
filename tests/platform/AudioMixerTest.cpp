/*
 * Checks the mixer's arithmetic on constant voices, then the DirectSound outputs that run from a
 * clock. The first tests put voices straight on a mixer and compare the 16-bit samples it returns.
 * The ClockedOutput tests open a device under a manual clock, so the time they advance decides
 * exactly how many frames are due. QUORVALE_AUDIO_FILE sends that sound to a file; without it the
 * headless run gets the "null" backend.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/WaveOutVolume.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace plat;

namespace {

// A voice that adds a constant to both sides.
struct ConstantVoice : MixerVoice
{
    double left, right;
    ConstantVoice(double l, double r) : left(l), right(r) {}
    void MixInto(double* acc, uint32_t frames) override
    {
        for (uint32_t i = 0; i < frames; ++i) {
            acc[2 * i] += left;
            acc[2 * i + 1] += right;
        }
    }
};

// Keeps a voice on the mixer for as long as this object lives. The mixer is given the voice's
// address, so the object must stay where it was built and must be destroyed before the mixer. Both
// list changes are made with the mixer's mutex held.
struct VoiceOnMixer
{
    AudioMixer& mixer;
    ConstantVoice voice;
    VoiceOnMixer(AudioMixer& m, double l, double r) : mixer(m), voice(l, r)
    {
        std::lock_guard<std::mutex> lock(mixer.Mutex());
        mixer.AddVoiceLocked(&voice);
    }
    ~VoiceOnMixer()
    {
        std::lock_guard<std::mutex> lock(mixer.Mutex());
        mixer.RemoveVoiceLocked(&voice);
    }
};

std::vector<int16_t> MixFrames(AudioMixer& mixer, uint32_t frames)
{
    // Prefilled with 123 so that a sample Mix leaves unwritten shows up, even when no voice plays
    // and 0 is expected.
    std::vector<int16_t> out(size_t(frames) * 2, 123);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixer, SumsRoundsToNearestAndSaturates)
{
    struct Case
    {
        std::vector<std::pair<double, double>> voices;
        int16_t left, right;
    };
    // Voices are summed first, then rounded and clamped: 30000 + 30000 = 60000 becomes 32767,
    // while 20000 - 25000 = -5000 passes unchanged.
    const Case cases[] = {
        {{}, 0, 0},
        {{{1000.4, -1000.4}}, 1000, -1000},
        {{{1000.6, -1000.6}}, 1001, -1001},
        {{{30000, -30000}, {30000, -30000}}, 32767, -32768},
        {{{20000, 5}, {-25000, 7}}, -5000, 12},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        // Held by pointer because a growing vector would move the voices away from their
        // registered addresses. Declared after the mixer, so they are removed before it is
        // destroyed.
        std::vector<std::unique_ptr<VoiceOnMixer>> voices;
        for (auto [l, r] : c.voices)
            voices.push_back(std::make_unique<VoiceOnMixer>(mixer, l, r));
        const auto out = MixFrames(mixer, 3);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(out[2 * f], c.left);
            EXPECT_EQ(out[2 * f + 1], c.right);
        }
    }
}

TEST(AudioMixer, WaveOutVolumeIsTheFinalGain)
{
    AudioMixer mixer;
    VoiceOnMixer v(mixer, 1000, -32768);
    EXPECT_EQ(mixer.GetWaveOutVolume(), 65535u);
    mixer.SetWaveOutVolume(32768);
    auto out = MixFrames(mixer, 1);
    EXPECT_EQ(out[0], int16_t(std::lround(1000.0 * 32768 / 65535)));
    EXPECT_EQ(out[0], 500);
    // 32768 of 65535 is slightly over half: -32768 scales to about -16384.25 and rounds to -16384.
    EXPECT_EQ(out[1], int16_t(std::lround(-32768.0 * 32768 / 65535)));
    mixer.SetWaveOutVolume(0);
    out = MixFrames(mixer, 1);
    EXPECT_EQ(out[0], 0);
    // A volume above the 16-bit range is clamped, not wrapped; wrapping would give 4464.
    mixer.SetWaveOutVolume(70000);
    EXPECT_EQ(mixer.GetWaveOutVolume(), 65535u);
}

TEST(AudioMixer, ProcessWaveOutVolumeStartsFullAndIsKept)
{
    EXPECT_EQ(GetWaveOutVolume(), 65535u);
    SetWaveOutVolume(32767);
    EXPECT_EQ(GetWaveOutVolume(), 32767u);
    EXPECT_EQ(ProcessAudioMixer().GetWaveOutVolume(), 32767u);
    // The volume belongs to the whole process, so full level is put back for tests that run later.
    SetWaveOutVolume(65535);
}

// The clock-driven outputs: a fake clock, and the output opened through the front.
class ClockedOutput : public ::testing::Test
{
protected:
    // In microseconds, so the clock starts at 5 ms. Steps counted from absolute 10 ms marks would
    // then come due early, after 5 ms, and the headless test would notice.
    ManualClock clock{5000}; // not on a 10 ms boundary
    std::filesystem::path file;

    void SetUp() override
    {
        SetClock(&clock);
        file = std::filesystem::temp_directory_path() /
               ("quorvale_mix_" + std::to_string(::getpid()) + ".raw");
    }
    void TearDown() override
    {
        // The variable would otherwise send the next test's output to a file, and the clock must
        // be detached before this fixture, which owns it, is destroyed.
        unsetenv("QUORVALE_AUDIO_FILE");
        SetClock(nullptr);
        std::filesystem::remove(file);
    }

    // Makes a mono 16-bit buffer of 200 bytes, 100 frames, all holding the same value, so the
    // sound is equal at every loop position. Looping itself is chosen by the flags given to Play.
    // The caller releases the buffer.
    IDirectSoundBuffer* MakeLoop(IDirectSound* ds, int16_t value)
    {
        WaveFormat f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
        BufferDesc d;
        d.flags = DSBCAPS_STATIC;
        d.bufferBytes = 200;
        d.format = &f;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        void* p1;
        uint32_t n1;
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* bytes = static_cast<uint8_t*>(p1);
        // Stores each sample low byte first: -1234 is 0xFB2E and becomes 2E FB.
        for (uint32_t i = 0; i < n1; i += 2) {
            bytes[i] = uint8_t(uint16_t(value) & 0xFF);
            bytes[i + 1] = uint8_t(uint16_t(value) >> 8);
        }
        EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
        return b;
    }
};

TEST_F(ClockedOutput, OneSecondOfClockWritesOneSecondToTheFile)
{
    setenv("QUORVALE_AUDIO_FILE", file.c_str(), 1);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_STREQ(CurrentAudioBackend(), "file");
    IDirectSoundBuffer* b = MakeLoop(ds, -1234);
    clock.AdvanceMs(400);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK); // the first 400 ms are mixed silent here
    clock.AdvanceMs(600);
    // The last 600 ms must be mixed with the buffer still playing, or the file would end in
    // silence. The device is released before the file is read, so that the output is closed and
    // complete.
    b->Release();
    ds->Release();
    EXPECT_EQ(CurrentAudioBackend(), nullptr);

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 176400u);
    // A frame is 4 bytes, left then right, so one second is 44100 x 4 = 176400 bytes. The 400 ms
    // before Play cover frames 0 to 17639, and the sound starts at frame 17640.
    auto sampleAt = [&](size_t frame, int ch) {
        const size_t i = frame * 4 + ch * 2;
        return int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
    };
    EXPECT_EQ(sampleAt(0, 0), 0);
    EXPECT_EQ(sampleAt(17639, 1), 0);
    EXPECT_EQ(sampleAt(17640, 0), -1234);
    EXPECT_EQ(sampleAt(44099, 1), -1234);
}

TEST_F(ClockedOutput, FileOutputThatCannotBeOpenedFailsTheDevice)
{
    setenv("QUORVALE_AUDIO_FILE", "/nonexistent-dir/x/mix.raw", 1);
    // A non-null start value proves that the failed call itself clears the pointer.
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
}

TEST_F(ClockedOutput, HeadlessOutputPlaysWithTheClock)
{
    // The test needs the headless setting from its environment; it stops here rather than go on
    // with another output.
    ASSERT_TRUE(std::getenv("QUORVALE_HEADLESS"));
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_STREQ(CurrentAudioBackend(), "null");
    IDirectSoundBuffer* b = MakeLoop(ds, 100); // 100 frames: 2.27 ms
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    uint32_t status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    clock.AdvanceMs(9);
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING) << "nothing is due before a whole 10 ms step";
    // The tenth millisecond completes a step of 441 frames, more than the buffer's 100, so the
    // buffer played without looping has ended.
    clock.AdvanceMs(1);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    b->Release();
    ds->Release();
}

} // namespace
