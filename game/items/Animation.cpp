// Decorative animations.
#include "game/items/Animation.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Image.h"

#include <string>

namespace Kit {

namespace detail {
namespace {

// A sound frame read from the game values: -1 when absent.
int32_t SoundFrame(const LevelItem& item, const std::string& key)
{
    return item.HasGameValue(key) ? item.GetGameValueInt(key) : -1;
}

} // namespace
} // namespace detail

Animation::Animation() : animation(MakeShared<AnimObject>())
{
    kind = "Animation";
    animation->listener = this;
}

// The animation object is shared and may outlive this item, so its plain pointer back is cleared.
Animation::~Animation() { animation->listener = nullptr; }

void Animation::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    pauseTime = 0;
    running = true;
    singleShot = false;
    baseCount = GetGameValueInt("anim_count");

    animationImages.clear();
    animationSounds.clear();
    soundFrames.clear();
    repeatCounts.clear();
    // Reads numbers 2 to 9. The four lists grow together, one entry each per image found, so one
    // index fits them all; a new list must be filled after the check for an empty id too.
    for (int32_t n = 2; n < 2 + kMaxAnimations; ++n) {
        const std::string number = std::to_string(n);
        const std::string imageId = GetGameValue("image" + number);
        // A number without an image adds nothing; the later numbers are still read.
        if (imageId.empty()) continue;
        animationImages.push_back(LookupImage(imageId, true));
        const std::string sound = GetGameValue("sound" + number);
        animationSounds.push_back(sound);
        if (sound.empty())
            soundFrames.emplace_back(-1, -1);
        else
            soundFrames.emplace_back(detail::SoundFrame(*this, "frame" + number),
                                     detail::SoundFrame(*this, "sframe" + number));
        const std::string repeatKey = "repeat_count" + number;
        // Without a repeat count the animation plays once.
        repeatCounts.push_back(HasGameValue(repeatKey) ? GetGameValueInt(repeatKey) : 1);
    }

    pauseMin = GetGameValueInt("no_anim_time_min");
    pauseMax = GetGameValueInt("no_anim_time_max");
    // With a pause range the item shows nothing between its animations.
    if (pauseMin > 0 && pauseMax > 0) image = nullptr;

    const std::string tip = GetGameValue("show_tip");
    // A missing value leaves the tip on; of the written ones only the exact word "true" does.
    showTip = tip.empty() || tip == "true";

    animation->x = float(x + imageOffsetX);
    animation->y = float(y + imageOffsetY);
    animation->listener = this;

    cycleCount = 0;
    cycleTarget = baseCount;
    currentImage = image;
    pauseLength = DrawPauseLength();
    // With a base picture and a base count of 2, this call plays it once, its end plays it again,
    // and the next end picks an animation. Without a picture but with a pause range, this call
    // only begins the pause.
    NextCycle();
}

void Animation::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    if (!running) return;
    animation->Update(elapsedMs);
    // Tested after the animation's update: if a cycle ends within that call and a pause begins,
    // the same elapsed time already counts toward it.
    if (!currentImage) {
        pauseTime += elapsedMs;
        if (pauseTime >= pauseLength) NextCycle();
    }
}

void Animation::Draw(Graphics& g)
{
    if (currentImage) animation->Draw(&g);
}

TooltipText Animation::GetTooltip(bool clicked)
{
    if (showTip) return LevelItem::GetTooltip(clicked);
    return TooltipText();
}

void Animation::OnAnimationEnd() { NextCycle(); }

void Animation::OnAnimationCycleEnd(Image* /*image*/) { OnAnimationEnd(); }

int32_t Animation::DrawPauseLength() const
{
    // Both ends must be positive, so a range of 0 to 500 means no pause at all.
    if (pauseMin <= 0 || pauseMax <= 0) return 0;
    // A range written the wrong way round pauses for its lower end rather than for a wrapped draw.
    if (pauseMax < pauseMin) return pauseMin;
    return RandomInt(pauseMin, pauseMax);
}

void Animation::Play(const std::string& sound, int32_t firstFrame, int32_t secondFrame)
{
    animation->Reset();
    animation->SetImage(currentImage, 0);
    const int32_t celWidth = currentImage ? currentImage->GetCelWidth() : 0;
    const int32_t celHeight = currentImage ? currentImage->GetCelHeight() : 0;
    // The object is placed by the centre of its cel: an item at 100, 200 without offsets and with
    // a 64 by 48 cel gives 132, 224. Without an image the half sizes are zero.
    animation->x = float(x + imageOffsetX + celWidth / 2);
    animation->y = float(y + imageOffsetY + celHeight / 2);
    animation->SetSound(sound, firstFrame, secondFrame);
    animation->playing = true;
}

void Animation::StartAnimation(size_t k, bool drawPause)
{
    currentImage = animationImages[k];
    cycleTarget = repeatCounts[k];
    // The run started here already counts as the first. A repeat count of 3 leaves two silent runs
    // to NextCycle, and a count of 0 still plays once.
    cycleCount = 1;
    if (drawPause) pauseLength = DrawPauseLength();
    Play(animationSounds[k], soundFrames[k].first, soundFrames[k].second);
}

// Acts on what has just ended: the base picture, an animation or a pause. The current image tells
// them apart, being the base image, another image or null.
void Animation::NextCycle()
{
    const size_t count = animationImages.size();
    // Must be worked out before the time is cleared, or a pause of any positive length would never
    // end.
    const bool pauseDone = pauseTime >= pauseLength;
    pauseTime = 0;

    if (currentImage && currentImage == image) {
        // The base picture.
        if (cycleCount < cycleTarget) {
            ++cycleCount;
            Play("", -1, -1);
            return;
        }
        cycleCount = 0;
        // No new pause length is needed here, because a base picture is shown between the
        // animations instead.
        if (count > 0)
            StartAnimation(size_t(RandomInt(0, int32_t(count) - 1)), false);
        else
            Play("", -1, -1);
        return;
    }

    if (currentImage) {
        // An animation: its sound plays in the first run only.
        if (cycleCount < cycleTarget) {
            ++cycleCount;
            Play("", -1, -1);
            return;
        }
        // Stops further updates after this animation, while the code below still sets up the base
        // picture or the pause. Setting the flag again resumes from there.
        if (singleShot) running = false;
        currentImage = image;
        // The base picture's first run starts right here, so it shows once after an animation even
        // when its base count is 0.
        cycleCount = 1;
        cycleTarget = baseCount;
        if (image)
            Play("", -1, -1);
        else
            NextCycle();
        return;
    }

    // Pausing.
    if (pauseDone) {
        if (count > 0) {
            cycleCount = 0;
            // The length of the following pause is drawn now, as the animation starts, and is used
            // once its repeats are over.
            StartAnimation(size_t(RandomInt(0, int32_t(count) - 1)), true);
        }
        return;
    }
    animation->playing = false;
    cycleCount = 0;
    cycleTarget = baseCount;
}

} // namespace Kit
