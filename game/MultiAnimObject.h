// An animation made of parts played one after another, looping: each part plays the frames of an
// image or shows one frame (or nothing) for a random time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Graphics;
class Image;

// One part of a multi-part animation.
struct AnimPartDesc
{
    // A pause part: no image, shown 100 to 150 ms (owners make it still).
    AnimPartDesc() = default;
    // An image part: the image from frame 0, no start delay, the sound frames given.
    AnimPartDesc(Image* partImage, int32_t sound1, int32_t sound2);
    // The name is not kept; the two numbers are the sound frames.
    AnimPartDesc(const std::string& name, int32_t sound1, int32_t sound2);

    int32_t partKind = 0; // 1 an image part, 0 a pause
    Image* image = nullptr;
    int32_t sequence = 0;
    int32_t startDelayMin = 100; // ms; negative: shown for ever
    int32_t startDelayMax = 150;
    int32_t startFrame = -1;     // in the object's current part: the frame shown
    bool randomStartFrame = false;
    std::string soundName;
    int32_t soundFrame1 = -1;
    int32_t soundFrame2 = -1;
    int32_t holdFrame = -1;
    int32_t holdTime = 0;
    bool still = false; // shows one frame for its start delay
};

// The part holder: the current part and the part list.
class AnimPart
{
public:
    virtual ~AnimPart() = default;
    // Empties the current part and the list; stops and hides.
    void Reset();
    void SetName(const std::string& newName) { name = newName; }
    // Makes the part current and starts it: counters cleared, timing from its image, a random
    // first frame when asked, the start delay drawn.
    void Restart(const AnimPartDesc& part);

    AnimPartDesc current;
    bool visible = false;
    bool running = false;
    int32_t elapsed = 0;
    int32_t ticks = 0;
    int32_t remainder = 0;
    int32_t cycleTicks = 1;
    int32_t ticksPerFrame = 1;
    int32_t framesPerSequence = 1;
    int32_t previousFrame = 0;
    int32_t frameCount = 0;
    float x = 0.0f;
    float y = 0.0f;
    int32_t startDelay = -1;
    int32_t startDelayElapsed = 0;
    int32_t holdElapsed = 0;
    int32_t partIndex = 0;
    std::vector<AnimPartDesc> parts;
    bool loop = true;
    std::string name;
};

class MultiAnimObject : public AnimPart
{
public:
    MultiAnimObject();
    ~MultiAnimObject() override;

    // Runs; the first time (with parts) also shows it and starts the part at the index.
    void Start();
    virtual void Update(int32_t ms);
    // The current frame of the current part's image, centred on (x, y).
    virtual void Draw(Graphics* g);
    // The frame now shown (the current part's frame).
    int32_t GetFrame() const { return current.startFrame; }

private:
    void NextPart();
};

} // namespace Kit
