// Clipping of the software rasteriser's triangles against a rectangle.
#include "duzeze/appframework/raster/TriangleClip.h"

namespace Kit {

namespace detail {
namespace {

// The clip vertex pool: every intersection takes the next record. Clipping one triangle against four
// edges takes at most 8 of them.
struct ClipPool
{
    TriangleVertex records[kClipListSize];
    int used = 0;
};

// One pool per thread, so threads can clip at the same time without locking.
thread_local ClipPool gClipPool;

TriangleVertex* NewPoolVertex()
{
    // Records are handed out without a bound check, and the count returns to zero only in
    // ClipTriangleToRect. No more than kClipListSize may be taken between two resets, also when
    // the single-edge clips are called directly.
    return &gClipPool.records[gClipPool.used++];
}

int Channel(uint32_t color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFFu);
}

// t is the weight of a: 1 gives a and 0 gives b.
void Interpolate(TriangleVertex& out, const TriangleVertex& a, const TriangleVertex& b, float t)
{
    out.x = (a.x - b.x) * t + b.x;
    out.y = (a.y - b.y) * t + b.y;
    out.u = (a.u - b.u) * t + b.u;
    out.v = (a.v - b.v) * t + b.v;
    uint32_t packed = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int cb = Channel(b.color, shift);
        // Signed, since a's channel may be the smaller: from b = 200 to a = 100 at t = 0.25 the
        // value is 175.
        const int diff = Channel(a.color, shift) - cb;
        const float value = static_cast<float>(cb) + static_cast<float>(diff) * t;
        packed |= static_cast<uint32_t>(static_cast<int>(value)) << shift;
    }
    out.color = packed;
}

// One edge clip. Outside(vertex) says which side is cut away; Cross makes the new vertex on the edge
// from the inside vertex (first) to the outside one (second).
template <class Outside, class Cross>
int ClipPolygon(TriangleVertex* const* in, TriangleVertex** out, Outside outside, Cross cross)
{
    // Walks the null-terminated list edge by edge, each inside vertex being emitted by the edge
    // that starts there. Kept vertices are passed on as pointers, not copied. The in and out
    // arrays must differ, and out needs room for the closing null.
    int written = 0;
    int count = 0;
    while (in[count]) ++count;
    for (int i = 0; i < count; ++i) {
        TriangleVertex* cur = in[i];
        TriangleVertex* next = in[(i + 1) % count];
        const bool curOut = outside(*cur);
        const bool nextOut = outside(*next);
        if (!curOut && !nextOut) {
            out[written++] = cur;
        } else if (curOut && !nextOut) {
            TriangleVertex* v = NewPoolVertex();
            // The inside vertex goes first here as well, so an edge shared by two triangles gives
            // the same cut point whichever way each of them walks it.
            cross(*v, *next, *cur);
            out[written++] = v;
        } else if (!curOut && nextOut) {
            out[written++] = cur;
            TriangleVertex* v = NewPoolVertex();
            cross(*v, *cur, *next);
            out[written++] = v;
        }
    }
    out[written] = nullptr;
    return written;
}

} // namespace
} // namespace detail

void InterpolateVertexAtX(TriangleVertex& out, const TriangleVertex& a, const TriangleVertex& b, float x)
{
    // The two x values must differ. The edge clips ensure this, as only one of the two vertices
    // lies beyond the limit.
    const float t = (x - b.x) / (a.x - b.x);
    detail::Interpolate(out, a, b, t);
}

void InterpolateVertexAtY(TriangleVertex& out, const TriangleVertex& a, const TriangleVertex& b, float y)
{
    const float t = (y - b.y) / (a.y - b.y);
    detail::Interpolate(out, a, b, t);
}

int ClipPolygonLeft(TriangleVertex* const* in, TriangleVertex** out, float limit)
{
    // The comparison is strict, so a vertex exactly on the limit is kept without a new record; the
    // other three sides do the same.
    return detail::ClipPolygon(
        in, out, [limit](const TriangleVertex& v) { return v.x < limit; },
        [limit](TriangleVertex& o, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateVertexAtX(o, a, b, limit);
        });
}

int ClipPolygonRight(TriangleVertex* const* in, TriangleVertex** out, float limit)
{
    return detail::ClipPolygon(
        in, out, [limit](const TriangleVertex& v) { return v.x > limit; },
        [limit](TriangleVertex& o, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateVertexAtX(o, a, b, limit);
        });
}

int ClipPolygonTop(TriangleVertex* const* in, TriangleVertex** out, float limit)
{
    return detail::ClipPolygon(
        in, out, [limit](const TriangleVertex& v) { return v.y < limit; },
        [limit](TriangleVertex& o, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateVertexAtY(o, a, b, limit);
        });
}

int ClipPolygonBottom(TriangleVertex* const* in, TriangleVertex** out, float limit)
{
    return detail::ClipPolygon(
        in, out, [limit](const TriangleVertex& v) { return v.y > limit; },
        [limit](TriangleVertex& o, const TriangleVertex& a, const TriangleVertex& b) {
            InterpolateVertexAtY(o, a, b, limit);
        });
}

int ClipTriangleToRect(TriangleVertex** out, TriangleVertex* const triangle[3], float left, float right,
                       float top, float bottom)
{
    // Reuses the records, so vertices returned by the previous call on this thread are
    // overwritten. The caller must be done with them first.
    detail::gClipPool.used = 0;
    TriangleVertex* input[4] = {triangle[0], triangle[1], triangle[2], nullptr};
    TriangleVertex* scratch[kClipListSize];
    // The passes alternate between scratch and out, so that the fourth ends in out. On an early
    // return of 0, out may hold leftovers or not have been written at all.
    if (ClipPolygonLeft(input, scratch, left) < 3) return 0;
    if (ClipPolygonRight(scratch, out, right) < 3) return 0;
    if (ClipPolygonTop(out, scratch, top) < 3) return 0;
    // This count needs no test: a pass over three or more vertices leaves none or at least three,
    // because even a single inside vertex gains a cut point on either side. Each edge adds at most
    // one vertex to a convex polygon, so a triangle ends with at most 7.
    return ClipPolygonBottom(scratch, out, bottom);
}

} // namespace Kit
