// One queued glyph draw of image-font text, the program-wide pool of them and the lock that
// guards the pool while a string is drawn.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/CriticalSection.h"
#include "duzeze/appframework/core/Rect.h"

#include <cstdint>

namespace Kit {

class Image;

class FontRenderCommand
{
public:
    // Null: nothing is drawn.
    Image* mImage = nullptr;
    int32_t mDest[2] = {0, 0};
    // A draw mode, or -1 to keep the Graphics' own.
    int32_t mDrawMode = -1;
    Rect mSrc;
    Color mColor = Color(0, 0, 0, 255);
    FontRenderCommand* mNext = nullptr;
};

inline constexpr int32_t kFontRenderPoolSize = 4096;
inline constexpr int32_t kFontRenderBuckets = 256;

// Reused from index 0 by every image-font draw, under gFontDrawLock.
extern FontRenderCommand gFontRenderPool[kFontRenderPoolSize];
// Held by image-font drawing for its whole run.
extern CriticalSection gFontDrawLock;

} // namespace Kit
