// The strip drawer: strip order, clipping, fans, flags and the fixed-point records it hands on.
#include "duzeze/appframework/graphics/TriangleRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Kit;

namespace {

// One call of a fill routine: the table slot it was reached through and a copy of its three
// vertices. They are copied because the pointer is only good during the call.
struct Call
{
    int index;
    FixedTriangleVertex v[3];
};
// Global because a fill is a plain function pointer with no place for a test object. It grows with
// each recorded triangle, so tests that draw several cases clear it before each one.
std::vector<Call> gCalls;

// The slot number is a template argument, since the table's call signature doesn't tell a fill
// which slot it sits in. Each instance therefore reports its own index.
template <int Index>
void Record(const FixedTriangleVertex* v, void*, uint32_t, const TriangleTextureInfo*, const TriangleFillColor*)
{
    Call c{Index, {v[0], v[1], v[2]}};
    gCalls.push_back(c);
}

// Replaces the whole table with recorders for the duration of a test.
class TriangleRasterStrip : public testing::Test
{
protected:
    // The real table is built before it is saved, so TearDown puts back working fills. Installing
    // the recorders first would let InitTriangleFillTable overwrite them or save them as the
    // originals.
    void SetUp() override
    {
        InitTriangleFillTable();
        std::copy(std::begin(TriangleFillTable), std::end(TriangleFillTable), saved_);
        Install(std::make_integer_sequence<int, kTriangleFillTableSize>());
        gCalls.clear();
    }
    void TearDown() override { std::copy(std::begin(saved_), std::end(saved_), TriangleFillTable); }

    template <int... I>
    static void Install(std::integer_sequence<int, I...>)
    {
        ((TriangleFillTable[I] = &Record<I>), ...);
    }

    // The clip runs from 0 to clip in both directions. The destination may be null with a pitch of
    // 0 because the recorders don't write pixels; with real fills in the table this helper could
    // not be used.
    static void Draw(const std::vector<TriangleVertex>& v, const TriangleTexture* tex = nullptr,
                     TriangleFillColor color = {}, bool linear = false, bool vertexColors = false,
                     int clip = 1000)
    {
        DrawTriangleStrip(v.data(), static_cast<int>(v.size()), tex, color, 0, 0, clip, clip, nullptr, 0, 0x8888,
                          linear, vertexColors);
    }

    // Which input vertex each record of each call is, by position (-1 for a new vertex).
    static std::vector<std::vector<int>> Order(const std::vector<TriangleVertex>& v)
    {
        std::vector<std::vector<int>> out;
        for (const Call& c : gCalls) {
            std::vector<int> tri;
            for (const FixedTriangleVertex& f : c.v) {
                // Stays -1 when no input vertex has this position, which is how a vertex made by
                // clipping shows up. There is no early exit, so of several vertices at the same
                // place the highest index is reported.
                int found = -1;
                for (size_t i = 0; i < v.size(); ++i) {
                    // A vertex that is not finite has no fixed-point form (its triangle is dropped).
                    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) continue;
                    // Positions are compared in 16.16 fixed point, truncated: 10.5 becomes 688128.
                    // The comparison is exact, so an input vertex is recognised only if the drawer
                    // passed it on unmoved.
                    if (f.x == static_cast<int32_t>(v[i].x * 65536.0) && f.y == static_cast<int32_t>(v[i].y * 65536.0))
                        found = static_cast<int>(i);
                }
                tri.push_back(found);
            }
            out.push_back(tri);
        }
        return out;
    }

    FillTriangleVariant saved_[kTriangleFillTableSize];
};

TriangleVertex P(float x, float y, uint32_t color = 0)
{
    TriangleVertex v;
    v.x = x;
    v.y = y;
    v.color = color;
    return v;
}

