/*
 * Checks a DirectSound-like interface by the exact samples its buffers produce in a software
 * mixer. The fixture puts the interface on a mixer of its own with no audio device behind it, so
 * playback moves on just when a test pulls frames through the mixer. Buffers are made and filled
 * through the fixture's helpers, which also list them for release at the end of the test. A test
 * that releases a listed buffer itself has to take it off that list, or it would be released
 * twice. After each test the mixer must have no voices left.
 */
#include "platform/audio/AudioMixer.h"
#include "platform/audio/DirectSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// Derives the block alignment and the byte rate from the other three values: two channels of 16
// bits give 4 bytes a frame and 176400 bytes a second at 44100 Hz. Nothing is checked, so the
// validation test can also build bad formats with it; 12 bits in mono, for example, gives an
// alignment of 12 / 8 = 1.
WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits)
{
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

// The three CTRL flags are what allows frequency, pan and volume to be changed on a buffer later.
constexpr uint32_t kStaticFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                                  DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

// Expected gains from hundredths of a decibel: 10^(x / 2000).
double Db(int32_t hundredths) { return std::pow(10.0, hundredths / 2000.0); }

// Owns the mixer, the interface on it and the list of buffers to release. Everything runs on the
// test's own thread except where a test starts another one.
class DirectSoundLike : public ::testing::Test
{
protected:
    AudioMixer mixer;
    IDirectSound* ds = nullptr;
    // Each entry stands for one reference that TearDown gives back.
    std::vector<IDirectSoundBuffer*> buffers;

    void SetUp() override { ASSERT_EQ(DirectSoundCreateOnMixer(mixer, &ds), DS_OK); }
    void TearDown() override
    {
        // Buffers go before the interface that made them, and both before the mixer, which is a
        // member and outlives this method.
        for (IDirectSoundBuffer* b : buffers)
            b->Release();
        ds->Release();
        // A static buffer or duplicate has one voice in the mixer for as long as it lives, so a
        // count above zero means that a reference was not given back.
        EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    }

    // Creates a static buffer and copies the bytes into it. The returned pointer is covered by the
    // list's reference, so callers do not release it unless they also remove it from the list. The
    // format is often a temporary of the caller, gone once this returns, so the buffer has to keep
    // its own copy.
    IDirectSoundBuffer* Make(const WaveFormat& f, const std::vector<uint8_t>& bytes)
    {
        BufferDesc d;
        d.flags = kStaticFlags;
        d.bufferBytes = uint32_t(bytes.size());
        d.format = &f;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        if (!b)
            return nullptr;
        void *p1, *p2;
        uint32_t n1, n2;
        // The lock covers the buffer from its start, so it does not wrap and the first part holds
        // all of it; the check on n1 confirms this before the copy. The second part is still
        // handed back to Unlock as it came.
        EXPECT_EQ(b->Lock(0, d.bufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        EXPECT_EQ(n1, d.bufferBytes);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        buffers.push_back(b);
        return b;
    }

    // Takes samples in playing order, left and right in turn for stereo, and stores each with its
    // low byte first, as PCM has it: -200 is 0xFF38 and becomes 0x38, 0xFF.
    IDirectSoundBuffer* Make16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(uint8_t(uint16_t(s) & 0xFF));
            bytes.push_back(uint8_t(uint16_t(s) >> 8));
        }
        return Make(Pcm(channels, rate, 16), bytes);
    }

    // A flat mono signal at the mixer's own rate. Each output frame takes one source frame without
    // interpolation, and while it loops the result does not depend on the position, so tests of
    // gain can pull as often as they like.
    IDirectSoundBuffer* Constant(int16_t value, uint32_t frames = 64)
    {
        return Make16(1, 44100, std::vector<int16_t>(frames, value));
    }

    // Pulls stereo frames: frame k has its left side at 2 * k and its right side at 2 * k + 1.
    // Each pull moves all playing voices on by the number of frames their rates ask for.
    std::vector<int16_t> Mix(uint32_t frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        mixer.Mix(out.data(), frames);
        return out;
    }

    // The first frame of a new pull, not of the buffer: each call moves playing voices on by one
    // frame, so calls in a row read successive frames.
    std::pair<int, int> FirstFrame()
    {
        const auto out = Mix(1);
        return {out[0], out[1]};
    }

    static uint32_t Status(IDirectSoundBuffer* b)
    {
        // Starts as a value that no test expects, so a call that wrote nothing is not mistaken for
        // a stopped buffer's 0.
        uint32_t s = 0xDEAD;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }
};

TEST_F(DirectSoundLike, StaticBuffersAreValidated)
{
    // Each case is wrong in one respect and sound in the others, so its refusal has one cause: 60
    // bytes are whole frames for three 16-bit channels, while 6 bytes are one and a half frames of
    // 4. With no channels the alignment is 0, and the size can't be divided by it.
    struct Case
    {
        const char* what;
        WaveFormat format;
        uint32_t bytes;
    };
    WaveFormat tag3 = Pcm(1, 44100, 16);
    tag3.formatTag = 3;
    const Case cases[] = {
        {"tag 3", tag3, 64},
        {"no channels", Pcm(0, 44100, 16), 64},
        {"3 channels", Pcm(3, 44100, 16), 60},
        {"12 bits", Pcm(1, 44100, 12), 60},
        {"rate 0", Pcm(1, 0, 16), 64},
        {"0 bytes", Pcm(1, 44100, 16), 0},
        {"6 bytes at alignment 4", Pcm(2, 44100, 16), 6},
        {"beyond the largest size", Pcm(1, 44100, 8), DSBSIZE_MAX + 1},
    };
    for (const Case& c : cases) {
        BufferDesc d;
        d.flags = kStaticFlags;
        d.bufferBytes = c.bytes;
        d.format = &c.format;
        // A non-null start, so the null check shows that a refused creation clears the pointer.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        // The number is written out to pin the value of the invalid-parameter error, which the
        // checks further down use by name.
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), HRESULT(0x80070057u)) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    // No format, and a description of the wrong size.
    BufferDesc d;
    d.flags = kStaticFlags;
    d.bufferBytes = 64;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
    const WaveFormat ok = Pcm(2, 22050, 8);
    d.format = &ok;
    // One byte short of the real structure; the format is valid by now, so the size alone is to
    // blame.
    d.size = sizeof(BufferDesc) - 1;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
    // None of the refused creations may leave a voice behind. The same description with its size
    // put right then succeeds and adds the first one.
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    d.size = sizeof(BufferDesc);
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    buffers.push_back(b);
}

