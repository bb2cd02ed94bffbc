// Multi-part animations.
#include "game/MultiAnimObject.h"

#include "game/AnimObject.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/core/Random.h"

namespace Kit {

AnimPartDesc::AnimPartDesc(Image* partImage, int32_t sound1, int32_t sound2)
    : partKind(1), image(partImage), startDelayMin(-1), startDelayMax(-1), startFrame(0), soundFrame1(sound1),
      soundFrame2(sound2)
{
}

AnimPartDesc::AnimPartDesc(const std::string& /*name*/, int32_t sound1, int32_t sound2)
    : soundFrame1(sound1), soundFrame2(sound2)
{
}

// Position, loop flag and name survive. The part list does not, so parts have to be added after
// this call.
void AnimPart::Reset()
{
    current = AnimPartDesc();
    current.startDelayMin = current.startDelayMax = -1;
    visible = running = false;
    elapsed = ticks = remainder = 0;
    cycleTicks = ticksPerFrame = framesPerSequence = 1;
    previousFrame = frameCount = 0;
    startDelay = -1;
    startDelayElapsed = holdElapsed = 0;
    partIndex = 0;
    parts.clear();
}

void AnimPart::Restart(const AnimPartDesc& part)
{
    // A copy: the frame changes made while playing leave the entry in the list untouched for the
    // next round.
    current = part;
    elapsed = ticks = remainder = 0;
    holdElapsed = startDelayElapsed = 0;
    previousFrame = 0;
    const detail::AnimTiming timing = detail::TimingOf(current.image);
    cycleTicks = timing.cycleTicks;
    ticksPerFrame = timing.ticksPerFrame;
    framesPerSequence = timing.framesPerSequence;
    frameCount = timing.frameCount;
    if (current.randomStartFrame && frameCount > 0)
        current.startFrame = RandomInt(0, frameCount - 1);
    // A negative minimum means no delay limit. 100 and 150 draw a time between them; a minimum at
    // or above the maximum, such as 150 and 100, is used as it stands.
    if (current.startDelayMin < 0)
        startDelay = -1;
    else if (current.startDelayMin >= current.startDelayMax)
        startDelay = current.startDelayMin;
    else
        startDelay = RandomInt(current.startDelayMin, current.startDelayMax);
}

MultiAnimObject::MultiAnimObject() { Reset(); }

MultiAnimObject::~MultiAnimObject() = default;

void MultiAnimObject::Start()
{
    running = true;
    // While the object is already visible, Start only sets it running again and keeps the current
    // part and frame.
    if (!visible && !parts.empty()) {
        visible = true;
        if (partIndex < 0 || partIndex >= int32_t(parts.size()))
            partIndex = 0;
        Restart(parts[size_t(partIndex)]);
    }
}

void MultiAnimObject::Update(int32_t ms)
{
    if (!running || !visible)
        return;
    // The hold comes before anything else in the part, and the update that completes it still
    // shows the held frame: with a hold of 100 and steps of 40 ms, the fourth update is the first
    // to go on.
    if (holdElapsed < current.holdTime) {
        holdElapsed += ms;
        return;
    }
    if (current.still) {
        // With a negative start delay this test never passes, so the part stays.
        if (startDelay >= 0 && startDelayElapsed >= startDelay)
            NextPart();
        else
            startDelayElapsed += ms;
        return;
    }
    // A playing part without an image has no frames to count.
    if (!current.image)
        return;
    previousFrame = current.startFrame;
    const int32_t frame = detail::AdvanceFrame(
        ms, ticks, remainder, elapsed, detail::AnimTiming{cycleTicks, ticksPerFrame, framesPerSequence, frameCount});
    current.startFrame = frame;
    // The sound is handled before NextPart, which replaces the current part and its sound name.
    if (frame != previousFrame && !current.soundName.empty() &&
        (detail::ReachedFrame(previousFrame, frame, current.soundFrame1) ||
         detail::ReachedFrame(previousFrame, frame, current.soundFrame2)))
        NPlayer::Instance()->PlaySound(current.soundName);
    // The part ends on reaching its last frame, or on a wrap when a step jumped past it: with 8
    // frames, 6 to 7 and 6 to 1 both end it. A one-frame image never changes frame, so it does not
    // end this way.
    if (frame != previousFrame && (frame + 1 == frameCount || frame < previousFrame))
        NextPart();
}

void MultiAnimObject::NextPart()
{
    ++partIndex;
    if (partIndex >= int32_t(parts.size())) {
        if (!loop) {
            // The last part stays current and visible, so its final frame is still drawn.
            running = false;
            return;
        }
        partIndex = 0;
    }
    // Looping with no parts gets here with index 0, which would read past the empty list.
    if (parts.empty())
        return;
    Restart(parts[size_t(partIndex)]);
}

void MultiAnimObject::Draw(Graphics* g)
{
    if (!visible || !current.image)
        return;
    detail::DrawAnimCel(g, current.image, frameCount, current.sequence, current.startFrame, x, y);
}

} // namespace Kit