TEST_F(TriangleRasterStrip, WalksTheStripWithOneWinding)
{
    // Odd steps swap their last two vertices: step 1 is (1, 3, 2), not (1, 2, 3). With these
    // points (0, 1, 2) has a cross product of 10 x 10 = 100 and (1, 3, 2) also 100, while (1, 2,
    // 3) would give -100. Fewer than three vertices, or none, make no triangle.
    struct Case
    {
        std::vector<TriangleVertex> strip;
        std::vector<std::vector<int>> triangles;
    } cases[] = {
        {{P(10, 10), P(20, 10), P(10, 20), P(20, 20)}, {{0, 1, 2}, {1, 3, 2}}},
        {{P(10, 10), P(20, 10), P(10, 20), P(20, 20), P(10, 30)}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
        {{P(10, 10), P(20, 10)}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        Draw(c.strip);
        EXPECT_EQ(Order(c.strip), c.triangles);
    }
}

// Twice the signed area, from the cross product of the two edges leaving v[0]; the sign gives the
// winding. Doubles are needed because products of 16.16 differences overflow 32 bits: 100 pixels
// is already 6553600.
double SignedArea(const FixedTriangleVertex* v)
{
    return (static_cast<double>(v[1].x) - v[0].x) * (static_cast<double>(v[2].y) - v[0].y) -
           (static_cast<double>(v[2].x) - v[0].x) * (static_cast<double>(v[1].y) - v[0].y);
}

TEST_F(TriangleRasterStrip, AlternationCountsClippedAwayTriangles)
{
    // Step 0 lies wholly outside the clip; step 1 is still drawn as (1, 3, 2), clipped: same winding as
    // the unclipped step 0 would have had.
    const std::vector<TriangleVertex> strip = {P(-50, -50), P(-40, -50), P(-50, -40), P(60, 60)};
    Draw(strip);
    // Without this check an empty record list would let the loop below pass with nothing compared.
    ASSERT_FALSE(gCalls.empty());
    // Step 0 reaches no recorder, so its fixed-point form is built here. Only x and y are filled
    // in, as SignedArea reads nothing else.
    FixedTriangleVertex step0[3];
    for (int i = 0; i < 3; ++i) {
        step0[i].x = static_cast<int32_t>(strip[i].x * 65536);
        step0[i].y = static_cast<int32_t>(strip[i].y * 65536);
    }
    // The product is positive only when both areas have the same sign and neither is zero, so a
    // flipped or a collapsed triangle fails.
    for (const Call& c : gCalls) EXPECT_GT(SignedArea(c.v) * SignedArea(step0), 0);
}

TEST_F(TriangleRasterStrip, ClipsToPolygonsAndFansThem)
{
    // A polygon of n vertices gives n - 2 fan triangles. Cutting off the corner at x = 1100 leaves
    // 4 vertices, so 2 calls. The heptagon crosses all four edges and also takes in the clip
    // corner (999, 999), which makes 7 vertices and 5 calls.
    struct Case
    {
        const char* name;
        std::vector<TriangleVertex> triangle;
        size_t calls;
    } cases[] = {
        {"inside", {P(10, 10), P(50, 10), P(10, 50)}, 1},
        {"on the edges", {P(0, 0), P(999, 0), P(0, 999)}, 1},
        {"one corner cut", {P(900, 10), P(1100, 10), P(900, 50)}, 2},
        {"heptagon", {P(-300, 600), P(500, -500), P(1400, 1200)}, 5},
        {"outside", {P(-30, -30), P(-10, -30), P(-30, -10)}, 0},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        Draw(c.triangle);
        ASSERT_EQ(gCalls.size(), c.calls) << c.name;
        for (const Call& call : gCalls) {
            // Every triangle of a fan starts at the polygon's first vertex and stays inside the clip.
            EXPECT_EQ(call.v[0].x, gCalls[0].v[0].x) << c.name;
            EXPECT_EQ(call.v[0].y, gCalls[0].v[0].y) << c.name;
            // (New vertices are interpolated in floats and may lie a rounding step beyond the edge.)
            for (const FixedTriangleVertex& f : call.v) {
                // 256 in 16.16 is 1/256 of a pixel. The upper limit is 999 although Draw passes
                // 1000, because the polygon is cut at the last column and row before the clip's
                // end.
                EXPECT_GE(f.x, -256) << c.name;
                EXPECT_LE(f.x, (999 << 16) + 256) << c.name;
                EXPECT_GE(f.y, -256) << c.name;
                EXPECT_LE(f.y, (999 << 16) + 256) << c.name;
            }
        }
        for (size_t i = 1; i < gCalls.size(); ++i) {
            // Consecutive fan triangles share an edge: (0, i, i+1) then (0, i+1, i+2).
            EXPECT_EQ(gCalls[i].v[1].x, gCalls[i - 1].v[2].x) << c.name;
            EXPECT_EQ(gCalls[i].v[1].y, gCalls[i - 1].v[2].y) << c.name;
        }
    }
    // Inside or on the edges: the triangle's own vertices, no new ones.
    gCalls.clear();
    const std::vector<TriangleVertex> onEdges = {P(0, 0), P(999, 0), P(0, 999)};
    Draw(onEdges);
    // Comparing indices and not just the count matters here: an edge vertex replaced by an
    // interpolated one at another position would appear as -1.
    EXPECT_EQ(Order(onEdges), (std::vector<std::vector<int>>{{0, 1, 2}}));
}

TEST_F(TriangleRasterStrip, FlagsFromTextureColourAndCaller)
{
    const std::vector<uint32_t> texels(4, 0xFFFFFFFFu);
    // The last two members are the transparent and partial flags. As the cases show, either one is
    // enough to select kFillTextureAlpha.
    TriangleTexture opaque{texels.data(), 2, 2, false, false};
    TriangleTexture transparent{texels.data(), 2, 2, true, false};
    TriangleTexture partial{texels.data(), 2, 2, false, true};
    const std::vector<TriangleVertex> tri = {P(10, 10), P(50, 10), P(10, 50)};
    // The expected slot is the bitwise or of the flags, with 0 for plain white. Colours are listed
    // alpha, red, green, blue, and a single channel below 255 sets kFillColored. Linear filtering
    // adds kFillTextureAlpha even for an opaque texture, but not without a texture.
    struct Case
    {
        const char* name;
        const TriangleTexture* tex;
        TriangleFillColor color;
        bool linear;
        bool vertexColors;
        int index;
    } cases[] = {
        {"white", nullptr, {255, 255, 255, 255}, false, false, 0},
        {"blue 254 is not white", nullptr, {255, 255, 255, 254}, false, false, kFillColored},
        {"alpha 254 is not white", nullptr, {254, 255, 255, 255}, false, false, kFillColored},
        {"vertex colours", nullptr, {255, 255, 255, 255}, false, true, kFillVertexColors},
        {"linear untextured", nullptr, {255, 255, 255, 255}, true, false, kFillLinear},
        {"opaque texture", &opaque, {255, 255, 255, 255}, false, false, kFillTextured},
        {"linear opaque texture", &opaque, {255, 255, 255, 255}, true, false, kFillTextured | kFillTextureAlpha | kFillLinear},
        {"transparent texture", &transparent, {255, 255, 255, 255}, false, false, kFillTextured | kFillTextureAlpha},
        {"partial texture", &partial, {128, 255, 255, 255}, false, true,
         kFillTextured | kFillTextureAlpha | kFillVertexColors | kFillColored},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        Draw(tri, c.tex, c.color, c.linear, c.vertexColors);
        ASSERT_EQ(gCalls.size(), 1u) << c.name;
        EXPECT_EQ(gCalls[0].index, c.index) << c.name;
    }
}

TEST_F(TriangleRasterStrip, FixedPointRecords)
{
    const std::vector<uint32_t> texels(64 * 32, 0xFFFFFFFFu);
    TriangleTexture tex{texels.data(), 64, 32, false, false};
    // 10.5 and 20.25 have exact 16.16 forms, so the expected values don't depend on rounding. The
    // second colour has four different channels, so swapped channels would show.
    std::vector<TriangleVertex> tri = {P(10.5f, 20.25f, 0xFF0000FFu), P(50, 10, 0x80402010u), P(10, 50)};
    tri[0].u = 0.5f;
    tri[0].v = 0.25f;
    Draw(tri, &tex, {}, false, true);
    ASSERT_EQ(gCalls.size(), 1u);
    const FixedTriangleVertex& f = gCalls[0].v[0];
    EXPECT_EQ(f.x, static_cast<int32_t>(10.5 * 65536));
    EXPECT_EQ(f.y, static_cast<int32_t>(20.25 * 65536));
    // Texture coordinates are handed on in texels, scaled by the texture's size: u = 0.5 x 64 = 32
    // and v = 0.25 x 32 = 8, both in 16.16.
    EXPECT_EQ(f.u, 32 << 16);
    EXPECT_EQ(f.v, 8 << 16);
    // 0xFF0000FF: alpha 255, red 0, green 0, blue 255.
    EXPECT_EQ(f.alpha, 0xFF0000);
    EXPECT_EQ(f.red, 0);
    EXPECT_EQ(f.green, 0);
    EXPECT_EQ(f.blue, 0xFF0000);
    const FixedTriangleVertex& g = gCalls[0].v[1];
    EXPECT_EQ(g.alpha, 0x80 << 16);
    EXPECT_EQ(g.red, 0x40 << 16);
    EXPECT_EQ(g.green, 0x20 << 16);
    EXPECT_EQ(g.blue, 0x10 << 16);
}

TEST_F(TriangleRasterStrip, NonFiniteVerticesDropTheirTriangle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        gCalls.clear();
        // Triangle (0, 1, 2) holds the bad vertex; (1, 3, 2) does not.
        const std::vector<TriangleVertex> strip = {P(bad, 10), P(20, 10), P(10, 20), P(20, 20)};
        Draw(strip);
        // The surviving triangle keeps its odd-step order (1, 3, 2), so a dropped triangle still
        // counts in the alternation.
        EXPECT_EQ(Order(strip), (std::vector<std::vector<int>>{{1, 3, 2}}));
    }
}

// ---- Real fills through the strip drawer ----

TEST(TriangleRasterDraw, ClipRectangleLastColumnAndRowStayUnwritten)
{
    // This test doesn't use the fixture, so it fills the table itself and draws with the real
    // routines.
    InitTriangleFillTable();
    const std::vector<uint32_t> texels(100 * 100, 0xFF336699u);
    TriangleTexture tex{texels.data(), 100, 100, false, false};
    std::vector<TriangleVertex> quad = {P(0, 0), P(100, 0), P(0, 100), P(100, 100)};
    quad[1].u = quad[3].u = 1;
    quad[2].v = quad[3].v = 1;
    for (int32_t tag : {0x8888, 0x888}) {
        std::vector<uint32_t> dst(100 * 100, 0);
        // The pitch is in bytes: 100 pixels of 4 bytes make 400. The clip covers the whole buffer,
        // yet only 99 x 99 pixels are expected to be written.
        DrawTriangleStrip(quad.data(), 4, &tex, {}, 0, 0, 100, 100, dst.data(), 400, tag, false, false);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                EXPECT_EQ(dst[y * 100 + x], (x < 99 && y < 99) ? 0xFF336699u : 0u) << x << "," << y;
    }
}

TEST(TriangleRasterDraw, FansGetTheColourAppliedOnce)
{
    InitTriangleFillTable();
    const std::vector<uint32_t> texels(64, 0xFFFFFFFFu);
    TriangleTexture tex{texels.data(), 8, 8, false, true};
    // A triangle cut by the clip into a polygon of several fan triangles, white at every corner.
    const std::vector<TriangleVertex> tri = {P(-20, 5, 0xFFFFFFFFu), P(60, -20, 0xFFFFFFFFu), P(30, 70, 0xFFFFFFFFu)};
    // Each case names the one value a covered pixel may end up with. Tinting a shared polygon
    // vertex again for each fan triangle, or blending a pixel on a shared edge twice, would leave
    // another value.
    struct Case
    {
        int32_t tag;
        const TriangleTexture* tex;
        TriangleFillColor color;
        uint32_t dst;
        uint32_t expected;
    } cases[] = {
        // 0x888 MG, C = (128, 255, 0, 0): a = 127, red 126.
        {0x888, nullptr, {128, 255, 0, 0}, 0, 0xFF7E0000u},
        // 0x8888 TAMG, C = (128, 255, 255, 255) over opaque black: 124 per channel.
        {0x8888, &tex, {128, 255, 255, 255}, 0xFF000000u, 0xFF7C7C7Cu},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> dst(40 * 40, c.dst);
        DrawTriangleStrip(tri.data(), 3, c.tex, c.color, 0, 0, 40, 40, dst.data(), 160, c.tag, false, true);
        const auto written = std::count(dst.begin(), dst.end(), c.expected);
        const auto untouched = std::count(dst.begin(), dst.end(), c.dst);
        // The lower limit keeps a draw that covers almost nothing from passing. The sum below then
        // demands that all 1600 pixels hold either the start value or the expected one.
        EXPECT_GT(written, 400);
        EXPECT_EQ(written + untouched, static_cast<long>(dst.size()));
    }
}

TEST(TriangleRasterDraw, UntexturedWithoutVertexColoursWritesNothing)
{
    InitTriangleFillTable();
    const std::vector<TriangleVertex> tri = {P(0, 0), P(30, 0), P(0, 30)};
    for (int32_t tag : {0x8888, 0x888}) {
        // A background that isn't zero also exposes a fill that merely clears its pixels.
        std::vector<uint32_t> dst(32 * 32, 0x12345678u);
        DrawTriangleStrip(tri.data(), 3, nullptr, {255, 200, 100, 50}, 0, 0, 32, 32, dst.data(), 128, tag, false, false);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), 0x12345678u), 32 * 32);
    }
    std::vector<uint16_t> dst16(32 * 32, 0x1234);
    // The 16-bit target takes 2 bytes a pixel, so its pitch is 32 x 2 = 64.
    DrawTriangleStrip(tri.data(), 3, nullptr, {255, 200, 100, 50}, 0, 0, 32, 32, dst16.data(), 64, 0x565, false, false);
    EXPECT_EQ(std::count(dst16.begin(), dst16.end(), 0x1234), 32 * 32);
}