TEST_F(DirectSoundLike, PrimaryBufferRecordsItsFormat)
{
    EXPECT_EQ(ds->SetCooperativeLevel(0, DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(0, DSSCL_NORMAL), DS_OK);
    BufferDesc d;
    // A primary buffer is described without a size or a format; the format is set on it
    // afterwards.
    d.flags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    buffers.push_back(primary);
    // The primary is no voice: it holds a format but has no samples of its own to mix.
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    const WaveFormat f = Pcm(2, 44100, 16);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    uint32_t size = 0;
    // With a null format the call just reports how many bytes are needed, which the next call
    // passes in.
    EXPECT_EQ(primary->GetFormat(nullptr, 0, &size), DS_OK);
    EXPECT_EQ(size, sizeof(WaveFormat));
    WaveFormat got;
    EXPECT_EQ(primary->GetFormat(&got, size, nullptr), DS_OK);
    EXPECT_EQ(got.channels, 2);
    EXPECT_EQ(got.samplesPerSec, 44100u);
    EXPECT_EQ(got.bitsPerSample, 16);
    EXPECT_EQ(got.blockAlign, 4);
    EXPECT_EQ(got.avgBytesPerSec, 176400u);
    void* p;
    uint32_t n;
    // With no samples to hand out, the primary can be neither locked nor duplicated. The call
    // itself is wrong here, not a parameter, hence the different error.
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    IDirectSoundBuffer* dup = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &dup), DSERR_INVALIDCALL);
}

