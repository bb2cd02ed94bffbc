// System fonts for text the program draws without a bitmap font: a face chosen by name and style,
// its metrics and advances, and grey-scale coverage rendering into 32-bit pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// What a program asks for: a face name and a character height in pixels.
struct FontRequest
{
    std::string face;
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct FontMetrics
{
    int ascent = 0;
    int descent = 0;
    // Ascent plus descent: the height of one line cell.
    int height = 0;
};

struct ClipBox
{
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
};

// The coverage of one glyph, rows from the top; (left, top) places its top-left relative to the
// pen on the baseline (top counts upward).
struct GlyphCoverage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

class SystemFont
{
public:
    virtual ~SystemFont() = default;

    virtual const FontRequest& GetRequest() const = 0;
    virtual FontMetrics GetMetrics() const = 0;
    // The file of the face in use (the requested face mapped to an installed one).
    virtual std::string GetFaceFile() const = 0;
    // The advance of the whole text; every character counts (no prefix processing).
    virtual int MeasureText(const std::wstring& text) = 0;
    // Draws the text with the top-left of its line cell at (x, y) into 0x??RRGGBB pixels (pitch in
    // pixels): each pixel moves toward rgb by the glyph's coverage; the top byte is left as it is.
    // Only pixels inside the clip box (and the buffer) change.
    // The grey-scale coverage of one character, as DrawText would lay it down.
    virtual GlyphCoverage RenderGlyph(wchar_t ch) = 0;
    virtual void DrawText(uint32_t* pixels, int width, int height, int pitch, int x, int y,
                          const std::wstring& text, uint32_t rgb, const ClipBox& clip) = 0;
};

// Makes system fonts. An unknown face falls back to the default sans face; a font is always made.
class FontEngine
{
public:
    virtual ~FontEngine() = default;
    virtual std::unique_ptr<SystemFont> CreateFont(const FontRequest& request) = 0;
};

// The engine of the selected backend (made on first use, lives until exit).
FontEngine& GetFontEngine();

// round(value * numerator / denominator), halves away from zero; -1 when denominator is 0.
int MulDiv(int value, int numerator, int denominator);

} // namespace plat