// ---- Clipping ----

TEST(TriangleRasterClip, EdgeInterpolationAndVerticesOnTheLine)
{
    TriangleVertex a = P(10, 0, 0xFF804020u);
    TriangleVertex b = P(-10, 20, 0x00000000u);
    a.u = 1;
    b.u = 0;
    a.v = 0.25f;
    b.v = 0.75f;
    TriangleVertex out;
    // x = 0 is halfway from 10 to -10, so everything is taken at 0.5: y = 10, u between 1 and 0, v
    // between 0.25 and 0.75.
    InterpolateVertexAtX(out, a, b, 0);
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.y, 10);
    EXPECT_FLOAT_EQ(out.u, 0.5f);
    EXPECT_FLOAT_EQ(out.v, 0.5f);
    // Each channel b + (a - b) x 0.5, truncated: 127, 64, 32, 16.
    EXPECT_EQ(out.color, 0x7F402010u);
    // Cut at a row: v follows y, u stays where it is the same at both ends.
    TriangleVertex top = P(4, 0), bottom = P(4, 40);
    top.u = bottom.u = 0.5f;
    top.v = 0;
    bottom.v = 1;
    // Row 10 of 40 is a quarter of the way down, so v = 0.25.
    InterpolateVertexAtY(out, top, bottom, 10);
    EXPECT_FLOAT_EQ(out.x, 4);
    EXPECT_FLOAT_EQ(out.u, 0.5f);
    EXPECT_FLOAT_EQ(out.v, 0.25f);

    // A vertex exactly on the left edge is inside; the intersection with its outside neighbour lands on it.
    TriangleVertex v0 = P(0, 0), v1 = P(10, 10), v2 = P(-10, 10);
    TriangleVertex* const tri[3] = {&v0, &v1, &v2};
    TriangleVertex* out7[kClipListSize];
    // The edge from v1 to v2 is cut at (0, 10), and the one from v2 back to v0 at (0, 0), where v0
    // already lies. With v0 and v1 kept, that makes 4 vertices.
    const int n = ClipTriangleToRect(out7, tri, 0, 100, 0, 100);
    ASSERT_EQ(n, 4);
    int atOrigin = 0;
    for (int i = 0; i < n; ++i) atOrigin += (out7[i]->x == 0 && out7[i]->y == 0);
    // The duplicate is kept, so callers must accept repeated points; a fan triangle that uses both
    // has no area.
    EXPECT_EQ(atOrigin, 2);
    // The list of pointers ends with a null after the last vertex, so the array needs one entry
    // more than the polygon has vertices.
    EXPECT_EQ(out7[n], nullptr);
}

} // namespace