TEST_F(DirectSoundLike, StaticBufferGivesItsFormat)
{
    // Ten frames of silence: 8-bit samples are unsigned and 0x80 is their middle.
    IDirectSoundBuffer* b = Make(Pcm(2, 11025, 8), std::vector<uint8_t>(20, 0x80));
    uint32_t size = 0;
    ASSERT_EQ(b->GetFormat(nullptr, 0, &size), DS_OK);
    std::vector<uint8_t> block(size);
    WaveFormat f;
    // Room that is one byte too small is refused instead of being filled with a shortened format.
    EXPECT_EQ(b->GetFormat(&f, size - 1, nullptr), DSERR_INVALIDPARAM);
    ASSERT_EQ(b->GetFormat(&f, size, &size), DS_OK);
    EXPECT_EQ(f.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.samplesPerSec, 11025u);
    EXPECT_EQ(f.bitsPerSample, 8);
    uint32_t freq = 0;
    // Until it is set, the frequency is the rate of the buffer's format.
    EXPECT_EQ(b->GetFrequency(&freq), DS_OK);
    EXPECT_EQ(freq, 11025u);
}

TEST_F(DirectSoundLike, ConstantMonoReachesBothSides)
{
    IDirectSoundBuffer* b = Constant(1000);
    EXPECT_EQ(FirstFrame(), std::make_pair(0, 0)) << "not playing yet";
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Mono goes to both sides at full level; it is not halved between them.
    EXPECT_EQ(FirstFrame(), std::make_pair(1000, 1000));
}

TEST_F(DirectSoundLike, VolumeIsAttenuationInHundredthsOfADecibel)
{
    IDirectSoundBuffer* b = Constant(1000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    struct Case
    {
        int32_t volume;
        HRESULT result;
        // The volume that GetVolume must report afterwards. A refused value leaves the one before
        // it in force, so the cases build on each other and their order matters.
        int32_t kept;
        int expected;
    };
    const Case cases[] = {
        {-600, DS_OK, -600, int(std::lround(1000 * Db(-600)))},
        {+1, DSERR_INVALIDPARAM, -600, int(std::lround(1000 * Db(-600)))},
        {-10000, DS_OK, -10000, 0},
        {-10001, DSERR_INVALIDPARAM, -10000, 0},
        {-2000, DS_OK, -2000, 100},
        {0, DS_OK, 0, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b->SetVolume(c.volume), c.result) << c.volume;
        // Starts at 1, a volume that can't be set, so a GetVolume that wrote nothing would show.
        int32_t v = 1;
        EXPECT_EQ(b->GetVolume(&v), DS_OK);
        EXPECT_EQ(v, c.kept) << c.volume;
        EXPECT_EQ(FirstFrame(), std::make_pair(c.expected, c.expected)) << c.volume;
    }
    // Pins the expected value itself, since the table works it out with the same formula: -600 is
    // -6 dB, a factor of 10^(-0.3) = 0.5012, so 1000 becomes 501.
    EXPECT_EQ(std::lround(1000 * Db(-600)), 501);
}

TEST_F(DirectSoundLike, PanAttenuatesTheOtherSide)
{
    IDirectSoundBuffer* b = Constant(1000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    struct Case
    {
        // A negative pan lowers the right side and a positive one the left, while the other side
        // stays at full level. 2000 leaves the left a tenth, 100, and -10000 takes the right down
        // to 0.01, which rounds to 0.
        int32_t pan;
        HRESULT result;
        int32_t kept;
        int left, right;
    };
    const Case cases[] = {
        {-10000, DS_OK, -10000, 1000, 0},
        {2000, DS_OK, 2000, int(std::lround(1000 * Db(-2000))), 1000},
        {13000, DSERR_INVALIDPARAM, 2000, 100, 1000},
        {-10001, DSERR_INVALIDPARAM, 2000, 100, 1000},
        {-600, DS_OK, -600, 1000, int(std::lround(1000 * Db(-600)))},
        {10000, DS_OK, 10000, 0, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b->SetPan(c.pan), c.result) << c.pan;
        int32_t p = 1;
        EXPECT_EQ(b->GetPan(&p), DS_OK);
        EXPECT_EQ(p, c.kept) << c.pan;
        EXPECT_EQ(FirstFrame(), std::make_pair(c.left, c.right)) << c.pan;
    }
    // Volume and pan multiply.
    b->SetPan(2000);
    b->SetVolume(-600);
    // The left side gets both factors, 1000 * 0.5012 * 0.1 = 50, and the right just the volume's,
    // 501.
    EXPECT_EQ(FirstFrame(), std::make_pair(int(std::lround(1000 * Db(-600) * Db(-2000))),
                                           int(std::lround(1000 * Db(-600)))));
}

TEST_F(DirectSoundLike, FrequencyOutsideItsRangeIsRefused)
{
    IDirectSoundBuffer* b = Constant(1000);
    const std::pair<uint32_t, HRESULT> cases[] = {
        {99, DSERR_INVALIDPARAM},  {100, DS_OK}, {100001, DSERR_INVALIDPARAM},
        {100000, DS_OK}, {0, DSERR_INVALIDPARAM}, {22050, DS_OK},
    };
    // The frequency last accepted, at first the buffer's own rate. Both ends of the range, 100 and
    // 100000, are accepted themselves, and a refused value must leave this one in place.
    uint32_t last = 44100;
    for (auto [f, r] : cases) {
        EXPECT_EQ(b->SetFrequency(f), r) << f;
        if (r == DS_OK)
            last = f;
        uint32_t got = 0;
        EXPECT_EQ(b->GetFrequency(&got), DS_OK);
        EXPECT_EQ(got, last) << f;
    }
}

TEST_F(DirectSoundLike, EightBitSamplesAreCentredAndScaled)
{
    // Top, middle and bottom of the unsigned 8-bit range, then one step above the bottom.
    IDirectSoundBuffer* b = Make(Pcm(1, 44100, 8), {0xFF, 0x80, 0x00, 0x01});
    b->Play(0, 0, 0);
    const auto out = Mix(4);
    const int expected[] = {(0xFF - 128) * 256, 0, (0x00 - 128) * 256, (0x01 - 128) * 256};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]);
        EXPECT_EQ(out[2 * i + 1], expected[i]);
    }
    // The scale is a plain 256 for each step, so the top reaches 127 * 256 = 32512 and not 32767,
    // while the bottom reaches the full -32768.
    EXPECT_EQ(expected[0], 32512);
    EXPECT_EQ(expected[2], -32768);
}

