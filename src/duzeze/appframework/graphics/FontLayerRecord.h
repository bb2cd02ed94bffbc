// One layer of an image font as its descriptor defines it: glyph image and rectangles, tags,
// point range, colours, metrics and draw order.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/graphics/FontCharData.h"
#include "duzeze/appframework/graphics/ImageRef.h"

#include <array>
#include <string>
#include <vector>

namespace Kit {

class FontData;

class FontLayerRecord
{
public:
    explicit FontLayerRecord(FontData* owner) : mFontData(owner) {}

    FontData* mFontData;
    // Upper case.
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    std::array<FontCharData, 256> mCharData{};
    Color mColorMult = Color::White;
    Color mColorAdd = Color(0, 0, 0, 0);
    // The glyph image: shared through the application, or a strip image the font only points at.
    ImageRef mImage;
    // A draw mode, or -1 to keep the Graphics' own.
    int32_t mDrawMode = -1;
    Point mOffset;
    // Extra advance between two characters.
    int32_t mSpacing = 0;
    int32_t mMinPointSize = -1;
    // -1: no maximum.
    int32_t mMaxPointSize = -1;
    // The size the glyphs were drawn at; 0: the layer has no size of its own.
    int32_t mPointSize = 0;
    int32_t mAscent = 0;
    int32_t mAscentPadding = 0;
    // 0: the default height is used.
    int32_t mHeight = 0;
    // The tallest glyph of the image map.
    int32_t mDefaultHeight = 0;
    int32_t mLineSpacingOffset = 0;
    int32_t mBaseOrder = 0;
};

} // namespace Kit
