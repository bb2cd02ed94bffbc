// The entry of the software triangle rasteriser: a strip of float vertices clipped and filled into pixels.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/core/PixelFormatTag.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/raster/TriangleClip.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <cstdint>

namespace Kit {

// A texture as the strip drawer sees it: width x height texels 0xAARRGGBB without gaps between rows,
// and its up-to-date alpha flags (some texel of alpha 0; some texel of alpha 1 to 254).
struct TriangleTexture
{
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool hasTransparency = false;
    bool hasAlpha = false;
};

// Draws a triangle strip: vertices i, i+1, i+2 for even steps and i, i+2, i+1 for odd ones while
// i + 3 <= count, each clipped to the rectangle (clipX, clipY, clipWidth, clipHeight) less its last
// column and row, and filled as a fan through DispatchTriangleFill.
// Without a texture the triangles are filled untextured. Texture alpha is asked for when the texture
// has transparency or alpha, and always with linear sampling. A triangle with a position (or, when
// textured, a texture coordinate) that is not finite is skipped. Additive strips use the table's
// additive members.
void DrawTriangleStrip(const TriangleVertex* vertices, int count, const TriangleTexture* texture,
                       const TriangleFillColor& color, int clipX, int clipY, int clipWidth, int clipHeight,
                       void* pixels, uint32_t pitch, int32_t tag, bool linear, bool vertexColors,
                       bool additive = false);

class MemoryImage;

// The same strip with a memory image as the texture (or none): the texture's alpha flags are brought up
// to date once, and the colour is taken from the draw colour. DRAWMODE_ADDITIVE adds (channels added
// and saturated, the destination's alpha kept); every other mode blends normally.
void DrawClippedTriangles(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& color,
                          DrawMode mode, const Rect& clip, void* pixels, uint32_t pitch, PixelFormatTag tag,
                          bool linear, bool vertexColors);

// The triangles (vertices[0], [1], [2]) and (vertices[3], [4], [5]) drawn as DrawClippedTriangles
// draws them one after the other, with the same pixels, but row by row together, so that where the two
// meet on a row (the halves of a quad) they are one run: when the mode is additive, sampling is
// nearest, the texture has texels, the destination has 32-bit pixels, the draw colour's channels are
// 0-255, and the six vertices are inside the clip rectangle (less its last column and row) and share
// one colour. Returns false without drawing anything otherwise.
bool DrawClippedTrianglePair(const TriangleVertex* vertices, MemoryImage* texture, const Color& color, DrawMode mode,
                             const Rect& clip, void* pixels, uint32_t pitch, PixelFormatTag tag, bool linear);

} // namespace Kit