TEST_F(DirectSoundLike, StereoSidesStayApart)
{
    IDirectSoundBuffer* b = Make16(2, 44100, {100, -200, 300, -400});
    // Lowers the right side alone to a tenth: -200 becomes -20 and -400 becomes -40, while the
    // left samples come through unchanged.
    b->SetPan(-2000);
    b->Play(0, 0, 0);
    const auto out = Mix(2);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], int16_t(std::lround(-200 * Db(-2000))));
    EXPECT_EQ(out[2], 300);
    EXPECT_EQ(out[3], int16_t(std::lround(-400 * Db(-2000))));
}

TEST_F(DirectSoundLike, VoicesAreSummedAndSaturated)
{
    Constant(30000)->Play(0, 0, DSBPLAY_LOOPING);
    Constant(30000)->Play(0, 0, DSBPLAY_LOOPING);
    // The two add up to 60000, which is held at the 16-bit limit instead of wrapping round to a
    // negative value.
    EXPECT_EQ(FirstFrame(), std::make_pair(32767, 32767));
    Constant(-30000)->Play(0, 0, DSBPLAY_LOOPING);
    Constant(-30000)->Play(0, 0, DSBPLAY_LOOPING);
    Constant(-30000)->Play(0, 0, DSBPLAY_LOOPING);
    // 60000 - 90000 = -30000 comes out exactly, so the limit is applied once to the finished sum.
    // If each voice were limited as it was added, the sum would start down from 32767 and end at
    // -32768.
    EXPECT_EQ(FirstFrame(), std::make_pair(-30000, -30000));
    Constant(-30000)->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(FirstFrame(), std::make_pair(-32768, -32768));
}

