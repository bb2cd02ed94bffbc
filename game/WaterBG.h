// A background image with animated water: a grey mask (white on water) splits it into a layer
// under the water texture and caustics and a layer over them.
#pragma once

#include "duzeze/appframework/core/Rect.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <vector>

namespace Kit {

class Graphics;
class Image;
class MemoryImage;

class WaterBG
{
public:
    static constexpr int32_t kCausticFrameCount = 32;
    static constexpr int32_t kBoardBottom = 714;

    WaterBG() = default;
    virtual ~WaterBG();
    WaterBG(const WaterBG&) = delete;
    WaterBG& operator=(const WaterBG&) = delete;

    // Prepares the water for a background (null leaves nothing to draw) and an optional mask. A
    // mask narrower than the background is doubled in both directions; one whose size then
    // differs from the background's is stretched to it. With caustics the 32 frames
    // "IMAGE_MAP_CAUSTIC_%d" must exist; "IMG_SH_WATER" must exist.
    void Init(Image* background, Image* maskImage, bool caustics);
    // Scrolls the texture 30 pixels per second toward 0 and moves the caustics on at 16 frames
    // per second.
    void Update(int32_t elapsedMs);
    // The under layer, the caustics and the texture when switched on, and the over layer; without
    // a mask the background alone. Where the over layer is opaque it hides what lies under it, so
    // the layers under it are drawn only outside those parts.
    void Draw(Graphics* g);

    // The colour image's pixels with the mask's blue as alpha (complemented when inverted).
    static SharedPtr<MemoryImage> CombineWithMask(Image* colour, MemoryImage* maskImage, bool inverted);

    SharedPtr<MemoryImage> baseCopy;
    Image* waterTile = nullptr; // owned by the resource manager
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    Image* causticFrames[kCausticFrameCount] = {}; // owned by the resource manager
    float frameTime = 0.0f;
    int32_t causticWidth = 0;
    int32_t causticHeight = 0;
    int32_t top = 0;
    float scrollX = 0.0f;
    SharedPtr<MemoryImage> mask;
    SharedPtr<MemoryImage> underLayer;
    SharedPtr<MemoryImage> overLayer;
    bool causticsOn = true;
    bool textureOn = true;
    int32_t causticAlpha = 48;
    int32_t textureAlpha = 25;

private:
    // The bands of rows of the over layer (its own coordinates) that hold its translucent and clear
    // pixels, each from the leftmost to the rightmost of them.
    void FindWaterBands();
    // Disjoint areas that cover everything the over layer's opaque pixels do not hide: its water
    // bands where it is drawn, and all outside it.
    std::vector<Rect> VisibleAreas();
    void DrawCaustics(Graphics* g, const Rect& area);
    void DrawTexture(Graphics* g, const Rect& area);

    std::vector<Rect> waterBands;
    const MemoryImage* bandsOf = nullptr; // the over layer the bands were found for
};

} // namespace Kit
