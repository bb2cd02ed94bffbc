/*
 * Checks the manager that owns the sounds and hands out playing instances: its 32 channels, the
 * ids and names of sounds, the volumes, and what it does when sound output is not available. Many
 * tests count live buffers, since a new instance duplicates the loaded sound's buffer and the
 * count shows when a finished one is reclaimed. A settable clock decides when a sound has played
 * out and when the periodic sweep is due. Without a window or the DirectSound entry point the
 * manager becomes silent, and callers still get instances to work with.
 */
#include "appframework/SoundTestSupport.h"

#include "duzeze/appframework/sound/DSoundInstance.h"
#include "platform/audio/WaveOutVolume.h"
#include "platform/sys/ModuleTable.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace soundtest;
using Kit::DSoundManager;
using Kit::SoundInstance;

namespace {

// Values above 1.0 are not capped: 1.5 gives a positive 376, and it is left to the buffer to
// refuse it.
TEST(SoundManager, VolumeToAttenuation)
{
    // Hundredths of a decibel, truncated toward zero (0.5 gives -605.73, 0.9 -95.56, 0.2 -1289.78);
    // -2000 itself still sounds (0.0431 gives -2000.88), anything below is silence (0.043 gives -2001.54).
    const std::pair<double, int> cases[] = {
        {1.0, 0},          {0.9, -95},    {0.5, -605},   {0.4, -786},      {0.3, -1007},
        {0.25, -1138},     {0.2, -1289},  {0.1, -1682},  {0.05, -1956},    {0.0431, -2000},
        {0.043, -10000},   {0.04, -10000}, {0.0, -10000}, {1.5, 376},
    };
    for (auto [v, expected] : cases)
        EXPECT_EQ(DSoundManager::VolumeToAttenuation(v), expected) << v;
}

class SoundManagerTest : public SoundFixture
{
};

TEST_F(SoundManagerTest, ThirtyTwoChannels)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.IsInitialized());
    ASSERT_TRUE(m.LoadSound(0, MakeWave("short", 441))); // 10 ms
    std::vector<SoundInstance*> playing;
    for (int i = 0; i < 32; ++i) {
        SoundInstance* s = m.GetSoundInstance(0);
        ASSERT_NE(s, nullptr) << i;
        // Played once with auto-release, so a channel frees itself when its sound ends and no
        // Release is needed. Until then a request for a 33rd instance returns null, which callers
        // must expect.
        EXPECT_TRUE(s->Play(false, true));
        playing.push_back(s);
    }
    EXPECT_EQ(m.GetSoundInstance(0), nullptr) << "all 32 still playing";
    clock.AdvanceMs(20);
    EXPECT_NE(m.GetSoundInstance(0), nullptr) << "one has played out";
    EXPECT_EQ(m.GetSoundInstance(300), nullptr);
    EXPECT_EQ(m.GetSoundInstance(5), nullptr) << "no sound in id 5";
}

// The held loop and 31 one-shots fill all 32 channels. After StopAllSounds the one-shots' channels
// can be reused, but the loop's stays taken until its owner calls Release, so the owner's pointer
// remains good.
TEST_F(SoundManagerTest, StopAllSoundsKeepsHeldLoopsAndFreesOneShots)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("long", 44100)));
    SoundInstance* loop = m.GetSoundInstance(0);
    loop->Play(true, false);
    std::vector<SoundInstance*> shots;
    for (int i = 0; i < 31; ++i) {
        shots.push_back(m.GetSoundInstance(0));
        shots.back()->Play(false, true);
    }
    ASSERT_EQ(m.GetSoundInstance(0), nullptr);
    const size_t live = LiveBuffers();
    m.StopAllSounds();
    EXPECT_FALSE(loop->IsPlaying());
    EXPECT_FALSE(loop->IsReleased()) << "held without auto-release";
    // The stopped one-shots kept auto-release, so they count as finished.
    SoundInstance* next = m.GetSoundInstance(0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(LiveBuffers(), live) << "one reclaimed, one made";
    EXPECT_FALSE(loop->IsReleased());
    loop->Release();
    EXPECT_TRUE(loop->IsReleased());
}