TEST_F(DirectSoundLike, LowerRatesAreInterpolatedLinearly)
{
    IDirectSoundBuffer* b = Make16(1, 22050, {0, 1000, 2000, 3000});
    b->Play(0, 0, 0);
    // Seven frames and no more: frame 6 falls exactly on the last sample, so what lies beyond the
    // end has no weight in the result.
    const auto out = Mix(7);
    // Output frame k reads the source at k * 22050 / 44100.
    const int16_t src[] = {0, 1000, 2000, 3000};
    for (int k = 0; k < 7; ++k) {
        // Frame 5 reads position 2.5, halfway between 2000 and 3000, and must give 2500.
        const double at = k * 22050.0 / 44100.0;
        const int i = int(at);
        const double next = i + 1 < 4 ? src[i + 1] : 0.0;
        const auto expected = int16_t(std::lround(src[i] + (next - src[i]) * (at - i)));
        EXPECT_EQ(out[2 * k], expected) << k;
        EXPECT_EQ(out[2 * k + 1], expected) << k;
    }
    EXPECT_EQ(out[2 * 5], 2500);
    EXPECT_EQ(out[2 * 6], 3000);
}

TEST_F(DirectSoundLike, DoubleRateTakesEverySecondSample)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back(int16_t(i * 100 - 700));
    IDirectSoundBuffer* b = Make16(1, 44100, ramp);
    // Twice the mixer's rate, so each output frame moves two samples on and the 16 samples last
    // for 8 frames.
    ASSERT_EQ(b->SetFrequency(88200), DS_OK);
    b->Play(0, 0, 0);
    const auto out = Mix(10);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out[2 * k], ramp[2 * k]) << k;
    EXPECT_EQ(out[16], 0) << "the buffer ended after 8 frames";
    // The pull of 10 frames ran past the end, so the buffer has already stopped by itself.
    EXPECT_EQ(Status(b), 0u);
}

TEST_F(DirectSoundLike, LoopWrapsToTheStart)
{
    IDirectSoundBuffer* b = Make16(1, 22050, {0, 1000});
    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    const auto out = Mix(6);
    // At half the mixer's rate the positions are 0, 0.5, 1 and 1.5, then 0 and 0.5 again. Position
    // 1.5 lies between the last sample, 1000, and a neighbour of 0, which gives 500.
    const int16_t expected[] = {0, 500, 1000, 500, 0, 500};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[2 * k], expected[k]) << k;
    // A looping buffer is still playing after passing its end, unlike one played once.
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(DirectSoundLike, OneShotStopsInThePullThatPassesItsEnd)
{
    IDirectSoundBuffer* b = Constant(700, 10);
    b->Play(0, 0, 0);
    // One frame short of the end, so the buffer still counts as playing.
    Mix(9);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    // Positions are in bytes: 9 frames of 2 bytes.
    EXPECT_EQ(play, 18u);
    // The first frame is the tenth and last sample; the remaining two are silence and do not
    // repeat it.
    const auto out = Mix(3);
    EXPECT_EQ(out[0], 700);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(Status(b), 0u);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u) << "back to the start";
    b->Play(0, 0, 0);
    EXPECT_EQ(FirstFrame().first, 700);
}

