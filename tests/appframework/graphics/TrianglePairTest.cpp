// Textured triangles drawn two at a time (the halves of a quad, row by row together) give exactly the
// pixels of the same triangles drawn one at a time, with the scalar rows and the vector rows alike; and
// blended textured triangles give the scalar members' pixels at every vector level.
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Kit;
using Kit::detail::GetMaxVectorLevel;
using Kit::detail::GetVectorLevel;
using Kit::detail::SetVectorLevel;

namespace {

// Size of each destination. Table rows place quads relative to it (kW - 2.5f straddles the last
// column), and under, the copies made from it and the compare loops all hold kW * kH = 3072 words.
constexpr int kW = 64, kH = 48;

// Puts back the vector level found on entry however the scope ends. The level is a process-wide
// setting, so without this a loop that ends at the highest level would leave it in force for
// whatever runs next.
struct LevelGuard
{
    int saved = GetVectorLevel();
    ~LevelGuard() { SetVectorLevel(saved); }
};

// A quad as a particle gives it: centre, size, turn, texture rectangle, vertex colour.
struct Quad
{
    // w and h are full sizes, halved in Triangles; angle is in radians. The table rows fill these
    // fields by position, so a new field belongs at the end.
    float cx, cy, w, h, angle;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    uint32_t color = 0xC0FFC060u;
};

// A (top left), B, C, D clockwise, drawn as (A, B, C) and (D, A, C), as the particle device does.
std::vector<TriVertex> Triangles(const Quad& q)
{
    // With y growing downwards a positive angle turns clockwise: at a quarter turn c is about 0
    // and s about 1, so the corner at (-4, -4) from the centre goes to (4, -4), from top left to
    // top right.
    const float c = std::cos(q.angle), s = std::sin(q.angle);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
    TriVertex k[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0] * q.w / 2, dy = corners[i][1] * q.h / 2;
        // Offset from the centre, turned, then moved to the centre. An upright quad of 8 x 8 at
        // (20, 20) has A at (16, 16) and C at (24, 24), so its edges lie on whole pixels.
        k[i] = TriVertex(q.cx + c * dx - s * dy, q.cy + s * dx + c * dy, uv[i][0], uv[i][1], q.color);
    }
    // Both triangles hold the diagonal from A to C and run the same way round. The second starts
    // at element 3, which is where Draw picks it up when it sends one triangle per call.
    return {k[0], k[1], k[2], k[3], k[0], k[2]};
}

enum Texture
{
    kSoft,
    kOdd,
    kOpaque,
    kCone
};

// Odd sizes, so the cone has a middle column (x = 10) and its rows are no multiple of 4 or 8
// texels.
constexpr int kConeW = 21, kConeH = 17;

