// Clipping of the software rasteriser's triangles against a rectangle, in float vertices.
#pragma once

#include <cstdint>

namespace Kit {

// A vertex as callers of the rasteriser give it: destination position in pixels (centres at whole
// values), texture position as fractions of the texture's width and height, and a packed 0xAARRGGBB
// colour that reaches the fill routines only when vertex colours are asked for.
struct TriangleVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0;
};

// Vertex lists are arrays of pointers ended by a null pointer; every list here has room for this many.
inline constexpr int kClipListSize = 64;

// The vertex where the segment from b to a crosses the vertical line at x (out.x is computed like every
// other field, so it may differ from x by rounding). Colour channels are interpolated as integers.
void InterpolateVertexAtX(TriangleVertex& out, const TriangleVertex& a, const TriangleVertex& b, float x);
// The same for the horizontal line at y.
void InterpolateVertexAtY(TriangleVertex& out, const TriangleVertex& a, const TriangleVertex& b, float y);

// Keep the part of a convex polygon with x >= limit (Left), x <= limit (Right), y >= limit (Top) or
// y <= limit (Bottom). A vertex on the line is inside. New vertices come from the clip vertex pool.
// Returns the number of vertices written to out (which is then null-terminated).
int ClipPolygonLeft(TriangleVertex* const* in, TriangleVertex** out, float limit);
int ClipPolygonRight(TriangleVertex* const* in, TriangleVertex** out, float limit);
int ClipPolygonTop(TriangleVertex* const* in, TriangleVertex** out, float limit);
int ClipPolygonBottom(TriangleVertex* const* in, TriangleVertex** out, float limit);

// The triangle clipped to the rectangle from (left, top) to (right, bottom): 0 when nothing is left,
// else 3 to 7 vertices in out. Starts a fresh clip vertex pool, so the vertices of the previous clip
// are reused: convert them before clipping again. The pool belongs to the calling thread.
int ClipTriangleToRect(TriangleVertex** out, TriangleVertex* const triangle[3], float left, float right,
                       float top, float bottom);

} // namespace Kit