TEST_F(DirectSoundLike, StopKeepsThePosition)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 20; ++i)
        ramp.push_back(int16_t(i * 10));
    IDirectSoundBuffer* b = Make16(1, 44100, ramp);
    b->Play(0, 0, 0);
    Mix(5);
    EXPECT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(Status(b), 0u);
    // A pull while stopped gives silence and must not move the position, or the next check would
    // find 60.
    EXPECT_EQ(FirstFrame().first, 0) << "stopped";
    b->Play(0, 0, 0);
    // Five frames were pulled before the stop, so sample 5 comes next, which is 5 * 10.
    EXPECT_EQ(FirstFrame().first, 50) << "resumes where it stopped";
    b->Stop();
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    b->Play(0, 0, 0);
    EXPECT_EQ(FirstFrame().first, 0) << "restarts";
    // Byte 14 is sample 7, worth 70. The buffer is playing at this point, so the next pull already
    // starts from the new place.
    EXPECT_EQ(b->SetCurrentPosition(14), DS_OK);
    EXPECT_EQ(FirstFrame().first, 70);
    // The buffer holds 40 bytes, so 40 is the first offset past its end.
    EXPECT_EQ(b->SetCurrentPosition(40), DSERR_INVALIDPARAM);
    // The first argument of Play is reserved and has to be 0.
    EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundLike, DuplicateSharesSamplesButNotControls)
{
    IDirectSoundBuffer* src = Constant(1000, 100);
    src->SetVolume(-2000);
    src->SetFrequency(22050);
    IDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(src, &dup), DS_OK);
    EXPECT_EQ(mixer.GetVoiceCount(), 2u);
    int32_t v = 0;
    uint32_t f = 0;
    dup->GetVolume(&v);
    dup->GetFrequency(&f);
    EXPECT_EQ(v, -2000) << "copied at first";
    EXPECT_EQ(f, 22050u);
    EXPECT_EQ(Status(dup), 0u);
    dup->SetVolume(0);
    src->GetVolume(&v);
    EXPECT_EQ(v, -2000) << "its own from then on";

    // Samples written through the source are heard through the duplicate.
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(src->Lock(0, 2, &p1, &n1, &p2, &n2, 0), DS_OK);
    // Overwrites the first sample with 0x2710, low byte first; the other samples stay at 1000.
    static_cast<uint8_t*>(p1)[0] = 0x10;
    static_cast<uint8_t*>(p1)[1] = 0x27; // 10000
    src->Unlock(p1, n1, p2, n2);

    dup->Play(0, 0, DSBPLAY_LOOPING);
    // The source is the one entry in the list. It comes off here because the next line gives up
    // its last reference; the duplicate was never listed and is released at the end of the test.
    buffers.erase(buffers.begin());
    // Nothing is left on the source although its duplicate is playing: the duplicate keeps the
    // samples alive, not the buffer it came from.
    EXPECT_EQ(src->Release(), 0u);
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    const auto out = Mix(3);
    EXPECT_EQ(out[0], 10000) << "the duplicate plays on after its source's release";
    // The duplicate still runs at the 22050 copied from its source, so frame 1 lies halfway
    // between 10000 and 1000. Frame 2 then reaches the second sample.
    EXPECT_EQ(out[2], 5500);
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(dup->Release(), 0u);
}

TEST_F(DirectSoundLike, InjectedDuplicationFailure)
{
    IDirectSoundBuffer* src = Constant(1);
    // Set outside any buffer or interface and used up by the next duplication, so a test that arms
    // it has to make that call, or a later one would fail.
    FailNextDuplicate(DSERR_OUTOFMEMORY);
    IDirectSoundBuffer* dup = reinterpret_cast<IDirectSoundBuffer*>(1);
    EXPECT_EQ(ds->DuplicateSoundBuffer(src, &dup), DSERR_OUTOFMEMORY);
    EXPECT_EQ(dup, nullptr);
    ASSERT_EQ(ds->DuplicateSoundBuffer(src, &dup), DS_OK) << "only the next one fails";
    dup->Release();
}

