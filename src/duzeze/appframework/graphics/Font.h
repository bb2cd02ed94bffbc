// The font interface through which every text is measured and drawn (image and system fonts).
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Rect.h"

#include <cstdint>
#include <climits>
#include <string>

namespace Kit {

class Graphics;

class Font
{
public:
    // Distance from the top of a line to the baseline.
    int32_t mAscent = 0;
    // Extra room the font asks to be left above the ascent.
    int32_t mAscentPadding = 0;
    // Height of one line box.
    int32_t mHeight = 0;
    // Added to the height to get the distance between two baselines.
    int32_t mLineSpacingOffset = 0;

    Font() = default;
    Font(const Font& other) = default;
    Font& operator=(const Font&) = delete;
    virtual ~Font() = default;

    virtual int32_t GetAscent() { return mAscent; }
    virtual int32_t GetAscentPadding() { return mAscentPadding; }
    // Height minus ascent.
    virtual int32_t GetDescent() { return Saturate(int64_t(mHeight) - mAscent); }
    virtual int32_t GetHeight() { return mHeight; }
    virtual int32_t GetLineSpacingOffset() { return mLineSpacingOffset; }
    // Distance between the baselines of two lines: height plus line spacing offset.
    virtual int32_t GetLineSpacing() { return Saturate(int64_t(mHeight) + mLineSpacingOffset); }
    // Advance of the whole string in pixels (what layout centres and wraps by).
    virtual int32_t MeasureString(const std::wstring& text);
    // Widest line of a multi-line string; 0 for fonts that do not measure lines.
    virtual int32_t MeasureWidestLine(const std::wstring& text);
    virtual int32_t MeasureChar(wchar_t ch);
    // The advance of ch when it follows prev; fonts without kerning ignore prev.
    virtual int32_t MeasureCharKerned(wchar_t ch, wchar_t prev);
    // Draws text with its left edge at x and its baseline at y, in the Graphics' own coordinates
    // (the font applies the translation), in the given colour within the clip rectangle.
    virtual void DrawText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                          const Rect& clip);
    // A new copy of this font; the caller owns it.
    virtual Font* Clone() = 0;

    // A sum of metrics kept within 32 bits (fonts made from outside data can hold any values).
    static int32_t Saturate(int64_t value)
    {
        return value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : int32_t(value));
    }
};

} // namespace Kit