// Holds the textures and the background, and compares two ways of drawing. Draw builds fresh
// images through Prepare, so no result depends on an earlier one; ExpectSame draws the same quads
// one triangle at a time, then in pairs at each level, and compares whole 32-bit pixels.
class TrianglePair : public testing::Test
{
protected:
    // Runs before each test on a new fixture, so the vectors start empty and push_back is enough.
    // Among the soft texels, i = 0, 9, 18 ... 63 get the alphas 0, 9, 8, 7, 6, 5, 4, 3, which puts
    // values on both sides of the skip threshold whatever the generator gives.
    void SetUp() override
    {
        InitTriangleFillTable();
        // One generator with a fixed seed feeds the textures and then the background, so each run
        // sees the same data. Adding or removing a draw from it changes everything filled after
        // that point.
        std::mt19937 rng(7);
        // Soft 8 x 8 texels with every kind of alpha (at and below the skip threshold of 8 too), a 5 x 3
        // texture whose rows do not line up with its columns, and an opaque 4 x 4 one (its alpha then
        // does not count).
        for (int i = 0; i < 64; ++i) soft.push_back(Texel(rng, i % 9 == 0 ? i % 10 : int(rng() % 256)));
        for (int i = 0; i < 15; ++i) odd.push_back(Texel(rng, int(rng() % 256)));
        for (int i = 0; i < 16; ++i) opaque.push_back(Texel(rng, 255));
        // A 21 x 17 cone as a picture gives it: clear runs on either side, a soft edge of half alpha, an
        // opaque middle, and texels at the thresholds (8, 9, 239, 240) and of every alpha near the top.
        for (int y = 0; y < kConeH; ++y)
            for (int x = 0; x < kConeW; ++x) {
                // d is twice the distance from the middle column and half grows by one a row. In
                // row 8 half is 10: columns 7 to 13 have d below 8 and are opaque, 6 and 14 have d
                // = 8 and get alpha 128, the rest are clear.
                const int d = std::abs(2 * x + 1 - kConeW), half = 2 + y;
                const int thresholds[4] = {8, 9, 239, 240};
                int alpha = d < half - 2 ? 255 : d < half ? 128 : 0;
                // The narrow top rows get random alphas in place of the cone's own, so partly
                // covered texels also stand side by side and not just singly at the edges.
                if (y < 4 && alpha > 0) alpha = int(rng() % 256);
                // Comes last so that it overrides both steps above, in the clear runs too: a lone
                // texel of alpha 9 or 240 there breaks up a run that would otherwise be skipped
                // whole. All four thresholds turn up, for example 8 at (0, 0), 9 at (8, 1), 239 at
                // (16, 2) and 240 at (5, 2).
                if ((x + 3 * y) % 11 == 0) alpha = thresholds[(x + y) % 4];
                cone.push_back(Texel(rng, alpha));
            }
        // The top byte is random as well, so the background has destination alphas of many values.
        for (uint32_t& p : under) p = rng();
    }
    // alpha must lie in 0 to 255: it is shifted into the top byte without a mask.
    static uint32_t Texel(std::mt19937& rng, int alpha) { return (uint32_t(alpha) << 24) | (rng() & 0xFFFFFFu); }

    // The texture and the destination (the background under, with alpha, or as 0x888) of a draw.
    void Prepare(MemoryImage& tex, MemoryImage& dst, std::vector<uint32_t>& px, Texture texture, bool forced888)
    {
        if (texture == kSoft) tex.SetPixels(soft.data(), 8, 8, true);
        if (texture == kOdd) tex.SetPixels(odd.data(), 5, 3, true);
        if (texture == kOpaque) tex.SetPixels(opaque.data(), 4, 4, true);
        if (texture == kCone) tex.SetPixels(cone.data(), kConeW, kConeH, true);
        // A new copy of the background for each draw. The array belongs to the caller, so it is
        // still there while the triangles are drawn and the pixels read back, whether or not the
        // image keeps the pointer.
        px.assign(under, under + kW * kH);
        dst.SetPixels(px.data(), kW, kH, true);
        // Only the image's flags change. The words keep their random top bytes, and the
        // comparisons include those bytes, so a route that treats them differently on a 0x888
        // destination shows up.
        if (forced888) {
            dst.mForcedMode = true;
            dst.mHasTrans = dst.mHasAlpha = false;
        }
    }

    // The destination after drawing the quads, two triangles per call or one.
    std::vector<uint32_t> Draw(const std::vector<Quad>& quads, bool pairs, const Rect& clip, const Color& color,
                               Texture texture, bool forced888, float tx = 0, float ty = 0)
    {
        MemoryImage tex(&services), dst(&services);
        std::vector<uint32_t> px;
        Prepare(tex, dst, px, texture, forced888);
        for (const Quad& q : quads) {
            const std::vector<TriVertex> v = Triangles(q);
            if (pairs) {
                // Additive with the last argument (linear) false is the combination that can take
                // the pair's route; with another mode both branches would draw one triangle at a
                // time and the comparison would prove nothing.
                dst.DrawTexturedTriangles(&tex, v.data(), 2, clip, color, DRAWMODE_ADDITIVE, tx, ty, false);
            } else {
                dst.DrawTexturedTriangles(&tex, v.data(), 1, clip, color, DRAWMODE_ADDITIVE, tx, ty, false);
                dst.DrawTexturedTriangles(&tex, v.data() + 3, 1, clip, color, DRAWMODE_ADDITIVE, tx, ty, false);
            }
        }
        return std::vector<uint32_t>(dst.GetPixels(), dst.GetPixels() + kW * kH);
    }

