// Additive triangle fills: the source times its alpha added to each channel, saturating, with the
// destination's alpha kept; every other draw mode blends as before.
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Kit;

namespace {

// Draws textured and plain coloured triangles in additive mode and checks the pixels that come
// back. The fixture fills the triangle table before each test, and its Draw helper builds a
// texture and a destination image, draws a square made of two triangles and returns one pixel for
// the tests to compare. One test sets another draw mode against normal drawing. The last test
// reads the table itself and calls the dispatcher on 16-bit buffers, so it depends on the table
// being filled first.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

class TriangleAdditive : public testing::Test
{
protected:
    void SetUp() override { InitTriangleFillTable(); }

    // A 4 x 4 white texture drawn over 8 x 8 pixels of `under` with the vertex colour; the pixel (2, 2).
    uint32_t Draw(uint32_t under, uint32_t vertexColor, DrawMode mode, bool linear = false, bool forced888 = false)
    {
        MemoryImage tex(&services), dst(&services);
        std::vector<uint32_t> white(16, 0xFFFFFFFFu);
        tex.SetPixels(white.data(), 4, 4, true);
        std::vector<uint32_t> px(64, under);
        dst.SetPixels(px.data(), 8, 8, true);
        if (forced888) {
            // These fields are set after SetPixels so that nothing it does can overwrite them; the
            // 0x888 row of the table below relies on them.
            dst.mForcedMode = true;
            dst.mHasTrans = dst.mHasAlpha = false;
        }
        const TriVertex a(0, 0, 0, 0), b(8, 0, 1, 0), c(8, 8, 1, 1), d(0, 8, 0, 1);
        // The triangles share the diagonal from a to c, and pixel (2, 2) lies on it, so it has to
        // be drawn exactly once. Drawn twice, half red would add 128 two times and read 255
        // instead of 128.
        TriVertex v[6] = {a, b, c, d, a, c};
        for (TriVertex& t : v) t.color = vertexColor;
        dst.DrawTexturedTriangles(&tex, v, 2, Rect(0, 0, 8, 8), Color::White, mode, 0, 0, linear);
        return dst.GetPixels()[2 * 8 + 2];
    }
    static void ExpectNear(uint32_t got, uint32_t want, int tolerance)
    {
        // Bytes are compared one at a time as signed ints, so a difference of one cannot borrow
        // from a neighbouring channel or wrap below zero.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), tolerance)
                << std::hex << got << " against " << want;
    }

    StandaloneAppServices services;
};

TEST_F(TriangleAdditive, AddsTheSourceTimesItsAlphaAndKeepsTheDestinationsAlpha)
{
    struct Row
    {
        const char* what;
        uint32_t under, vertex, want;
        bool linear;
        bool forced888;
        int tolerance;
    };
    // An alpha of 0x80 scales red 255 to about 127.5, so 127 and 128 both pass at tolerance 1. In
    // the second row 200 + 128 is 328, which must stop at 255.
    const Row rows[] = {
        {"half red over blue", Argb(200, 0, 0, 100), 0x80FF0000u, Argb(200, 128, 0, 100), false, false, 1},
        {"saturates", Argb(255, 200, 0, 0), 0x80FF0000u, Argb(255, 255, 0, 0), false, false, 1},
        // The bilinear weights of a filtered sample add up to a little less than one.
        {"linear sampling", Argb(200, 0, 0, 100), 0x80FF0000u, Argb(200, 128, 0, 100), true, false, 3},
        {"no vertex colour: the texture at full strength", Argb(10, 10, 20, 30), 0u, Argb(10, 255, 255, 255), false,
         false, 1},
        {"0x888 destination", Argb(255, 0, 0, 100), 0x80FF0000u, Argb(255, 128, 0, 100), false, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectNear(Draw(row.under, row.vertex, DRAWMODE_ADDITIVE, row.linear, row.forced888), row.want, row.tolerance);
    }
}

TEST_F(TriangleAdditive, OtherModesBlendExactlyAsNormalDrawing)
{
    for (bool linear : {false, true}) {
        const uint32_t normal = Draw(Argb(200, 0, 0, 100), 0x80FF0000u, DRAWMODE_NORMAL, linear);
        EXPECT_EQ(Draw(Argb(200, 0, 0, 100), 0x80FF0000u, DrawMode(2), linear), normal);
        // Guards the check above: if additive and normal drawing gave the same pixel here, the
        // equality would prove nothing.
        EXPECT_NE(Draw(Argb(200, 0, 0, 100), 0x80FF0000u, DRAWMODE_ADDITIVE, linear), normal);
    }
}

TEST_F(TriangleAdditive, EveryLayoutHasItsAdditiveMembers)
{
    for (int i = 0; i < 128; ++i) {
        const bool coloured = (i & (kFillTextured | kFillVertexColors)) != 0;
        ASSERT_NE(TriangleFillTable[i + kFillAdditive], nullptr) << i;
        if (coloured)
            EXPECT_NE(TriangleFillTable[i + kFillAdditive], TriangleFillTable[i]) << i;
        else
            EXPECT_EQ(TriangleFillTable[i + kFillAdditive], TriangleFillTable[i]) << "the plain member writes nothing";
    }
    // 16-bit layouts: black plus half white, through the dispatcher.
    for (int32_t tag : {0x565, 0x555}) {
        FixedTriangleVertex v[3];
        const int xy[3][2] = {{0, 0}, {8, 0}, {0, 8}};
        for (int k = 0; k < 3; ++k) {
            v[k].x = xy[k][0] << 16;
            v[k].y = xy[k][1] << 16;
            v[k].alpha = 128 << 16;
            v[k].red = v[k].green = v[k].blue = 255 << 16;
        }
        std::vector<uint16_t> dst(64, 0);
        TriangleTextureInfo tex;
        TriangleFillColor color;
        DispatchTriangleFill(false, false, true, false, v, dst.data(), 16, &tex, &color, tag, false, true);
        const uint16_t p = dst[1 * 8 + 1];
        const int red = tag == 0x565 ? (p >> 11) & 0x1F : (p >> 10) & 0x1F;
        // 255 x 128 / 256 is 127.5, whose top five bits are 15 or 16 depending on the rounding.
        EXPECT_NEAR(red, 16, 1) << tag;
        std::vector<uint16_t> twice = dst;
        DispatchTriangleFill(false, false, true, false, v, twice.data(), 16, &tex, &color, tag, false, true);
        const uint16_t q = twice[1 * 8 + 1];
        // A first result of 16 added to itself makes 32, one more than five bits hold, so the
        // field must clamp and not wrap to 0.
        EXPECT_EQ(tag == 0x565 ? (q >> 11) & 0x1F : (q >> 10) & 0x1F, 31) << "saturated at the second add";
    }
}

} // namespace
