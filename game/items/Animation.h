// A decorative animation on the board (smoke over a hut, fish jumping in the water): an item that
// only plays pictures. Between its animations it shows a still base picture, or nothing for a
// random pause; then it plays one of its animations, picked at random, a given number of times,
// with a sound in the first run. The fish manager drives the fish one jump at a time through the
// running and single-shot flags.
#pragma once

#include "game/AnimObject.h"
#include "game/items/LevelItem.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class Animation : public LevelItem, public IAnimObjectListener
{
public:
    // The most animations an item has ("image2" to "image9").
    static constexpr int32_t kMaxAnimations = 8;

    Animation();
    ~Animation() override;

    // Reads the base count, the animations, the pause range and the tooltip switch, and starts the
    // first cycle.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // While running: the frames advance, and a pause counts toward its length.
    void Update(int32_t elapsedMs) override;
    // The current picture's frame; nothing while pausing.
    void Draw(Graphics& g) override;
    // The level item's tooltip, or an empty one when the tip is switched off.
    TooltipText GetTooltip(bool clicked) override;
    // The animation object reached its last frame: the next cycle.
    void OnAnimationEnd();
    void OnAnimationCycleEnd(Image* image) override;

    // A pause length from the range, or 0 without a full range.
    int32_t DrawPauseLength() const;
    // Plays the current image from its first frame, centred on its cel, with the sound at its frames.
    void Play(const std::string& sound, int32_t firstFrame, int32_t secondFrame);
    // Decides what comes after the picture that just ended (or the pause that just passed).
    void NextCycle();

    // The number of animations read.
    size_t AnimationCount() const { return animationImages.size(); }

    SharedPtr<AnimObject> animation;
    std::vector<Image*> animationImages;
    std::vector<std::string> animationSounds;
    std::vector<std::pair<int32_t, int32_t>> soundFrames;
    std::vector<int32_t> repeatCounts;
    Image* currentImage = nullptr; // null while pausing
    int32_t cycleCount = 0;
    int32_t cycleTarget = 0;
    int32_t baseCount = 0;
    int32_t pauseMin = 0;
    int32_t pauseMax = 0;
    int32_t pauseLength = 0;
    int32_t pauseTime = 0;
    bool showTip = true;
    bool running = true;
    bool singleShot = false;

private:
    // Starts animation k (its image, repeats and sound) and draws the next pause.
    void StartAnimation(size_t k, bool drawPause);
};

} // namespace Kit