    // Both routes at every vector level; the number of pixels the quads changed.
    int ExpectSame(const std::string& what, const std::vector<Quad>& quads, const Rect& clip = Rect(0, 0, kW, kH),
                   const Color& color = Color::White, Texture texture = kSoft, bool forced888 = false, float tx = 0,
                   float ty = 0)
    {
        LevelGuard guard;
        // The reference is drawn once, at the level in force on entry, before the loop changes it.
        // The paired draws below start at level 0, so the scalar rows are held to the same pixels
        // as the vector rows.
        const std::vector<uint32_t> single = Draw(quads, false, clip, color, texture, forced888, tx, ty);
        for (int level = 0; level <= GetMaxVectorLevel(); ++level) {
            SetVectorLevel(level);
            const std::vector<uint32_t> paired = Draw(quads, true, clip, color, texture, forced888, tx, ty);
            for (int i = 0; i < kW * kH; ++i)
                if (paired[size_t(i)] != single[size_t(i)]) {
                    // A non-fatal failure: the break ends the pixel loop after the first
                    // difference, so there is one report per level and the higher levels are still
                    // tried. The position is printed before std::hex takes effect.
                    ADD_FAILURE() << what << ": level " << level << ", pixel (" << i % kW << ", " << i / kW
                                  << ") " << std::hex << paired[size_t(i)] << " against " << single[size_t(i)];
                    break;
                }
        }
        // Counted from the reference alone, as the loop above has already compared the paired
        // pixels with it. Callers need the count because two routes that both draw nothing would
        // agree as well.
        int changed = 0;
        for (int i = 0; i < kW * kH; ++i) changed += single[size_t(i)] != under[size_t(i)];
        return changed;
    }

    StandaloneAppServices services;
    std::vector<uint32_t> soft, odd, opaque, cone;
    // Kept unchanged after SetUp: it is both the source of each destination and what the changed
    // pixels are counted against.
    uint32_t under[kW * kH];
};

