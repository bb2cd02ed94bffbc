// The bar over a wild animal: a frame and a fill growing from the left or from the bottom.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit {

class Graphics;
class Image;

class SimpleProgressBar
{
public:
    SimpleProgressBar() = default;
    virtual ~SimpleProgressBar() = default;

    // Stores the images; the fill is a copy of cel 1 of the fill source.
    void Setup(Image* strip, Image* fillSourceImage);
    // Nothing at progress 0 or less; else the frame cel centred at (x, y) and the fill.
    void Draw(Graphics& g, int32_t x, int32_t y);
    void DrawFill(Graphics& g, float x, float y);

    SharedPtr<MemoryImage> fillImage;
    Image* stripImage = nullptr; // owned by the resource manager
    int32_t frameCel = 0;
    Image* fillSource = nullptr;
    int32_t fillCel = 1;
    bool vertical = false;
    float progress = 0.0f;
};

} // namespace Kit
