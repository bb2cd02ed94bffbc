// The silent music service, and the fade step its implementations share.
#include "duzeze/appframework/sound/MusicInterface.h"

#include <gtest/gtest.h>

namespace {

// The base class is a working null object: loading reports failure, and the other calls may be
// made on an id that was never loaded.
TEST(MusicInterface, TheSilentVariantLoadsNothingAndPlaysNothing)
{
    Kit::MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(0, "res/music/menu.ogg"));
    music.PlayMusic(0, 0, true);
    music.FadeIn(0, -1, 0.02, true);
    music.Update();
    EXPECT_FALSE(music.IsPlaying(0));
}

// Exposes the shared fade step.
struct Fader : Kit::MusicInterface
{
    using MusicInterface::StepFade;
};

// A fade ends only when a step passes the limit or zero, not when it lands there. From 0.75 a step
// of 0.25 reaches 1.0 and stays active; the next step would give 1.25, so the volume is held at
// 1.0 and the step becomes 0.
TEST(MusicInterface, FadeStepEndsBeyondTheLimitOrBelowSilence)
{
    using Result = Kit::MusicInterface::FadeResult;
    struct Case
    {
        const char* what;
        // Filled in the order volume, step, limit, stop flag.
        Kit::MusicInterface::SongFade before;
        Result result;
        double volume, step;
    };
    // The landing cases use quarters, which a double holds exactly; with a step such as 0.1,
    // rounding could carry the sum past the limit.
    const Case cases[] = {
        {"no fade", {0.5, 0.0, 1.0, true}, Result::Unchanged, 0.5, 0.0},
        {"fading in", {0.5, 0.25, 1.0, false}, Result::Moved, 0.75, 0.25},
        {"landing on the limit goes on", {0.75, 0.25, 1.0, false}, Result::Moved, 1.0, 0.25},
        {"beyond the limit ends", {1.0, 0.25, 1.0, false}, Result::Moved, 1.0, 0.0},
        {"a lower limit", {0.4, 0.25, 0.5, false}, Result::Moved, 0.5, 0.0},
        {"landing on silence goes on", {0.25, -0.25, 1.0, true}, Result::Moved, 0.0, -0.25},
        {"below silence ends and stops", {0.0, -0.25, 1.0, true}, Result::Stopped, 0.0, 0.0},
        {"below silence without the stop flag", {0.1, -0.25, 1.0, false}, Result::Moved, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        Kit::MusicInterface::SongFade f = c.before;
        EXPECT_EQ(Fader::StepFade(f), c.result) << c.what;
        EXPECT_DOUBLE_EQ(f.volume, c.volume) << c.what;
        EXPECT_DOUBLE_EQ(f.fadeStep, c.step) << c.what;
    }
}

} // namespace