TEST_F(TrianglePair, QuadsDrawThePixelsOfTheirTwoTriangles)
{
    struct Row
    {
        const char* what;
        Quad quad;
        Rect clip = Rect(0, 0, kW, kH);
        Color color = Color::White;
        Texture texture = kSoft;
        bool forced888 = false;
        int draws = 1; // 1: some pixel changes, 0: none does, -1: either
    };
    // Each row changes one thing from a plain 8 px quad: position within a pixel, size, turn,
    // texture range, colour, destination form or clip. Fields left out keep the defaults of Row
    // and Quad, so a quad without a colour has the non-zero 0xC0FFC060 and takes the vertex colour
    // members.
    const Row rows[] = {
        {"8 px upright on whole pixels", {20, 20, 8, 8, 0}},
        {"8 px upright on pixel centres", {20.5f, 20.5f, 8, 8, 0}},
        {"8 px upright at a fraction", {20.3f, 17.71f, 8, 8, 0}},
        {"texel edges on pixel centres", {16.5f, 16, 16, 16, 0}},
        {"6.4 px, the smallest particle", {30.2f, 10.9f, 6.4f, 6.4f, 0}},
        {"9.6 px, the largest particle", {11.1f, 33.3f, 9.6f, 9.6f, 0}},
        {"1 px", {10.4f, 10.6f, 1, 1, 0}},
        {"under a pixel: no row or no column", {10.1f, 10.1f, 0.4f, 0.3f, 0}, Rect(0, 0, kW, kH), Color::White, kSoft,
         false, -1},
        {"wide and flat", {32.25f, 24.5f, 50, 3, 0}},
        {"tall and narrow", {7.5f, 24.25f, 2, 40, 0}},
        {"large, more runs than one batch of rows", {32, 24, 40, 44, 0}},
        {"turned 30 degrees", {24.3f, 20.6f, 9, 9, 0.5236f}},
        {"turned 45 degrees", {24, 20, 8, 8, 0.7854f}},
        {"turned 90 degrees", {24.7f, 20.2f, 8, 8, 1.5708f}},
        {"turned 180 degrees", {24.1f, 20.9f, 8, 12, 3.14159f}},
        {"turned 300 degrees, stretched", {30, 22, 20, 5, 5.236f}},
        {"mirrored texture", {20.3f, 20.3f, 8, 8, 0, 1, 1, 0, 0}},
        {"texture beyond its edges", {20.6f, 20.2f, 12, 12, 0, -0.25f, -0.25f, 1.25f, 1.25f}},
        {"a corner of the texture", {20.6f, 20.2f, 12, 12, 0.3f, 0.5f, 0.5f, 1, 1}},
        {"5 x 3 texture", {20.6f, 20.2f, 10, 6, 0}, Rect(0, 0, kW, kH), Color::White, kOdd},
        {"5 x 3 texture turned", {20.6f, 20.2f, 10, 6, 1.1f}, Rect(0, 0, kW, kH), Color::White, kOdd},
        {"opaque texture", {20.6f, 20.2f, 8, 8, 0.3f}, Rect(0, 0, kW, kH), Color::White, kOpaque},
        {"opaque texture beyond its edges, 0x888", {20.6f, 20.2f, 12, 12, 0.2f, -0.5f, -0.5f, 1.5f, 1.5f},
         Rect(0, 0, kW, kH), Color::White, kOpaque, true},
        {"opaque texture, small, beyond its edges", {20.6f, 20.2f, 4, 3, 0, -0.5f, 0.5f, 1.5f, 1.5f},
         Rect(0, 0, kW, kH), Color::White, kOpaque},
        {"no vertex colour", {20.3f, 20.7f, 8, 8, 0, 0, 0, 1, 1, 0u}},
        {"white vertex colour", {20.3f, 20.7f, 8, 8, 0.2f, 0, 0, 1, 1, 0xFFFFFFFFu}},
        {"draw colour", {20.3f, 20.7f, 8, 8, 0.2f}, Rect(0, 0, kW, kH), Color(200, 100, 50, 128)},
        {"draw colour without vertex colour", {20.3f, 20.7f, 8, 8, 0.2f, 0, 0, 1, 1, 0u}, Rect(0, 0, kW, kH),
         Color(200, 100, 50, 128)},
        {"0x888 destination", {20.3f, 20.7f, 8, 8, 0.2f}, Rect(0, 0, kW, kH), Color::White, kSoft, true},
        {"0x888 destination, no vertex colour", {20.3f, 20.7f, 8, 8, 0, 0, 0, 1, 1, 0u}, Rect(0, 0, kW, kH),
         Color::White, kSoft, true},
        {"partly off the left", {1.5f, 20.25f, 8, 8, 0}},
        {"partly off the top, turned", {20.5f, 1.25f, 8, 8, 0.4f}},
        {"on the last column", {kW - 2.5f, 20.25f, 8, 8, 0}},
        {"on the last row, turned", {30.5f, kH - 1.75f, 8, 8, 2.0f}},
        {"touching the clip's inner edge", {14.0f, 14.0f, 8, 8, 0}, Rect(10, 10, 30, 30)},
        {"across a smaller clip", {12.0f, 25.5f, 8, 8, 0.1f}, Rect(10, 10, 30, 30)},
        {"outside the clip", {4.0f, 4.0f, 4, 4, 0}, Rect(10, 10, 30, 30), Color::White, kSoft, false, 0},
    };
    for (const Row& row : rows) {
        const int changed =
            ExpectSame(row.what, {row.quad}, row.clip, row.color, row.texture, row.forced888);
        // The quad smaller than a pixel has -1, as it may fall between pixel centres; it must
        // still match, but whether it changes a pixel is left open.
        if (row.draws >= 0) {
            EXPECT_EQ(changed > 0, row.draws == 1) << row.what;
        }
    }
}

