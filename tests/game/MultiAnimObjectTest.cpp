// Frame animations and multi-part animations: frames from the tick clock, the pause on a frame,
// sounds at stepped-over frames, the cycle listener, still parts handing over, and zero timings.
#include "SoundFakes.h"
#include "game/AnimObject.h"
#include "game/MultiAnimObject.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/ImageAnimInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A strip of `frames` cels in one row with the given animation timing (no record when total < 0).
Kit::Image* Strip(int frames, int totalTime, int frameDelay)
{
    auto* image = new Kit::Image();
    image->mWidth = 10 * frames;
    image->mHeight = 10;
    image->mNumCols = frames;
    image->mNumRows = 1;
    if (totalTime >= 0) {
        image->mAnimInfo = new Kit::ImageAnimInfo();
        image->mAnimInfo->mTotalAnimTime = totalTime;
        image->mAnimInfo->mFrameDelay = frameDelay;
        image->mAnimInfo->mFramesPerSequence = 0;
    }
    return image;
}

struct CycleLog : Kit::IAnimObjectListener
{
    int ends = 0;
    void OnAnimationCycleEnd(Kit::Image*) override { ++ends; }
};

// An application whose sound manager records what the player plays; "SND_AXE" is sound 5.
struct SoundLog
{
    Kit::AppBase app;
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    SoundLog()
    {
        app.mSoundManager = sounds;
        gametest::RegisterSounds(app, {{"SND_AXE", 5}});
    }
};

TEST(MultiAnimFrames, FourFramesOneTickEachStepped25msShowFrameTwoThenOneAndTellTheWrap)
{
    std::unique_ptr<Kit::Image> image(Strip(4, 4, 1));
    Kit::AnimObject anim;
    CycleLog cycles;
    anim.SetImage(image.get(), 0);
    EXPECT_EQ(anim.frameCount, 4);
    EXPECT_FALSE(anim.playing);
    anim.listener = &cycles;
    anim.playing = true;

    anim.Update(25); // ticks 2, 5 ms left over
    EXPECT_EQ(anim.frame, 2);
    EXPECT_EQ(anim.remainder, 5);
    EXPECT_EQ(cycles.ends, 0);
    anim.Update(25); // ticks 5: (5 mod 4) / 1 = frame 1, wrapped
    EXPECT_EQ(anim.frame, 1);
    EXPECT_EQ(anim.ticks, 5);
    EXPECT_EQ(anim.elapsed, 50);
    EXPECT_EQ(cycles.ends, 1);
}

TEST(MultiAnimFrames, AHoldOnFrameTwoStandsStillFor500ms)
{
    std::unique_ptr<Kit::Image> image(Strip(4, 4, 1));
    Kit::AnimObject anim;
    anim.SetImage(image.get(), 0);
    anim.playing = true;
    anim.holdFrame = 2;
    anim.holdTime = 500;
    anim.holdElapsed = 500; // no pause running yet

    anim.Update(10);
    EXPECT_EQ(anim.frame, 1);
    anim.Update(10);
    EXPECT_EQ(anim.frame, 2);
    for (int i = 0; i < 50; ++i) {
        anim.Update(10);
        ASSERT_EQ(anim.frame, 2) << "update " << i;
        ASSERT_EQ(anim.ticks, 2);
    }
    anim.Update(10); // the ticks go on from where they stood
    EXPECT_EQ(anim.ticks, 3);
    EXPECT_EQ(anim.frame, 3);
}

TEST(MultiAnimFrames, ASoundFrameSteppedOverSoundsOnce)
{
    SoundLog sounds;
    std::unique_ptr<Kit::Image> image(Strip(4, 4, 1));
    Kit::AnimObject anim;
    anim.SetImage(image.get(), 0);
    anim.SetSound("SND_AXE", 1, -1);
    anim.playing = true;
    anim.Update(25); // frame 0 -> 2 steps over frame 1
    EXPECT_EQ(sounds.sounds->log, gametest::Calls{"Play 5#0 once auto"});
    anim.Update(5); // still frame 2
    EXPECT_EQ(sounds.sounds->log.size(), 1u);
}