TEST_F(DirectSoundLike, LockedBlockMixesAsSilence)
{
    IDirectSoundBuffer* b = Constant(900, 8);
    b->Play(0, 0, DSBPLAY_LOOPING);
    void *p1, *p2;
    uint32_t n1, n2;
    // Frames 6, 7, 0 and 1: the block wraps past the end.
    ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
    // The second part begins at the start of the buffer, 12 bytes before the first one. The 8
    // bytes are split at the end: 12 to 15, then 0 to 3.
    EXPECT_EQ(p1, static_cast<uint8_t*>(p2) + 12);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    void *q1, *q2;
    uint32_t m1, m2;
    EXPECT_EQ(b->Lock(0, 2, &q1, &m1, &q2, &m2, 0), DSERR_INVALIDCALL) << "already locked";
    auto out = Mix(8);
    // The voice starts at frame 0 and moves on through the locked frames as usual; just their
    // samples are replaced by silence.
    const int expected[] = {0, 0, 900, 900, 900, 900, 0, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out[2 * k], expected[k]) << k;
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);
    // Eight frames are one full turn of the loop, so this pull covers the same frames again, now
    // unlocked.
    out = Mix(8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out[2 * k], 900) << k;

    // The whole buffer in one part; a wrapping block needs the second part.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    // With the whole buffer asked for, the size of 0 passed in does not count: 8 frames of 2 bytes
    // are locked.
    EXPECT_EQ(n1, 16u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(FirstFrame().first, 0);
    b->Unlock(p1, n1, p2, n2);
    // Bytes 12 to 19 of a 16-byte buffer would wrap, and without pointers for the second part the
    // caller could not learn of it, so the lock is refused.
    EXPECT_EQ(b->Lock(12, 8, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // An offset equal to the size already lies outside the buffer, and so does a length one byte
    // above it.
    EXPECT_EQ(b->Lock(16, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 17, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundLike, WaveOutVolumeScalesTheMix)
{
    Constant(1000)->Play(0, 0, DSBPLAY_LOOPING);
    // Half of the 16-bit scale, applied on top of the volumes of the single buffers.
    mixer.SetWaveOutVolume(32768);
    EXPECT_EQ(FirstFrame(), std::make_pair(500, 500));
}

TEST_F(DirectSoundLike, ReferencesAreCounted)
{
    IDirectSoundBuffer* b = Constant(5);
    // AddRef and Release both return the count after the change.
    EXPECT_EQ(b->AddRef(), 2u);
    EXPECT_EQ(b->Release(), 1u);
    // The voice stays as long as any reference is left.
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    EXPECT_EQ(ds->AddRef(), 2u);
    EXPECT_EQ(ds->Release(), 1u);
}

TEST_F(DirectSoundLike, PullOnAnotherThreadWhileBuffersComeAndGo)
{
    // The audio thread pulls while this thread makes, duplicates, plays and frees buffers.
    std::atomic<bool> done{false};
    // Counts finished pulls, so that the main thread can tell that the other one has really run.
    std::atomic<int> pulls{0};
    std::thread audio([&] {
        std::vector<int16_t> out(512 * 2);
        while (!done.load()) {
            mixer.Mix(out.data(), 512);
            pulls.fetch_add(1);
            // As a device pulls: block after block, not back to back (a thread that takes the
            // mixer's lock again at once can starve the other one on an idle machine).
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 300; ++round) {
        // 300 frames are shorter than a pull of 512, so a buffer played once can reach its end
        // within the pull that is running while this thread releases it.
        IDirectSoundBuffer* src = Constant(int16_t(round), 300);
        IDirectSoundBuffer* dup = nullptr;
        ASSERT_EQ(ds->DuplicateSoundBuffer(src, &dup), DS_OK);
        // Runs from -4500 to 299 * 30 - 4500 = 4470, inside the allowed range.
        dup->SetPan(round * 30 - 4500);
        dup->Play(0, 0, round % 2 ? DSBPLAY_LOOPING : 0);
        src->Play(0, 0, 0);
        // Takes the source off the list, where Constant had just put it last, because it is
        // released here and possibly while still playing. The duplicate goes on with the shared
        // samples.
        buffers.pop_back();
        src->Release();
        // A third of the duplicates, 100 of the 300, are freed at once, also while they may be
        // playing; the other 200 stay in the list and pile up in the mixer.
        if (round % 3 == 0)
            dup->Release();
        else
            buffers.push_back(dup);
    }
    // The rounds could be over before the audio thread gets going, and the test would then have
    // tried nothing at the same time.
    while (pulls.load() < 3)
        std::this_thread::yield();
    done = true;
    // The thread uses the fixture's mixer, so it has to end before the voices are counted and the
    // fixture goes away.
    audio.join();
    EXPECT_EQ(mixer.GetVoiceCount(), buffers.size());
}

} // namespace