TEST_F(TrianglePair, ManyOverlappingParticlesAndAnOffset)
{
    std::mt19937 rng(11);
    // From 0 up to but not including 1, in steps of a millionth.
    auto unit = [&rng] { return float(rng() % 1000000) / 1000000.0f; };
    std::vector<Quad> quads;
    for (int i = 0; i < 600; ++i) {
        // Centres run from -6 to 70 across and -6 to 54 down, sizes from 1 to 15, so some quads
        // lie partly or wholly outside. Braces evaluate left to right, which fixes which random
        // number goes to which field; one quad in three stays upright and takes no number for its
        // angle.
        Quad q{-6 + unit() * (kW + 12), -6 + unit() * (kH + 12), 1 + unit() * 14, 1 + unit() * 14,
               i % 3 == 0 ? 0.0f : unit() * 6.2832f};
        if (i % 2 == 0) q.h = q.w;
        // u0 falls between -0.1 and 0.2 and v1 between 0.8 and 1.2, so some of these quads read
        // past the texture's edges and others show only part of it.
        if (i % 7 == 0) {
            q.u0 = -0.1f + unit() * 0.3f;
            q.v1 = 0.8f + unit() * 0.4f;
        }
        // The alpha is 1 to 255, so the colour is never 0, the value the table above uses for no
        // vertex colour.
        q.color = (uint32_t(1 + rng() % 255) << 24) | (rng() & 0xFFFFFFu);
        quads.push_back(q);
    }
    // At least 1537 of the 3072 pixels must change, so the agreement is not that of a nearly empty
    // picture.
    EXPECT_GT(ExpectSame("600 particles", quads), kW * kH / 2);
    ExpectSame("600 particles, 5 x 3 texture", quads, Rect(0, 0, kW, kH), Color::White, kOdd);
    ExpectSame("600 particles, opaque texture, 0x888", quads, Rect(0, 0, kW, kH), Color::White, kOpaque, true);
    ExpectSame("600 particles moved by the context's offset", quads, Rect(3, 2, 50, 40), Color::White, kSoft, false,
               0.375f, -2.5f);
}

TEST_F(TrianglePair, TwoTrianglesThatOverlapBothAdd)
{
    // Not the halves of a quad: where both cover a pixel, both add to it.
    LevelGuard guard;
    const uint32_t c = 0x80FF8040u;
    const TriVertex v[6] = {TriVertex(3.3f, 4.6f, 0, 0, c),       TriVertex(30.2f, 6.1f, 1, 0, c),
                            TriVertex(9.7f, 35.4f, 0, 1, c),      TriVertex(5.1f, 8.8f, 0.1f, 0.2f, c),
                            TriVertex(33.6f, 12.2f, 1, 0.3f, c),  TriVertex(14.4f, 40.9f, 0.2f, 1, c)};
    MemoryImage tex(&services);
    tex.SetPixels(soft.data(), 8, 8, true);
    auto draw = [&](bool pairs) {
        MemoryImage dst(&services);
        std::vector<uint32_t> px(under, under + kW * kH);
        dst.SetPixels(px.data(), kW, kH, true);
        // In pairs the loop runs once with two triangles; otherwise t = 0 and t = 1 draw one each,
        // from vertex 0 and vertex 3.
        for (int t = 0; t < 2; t += pairs ? 2 : 1)
            dst.DrawTexturedTriangles(&tex, v + t * 3, pairs ? 2 : 1, Rect(0, 0, kW, kH), Color::White,
                                      DRAWMODE_ADDITIVE, 0, 0, false);
        return std::vector<uint32_t>(dst.GetPixels(), dst.GetPixels() + kW * kH);
    };
    const std::vector<uint32_t> single = draw(false);
    for (int level = 0; level <= GetMaxVectorLevel(); ++level) {
        SetVectorLevel(level);
        // Compared as a bool so that a failure does not print both pictures in full.
        EXPECT_TRUE(draw(true) == single) << "level " << level;
    }
}

