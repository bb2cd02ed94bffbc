// One character of one image-font layer: glyph rectangle, offset, kerning, width and draw order.
#pragma once

#include "duzeze/appframework/core/Point.h"
#include "duzeze/appframework/core/Rect.h"

#include <array>
#include <cstdint>

namespace Kit {

class FontCharData
{
public:
    // The glyph in the layer image.
    Rect mImageRect;
    // Added to the glyph's drawing position.
    Point mOffset;
    // Entry k: extra advance after this character when character k follows it.
    std::array<int8_t, 256> mKerningOffsets{};
    // Advance in pixels.
    int32_t mWidth = 0;
    // Added to the layer's base order.
    int32_t mOrder = 0;
};

} // namespace Kit
