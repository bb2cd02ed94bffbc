// The fill routines of the software triangle rasteriser: their records, their table and the dispatcher.
#pragma once

#include <cstdint>

namespace Kit {

// One triangle corner as a fill routine receives it. Everything is 16.16 fixed point: x and y in
// destination pixels (pixel centres at whole values), the four colour channels as 0-255 shifted left
// 16, and u and v in texels. A routine reads only the fields its flags use.
struct FixedTriangleVertex
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t alpha = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The texture of a textured fill: width x height texels 0xAARRGGBB, row after row with no gap.
// A read whose index is not below the texel count gives 0.
struct TriangleTextureInfo
{
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t pixelCount = 0;
};

// The draw colour as the fill routines receive it, each channel 0-255.
struct TriangleFillColor
{
    int32_t alpha = 255;
    int32_t red = 255;
    int32_t green = 255;
    int32_t blue = 255;
};

// One member of the fill family. Arguments: three vertex records (any order), the first byte of
// destination row 0, the destination pitch in bytes, the texture and the colour. A member writes
// destination pixels of its triangle only and leaves every record it is given unchanged.
using FillTriangleVariant = void (*)(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                                     const TriangleTextureInfo* texture, const TriangleFillColor* color);

// Flag bits of a table index.
enum TriangleFillFlag : int
{
    kFillLinear = 1,        // L: bilinear texture sampling
    kFillColored = 2,       // G: the draw colour is not opaque white
    kFillVertexColors = 4,  // M: colours interpolated from the vertices
    kFillTextureAlpha = 8,  // A: the texture's own alpha counts
    kFillTextured = 16,     // T: textured
    kFillAdditive = 128,    // D: the source is added to the destination (saturating) instead of blended
};

// Index = D 128 + layout code x 32 + T 16 + A 8 + M 4 + G 2 + L 1; layout code 0 for 0x8888 (and any
// tag that names no other layout), 1 for 0x888, 2 for 0x565, 3 for 0x555. The additive members (D)
// add the modulated source times its alpha / 255 to each colour channel, saturating at 255, and keep
// the destination's alpha. Empty until InitTriangleFillTable runs; read only afterwards.
inline constexpr int kTriangleFillTableSize = 256;
extern FillTriangleVariant TriangleFillTable[kTriangleFillTableSize];

// Writes all entries. Called once while the application object is constructed; calling it again
// writes the same values.
void InitTriangleFillTable();

// Which form the members that have a vector row use for their spans: at 2 the AVX2 rows (the textured
// members with texture alpha and no colour on 0x8888 and 0x888, see BlendTexturedRows.h), below 2
// their per-pixel walk; every form writes the same pixels. Starts at the processor's best and is
// clamped to it; the graphics layer's vector level sets it along.
void SetTriangleFillVectorLevel(int level);

// The layout code of a pixel format tag (0 for 0x8888 and every unknown tag).
int TriangleFillLayoutCode(int32_t tag);

// Picks the table entry for the flags and the tag and calls it; an empty entry draws nothing.
// A flag counts as set when it is non-zero.
void DispatchTriangleFill(bool textured, bool textureAlpha, bool vertexColors, bool colorNotWhite,
                          const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                          const TriangleTextureInfo* texture, const TriangleFillColor* color, int32_t tag,
                          bool linear, bool additive = false);

// The largest whole 16.16 value not above x: x with its 16 fraction bits cleared.
constexpr int32_t FixedFloor16(int32_t x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(x) & 0xFFFF0000u);
}

} // namespace Kit
