// The application's sound lines on the real sound manager, headless: play-by-id with a pan, and
// the effects volume through mute and unmute.
#include "appframework/AppTestSupport.h"
#include "appframework/SoundTestSupport.h"

#include "duzeze/appframework/sound/DSoundInstance.h"
#include "platform/audio/AudioOutput.h"

#include <cmath>

using namespace soundtest;

namespace {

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
        std::vector<int16_t> out(frames * 2);
        plat::ProcessAudioMixer().Mix(out.data(), frames);
        return out;
    }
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

TEST_F(SoundManagerInApp, MuteSilencesAndUnmuteRestoresTheStoredVolume)
{
    Kit::SoundInstance* held = app->mSoundManager->GetSoundInstance(0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(VolumeOf(held), -46);
    app->Mute();
    EXPECT_EQ(VolumeOf(held), -10000);
    app->PlaySound(0, false);
    held->Play(false, false);
    for (int16_t s : Mix(10))
        EXPECT_EQ(s, 0);
    app->Unmute();
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.95);
    EXPECT_EQ(VolumeOf(held), -46);
    const auto out = Mix(1);
    EXPECT_EQ(out[0], int16_t(std::lround(2000 * std::pow(10.0, -46.0 / 2000.0)))) << "both play again";
    held->Release();
}

} // namespace
