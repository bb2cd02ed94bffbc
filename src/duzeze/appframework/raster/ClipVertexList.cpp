// The vertex list with inline room and the plane-by-plane polygon clipper of the 3-D renderer.
#include "duzeze/appframework/raster/ClipVertexList.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include <algorithm>
#include <cmath>

namespace Kit {

ClipVertexList::ClipVertexList() : mVertices(mInline) {}

// Starts on its own inline array. A memberwise copy would leave mVertices pointing into the other
// list, to dangle or be freed twice.
ClipVertexList::ClipVertexList(const ClipVertexList& other) : mVertices(mInline)
{
    Assign(other);
}

ClipVertexList& ClipVertexList::operator=(const ClipVertexList& other)
{
    // The test is needed because std::copy must not be given a destination that starts inside its
    // source.
    if (this != &other) Assign(other);
    return *this;
}

ClipVertexList::~ClipVertexList()
{
    if (mVertices != mInline) delete[] mVertices;
}

void ClipVertexList::Assign(const ClipVertexList& other)
{
    Reserve(other.mCount);
    mCount = other.mCount;
    std::copy(other.mVertices, other.mVertices + other.mCount, mVertices);
}

// Only ever grows. Growing moves the vertices, so pointers and references taken from the list
// before are no longer valid.
void ClipVertexList::Reserve(int32_t n)
{
    if (n <= mCapacity) return;
    auto* block = KIT_NEW plat::D3DTLVERTEX[size_t(n)];
    std::copy(mVertices, mVertices + mCount, block);
    // Freed only after the copy above, and only when it came from the heap; the inline array is
    // part of the object.
    if (mVertices != mInline) delete[] mVertices;
    mVertices = block;
    mCapacity = n;
}

void ClipVertexList::Add(const plat::D3DTLVERTEX& vertex)
{
    // Doubles from the inline 100 to 200, 400 and so on. The vertex must not refer into this
    // list's heap block, which growing frees before the vertex is copied.
    if (mCount == mCapacity) Reserve(mCapacity * 2);
    mVertices[mCount++] = vertex;
}

float VertexComponent(const plat::D3DTLVERTEX& vertex, int32_t component)
{
    switch (component) {
    case kComponentX:
        return vertex.sx;
    case kComponentY:
        return vertex.sy;
    case kComponentZ:
        return vertex.sz;
    case kComponentU:
        return vertex.tu;
    case kComponentV:
        return vertex.tv;
    default:
        return 0.0f;
    }
}

plat::D3DTLVERTEX LerpVertex(const plat::D3DTLVERTEX& a, const plat::D3DTLVERTEX& b, float t)
{
    plat::D3DTLVERTEX r = a;
    r.sx = a.sx + (b.sx - a.sx) * t;
    r.sy = a.sy + (b.sy - a.sy) * t;
    r.tu = a.tu + (b.tu - a.tu) * t;
    r.tv = a.tv + (b.tv - a.tv) * t;
    // Equal colours skip the byte work and keep a's colour exactly. Otherwise a byte going from 10
    // to 21 at t = 0.5 gives 15.5, stored as 15.
    if (a.color != b.color) {
        uint32_t packed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float ca = float((a.color >> shift) & 255);
            const float cb = float((b.color >> shift) & 255);
            const float value = ca + (cb - ca) * t;
            // Truncated toward zero; kept inside a byte whatever t is.
            const int32_t byte = std::isfinite(value) ? int32_t(std::clamp(value, 0.0f, 255.0f)) : 0;
            packed |= uint32_t(byte) << shift;
        }
        r.color = packed;
    }
    return r;
}

namespace {

// Emits what one edge contributes: its cut point if it crosses the plane, then its end vertex if
// that is inside. The start vertex is left to the edge that ends there, so no vertex is added
// twice.
template <bool AtLeast>
void ClipEdge(int32_t component, float bound, const plat::D3DTLVERTEX& previous, const plat::D3DTLVERTEX& vertex,
              ClipVertexList& out)
{
    const float p = VertexComponent(previous, component);
    const float v = VertexComponent(vertex, component);
    const bool previousInside = AtLeast ? p >= bound : p < bound;
    const bool vertexInside = AtLeast ? v >= bound : v < bound;
    if (previousInside && vertexInside) {
        out.Add(vertex);
    } else if (previousInside) {
        // One end is inside and the other is not, so p and v differ and the division is by a
        // nonzero value. From 0.5 to 1.5 with bound 1, t is 0.5.
        out.Add(LerpVertex(previous, vertex, (bound - p) / (v - p)));
    } else if (vertexInside) {
        out.Add(LerpVertex(previous, vertex, (bound - p) / (v - p)));
        out.Add(vertex);
    }
}

// Appends without clearing, so the caller empties out first. The two lists must be different
// objects, since out grows while in is being read.
template <bool AtLeast>
void ClipPolygon(int32_t component, float bound, const ClipVertexList& in, ClipVertexList& out)
{
    const int32_t n = in.Count();
    // Fewer than two vertices have no edge to cut, and nothing is appended.
    if (n < 2) return;
    ClipEdge<AtLeast>(component, bound, in[n - 1], in[0], out);
    for (int32_t i = 0; i + 1 < n; ++i) ClipEdge<AtLeast>(component, bound, in[i], in[i + 1], out);
}

} // namespace

void ClipEdgeAtLeast(int32_t component, float bound, const plat::D3DTLVERTEX& previous,
                     const plat::D3DTLVERTEX& vertex, ClipVertexList& out)
{
    ClipEdge<true>(component, bound, previous, vertex, out);
}

void ClipEdgeBelow(int32_t component, float bound, const plat::D3DTLVERTEX& previous,
                   const plat::D3DTLVERTEX& vertex, ClipVertexList& out)
{
    ClipEdge<false>(component, bound, previous, vertex, out);
}

void ClipPolygonAtLeast(int32_t component, float bound, const ClipVertexList& in, ClipVertexList& out)
{
    ClipPolygon<true>(component, bound, in, out);
}

void ClipPolygonBelow(int32_t component, float bound, const ClipVertexList& in, ClipVertexList& out)
{
    ClipPolygon<false>(component, bound, in, out);
}

// The polygon passes back and forth between the two lists, each cleared before it is filled again.
// Four passes, an even number, leave the result in the caller's list. Once a pass leaves nothing,
// the later ones add nothing either.
void ClipToUnitSquare(ClipVertexList& polygon)
{
    ClipVertexList other;
    ClipPolygonAtLeast(kComponentU, 0.0f, polygon, other);
    polygon.Clear();
    ClipPolygonAtLeast(kComponentV, 0.0f, other, polygon);
    other.Clear();
    // Below excludes the bound, so a vertex exactly at 1.0 counts as outside, yet the cut points
    // made here lie at 1.0 themselves, up to rounding.
    ClipPolygonBelow(kComponentU, 1.0f, polygon, other);
    polygon.Clear();
    ClipPolygonBelow(kComponentV, 1.0f, other, polygon);
}

} // namespace Kit
