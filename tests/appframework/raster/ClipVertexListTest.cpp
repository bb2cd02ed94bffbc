// The polygon clipper of the 3-D renderer: what stays, what is cut, colour and texture coordinates
// along cut edges, and the list's growth past its inline room.
#include "duzeze/appframework/raster/ClipVertexList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Kit;

plat::D3DTLVERTEX V(float x, float y, float u = 0.0f, float v = 0.0f, uint32_t color = 0xFFFFFFFFu)
{
    plat::D3DTLVERTEX t;
    t.sx = x;
    t.sy = y;
    t.tu = u;
    t.tv = v;
    t.color = color;
    return t;
}

ClipVertexList List(const std::vector<plat::D3DTLVERTEX>& vertices)
{
    ClipVertexList list;
    for (const auto& v : vertices) list.Add(v);
    return list;
}

// The clips of a screen rectangle [left, right) x [top, bottom), as the renderer runs them.
ClipVertexList ClipToRect(const ClipVertexList& polygon, float left, float top, float right, float bottom)
{
    ClipVertexList a(polygon), b;
    ClipPolygonAtLeast(kComponentX, left, a, b);
    a.Clear();
    ClipPolygonAtLeast(kComponentY, top, b, a);
    b.Clear();
    ClipPolygonBelow(kComponentX, right, a, b);
    a.Clear();
    ClipPolygonBelow(kComponentY, bottom, b, a);
    return a;
}

TEST(ClipVertexList, APolygonInsideComesOutUnchangedFromItsFirstVertex)
{
    const ClipVertexList quad = List({V(1, 1), V(1, 5), V(5, 5), V(5, 1)});
    const ClipVertexList out = ClipToRect(quad, 0, 0, 10, 10);
    ASSERT_EQ(out.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].sx, quad[i].sx) << i;
        EXPECT_EQ(out[i].sy, quad[i].sy) << i;
    }
}

TEST(ClipVertexList, VerticesOnTheLeftAndTopEdgeStayAndOnTheRightAndBottomAreCut)
{
    struct Case
    {
        const char* name;
        bool atLeast;
        int component;
        float bound;
        std::vector<plat::D3DTLVERTEX> triangle;
        int count;
    };
    // A triangle whose first vertex lies on the bound, the others inside.
    const Case cases[] = {
        {"left", true, kComponentX, 0.0f, {V(0, 5), V(4, 2), V(4, 8)}, 3},
        {"top", true, kComponentY, 0.0f, {V(5, 0), V(2, 4), V(8, 4)}, 3},
        // On a below-bound, the vertex is outside: its two edges give two cut points on the bound.
        {"right", false, kComponentX, 10.0f, {V(10, 5), V(6, 2), V(6, 8)}, 4},
        {"bottom", false, kComponentY, 10.0f, {V(5, 10), V(2, 6), V(8, 6)}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipVertexList out;
        const ClipVertexList in = List(c.triangle);
        if (c.atLeast)
            ClipPolygonAtLeast(c.component, c.bound, in, out);
        else
            ClipPolygonBelow(c.component, c.bound, in, out);
        ASSERT_EQ(out.Count(), c.count);
        int onBound = 0;
        for (int i = 0; i < out.Count(); ++i)
            if (VertexComponent(out[i], c.component) == c.bound) ++onBound;
        // Kept once on an at-least bound; twice as cut points (each on the bound) on a below bound.
        EXPECT_EQ(onBound, c.atLeast ? 1 : 2);
    }
}

TEST(ClipVertexList, OutsideAndDegeneratePolygonsGiveNothingToDraw)
{
    EXPECT_EQ(ClipToRect(List({V(20, 20), V(30, 20), V(25, 30)}), 0, 0, 10, 10).Count(), 0);
    EXPECT_EQ(ClipToRect(List({V(5, 5)}), 0, 0, 10, 10).Count(), 0);
    EXPECT_LE(ClipToRect(List({V(5, 5), V(6, 6)}), 0, 0, 10, 10).Count(), 2);
}

TEST(ClipVertexList, CutEdgesCarryColourAndTextureCoordinatesAlong)
{
    // Red to blue at t = 0.5: 127.5 truncated in red and blue.
    const plat::D3DTLVERTEX cut = LerpVertex(V(0, 0, 0, 0, 0xFFFF0000u), V(10, 0, 1, 0, 0xFF0000FFu), 0.5f);
    EXPECT_EQ(cut.color, 0xFF7F007Fu);
    EXPECT_FLOAT_EQ(cut.sx, 5.0f);
    EXPECT_FLOAT_EQ(cut.tu, 0.5f);
    const plat::D3DTLVERTEX down = LerpVertex(V(0, 0, 0.25f, 0.0f), V(0, 10, 0.25f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(down.sy, 2.5f);
    EXPECT_FLOAT_EQ(down.tu, 0.25f);
    EXPECT_FLOAT_EQ(down.tv, 0.25f);

    // u runs from -0.5 at x = 0 to 1.5 at x = 20: only 0 <= u < 1, that is 5 <= x < 15, stays.
    ClipVertexList triangle = List({V(0, 0, -0.5f, 0.5f), V(20, 0, 1.5f, 0.5f), V(10, 10, 0.5f, 0.5f)});
    ClipToUnitSquare(triangle);
    ASSERT_GT(triangle.Count(), 2);
    for (int i = 0; i < triangle.Count(); ++i) {
        // Cut points lie on u = 1 itself.
        EXPECT_GE(triangle[i].tu, 0.0f);
        EXPECT_LE(triangle[i].tu, 1.0f);
        // x moved along with u: x = 5 + 10 u on the top edge, and within the triangle below it.
        if (triangle[i].sy == 0.0f) {
            EXPECT_FLOAT_EQ(triangle[i].sx, 5.0f + 10.0f * triangle[i].tu);
        }
        EXPECT_GE(triangle[i].sx, 5.0f);
        EXPECT_LE(triangle[i].sx, 15.0f);
    }
}

// A textured quad cut by a screen rectangle: every vertex, kept or cut, keeps the texture point of
// its own place (u = x / 20, v = y / 40), so the picture does not slide under the cut.
TEST(ClipVertexList, ACutQuadKeepsItsTextureInPlace)
{
    struct Case
    {
        const char* name;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"left and top", 5, 10, 100, 100},
        {"right and bottom", -10, -10, 15, 30},
        {"all four sides", 4, 8, 16, 32},
        {"top and bottom only", -10, 6, 100, 18},
    };
    const ClipVertexList quad = List({V(0, 0, 0, 0), V(20, 0, 1, 0), V(20, 40, 1, 1), V(0, 40, 0, 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipVertexList out = ClipToRect(quad, c.left, c.top, c.right, c.bottom);
        ASSERT_EQ(out.Count(), 4);
        for (int i = 0; i < out.Count(); ++i) {
            EXPECT_FLOAT_EQ(out[i].tu, out[i].sx / 20.0f) << i;
            EXPECT_FLOAT_EQ(out[i].tv, out[i].sy / 40.0f) << i;
        }
    }
}

TEST(ClipVertexList, ListsGrowPastTheirInlineRoom)
{
    ClipVertexList list;
    EXPECT_EQ(list.Capacity(), 100);
    for (int i = 0; i < 150; ++i) list.Add(V(float(i), 0));
    EXPECT_EQ(list.Capacity(), 200);
    ASSERT_EQ(list.Count(), 150);
    EXPECT_EQ(list[149].sx, 149.0f);
    ClipVertexList copy(list);
    EXPECT_EQ(copy.Count(), 150);
    EXPECT_EQ(copy[120].sx, 120.0f);
}

} // namespace