TEST_F(SoundManagerTest, SweepRunsWhenMoreThanASecondHasPassedAcrossTheWrap)
{
    // Placed 256 ms before the 32-bit tick count wraps. Adding 1000 (0x3E8) gives tick 0x2E8, and
    // only an unsigned difference still sees 1000 ms between the two. The clock itself counts
    // microseconds, hence the factor 1000.
    const uint64_t t0 = 0xFFFFFF00ull; // ms
    clock.Set(t0 * 1000);
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("short", 441)));
    SoundInstance* a = m.GetSoundInstance(0); // sweeps (first time) and records t0
    SoundInstance* b = m.GetSoundInstance(0);
    b->Play(false, true);
    clock.AdvanceMs(20); // b has played out but is not reclaimed yet
    a->Release();
    SoundInstance* c = m.GetSoundInstance(0); // takes a's channel; b stays
    c->Release();
    const size_t withB = LiveBuffers();

    clock.Set((t0 + 1000) * 1000); // exactly 1000 ms: no sweep
    ASSERT_EQ(plat::TickCount(), 0x2E8u);
    SoundInstance* d = m.GetSoundInstance(0); // reclaims c's channel only
    EXPECT_EQ(LiveBuffers(), withB);
    d->Release();

    // 0x3F0 is 1008 ms after the recorded sweep, the first moment here that is over a second.
    clock.Set((t0 + 0x3F0) * 1000); // tick 0x2F0
    ASSERT_EQ(plat::TickCount(), 0x2F0u);
    m.GetSoundInstance(0); // the sweep frees b (and d), then takes a channel
    // b and d are freed and one new buffer is made, so the count falls by one.
    EXPECT_EQ(LiveBuffers(), withB - 1);
}

// Valid ids run from 0 to 255. GetFreeSoundId searches upward from 0, while sounds loaded by name
// take ids downward from 255, which keeps the two ways of loading apart until the table fills up.
// Releasing an id out of range does nothing.
TEST_F(SoundManagerTest, IdsAndNames)
{
    DSoundManager m(kWindow, false);
    EXPECT_FALSE(m.SetBaseVolume(256, 0.5));
    EXPECT_FALSE(m.SetBasePan(256, 10));
    EXPECT_TRUE(m.SetBaseVolume(255, 0.5));
    EXPECT_EQ(m.GetFreeSoundId(), 0);
    const std::string s = MakeWave("a", 10);
    ASSERT_TRUE(m.LoadSound(0, s));
    EXPECT_EQ(m.GetFreeSoundId(), 1);
    EXPECT_EQ(m.LoadSoundByName(s), 0) << "already loaded under that name";
    EXPECT_EQ(m.LoadSoundByName(MakeWave("b", 10)), 255) << "new names go from the top";
    EXPECT_EQ(m.GetNumSounds(), 2);

    EXPECT_EQ(m.LoadSoundByName(dir + "/missing"), -1);
    EXPECT_EQ(m.GetFreeSoundId(), 1) << "the failed load leaves its id free";
    const size_t live = LiveBuffers();
    EXPECT_EQ(m.LoadSoundByName(dir + "/missing"), 254) << "the failed name's id, not loaded again";
    EXPECT_EQ(LiveBuffers(), live);
    EXPECT_EQ(m.GetNumSounds(), 2);
    m.ReleaseSound(0);
    m.ReleaseSound(999);
    EXPECT_EQ(m.GetNumSounds(), 1);
    EXPECT_EQ(m.LoadSoundByName(s), 254) << "its name was emptied: loaded again into the top free id";
    EXPECT_FALSE(m.LoadSound(256, s));
}