TEST(MultiAnimFrames, ZeroTimingsNeitherCrashNorDivideAndNoImageStandsStill)
{
    std::unique_ptr<Kit::Image> image(Strip(3, 0, 0));
    Kit::AnimObject anim;
    anim.SetImage(image.get(), 0);
    anim.playing = true;
    anim.Update(10); // cycle and delay of 0 count as 1: (1 mod 1) / 1 = 0
    EXPECT_EQ(anim.frame, 0);

    Kit::AnimObject bare;
    bare.playing = true;
    bare.Update(100);
    EXPECT_EQ(bare.ticks, 0);
    EXPECT_EQ(bare.frame, 0);

    // A part animation whose parts have neither image nor a usable timing.
    Kit::MultiAnimObject multi;
    multi.parts.push_back(Kit::AnimPartDesc("", -1, -1));
    multi.parts[0].startDelayMin = multi.parts[0].startDelayMax = -1;
    multi.Start();
    for (int i = 0; i < 10; ++i)
        multi.Update(10);
    EXPECT_EQ(multi.partIndex, 0);
}

TEST(MultiAnimObject, AStillPartShowsItsFrameForItsDelayThenTheNextAndTheFirstFollowsTheLast)
{
    std::unique_ptr<Kit::Image> image(Strip(2, -1, 0));
    Kit::MultiAnimObject multi;
    Kit::AnimPartDesc first(image.get(), -1, -1);
    first.still = true;
    first.startFrame = 0;
    first.startDelayMin = first.startDelayMax = 120;
    Kit::AnimPartDesc second = first;
    second.startFrame = 1;
    second.startDelayMin = second.startDelayMax = 100;
    multi.parts = {first, second};
    multi.Start();
    ASSERT_TRUE(multi.visible && multi.running);

    for (int i = 0; i < 12; ++i) // 120 ms counted
        multi.Update(10);
    EXPECT_EQ(multi.partIndex, 0);
    EXPECT_EQ(multi.GetFrame(), 0);
    multi.Update(10); // the delay is reached: the next part starts
    EXPECT_EQ(multi.partIndex, 1);
    EXPECT_EQ(multi.GetFrame(), 1);
    for (int i = 0; i < 10; ++i)
        multi.Update(10);
    EXPECT_EQ(multi.partIndex, 1);
    multi.Update(10);
    EXPECT_EQ(multi.partIndex, 0) << "the first part follows the last while looping";
    EXPECT_EQ(multi.GetFrame(), 0);

    multi.loop = false;
    for (int i = 0; i < 13; ++i)
        multi.Update(10);
    EXPECT_EQ(multi.partIndex, 1);
    for (int i = 0; i < 11; ++i)
        multi.Update(10);
    EXPECT_FALSE(multi.running) << "without looping the last part ends the animation";
}

TEST(MultiAnimObject, APausePartDrawsItsDelayFrom100To150AndARandomFirstFrameFromTheImage)
{
    std::unique_ptr<Kit::Image> image(Strip(5, -1, 0));
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1234u}) {
        SeedRandom(seed);
        const int32_t frame = RandomInt(0, 4);
        const int32_t wait = RandomInt(100, 150);
        SeedRandom(seed);
        Kit::MultiAnimObject multi;
        Kit::AnimPartDesc part;
        part.image = image.get();
        part.randomStartFrame = true;
        part.still = true;
        multi.parts = {part};
        multi.Start();
        EXPECT_EQ(multi.GetFrame(), frame) << seed;
        EXPECT_EQ(multi.startDelay, wait) << seed;
        EXPECT_GE(wait, 100);
        EXPECT_LE(wait, 150);
    }
}

} // namespace
