// The state of a drawing context: destination, translation, scale, clip, colour, mode, font, flags.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/core/Rect.h"

namespace Kit {

class Font;
class Image;

class GraphicsState
{
public:
    Image* mDestImage = nullptr; // not owned
    float mTransX = 0.0f;
    float mTransY = 0.0f;
    // Honoured only by the whole-image and source-rectangle draws.
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    // The destination point that scaling keeps fixed.
    float mScaleOrigX = 0.0f;
    float mScaleOrigY = 0.0f;
    // In destination pixels, already translated.
    Rect mClipRect;
    Color mColor;
    Font* mFont = nullptr; // not owned
    DrawMode mDrawMode = DRAWMODE_NORMAL;
    bool mColorizeImages = false;
    bool mFastStretch = false;
    bool mWriteColoredString = true;
    bool mLinearBlend = false;

    void CopyFrom(const GraphicsState& other) { *this = other; }
};

} // namespace Kit
