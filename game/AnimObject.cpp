// Frame animations.
#include "game/AnimObject.h"

#include "game/NPlayer.h"

#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/ImageAnimInfo.h"

#include <algorithm>

namespace Kit {
namespace detail {

AnimTiming TimingOf(const Image* image)
{
    AnimTiming timing;
    // A null image keeps the defaults: a frame count of 0, with the other values at 1.
    if (!image)
        return timing;
    // Without an animation record the whole grid is one sequence, so 2 rows of 5 columns give 10
    // frames.
    timing.frameCount = image->mNumRows * image->mNumCols;
    if (const ImageAnimInfo* info = image->mAnimInfo) {
        timing.cycleTicks = info->mTotalAnimTime;
        timing.ticksPerFrame = info->mFrameDelay;
        timing.framesPerSequence = info->mFramesPerSequence;
        if (timing.framesPerSequence != 0)
            timing.frameCount = timing.framesPerSequence;
    }
    return timing;
}

int32_t AdvanceFrame(int32_t dt, int32_t& ticks, int32_t& remainder, int32_t& elapsed, const AnimTiming& timing)
{
    // Milliseconds short of a full tick are carried over, so short updates lose no time: a
    // remainder of 7 plus a dt of 16 makes 23, which adds 2 ticks and leaves 3.
    const int32_t t = remainder + dt;
    ticks += t / 10;
    remainder = t - 10 * (t / 10);
    elapsed += dt;
    const int32_t cycle = timing.cycleTicks != 0 ? timing.cycleTicks : 1;
    const int32_t perFrame = timing.ticksPerFrame != 0 ? timing.ticksPerFrame : 1;
    const int32_t count = timing.frameCount != 0 ? timing.frameCount : 1;
    // The ticks themselves keep growing and are wrapped only here. With 37 ticks, a cycle of 20, 5
    // ticks per frame and 4 frames, 37 % 20 is 17 and 17 / 5 gives frame 3.
    return ((ticks % cycle) / perFrame) % count;
}

bool ReachedFrame(int32_t previous, int32_t frame, int32_t marked)
{
    // The second test covers forward steps only; after a wrap to a lower frame, just landing on
    // the mark counts. A mark of -1 never matches, as frames start at 0.
    return frame == marked || (previous < marked && marked < frame);
}

void DrawAnimCel(Graphics* g, Image* image, int32_t frameCount, int32_t sequence, int32_t frame, float x, float y)
{
    if (!image)
        return;
    const int32_t rows = std::max(1, image->mNumRows);
    const int32_t columns = std::max(1, image->mNumCols);
    // Sequences lie one after another in the grid: 4 frames, sequence 2 and frame 1 give cel 9. In
    // a grid of 3 rows and 4 columns that is row 2, column 1 when row-major, otherwise row 0,
    // column 3.
    const int32_t cel = frameCount * sequence + frame;
    int32_t row, column;
    if (image->mRowMajor) {
        row = cel / columns;
        column = cel % columns;
    } else {
        row = cel % rows;
        column = cel / rows;
    }
    Transform2D identity;
    g->DrawImageCelTransformed(image, identity, row, column, x, y);
}

} // namespace detail

AnimObject::AnimObject() { Reset(); }

AnimObject::~AnimObject() = default;

// The position and the listener are kept, so they survive a change of image.
void AnimObject::Reset()
{
    playing = false;
    elapsed = ticks = sequence = remainder = 0;
    image = nullptr;
    cycleTicks = ticksPerFrame = framesPerSequence = 1;
    frame = previousFrame = frameCount = 0;
    soundName.clear();
    soundFrame1 = soundFrame2 = -1;
    holdFrame = holdTime = holdElapsed = 0;
}

void AnimObject::SetImage(Image* newImage, int32_t newSequence)
{
    // This also clears the sound, the hold and the playing flag, so callers must set those after
    // SetImage.
    Reset();
    image = newImage;
    sequence = newSequence;
    const detail::AnimTiming timing = detail::TimingOf(image);
    cycleTicks = timing.cycleTicks;
    ticksPerFrame = timing.ticksPerFrame;
    framesPerSequence = timing.framesPerSequence;
    frameCount = timing.frameCount;
}

void AnimObject::SetSound(const std::string& name, int32_t frame1, int32_t frame2)
{
    soundName = name;
    soundFrame1 = frame1;
    soundFrame2 = frame2;
}

void AnimObject::Update(int32_t ms)
{
    // Without an image there is nothing to count frames of.
    if (!playing || !image)
        return;
    // The ticks stand still during a hold, so the animation later resumes from the same point. The
    // update that completes the hold still returns here.
    if (holdTime > 0 && holdElapsed < holdTime) {
        holdElapsed += ms;
        return;
    }
    previousFrame = frame;
    frame = detail::AdvanceFrame(ms, ticks, remainder, elapsed,
                                 detail::AnimTiming{cycleTicks, ticksPerFrame, framesPerSequence, frameCount});
    // Requiring a different previous frame lets the animation leave the held frame once the pause
    // is over. Frame 0 needs its own test because a wrap such as 7 to 1 jumps past it unseen by
    // ReachedFrame.
    if (previousFrame != holdFrame && holdTime > 0 &&
        (detail::ReachedFrame(previousFrame, frame, holdFrame) ||
         (holdFrame == 0 && frame > 0 && previousFrame > frame))) {
        frame = previousFrame = holdFrame;
        holdElapsed = 0;
    }
    if (frame == previousFrame)
        return;
    // Both marks share one condition, so a step that crosses the two plays the sound once.
    if (!soundName.empty() && (detail::ReachedFrame(previousFrame, frame, soundFrame1) ||
                               detail::ReachedFrame(previousFrame, frame, soundFrame2)))
        NPlayer::Instance()->PlaySound(soundName);
    if (listener && (frame + 1 == frameCount || frame < previousFrame))
        listener->OnAnimationCycleEnd(image);
}

void AnimObject::Draw(Graphics* g) { detail::DrawAnimCel(g, image, frameCount, sequence, frame, x, y); }

} // namespace Kit
