// A list of transformed vertices with room for 100 inside it, and the polygon clipper the 3-D
// renderer cuts quads, polygons and textured triangles with: one axis-aligned plane at a time, on
// x, y, z, u or v, interpolating position, texture coordinates and colour along cut edges.
#pragma once

#include "platform/d3d/D3DTypes.h"

#include <cstddef>
#include <cstdint>

namespace Kit {

class ClipVertexList
{
public:
    static constexpr int32_t kInlineCapacity = 100;

    ClipVertexList();
    ClipVertexList(const ClipVertexList& other);
    ClipVertexList& operator=(const ClipVertexList& other);
    ~ClipVertexList();

    // Takes the other list's vertices.
    void Assign(const ClipVertexList& other);
    // Room for at least n vertices (the held ones kept).
    void Reserve(int32_t n);
    void Add(const plat::D3DTLVERTEX& vertex);
    void Clear() { mCount = 0; }

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    plat::D3DTLVERTEX* Data() { return mVertices; }
    const plat::D3DTLVERTEX* Data() const { return mVertices; }
    plat::D3DTLVERTEX& operator[](int32_t i) { return mVertices[i]; }
    const plat::D3DTLVERTEX& operator[](int32_t i) const { return mVertices[i]; }

private:
    plat::D3DTLVERTEX mInline[kInlineCapacity];
    plat::D3DTLVERTEX* mVertices;
    int32_t mCount = 0;
    int32_t mCapacity = kInlineCapacity;
};

// Vertex components the clipper works on.
enum VertexComponentId : int32_t
{
    kComponentX = 0,
    kComponentY = 1,
    kComponentZ = 2,
    kComponentU = 3,
    kComponentV = 4,
};

// The component's value (0 for any other number).
float VertexComponent(const plat::D3DTLVERTEX& vertex, int32_t component);
// The vertex at t along the edge from a to b: x, y, u, v and (when the colours differ) each
// colour byte, truncated; everything else is a's.
plat::D3DTLVERTEX LerpVertex(const plat::D3DTLVERTEX& a, const plat::D3DTLVERTEX& b, float t);
// One edge step: inside is component >= bound (AtLeast) or component < bound (Below).
void ClipEdgeAtLeast(int32_t component, float bound, const plat::D3DTLVERTEX& previous,
                     const plat::D3DTLVERTEX& vertex, ClipVertexList& out);
void ClipEdgeBelow(int32_t component, float bound, const plat::D3DTLVERTEX& previous,
                   const plat::D3DTLVERTEX& vertex, ClipVertexList& out);
// Appends the part of the polygon inside the plane to out, closing edge first.
void ClipPolygonAtLeast(int32_t component, float bound, const ClipVertexList& in, ClipVertexList& out);
void ClipPolygonBelow(int32_t component, float bound, const ClipVertexList& in, ClipVertexList& out);
// Cuts the polygon in place to 0 <= u < 1, 0 <= v < 1.
void ClipToUnitSquare(ClipVertexList& polygon);

} // namespace Kit