// LoadSound reports success even for a file that does not exist, yet no sound is counted and no id
// is used. Play returns false, but a silent instance that was played gives its channel back, so
// the 33rd request still succeeds.
TEST_F(SoundManagerTest, WithoutWindowEverythingSucceedsSilently)
{
    DSoundManager m(nullptr, false);
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_TRUE(m.LoadSound(3, dir + "/nothing"));
    EXPECT_EQ(m.GetNumSounds(), 0);
    EXPECT_EQ(m.GetFreeSoundId(), 0);
    for (int i = 0; i < 32; ++i) {
        SoundInstance* s = m.GetSoundInstance(3);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->Play(false, true));
    }
    EXPECT_NE(m.GetSoundInstance(3), nullptr) << "played silent instances are reclaimed";
}

TEST_F(SoundManagerTest, MissingEntryPointGivesASilentManager)
{
    plat::RemoveModuleProc("dsound.dll", "DirectSoundCreate");
    {
        // The manager is destroyed before the module table is restored.
        DSoundManager m(kWindow, false);
        EXPECT_FALSE(m.IsInitialized());
    }
    plat::ResetModules();
}

TEST_F(SoundManagerTest, MasterVolumeIsTheWaveOutVolume)
{
    DSoundManager m(nullptr, false);
    m.SetMasterVolume(0.5);
    // 0.5 * 65535 is 32767.5, cut to 32767, so the volume read back lies slightly under the one
    // that was set. Values outside 0 to 1 are held at the ends.
    EXPECT_EQ(plat::GetWaveOutVolume(), 32767u);
    EXPECT_NEAR(m.GetMasterVolume(), 32767 / 65535.0, 1e-12);
    EXPECT_NEAR(m.GetMasterVolume(), 0.4999924, 1e-7);
    m.SetMasterVolume(1.5);
    EXPECT_EQ(plat::GetWaveOutVolume(), 65535u);
    m.SetMasterVolume(-1);
    EXPECT_EQ(plat::GetWaveOutVolume(), 0u);
    // Puts the wave-out level back to full, since the test has just set it to 0.
    m.SetMasterVolume(1.0);
}

TEST_F(SoundManagerTest, EffectsVolumeReachesEveryInstance)
{
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 100)));
    auto* s = static_cast<Kit::DSoundInstance*>(m.GetSoundInstance(0));
    // Starts at 1, a value no attenuation in this test has, so the 0 must have come from the
    // buffer.
    int32_t v = 1;
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, 0);
    // The instance already exists at this point, so the new volume has to be passed on to it and
    // not just kept for later ones.
    m.SetVolume(0.5);
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, -605);
    m.SetVolume(0.0);
    s->GetBuffer()->GetVolume(&v);
    EXPECT_EQ(v, -10000);
}

using SoundManagerDeathTest = SoundManagerTest;

TEST_F(SoundManagerDeathTest, FailedDuplicationShowsItsNameAndExits)
{
    // In this style the child process runs the test again from its start up to the death
    // statement, so it builds a manager of its own instead of forking the current one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DSoundManager m(kWindow, false);
    ASSERT_TRUE(m.LoadSound(0, MakeWave("a", 100)));
    // The failure is armed inside the statement and so only in the child; the parent's manager
    // stays usable for the second case. The pattern is matched against the child's stderr.
    EXPECT_EXIT(
        {
            plat::FailNextDuplicate(plat::HRESULT(0x8007000Eu));
            m.GetSoundInstance(0);
        },
        ::testing::ExitedWithCode(1), "\\[Hey\\] DSERR_OUTOFMEMORY");
    // The other error code also ends the process with status 1, but without the "Hey" text.
    EXPECT_EXIT(
        {
            plat::FailNextDuplicate(plat::HRESULT(0x80004005u));
            m.GetSoundInstance(0);
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("Hey")));
}

} // namespace
