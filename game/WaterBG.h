// The water drawn under the board: the level's background, its alpha image and the caustics.
#pragma once

namespace Kit {

class Image;

class WaterBG
{
public:
    WaterBG() = default;
    virtual ~WaterBG() = default;

    // Keeps the background and its alpha image (either may be null) and whether caustic frames
    // are wanted.
    void Init(Image* background, Image* alpha, bool causticFrames)
    {
        backgroundImage = background;
        alphaImage = alpha;
        causticFramesWanted = causticFrames;
        initialised = true;
    }

    Image* backgroundImage = nullptr; // owned by the resource manager
    Image* alphaImage = nullptr;
    bool causticFramesWanted = false;
    bool causticsOn = true;
    bool scrollingOn = true;
    bool initialised = false;
};

} // namespace Kit
