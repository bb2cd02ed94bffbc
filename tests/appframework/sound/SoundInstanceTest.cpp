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
    auto* s = static_cast<DSoundInstance*>(m.GetSoundInstance(0));
    const std::pair<double, uint32_t> cases[] = {{12, 88200}, {-12, 22049}, {24, 100000}, {-120, 100}, {0, 44100}};
    for (auto [steps, expected] : cases) {
        s->AdjustPitch(steps);
        EXPECT_EQ(Frequency(s), expected) << steps;
        const double f = 44100 * std::pow(1.0594630943592953, steps);
        EXPECT_EQ(expected, uint32_t(std::clamp(f, 100.0, 100000.0))) << steps;
    }
}

TEST_F(SoundInstanceTest, PanOutsideTheRangeKeepsThePrevious)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 100)));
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
    EXPECT_EQ(s->GetVolume(), 0.8);
    int32_t v = 0;
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, DSoundManager::VolumeToAttenuation(0.4));
    EXPECT_EQ(v, -786);
    s->SetVolume(3.0); // 1.5 overall: positive, refused by the buffer
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, -786);
}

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
    EXPECT_EQ(pos, 4410u * 2);
    s->Play(false, false);
    s->GetBuffer()->GetCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u);
    clock.AdvanceMs(1000);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->IsReleased()) << "no auto-release";
}

} // namespace
