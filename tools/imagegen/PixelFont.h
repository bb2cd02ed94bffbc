// A small 5 x 7 pixel font of our own for the labels of placeholder pictures: capitals, digits and
// a little punctuation (small letters are drawn as capitals).
#pragma once

#include <cstdint>

namespace imagegen {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// The glyph's rows from the top, bit 4 the leftmost column; null for a character it lacks.
const uint8_t* FindGlyph(char c);

} // namespace imagegen
