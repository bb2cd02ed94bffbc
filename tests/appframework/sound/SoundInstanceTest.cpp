/*
 * Checks how one playing sound turns pitch, pan and volume into the settings of its DirectSound
 * buffer, and how stopping affects its release. Each test loads a generated wave into a manager,
 * takes an instance from it and reads the values back from the buffer, so limits that the buffer
 * itself applies are covered too. Base volume and base pan belong to the manager's sound id and
 * are combined with the instance's own values. Time moves only when a test advances the clock.
 */
#include "appframework/SoundTestSupport.h"

#include <algorithm>
#include <cmath>

#include "duzeze/appframework/sound/DSoundInstance.h"

using namespace soundtest;
using Kit::DSoundInstance;
using Kit::DSoundManager;

namespace {

class SoundInstanceTest : public SoundFixture
{
protected:
    // Starts from 0, so if the buffer gave no answer the result would match none of the expected
    // rates.
    uint32_t Frequency(DSoundInstance* s)
    {
        uint32_t f = 0;
        s->GetBuffer()->GetFrequency(&f);
        return f;
    }
};

TEST_F(SoundInstanceTest, PitchInSemitonesClampedToTheBufferRange)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 100)));
    ASSERT_TRUE(m.LoadSound(1, MakeWave("b", 100, 1000, 22050)));
    // The rate is the sound's own times 2^(steps / 12), truncated toward zero (-12 steps from 44100 Hz
    // come to 22049.99999999999), and kept between 100 and 100000 Hz.
    struct Case
    {
        int id;
        double steps;
        uint32_t expected;
    };
    // From 44100 Hz, -100 steps give 136.7 and so 136, while from 22050 Hz they give 68.4, which
    // is raised to 100. At the top, 36 steps from 22050 Hz would be 176400 and are held at 100000.
    const Case cases[] = {
        {0, 12, 88200},  {0, -12, 22049}, {0, 24, 100000}, {0, -120, 100},    {0, 0, 44100},
        {0, 1, 46722},   {0, 0.5, 45392}, {0, -0.5, 42844}, {0, -100, 136},
        {1, 12, 44100},  {1, -12, 11024}, {1, 7, 33037},    {1, 24, 88200},   {1, 36, 100000},
        {1, -90, 121},   {1, -100, 100},  {1, 0, 22050},
    };
    for (const Case& c : cases) {
        auto* s = static_cast<DSoundInstance*>(m.GetSoundInstance(c.id));
        ASSERT_NE(s, nullptr);
        s->AdjustPitch(c.steps);
        EXPECT_EQ(Frequency(s), c.expected) << c.id << " " << c.steps;
        // Gives the channel back, so that the cases do not pile up instances.
        s->Release();
    }
}

TEST_F(SoundInstanceTest, PanOutsideTheRangeKeepsThePrevious)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 100)));
    // The base pan is set before the instance is made and is added to each later SetPan: 8000 +
    // 5000 = 13000 exceeds the buffer's limit of 10000, while 8000 - 9000 = -1000 is accepted.
    m.SetBasePan(0, 8000);
    auto* s = static_cast<DSoundInstance*>(m.GetSoundInstance(0));
    int32_t pan = 0;
    s->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, 8000);
    s->SetPan(5000);
    s->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, 8000) << "13000 refused";
    s->SetPan(-9000);
    s->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, -1000);
}

TEST_F(SoundInstanceTest, VolumesMultiply)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 100)));
    m.SetBaseVolume(0, 0.5);
    auto* s = static_cast<DSoundInstance*>(m.GetSoundInstance(0));
    s->SetVolume(0.8);
    // GetVolume returns the instance's own factor. Only the buffer gets the product, 0.5 * 0.8 =
    // 0.4.
    EXPECT_EQ(s->GetVolume(), 0.8);
    int32_t v = 0;
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, DSoundManager::VolumeToAttenuation(0.4));
    EXPECT_EQ(v, -786);
    s->SetVolume(3.0); // 1.5 overall: positive, refused by the buffer
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, -786);
}

// Stop turns auto-release off, so the caller still owns the instance and can play it again.
// StopAllSounds leaves the flag set, and an instance that is stopped with it set counts as
// released.
TEST_F(SoundInstanceTest, StopClearsAutoReleaseAndStopAllSoundsRestoresIt)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 44100)));
    auto* s = static_cast<DSoundInstance*>(m.GetSoundInstance(0));
    ASSERT_TRUE(s->Play(false, true));
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    EXPECT_FALSE(s->GetAutoRelease());
    EXPECT_FALSE(s->IsReleased()) << "a stopped instance without auto-release waits for its caller";

    ASSERT_TRUE(s->Play(true, true));
    m.StopAllSounds();
    EXPECT_TRUE(s->GetAutoRelease());
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsReleased());
}

TEST_F(SoundInstanceTest, PlayRestartsFromTheBeginning)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 44100)));
    auto* s = static_cast<DSoundInstance*>(m.GetSoundInstance(0));
    s->Play(false, false);
    clock.AdvanceMs(100);
    uint32_t pos = 0;
    s->GetBuffer()->GetCurrentPosition(&pos, nullptr);
    // 100 ms at 44100 Hz are 4410 frames of 2 bytes. The clock stands still between the second
    // Play and the next reading, so that position is exactly 0.
    EXPECT_EQ(pos, 4410u * 2);
    s->Play(false, false);
    s->GetBuffer()->GetCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u);
    clock.AdvanceMs(1000);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->IsReleased()) << "no auto-release";
}

} // namespace