TEST_F(TrianglePair, WithoutItsTableMemberNothingIsDrawn)
{
    // The member the one-at-a-time route would call (additive, 0x8888, textured, texture alpha, vertex
    // colours) taken out of the table: neither route draws.
    const int index = kFillAdditive + kFillTextured + kFillTextureAlpha + kFillVertexColors;
    const FillTriangleVariant saved = TriangleFillTable[index];
    TriangleFillTable[index] = nullptr;
    const int changed = ExpectSame("no member", {{20.3f, 20.6f, 9, 9, 0.3f}});
    // The table is shared by all drawing, so the member goes back before the check. Nothing in
    // between returns early, since ExpectSame reports differences without stopping.
    TriangleFillTable[index] = saved;
    // The count covers the one-at-a-time route; ExpectSame has already held the paired route to
    // the same untouched pixels.
    EXPECT_EQ(changed, 0);
}

TEST_F(TrianglePair, OnlyAdditiveNearestDrawingIsPaired)
{
    // The pair's route refuses every other mode; the triangles are then drawn one at a time as before.
    MemoryImage tex(&services), a(&services), b(&services);
    tex.SetPixels(soft.data(), 8, 8, true);
    std::vector<uint32_t> pa(under, under + kW * kH), pb(pa);
    a.SetPixels(pa.data(), kW, kH, true);
    b.SetPixels(pb.data(), kW, kH, true);
    const std::vector<TriVertex> v = Triangles({20.3f, 20.6f, 9, 9, 0.3f});
    for (bool linear : {false, true})
        for (DrawMode mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
            // Leaves out the paired combination, which the other tests cover. What remains is
            // normal nearest, normal linear and additive linear.
            if (mode == DRAWMODE_ADDITIVE && !linear) continue;
            // The three modes draw on top of each other in a and b alike, so a difference in one
            // of them normally carries through to the single comparison at the end.
            a.DrawTexturedTriangles(&tex, v.data(), 2, Rect(0, 0, kW, kH), Color::White, mode, 0, 0, linear);
            b.DrawTexturedTriangles(&tex, v.data(), 1, Rect(0, 0, kW, kH), Color::White, mode, 0, 0, linear);
            b.DrawTexturedTriangles(&tex, v.data() + 3, 1, Rect(0, 0, kW, kH), Color::White, mode, 0, 0, linear);
        }
    EXPECT_TRUE(std::equal(a.GetPixels(), a.GetPixels() + kW * kH, b.GetPixels()));
}

// Blended textured triangles without colour (the members with texture alpha on 0x8888 and 0x888, which
// have vector rows): every vector level draws the pixels the scalar walk (level 0) draws.
class BlendedTriangleRows : public TrianglePair
{
protected:
    // The destination after drawing the triangles in the normal mode.
    std::vector<uint32_t> DrawBlended(const std::vector<TriVertex>& v, const Rect& clip, const Color& color,
                                      Texture texture, bool forced888, float tx, float ty)
    {
        MemoryImage tex(&services), dst(&services);
        std::vector<uint32_t> px;
        Prepare(tex, dst, px, texture, forced888);
        // All triangles go in one call, in order, which matters for blending where they overlap. v
        // must hold whole triangles: the division drops a remainder.
        dst.DrawTexturedTriangles(&tex, v.data(), int32_t(v.size() / 3), clip, color, DRAWMODE_NORMAL, tx, ty, false);
        return std::vector<uint32_t>(dst.GetPixels(), dst.GetPixels() + kW * kH);
    }

