// One layer of an image font prepared for the font's point size and scale: the image to draw
// glyphs from (the layer's own or a scaled copy) and the glyph rectangles in it.
#pragma once

#include "duzeze/appframework/core/Rect.h"

#include <array>
#include <memory>

namespace Kit {

class FontLayerRecord;
class Image;
class MemoryImage;

class ActiveFontLayer
{
public:
    ActiveFontLayer() = default;
    // An owned image is duplicated, so each copy owns its own.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    FontLayerRecord* mBaseFontLayer = nullptr;
    // Not owned unless mOwnsImage.
    Image* mScaledImage = nullptr;
    bool mOwnsImage = false;
    std::array<Rect, 256> mScaledCharImageRects{};
};

} // namespace Kit
