// A frame animation of one sequence of cels of a grid image, in 10 ms ticks, with an optional
// pause on one frame, a sound at up to two frames and a listener told at the end of each cycle.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

class Graphics;
class Image;

class IAnimObjectListener
{
public:
    virtual ~IAnimObjectListener() = default;
    virtual void OnAnimationCycleEnd(Image* image) = 0;
};

namespace detail {

// The timing values of an image: total ticks of a cycle, ticks per frame, frames per sequence and
// the frame count of one sequence (0 without an image).
struct AnimTiming
{
    int32_t cycleTicks = 1;
    int32_t ticksPerFrame = 1;
    int32_t framesPerSequence = 1;
    int32_t frameCount = 0;
};
AnimTiming TimingOf(const Image* image);

// One step of the frame clock: the ticks, remainder and elapsed time advance by dt and the frame
// follows the ticks. A cycle, frame delay or frame count of 0 counts as 1.
int32_t AdvanceFrame(int32_t dt, int32_t& ticks, int32_t& remainder, int32_t& elapsed, const AnimTiming& timing);

// True when the step from previous to frame reached or stepped over the marked frame.
bool ReachedFrame(int32_t previous, int32_t frame, int32_t marked);

// Draws cel (frameCount * sequence + frame) of the image with its centre at (x, y).
void DrawAnimCel(Graphics* g, Image* image, int32_t frameCount, int32_t sequence, int32_t frame, float x, float y);

} // namespace detail

class AnimObject
{
public:
    AnimObject();
    virtual ~AnimObject();

    // Stops and clears the times, image, frames and the hold; the sound is forgotten.
    void Reset();
    // Reset, then the image and the sequence; the timing comes from the image's animation record.
    void SetImage(Image* image, int32_t sequence);
    void SetSound(const std::string& soundName, int32_t frame1, int32_t frame2);
    virtual void Update(int32_t ms);
    virtual void Draw(Graphics* g);

    bool playing = false;
    int32_t elapsed = 0;
    int32_t ticks = 0;
    int32_t sequence = 0;
    int32_t remainder = 0;
    Image* image = nullptr;
    int32_t cycleTicks = 1;
    int32_t ticksPerFrame = 1;
    int32_t framesPerSequence = 1;
    int32_t frame = 0;
    int32_t previousFrame = 0;
    int32_t frameCount = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::string soundName;
    int32_t soundFrame1 = -1;
    int32_t soundFrame2 = -1;
    IAnimObjectListener* listener = nullptr;
    int32_t holdFrame = 0;
    int32_t holdTime = 0;
    int32_t holdElapsed = 0;
};

} // namespace Kit
