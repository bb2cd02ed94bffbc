// The size of a block of text as the game's boxes measure it: the widest line, and the height of
// the text wrapped a little wider than that line, so that no line wraps again.
#pragma once

#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <cstdint>
#include <string>

namespace Kit {

// Width and height of `text` in `font` wrapped at its widest line plus `slack`; 0 x 0 without a font.
inline void MeasureTextBlock(Font* font, const std::wstring& text, int32_t slack, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!font) return;
    width = font->MeasureWidestLine(text);
    Graphics measure(nullptr);
    measure.SetFont(font);
    height = measure.MeasureWrappedHeight(width + slack, text, -1);
}

} // namespace Kit
