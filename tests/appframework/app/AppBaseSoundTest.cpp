// The application's sound lines on the real sound manager, headless: play-by-id with a pan, and
// the effects volume through mute and unmute.
#include "appframework/AppTestSupport.h"
#include "appframework/SoundTestSupport.h"

#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/sound/DSoundInstance.h"
#include "platform/audio/AudioOutput.h"

#include <cmath>

using namespace soundtest;

namespace {

// Runs a started application on the real sound manager with the null output and checks the sample
// values that come out of the process mixer. The fixture sets up the sound test support, starts
// the application and loads sound 0. The tests then play by id or name and pull frames with Mix,
// because nothing else moves the mixer on. The effects volume is set in the constructor, before
// start-up, and the expected samples follow from its attenuation.
class StartedApp : public Kit::AppBase
{
public:
    StartedApp() { mEffectsVolume = 0.95; } // the game's
    bool OnChangeDirectory(const std::string&) override { return true; }
};

class SoundManagerInApp : public SoundFixture
{
protected:
    apptest::BoxRecorder boxes;
    std::unique_ptr<StartedApp> app;

    void SetUp() override
    {
        // The base set-up runs first and its teardown last, so the application is gone before the
        // sound support beneath it.
        SoundFixture::SetUp();
        app = std::make_unique<StartedApp>();
        app->InitApplication();
        ASSERT_NE(app->mSoundManager, nullptr);
        ASSERT_TRUE(app->mSoundManager->IsInitialized()) << "headless: the null output";
        EXPECT_STREQ(plat::CurrentAudioBackend(), "null");
        ASSERT_TRUE(app->mSoundManager->LoadSound(0, MakeWave("c", 4410, 1000)));
    }
    void TearDown() override
    {
        app.reset();
        SoundFixture::TearDown();
    }

    // The next frames of the process mixer (the clock stands still, so nothing else pulls them).
    std::vector<int16_t> Mix(uint32_t frames)
    {
        // Two samples a frame: the left one of frame f is at 2f, the right one at 2f + 1.
        std::vector<int16_t> out(frames * 2);
        plat::ProcessAudioMixer().Mix(out.data(), frames);
        return out;
    }
    // Reads the attenuation of the instance's buffer. The cast is unchecked and relies on the
    // manager handing out DSoundInstance objects. The start value 1 is one that no test expects,
    // so a call that stores nothing is noticed.
    static int32_t VolumeOf(Kit::SoundInstance* i)
    {
        int32_t v = 1;
        static_cast<Kit::DSoundInstance*>(i)->GetBuffer()->GetVolume(&v);
        return v;
    }
};

TEST_F(SoundManagerInApp, PannedFullyLeftReachesTheLeftChannelOnly)
{
    app->PlaySoundPanned(0, -10000);
    const auto out = Mix(3);
    // 1000 at the effects volume 0.95, whose attenuation is -46: 1000 x 10^(-46/2000).
    const int16_t expected = int16_t(std::lround(1000 * std::pow(10.0, -46.0 / 2000.0)));
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(out[2 * f], expected);
        EXPECT_EQ(out[2 * f + 1], 0);
    }
}

TEST_F(SoundManagerInApp, NamedSoundsGoThroughTheProgramWideTable)
{
    ASSERT_TRUE(app->mSoundManager->LoadSound(1, MakeWave("d", 4410, 2000)));
    // The table belongs to the program and outlives the application, so the test clears it again
    // before it ends.
    Kit::gSoundNames = {{"click", 0}, {"loud", 1}};
    struct Case
    {
        const char* name;
        int pan;     // 0: PlayNamedSound
        int16_t left, right; // the first mixed frame, at the effects volume's attenuation
    };
    // 10^(-0.023) is about 0.9484, so the 1000 sample comes out as 948 and the 2000 one as 1897.
    const double gain = std::pow(10.0, -46.0 / 2000.0);
    const int16_t c = int16_t(std::lround(1000 * gain)), d = int16_t(std::lround(2000 * gain));
    const Case cases[] = {
        {"click", 0, c, c},
        {"loud", 0, d, d},
        {"loud", -10000, d, 0},
        {"click", 10000, 0, c},
        {"CLICK", 0, 0, 0}, // names are compared exactly
        {"missing", 0, 0, 0},
        {"", -10000, 0, 0},
    };
    for (const Case& test : cases) {
        // Stops the sounds of the case before and mixes 64 frames away, so that nothing of them
        // reaches the frame compared below.
        app->mSoundManager->StopAllSounds();
        Mix(64);
        if (test.pan == 0)
            app->PlayNamedSound(test.name);
        else
            app->PlayNamedSoundPanned(test.name, test.pan);
        const auto out = Mix(1);
        EXPECT_EQ(out[0], test.left) << test.name << " " << test.pan;
        EXPECT_EQ(out[1], test.right) << test.name << " " << test.pan;
    }
    Kit::SoundInstance* instance = app->GetNamedSoundInstance("loud");
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->IsPlaying()) << "an instance is handed out, not started";
    EXPECT_EQ(app->GetNamedSoundInstance("missing"), nullptr);
    Kit::gSoundNames.clear();
    EXPECT_EQ(app->GetNamedSoundInstance("loud"), nullptr) << "the table alone names sounds";
}

TEST_F(SoundManagerInApp, MuteSilencesAndUnmuteRestoresTheStoredVolume)
{
    Kit::SoundInstance* held = app->mSoundManager->GetSoundInstance(0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(VolumeOf(held), -46);
    app->Mute();
    EXPECT_EQ(VolumeOf(held), -10000);
    // Sounds started during the mute run on silently. This one and the held instance are both
    // heard after Unmute.
    app->PlaySound(0, false);
    held->Play(false, false);
    for (int16_t s : Mix(10))
        EXPECT_EQ(s, 0);
    app->Unmute();
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.95);
    EXPECT_EQ(VolumeOf(held), -46);
    const auto out = Mix(1);
    // The gain is applied to the sum: 2000 x 0.9484 gives 1897, whereas rounding the two sounds
    // separately would give 948 + 948 = 1896.
    EXPECT_EQ(out[0], int16_t(std::lround(2000 * std::pow(10.0, -46.0 / 2000.0)))) << "both play again";
    held->Release();
}

} // namespace