    // Every level against level 0; the number of pixels the triangles changed.
    int ExpectScalarPixels(const std::string& what, const std::vector<TriVertex>& v, const Rect& clip = Rect(0, 0, kW, kH),
                           Texture texture = kCone, bool forced888 = false, const Color& color = Color::White,
                           float tx = 0, float ty = 0)
    {
        LevelGuard guard;
        // Unlike ExpectSame, the reference here is pinned to the scalar level. Where the highest
        // level is 0 the loop below does nothing and only the count of changed pixels is tested.
        SetVectorLevel(0);
        const std::vector<uint32_t> scalar = DrawBlended(v, clip, color, texture, forced888, tx, ty);
        for (int level = 1; level <= GetMaxVectorLevel(); ++level) {
            SetVectorLevel(level);
            const std::vector<uint32_t> got = DrawBlended(v, clip, color, texture, forced888, tx, ty);
            for (int i = 0; i < kW * kH; ++i)
                if (got[size_t(i)] != scalar[size_t(i)]) {
                    // The background pixel is printed too, since a blended result depends on it as
                    // much as on the texel.
                    ADD_FAILURE() << what << (forced888 ? ", 0x888" : ", 0x8888") << ": level " << level
                                  << ", pixel (" << i % kW << ", " << i / kW << ") " << std::hex << got[size_t(i)]
                                  << " against " << scalar[size_t(i)] << " over " << under[i];
                    break;
                }
        }
        int changed = 0;
        for (int i = 0; i < kW * kH; ++i) changed += scalar[size_t(i)] != under[size_t(i)];
        return changed;
    }
};

// The two triangles of a picture skewed as Graphics::DrawImageSkewed makes them: the top edge from
// (x + top, y), the bottom edge from (x + bottom, y + h), texture coordinates (u0, v0) to (u1, v1).
std::vector<TriVertex> Skewed(float x, float y, float w, float h, float top, float bottom = 0, float u0 = 0,
                              float v0 = 0, float u1 = 1, float v1 = 1)
{
    // Skewed(10, 4, 42, 34, 3.5f) gives a (13.5, 4), b (55.5, 4), c (10, 38) and d (52, 38): the
    // top edge moves and the bottom edge stays.
    const TriVertex a(x + top, y, u0, v0), b(x + w + top, y, u1, v0), c(x + bottom, y + h, u0, v1),
        d(x + w + bottom, y + h, u1, v1);
    // The triangles share the edge from b to c and run opposite ways round, so both windings are
    // drawn, which Triangles does not do.
    return {a, b, c, c, d, b};
}

TEST_F(BlendedTriangleRows, SkewedAndGeneralTrianglesDrawTheScalarPixels)
{
    struct Row
    {
        const char* what;
        std::vector<TriVertex> v;
        Rect clip = Rect(0, 0, kW, kH);
        Texture texture = kCone;
        float tx = 0, ty = 0;
        bool draws = true;
    };
    // The narrow widths, 1 to 17 px, give rows shorter than a vector and rows that leave a
    // remainder after whole vectors. The two turned quads pass a colour of 0 explicitly, because
    // Quad's default would choose a member with vertex colours.
    const Row rows[] = {
        {"swayed right", Skewed(10, 4, 42, 34, 3.5f)},
        {"swayed left at fractions", Skewed(9.3f, 5.6f, 41.7f, 33.2f, -4.75f)},
        {"hanging from its top edge", Skewed(12.5f, 3.25f, 30, 40, 0, -6.4f)},
        {"one texel per pixel", Skewed(3, 2, kConeW, kConeH, 2)},
        {"magnified, several pixels per texel", Skewed(1.2f, 0.7f, 61.5f, 46.3f, 1.3f)},
        {"minified, several texels per pixel", Skewed(20.4f, 10.1f, 9.3f, 7.2f, 1.1f)},
        {"1 px wide", Skewed(30.1f, 3, 1, 30, 0.4f)},
        {"3 px wide", Skewed(30.6f, 3, 3, 30, 2.2f)},
        {"7 px wide", Skewed(30.6f, 3, 7, 30, -2.2f)},
        {"9 px wide", Skewed(30.6f, 3, 9, 30, 5.5f)},
        {"17 px wide", Skewed(20.3f, 3, 17, 30, 1.5f)},
        {"a sliver one row tall", Skewed(2.5f, 20.4f, 58, 0.9f, 0.3f)},
        {"a sliver under a pixel wide", Skewed(33.9f, 1.5f, 0.7f, 44, 3)},
        {"u stepping backwards", Skewed(6.2f, 4.7f, 48, 38, 2.5f, 0, 1, 0, 0, 1)},
        {"u and v stepping backwards", Skewed(6.2f, 4.7f, 48, 38, -2.5f, 0, 1, 1, 0, 0)},
        {"texture beyond its edges (clear reads)", Skewed(4.4f, 3.3f, 50, 40, 3, 0, -0.4f, -0.3f, 1.3f, 1.2f)},
        {"partly off the left and the top", Skewed(-11.6f, -7.2f, 40, 36, 4)},
        {"partly off the right and the bottom", Skewed(38.3f, 25.1f, 40, 36, -3)},
        {"across a smaller clip", Skewed(4.5f, 2.5f, 50, 40, 5), Rect(7, 5, 29, 33)},
        {"moved by the context's offset", Skewed(4.5f, 2.5f, 50, 40, 5), Rect(3, 2, 50, 40), kCone, 0.375f, -2.5f},
        {"every alpha", Skewed(5.1f, 3.6f, 50, 40, 4.4f), Rect(0, 0, kW, kH), kSoft},
        {"5 x 3 texture", Skewed(5.1f, 3.6f, 51, 37, -3.9f), Rect(0, 0, kW, kH), kOdd},
        {"opaque texture", Skewed(5.1f, 3.6f, 50, 40, 4.4f), Rect(0, 0, kW, kH), kOpaque},
        {"turned", Triangles({31.7f, 24.2f, 40, 30, 0.6f, 0, 0, 1, 1, 0u})},
        {"turned and mirrored", Triangles({31.7f, 24.2f, 44, 26, 2.3f, 1, 0, 0, 1, 0u})},
        {"outside the clip", Skewed(2, 2, 5, 5, 1), Rect(10, 10, 30, 30), kCone, 0, 0, false},
    };
    for (const Row& row : rows)
        for (bool forced888 : {false, true}) {
            const int changed = ExpectScalarPixels(row.what, row.v, row.clip, row.texture, forced888, Color::White,
                                                   row.tx, row.ty);
            // Holds for both destination forms: a row that draws must change at least one pixel,
            // and the one outside the clip none.
            EXPECT_EQ(changed > 0, row.draws) << row.what;
        }
}

TEST_F(BlendedTriangleRows, ManyRandomTrianglesAndTheOtherMembers)
{
    std::mt19937 rng(5);
    // From from up to to, in steps of a hundred-thousandth of the range.
    auto at = [&rng](float from, float to) { return from + float(rng() % 100000) / 100000.0f * (to - from); };
    std::vector<TriVertex> v;
    // 1200 loose vertices, read three at a time. Positions reach 8 px beyond each side and texture
    // coordinates half a texture beyond each edge, so clipping and reads outside the texture occur
    // together with arbitrary slopes and windings.
    for (int i = 0; i < 3 * 400; ++i) v.emplace_back(at(-8, kW + 8), at(-8, kH + 8), at(-0.5f, 1.5f), at(-0.5f, 1.5f));
    for (bool forced888 : {false, true}) {
        EXPECT_GT(ExpectScalarPixels("400 triangles", v, Rect(0, 0, kW, kH), kCone, forced888), kW * kH / 2);
        ExpectScalarPixels("400 triangles, every alpha", v, Rect(2, 3, 55, 41), kSoft, forced888);
    }
    // A draw colour or a filter takes other members, which keep their own routes.
    ExpectScalarPixels("draw colour", Skewed(5, 3, 50, 40, 3), Rect(0, 0, kW, kH), kCone, false, Color(200, 120, 60, 180));
}

} // namespace
