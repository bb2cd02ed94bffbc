// The fill table, the dispatcher and the per-pixel rules of every layout.
#include "duzeze/appframework/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

using namespace Kit;

namespace {

// Checks triangle filling in two halves: the exact pixel each drawing variant writes, and the
// table through which a variant is chosen. For the pixels, rows of PixelCase go through
// CheckPixels, which has Fill draw one small triangle by way of DispatchTriangleFill and compares
// a pixel inside it and one outside. The dispatch tests count and compare table entries, swap in
// recording stubs to see which index is called, and draw twice from the same vertices.
// TriangleFillTable is shared by all of them: tests that draw or inspect it fill it first, and the
// one that patches it puts the old entries back.
enum : int
{
    T = kFillTextured,
    A = kFillTextureAlpha,
    M = kFillVertexColors,
    G = kFillColored,
    L = kFillLinear,
};

// Nothing is masked, so an argument above 255 would spill into the channel to its left. Being
// constexpr, it can be used inside the constant case tables.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
// 0x888 pixels: the top byte of every written pixel is 0xFF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Rows for skipped pixels spell the word with Argb instead, because an untouched destination
    // keeps whatever top byte it had, such as the 0 in M_alpha_8_untouched.
    return Argb(255, r, g, b);
}
// Arguments are field values, not 8-bit channels: red and blue run from 0 to 31 and green from 0
// to 63, with no masking. The packing rows show the conversion from eight bits: 0x12 >> 3 = 2,
// 0x34 >> 2 = 13 and 0x56 >> 3 = 10.
constexpr uint32_t W565(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 11) | (g << 5) | b;
}
// All three fields run from 0 to 31, so green 0x34 becomes 0x34 >> 3 = 6 here rather than 13. Bit
// 15 belongs to no channel. Rows set it in the destination to tell the two outcomes apart: a
// written pixel comes back with it clear, while a skipped one, as in M555_alpha8_keeps_bit15,
// still has it.
constexpr uint32_t W555(uint32_t r, uint32_t g, uint32_t b, bool bit15 = false)
{
    return (bit15 ? 0x8000u : 0u) | (r << 10) | (g << 5) | b;
}

// Vertex colours in 16.16 fixed point. Rows can fill it with raw words to reach values between
// whole channels, such as (240 << 16) + 1 for the smallest alpha above 240, or -1 for a channel
// just below zero. An empty {} gives all zeros and is used where the vertices carry no colour.
struct Words
{
    int32_t a, r, g, b;
};
// Takes whole channel values from 0 to 255 and moves them to the integer half of the word. The
// fraction is always zero, so a threshold is hit exactly: Vc(8, ...) is alpha 8 and not a little
// more.
constexpr Words Vc(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return {a << 16, r << 16, g << 16, b << 16};
}
// White vertices are not quite neutral once multiplied with a texel: 255 x 255 >> 8 is 254, which
// is why TAM_white expects 254 and not 255.
constexpr Words kWhiteVertices = Vc(255, 255, 255, 255);

// One row of a case table: what to draw, what is there before and what must be there after. The
// rows are initialised by position, so a new or moved field has to be carried through every row of
// the tables below.
struct PixelCase
{
    const char* name;
    // Picks the layout and also the pixel size: CheckPixels uses 16-bit pixels for 0x565 and
    // 0x555, and 32-bit pixels for any other value.
    int32_t tag;
    // An OR of the one-letter flags. Fill takes it apart again into the separate bool arguments of
    // the dispatcher.
    int flags;
    // Even at a texel centre a linear sample comes out slightly low, so white reads 253 in
    // TL_centre where the unfiltered texel would give 255.
    uint32_t texel;        // every texel of the texture (linear cases sample a texel centre)
    Words vertex;          // the same 16.16 colour words at the three corners
    // The colour applied to the whole triangle when G is set. Rows without G pass kWhite here.
    TriangleFillColor color;
    // For 16-bit layouts the value must fit in 16 bits. Fill narrows it to the pixel type, but
    // CheckPixels compares the outside pixel with the full word, so extra high bits would fail the
    // check.
    uint32_t dst;          // the destination before, as a 32-bit word or a 16-bit word
    uint32_t expected;     // the pixel after
};

// Alpha comes first, then red, green and blue. These are plain integers, not the 16.16 words that
// Vc makes.
constexpr TriangleFillColor C(int32_t a, int32_t r, int32_t g, int32_t b)
{
    return {a, r, g, b};
}
// With G set, 255 still costs one step per multiply, since 255 x 255 >> 8 = 254. Tests of an
// untinted result therefore leave G out instead of relying on this value.
constexpr TriangleFillColor kWhite = C(255, 255, 255, 255);

// Fills the triangle (0, 0), (8, 0), (0, 8) with u = x + 0.5 and v = y + 0.5 in texels, so every pixel
// samples a texel centre, into an 8 x 8 destination; returns the destination.
template <class Pixel>
std::vector<Pixel> Fill(const PixelCase& c)
{
    std::vector<uint32_t> texels(64, c.texel);
    // The record holds a pointer into texels, so that vector has to live until the dispatch below
    // has returned.
    const TriangleTextureInfo tex{texels.data(), 8, 64};
    FixedTriangleVertex v[3];
    // The long edge runs along x + y = 8. Pixel (1, 1) is well inside it and pixel (7, 7) well
    // beyond, so neither check depends on how pixels on an edge are assigned.
    const int32_t xy[3][2] = {{0, 0}, {8, 0}, {0, 8}};
    for (int i = 0; i < 3; ++i) {
        v[i].x = xy[i][0] << 16;
        v[i].y = xy[i][1] << 16;
        // 0x8000 is one half in 16.16. At pixel (1, 1) the interpolated u is 0x18000, or 1.5, the
        // middle of the second texel.
        v[i].u = (xy[i][0] << 16) + 0x8000;
        v[i].v = (xy[i][1] << 16) + 0x8000;
        // All three corners get the same colour words, so interpolation has no slope and the
        // expected pixel can be worked out from the row alone, without its position.
        v[i].alpha = c.vertex.a;
        v[i].red = c.vertex.r;
        v[i].green = c.vertex.g;
        v[i].blue = c.vertex.b;
    }
    std::vector<Pixel> dst(64, static_cast<Pixel>(c.dst));
    // The pitch is in bytes: 16 for 16-bit pixels and 32 for 32-bit ones. Each masked flag turns
    // into a bool, so only zero or non-zero matters. The additive argument, which the additive
    // tests pass last, is left out here, so these rows cover normal blending.
    DispatchTriangleFill(c.flags & T, c.flags & A, c.flags & M, c.flags & G, v, dst.data(), 8 * sizeof(Pixel), &tex,
                         &c.color, c.tag, c.flags & L);
    return dst;
}

// Takes the table by reference to an array so that N is deduced and the loop covers every row,
// with no count to keep in step. Failures do not stop the loop, so one run reports all the rows
// that differ, each under its own name.
template <size_t N>
void CheckPixels(const PixelCase (&cases)[N])
{
    // Must come before the first Fill, because the dispatcher finds its routine in this table. It
    // also lets a test run alone or in any order.
    InitTriangleFillTable();
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pixel type is a template argument, fixed at compile time, while the tag is only
        // known at run time, so the two sizes need separate branches.
        if (c.tag == 0x565 || c.tag == 0x555) {
            const auto dst = Fill<uint16_t>(c);
            EXPECT_EQ(dst[1 * 8 + 1], c.expected) << std::hex << dst[9];
            // Catches a routine that writes past the long edge or uses a wrong pitch. In rows
            // whose destination and expected pixel are equal, only a change of the pixel can fail
            // the test, so it shows that nothing was written.
            EXPECT_EQ(dst[7 * 8 + 7], c.dst) << "outside the triangle";
        } else {
            const auto dst = Fill<uint32_t>(c);
            EXPECT_EQ(dst[1 * 8 + 1], c.expected) << std::hex << dst[9];
            EXPECT_EQ(dst[7 * 8 + 7], c.dst) << "outside the triangle";
        }
    }
}

// Opaque as well as white, so in rows that use it the source alpha comes from the vertices or the
// fill colour alone.
const uint32_t kWhiteTexel = 0xFFFFFFFFu;

// The destination's alpha takes part here. The expected alphas fit d + ((255 - d) x a >> 8): with
// a = 128, d = 0 gives 127, d = 128 gives 128 + 63 = 191, and d = 255 stays 255. Colour is
// weighted by the source's share of that result, so half white over clear black gives 254, while
// over half-opaque black the share is 255 x 128 / 191 = 170 and the channel 170 x 255 >> 8 = 169.
// Over opaque black it is 127.
const PixelCase k8888Cases[] = {
        PixelCase{"TA_alpha8_untouched", 0x8888, T | A, Argb(8, 255, 255, 255), {}, kWhite, Argb(17, 34, 51, 68), Argb(17, 34, 51, 68)},
        // The test on the texel's own alpha comes before the colour's or the vertices' alpha is applied.
        PixelCase{"TAG_alpha8_untouched", 0x8888, T | A | G, Argb(8, 255, 255, 255), {}, C(255, 255, 255, 128), Argb(17, 34, 51, 68), Argb(17, 34, 51, 68)},
        PixelCase{"TAM_alpha8_untouched", 0x8888, T | A | M, Argb(8, 255, 255, 255), kWhiteVertices, kWhite, Argb(17, 34, 51, 68), Argb(17, 34, 51, 68)},
        PixelCase{"TAMGL_alpha8_untouched", 0x8888, T | A | M | G | L, Argb(9, 255, 255, 255), kWhiteVertices, C(255, 255, 255, 128), Argb(17, 34, 51, 68), Argb(17, 34, 51, 68)},
        PixelCase{"TA_alpha9_blends", 0x8888, T | A, Argb(9, 255, 255, 255), {}, kWhite, Argb(255, 0, 0, 0), Argb(255, 8, 8, 8)},
        PixelCase{"TA_alpha240_opaque", 0x8888, T | A, Argb(240, 18, 52, 86), {}, kWhite, Argb(10, 20, 30, 40), Argb(255, 18, 52, 86)},
        PixelCase{"TA_alpha239", 0x8888, T | A, Argb(239, 255, 255, 255), {}, kWhite, Argb(255, 0, 0, 0), Argb(255, 238, 238, 238)},
        PixelCase{"TA_half_over_black", 0x8888, T | A, Argb(128, 255, 255, 255), {}, kWhite, Argb(255, 0, 0, 0), Argb(255, 127, 127, 127)},
        PixelCase{"TA_half_over_clear", 0x8888, T | A, Argb(128, 255, 255, 255), {}, kWhite, Argb(0, 0, 0, 0), Argb(127, 254, 254, 254)},
        PixelCase{"TA_half_over_half", 0x8888, T | A, Argb(128, 255, 255, 255), {}, kWhite, Argb(128, 0, 0, 0), Argb(191, 169, 169, 169)},
        PixelCase{"TA_half_over_white", 0x8888, T | A, Argb(128, 255, 255, 255), {}, kWhite, Argb(255, 255, 255, 255), Argb(255, 254, 254, 254)},
        PixelCase{"TAL_centre", 0x8888, T | A | L, Argb(255, 128, 128, 128), {}, kWhite, Argb(0, 1, 2, 3), Argb(255, 127, 127, 127)},
        PixelCase{"TAG_half_colour", 0x8888, T | A | G, kWhiteTexel, {}, C(128, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 126, 126, 126)},
        PixelCase{"TAG_alpha1_over_black", 0x8888, T | A | G, kWhiteTexel, {}, C(1, 255, 255, 255), Argb(255, 0, 0, 0), Argb(254, 0, 0, 0)},
        PixelCase{"TAG_alpha1_over_clear", 0x8888, T | A | G, kWhiteTexel, {}, C(1, 255, 255, 255), Argb(0, 0, 0, 0), Argb(0, 0, 0, 0)},
        PixelCase{"TAM_green_vertices", 0x8888, T | A | M, kWhiteTexel, Vc(255, 0, 255, 0), kWhite, Argb(255, 9, 9, 9), Argb(255, 0, 254, 0)},
        PixelCase{"TAMG_half_colour", 0x8888, T | A | M | G, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 124, 124, 124)},
        PixelCase{"T_drops_texel_alpha", 0x8888, T, Argb(0, 10, 20, 30), {}, kWhite, Argb(1, 2, 3, 4), Argb(255, 10, 20, 30)},
        PixelCase{"TL_centre", 0x8888, T | L, kWhiteTexel, {}, kWhite, Argb(1, 2, 3, 4), Argb(255, 253, 253, 253)},
        // TG: a = (255 x 241) >> 8 = 240 writes the tinted texel (10, 20, 30) x 255 >> 8 opaque.
        PixelCase{"TG_alpha241_opaque", 0x8888, T | G, Argb(255, 10, 20, 30), {}, C(241, 255, 255, 255), Argb(0, 0, 0, 0), Argb(255, 9, 19, 29)},
        // TG with colour alpha 240: a = 239, straight blend over opaque black: (s x 239) >> 8 per channel.
        PixelCase{"TG_alpha240_blends", 0x8888, T | G, Argb(255, 10, 20, 30), {}, C(240, 255, 255, 255), Argb(255, 0, 0, 0), Argb(255, 8, 17, 27)},
        PixelCase{"TG_alpha0_over_clear", 0x8888, T | G, kWhiteTexel, {}, C(0, 255, 255, 255), Argb(0, 40, 50, 60), Argb(0, 40, 50, 60)},
        // M: alpha above 240 is opaque; exactly 240 blends (a = 240, over opaque black: (255 x 240) >> 8 = 239);
        // exactly 8 skips; 8 + 1/65536 blends with a = 8.
        PixelCase{"M_alpha_above_240", 0x8888, M, 0, {(240 << 16) + 1, 10 << 16, 20 << 16, 30 << 16}, kWhite, Argb(255, 0, 0, 0), Argb(255, 10, 20, 30)},
        PixelCase{"M_alpha_240", 0x8888, M, 0, Vc(240, 255, 255, 255), kWhite, Argb(255, 0, 0, 0), Argb(255, 239, 239, 239)},
        PixelCase{"M_alpha_8", 0x8888, M, 0, Vc(8, 255, 255, 255), kWhite, Argb(255, 0, 0, 0), Argb(255, 0, 0, 0)},
        PixelCase{"M_alpha_above_8", 0x8888, M, 0, {(8 << 16) + 1, 255 << 16, 255 << 16, 255 << 16}, kWhite, Argb(255, 0, 0, 0), Argb(255, 7, 7, 7)},
        PixelCase{"Plain_writes_nothing", 0x8888, G, 0, {}, C(255, 1, 2, 3), Argb(9, 8, 7, 6), Argb(9, 8, 7, 6)}};

// Many rows sit on either side of the opaque limit of 240, and each multiply moves the input that
// reaches it. With one multiply, TG needs a colour alpha of 241: 255 x 241 >> 8 = 240. TMG
// multiplies twice and needs 242: 255 x 255 >> 8 = 254, then 254 x 242 >> 8 = 240. At 241 the
// alpha is 239, so it blends: white has become 253 after two multiplies, and 253 x 239 >> 8 = 236.
// Changing the order or number of multiplies, or rounding instead of truncating, breaks these
// rows.
const PixelCase k888Cases[] = {
        PixelCase{"M_alpha_240", 0x888, M, 0, Vc(240, 255, 255, 255), kWhite, Argb(0, 0, 0, 0), Rgb(239, 239, 239)},
        PixelCase{"M_alpha_240_5", 0x888, M, 0, {(240 << 16) + 0x8000, 255 << 16, 255 << 16, 255 << 16}, kWhite, Argb(0, 0, 0, 0), Rgb(255, 255, 255)},
        PixelCase{"M_alpha_8_untouched", 0x888, M, 0, Vc(8, 255, 255, 255), kWhite, Argb(0, 16, 32, 48), Argb(0, 16, 32, 48)},
        PixelCase{"M_alpha_8_5", 0x888, M, 0, {(8 << 16) + 0x8000, 255 << 16, 255 << 16, 255 << 16}, kWhite, Argb(0, 0, 0, 0), Rgb(7, 7, 7)},
        PixelCase{"M_white_over_white", 0x888, M, 0, Vc(128, 255, 255, 255), kWhite, Rgb(255, 255, 255), Rgb(253, 253, 253)},
        PixelCase{"M_white_over_black", 0x888, M, 0, Vc(128, 255, 255, 255), kWhite, Rgb(0, 0, 0), Rgb(127, 127, 127)},
        PixelCase{"M_black_over_white", 0x888, M, 0, Vc(128, 0, 0, 0), kWhite, Rgb(255, 255, 255), Rgb(126, 126, 126)},
        PixelCase{"M_red_over_blue", 0x888, M, 0, Vc(128, 255, 0, 0), kWhite, Argb(18, 0, 0, 255), Rgb(127, 0, 126)},
        PixelCase{"MG_half_red", 0x888, M | G, 0, kWhiteVertices, C(128, 255, 0, 0), Argb(0, 0, 0, 0), Rgb(126, 0, 0)},
        PixelCase{"T_shared", 0x888, T, Argb(0, 10, 20, 30), {}, kWhite, Argb(1, 2, 3, 4), Rgb(10, 20, 30)},
        PixelCase{"TG_opaque_drops_alpha", 0x888, T | G, Argb(128, 255, 128, 64), {}, C(255, 255, 255, 128), Rgb(1, 1, 1), Rgb(254, 127, 32)},
        PixelCase{"TG_faded", 0x888, T | G, Argb(255, 32, 64, 128), {}, C(128, 255, 255, 255), Argb(0, 255, 0, 0), Rgb(142, 31, 63)},
        PixelCase{"TG_alpha0", 0x888, T | G, kWhiteTexel, {}, C(0, 255, 255, 255), Argb(0, 255, 1, 1), Rgb(254, 0, 0)},
        // a = (255 x 241) >> 8 = 240: opaque (254 each); a blend would give 238.
        PixelCase{"TG_colour241_opaque", 0x888, T | G, kWhiteTexel, {}, C(241, 255, 255, 255), Rgb(0, 0, 0), Rgb(254, 254, 254)},
        PixelCase{"TGL_centre", 0x888, T | G | L, kWhiteTexel, {}, C(255, 255, 255, 128), Rgb(0, 0, 0), Rgb(251, 251, 125)},
        PixelCase{"TM_opaque", 0x888, T | M, Argb(128, 255, 128, 64), Vc(255, 255, 255, 128), kWhite, Rgb(0, 0, 0), Rgb(254, 127, 32)},
        PixelCase{"TM_faded", 0x888, T | M, Argb(255, 32, 64, 128), Vc(128, 255, 255, 255), kWhite, Argb(0, 255, 0, 0), Rgb(142, 31, 63)},
        PixelCase{"TM_tint", 0x888, T | M, Argb(255, 200, 100, 50), Vc(255, 128, 255, 0), kWhite, Rgb(5, 5, 5), Rgb(100, 99, 0)},
        PixelCase{"TM_alpha241", 0x888, T | M, kWhiteTexel, Vc(241, 255, 255, 255), kWhite, Rgb(0, 0, 0), Rgb(254, 254, 254)},
        PixelCase{"TM_alpha240", 0x888, T | M, kWhiteTexel, Vc(240, 255, 255, 255), kWhite, Rgb(0, 0, 0), Rgb(237, 237, 237)},
        PixelCase{"TM_alpha0", 0x888, T | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, Argb(0, 255, 1, 0), Rgb(254, 0, 0)},
        PixelCase{"TML_centre", 0x888, T | M | L, kWhiteTexel, Vc(255, 255, 255, 128), kWhite, Rgb(0, 0, 0), Rgb(251, 251, 125)},
        PixelCase{"TML_alpha241", 0x888, T | M | L, kWhiteTexel, Vc(241, 255, 255, 255), kWhite, Rgb(255, 255, 255), Rgb(237, 237, 237)},
        PixelCase{"TML_faded", 0x888, T | M | L, kWhiteTexel, Vc(128, 255, 255, 255), kWhite, Argb(0, 255, 0, 0), Rgb(253, 126, 126)},
        PixelCase{"TMG_opaque", 0x888, T | M | G, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), Rgb(9, 9, 9), Rgb(25, 101, 37)},
        PixelCase{"TMG_texel_alpha_ignored", 0x888, T | M | G, Argb(0, 200, 200, 200), Vc(255, 128, 255, 0), C(255, 255, 255, 254), Rgb(9, 9, 9), Rgb(99, 198, 0)},
        PixelCase{"TMG_colour242", 0x888, T | M | G, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), Rgb(0, 0, 0), Rgb(253, 253, 253)},
        PixelCase{"TMG_colour241", 0x888, T | M | G, kWhiteTexel, kWhiteVertices, C(241, 255, 255, 255), Rgb(0, 0, 0), Rgb(236, 236, 236)},
        PixelCase{"TMG_vertex242", 0x888, T | M | G, kWhiteTexel, Vc(242, 255, 255, 255), C(255, 255, 255, 254), Rgb(0, 0, 0), Rgb(253, 253, 252)},
        PixelCase{"TMG_vertex241", 0x888, T | M | G, kWhiteTexel, Vc(241, 255, 255, 255), C(255, 255, 255, 254), Rgb(0, 0, 0), Rgb(236, 236, 235)},
        PixelCase{"TMG_fade_black", 0x888, T | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(128, 255, 255, 255), Rgb(0, 0, 0), Rgb(124, 124, 124)},
        PixelCase{"TMG_fade_white", 0x888, T | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(128, 255, 255, 255), Rgb(255, 255, 255), Rgb(252, 252, 252)},
        PixelCase{"TMG_mixed", 0x888, T | M | G, Argb(255, 18, 52, 86), Vc(200, 100, 150, 250), C(180, 90, 200, 240), Rgb(160, 176, 192), Rgb(73, 91, 129)},
        PixelCase{"TMG_alpha0", 0x888, T | M | G, kWhiteTexel, Vc(0, 255, 255, 255), C(255, 255, 255, 254), Rgb(128, 128, 128), Rgb(127, 127, 127)},
        PixelCase{"TMGL_alpha0", 0x888, T | M | G | L, kWhiteTexel, Vc(0, 255, 255, 255), C(255, 255, 255, 254), Rgb(128, 128, 128), Rgb(127, 127, 127)},
        PixelCase{"TMGL_tint", 0x888, T | M | G | L, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), Rgb(9, 9, 9), Rgb(23, 99, 36)},
        PixelCase{"TMGL_colour242", 0x888, T | M | G | L, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), Rgb(0, 0, 0), Rgb(236, 236, 236)},
        PixelCase{"TMGL_colour241", 0x888, T | M | G | L, kWhiteTexel, kWhiteVertices, C(241, 255, 255, 255), Rgb(0, 0, 0), Rgb(235, 235, 235)},
        PixelCase{"TMGL_fade_black", 0x888, T | M | G | L, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), Rgb(0, 0, 0), Rgb(124, 124, 124)},
        PixelCase{"TMGL_fade_white", 0x888, T | M | G | L, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), Rgb(255, 255, 255), Rgb(252, 252, 252)},
        PixelCase{"TMGL_half_texture", 0x888, T | M | G | L, Argb(128, 255, 255, 255), kWhiteVertices, C(128, 255, 255, 255), Rgb(255, 255, 255), Rgb(190, 190, 190)},
        PixelCase{"TA_alpha8_untouched", 0x888, T | A, Argb(8, 255, 255, 255), {}, kWhite, Argb(3, 4, 5, 6), Argb(3, 4, 5, 6)},
        PixelCase{"TA_alpha240", 0x888, T | A, Argb(240, 18, 52, 86), {}, kWhite, Rgb(200, 200, 200), Rgb(18, 52, 86)},
        PixelCase{"TA_white_half_over_white", 0x888, T | A, Argb(128, 255, 255, 255), {}, kWhite, Rgb(255, 255, 255), Rgb(253, 253, 253)},
        PixelCase{"TA_black_half_over_white", 0x888, T | A, Argb(128, 0, 0, 0), {}, kWhite, Rgb(255, 255, 255), Rgb(126, 126, 126)},
        PixelCase{"TA_white_alpha9_over_black", 0x888, T | A, Argb(9, 255, 255, 255), {}, kWhite, Rgb(0, 0, 0), Rgb(8, 8, 8)},
        PixelCase{"TAL_half_over_white", 0x888, T | A | L, Argb(128, 255, 255, 255), {}, kWhite, Rgb(255, 255, 255), Rgb(253, 253, 253)},
        PixelCase{"TAL_half_over_black", 0x888, T | A | L, Argb(128, 255, 255, 255), {}, kWhite, Rgb(0, 0, 0), Rgb(126, 126, 126)},
        // The filtered sample of texels of alpha 241 has alpha 240 and channels 239: written opaque; a blend
        // over white would give 239 + 14.
        PixelCase{"TAL_texel241_opaque", 0x888, T | A | L, Argb(241, 255, 255, 255), {}, kWhite, Rgb(255, 255, 255), Rgb(239, 239, 239)},
        PixelCase{"TAG_alpha0_darkens", 0x888, T | A | G, Argb(9, 255, 255, 255), {}, C(0, 255, 255, 255), Rgb(128, 128, 128), Rgb(127, 127, 127)},
        PixelCase{"TAG_texel240", 0x888, T | A | G, Argb(240, 255, 255, 255), {}, C(255, 255, 255, 254), Rgb(0, 0, 0), Rgb(237, 237, 236)},
        PixelCase{"TAG_texel241", 0x888, T | A | G, Argb(241, 255, 255, 255), {}, C(255, 255, 255, 254), Rgb(0, 0, 0), Rgb(254, 254, 253)},
        PixelCase{"TAG_opaque", 0x888, T | A | G, Argb(255, 51, 102, 153), {}, C(255, 128, 255, 64), Rgb(1, 1, 1), Rgb(25, 101, 38)},
        PixelCase{"TAG_blend", 0x888, T | A | G, Argb(128, 255, 255, 255), {}, C(255, 255, 128, 255), Rgb(16, 32, 48), Rgb(134, 79, 150)},
        PixelCase{"TAGL_blend_black", 0x888, T | A | G | L, Argb(255, 127, 127, 127), {}, C(128, 255, 255, 255), Rgb(0, 0, 0), Rgb(62, 62, 62)},
        PixelCase{"TAGL_blend_white", 0x888, T | A | G | L, Argb(255, 127, 127, 127), {}, C(128, 255, 255, 255), Rgb(255, 255, 255), Rgb(189, 189, 189)},
        PixelCase{"TAGL_opaque", 0x888, T | A | G | L, kWhiteTexel, {}, C(255, 128, 255, 255), Rgb(0, 0, 0), Rgb(125, 251, 251)},
        PixelCase{"TAM_vertex240", 0x888, T | A | M, kWhiteTexel, Vc(240, 255, 255, 255), kWhite, Rgb(0, 0, 0), Rgb(237, 237, 237)},
        PixelCase{"TAM_vertex241", 0x888, T | A | M, kWhiteTexel, Vc(241, 255, 255, 255), kWhite, Rgb(0, 0, 0), Rgb(254, 254, 254)},
        PixelCase{"TAM_white", 0x888, T | A | M, kWhiteTexel, kWhiteVertices, kWhite, Argb(0, 0, 0, 0), Rgb(254, 254, 254)},
        PixelCase{"TAM_vertex0_white", 0x888, T | A | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, Rgb(255, 255, 255), Rgb(254, 254, 254)},
        PixelCase{"TAM_vertex0_black", 0x888, T | A | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, Argb(0, 0, 0, 0), Rgb(0, 0, 0)},
        PixelCase{"TAM_half_texel", 0x888, T | A | M, Argb(128, 255, 255, 255), kWhiteVertices, kWhite, Rgb(0, 0, 0), Rgb(126, 126, 126)},
        PixelCase{"TAML_centre", 0x888, T | A | M | L, kWhiteTexel, kWhiteVertices, kWhite, Rgb(0, 0, 0), Rgb(251, 251, 251)},
        PixelCase{"TAMG_alpha0", 0x888, T | A | M | G, Argb(9, 255, 255, 255), Vc(0, 255, 255, 255), C(255, 255, 255, 254), Rgb(128, 128, 128), Rgb(127, 127, 127)},
        PixelCase{"TAMG_colour242", 0x888, T | A | M | G, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), Rgb(0, 0, 0), Rgb(253, 253, 253)},
        PixelCase{"TAMG_colour241", 0x888, T | A | M | G, kWhiteTexel, kWhiteVertices, C(241, 255, 255, 255), Rgb(0, 0, 0), Rgb(236, 236, 236)},
        PixelCase{"TAMG_full", 0x888, T | A | M | G, kWhiteTexel, kWhiteVertices, C(255, 255, 255, 254), Rgb(0, 0, 0), Rgb(253, 253, 252)},
        PixelCase{"TAMG_opaque", 0x888, T | A | M | G, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), Rgb(1, 1, 1), Rgb(25, 101, 37)},
        PixelCase{"TAMG_vertex_tint", 0x888, T | A | M | G, Argb(255, 200, 200, 200), Vc(255, 128, 255, 0), C(255, 255, 255, 254), Rgb(1, 1, 1), Rgb(99, 198, 0)},
        PixelCase{"TAMG_blend", 0x888, T | A | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(255, 255, 128, 255), Rgb(16, 32, 48), Rgb(133, 78, 149)},
        PixelCase{"TAMG_fade_black", 0x888, T | A | M | G, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), Rgb(0, 0, 0), Rgb(124, 124, 124)},
        PixelCase{"TAMG_fade_white", 0x888, T | A | M | G, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), Rgb(255, 255, 255), Rgb(252, 252, 252)},
        PixelCase{"TAMGL_fade_black", 0x888, T | A | M | G | L, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), Rgb(0, 0, 0), Rgb(124, 124, 124)},
        PixelCase{"TAMGL_colour243", 0x888, T | A | M | G | L, kWhiteTexel, kWhiteVertices, C(243, 255, 255, 255), Rgb(0, 0, 0), Rgb(237, 237, 237)},
        PixelCase{"TAMGL_colour242", 0x888, T | A | M | G | L, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), Rgb(0, 0, 0), Rgb(236, 236, 236)},
        PixelCase{"TAMGL_blend", 0x888, T | A | M | G | L, Argb(128, 255, 255, 255), kWhiteVertices, C(255, 255, 128, 255), Rgb(16, 32, 48), Rgb(132, 77, 148)}};

// 16-bit layouts: destination and expected values as 16-bit words.
const PixelCase k16Cases[] = {
        PixelCase{"M565_alpha240", 0x565, M, 0, Vc(240, 255, 255, 255), kWhite, 0, W565(29, 59, 29)},
        PixelCase{"M555_alpha240", 0x555, M, 0, Vc(240, 255, 255, 255), kWhite, 0, W555(29, 29, 29)},
        PixelCase{"M565_above240", 0x565, M, 0, {0xF00001, 255 << 16, 255 << 16, 255 << 16}, kWhite, 0, W565(31, 63, 31)},
        PixelCase{"M555_above240", 0x555, M, 0, {0xF00001, 255 << 16, 255 << 16, 255 << 16}, kWhite, 0, W555(31, 31, 31)},
        PixelCase{"M555_alpha8_keeps_bit15", 0x555, M, 0, Vc(8, 255, 255, 255), kWhite, W555(3, 4, 5, true), W555(3, 4, 5, true)},
        PixelCase{"M565_above8", 0x565, M, 0, {0x80001, 255 << 16, 255 << 16, 255 << 16}, kWhite, 0, W565(0, 1, 0)},
        PixelCase{"M555_above8", 0x555, M, 0, {0x80001, 255 << 16, 255 << 16, 255 << 16}, kWhite, 0, W555(0, 0, 0)},
        PixelCase{"M565_half_white_over_white", 0x565, M, 0, Vc(128, 255, 255, 255), kWhite, 0xFFFF, W565(29, 60, 29)},
        PixelCase{"M555_half_white_over_white", 0x555, M, 0, Vc(128, 255, 255, 255), kWhite, 0xFFFF, W555(29, 29, 29)},
        PixelCase{"M565_half_black_over_white", 0x565, M, 0, Vc(128, 0, 0, 0), kWhite, 0xFFFF, W565(14, 29, 14)},
        PixelCase{"M555_half_black_over_white", 0x555, M, 0, Vc(128, 0, 0, 0), kWhite, 0x7FFF, W555(14, 14, 14)},
        PixelCase{"M565_packing", 0x565, M, 0, Vc(255, 0x12, 0x34, 0x56), kWhite, 0, W565(2, 13, 10)},
        PixelCase{"M555_packing", 0x555, M, 0, Vc(255, 0x12, 0x34, 0x56), kWhite, 0xFFFF, W555(2, 6, 10)},
        PixelCase{"M565_negative_channels_full", 0x565, M, 0, {255 << 16, -1, -1, -1}, kWhite, 0, W565(31, 63, 31)},
        PixelCase{"MG565_alpha0_nothing", 0x565, M | G, 0, kWhiteVertices, C(0, 255, 255, 255), W565(1, 2, 3), W565(1, 2, 3)},
        PixelCase{"MG565_half_red", 0x565, M | G, 0, kWhiteVertices, C(255, 128, 255, 255), 0, W565(15, 63, 31)},
        PixelCase{"Plain565_nothing", 0x565, G, 0, {}, C(255, 1, 2, 3), W565(4, 5, 6), W565(4, 5, 6)},
        PixelCase{"T565_packing", 0x565, T, Argb(0, 0x12, 0x34, 0x56), {}, kWhite, 0xFFFF, W565(2, 13, 10)},
        PixelCase{"T555_packing", 0x555, T, Argb(0, 0x12, 0x34, 0x56), {}, kWhite, 0xFFFF, W555(2, 6, 10)},
        PixelCase{"TL565_centre", 0x565, T | L, kWhiteTexel, {}, kWhite, 0, W565(31, 63, 31)},
        PixelCase{"TL555_transparent_black", 0x555, T | L, 0x00FFFFFFu, {}, kWhite, 0x7FFF, 0},
        PixelCase{"TG565_opaque", 0x565, T | G, Argb(128, 255, 128, 64), {}, C(255, 255, 255, 128), 0, W565(31, 31, 4)},
        PixelCase{"TG555_opaque", 0x555, T | G, Argb(128, 255, 128, 64), {}, C(255, 255, 255, 128), 0, W555(31, 15, 4)},
        PixelCase{"TG565_faded", 0x565, T | G, Argb(255, 32, 64, 128), {}, C(128, 255, 255, 255), W565(31, 0, 0), W565(16, 7, 7)},
        PixelCase{"TG555_faded", 0x555, T | G, Argb(255, 32, 64, 128), {}, C(128, 255, 255, 255), W555(31, 0, 0, true), W555(16, 3, 7)},
        PixelCase{"TG565_alpha0", 0x565, T | G, kWhiteTexel, {}, C(0, 255, 255, 255), 0xFFFF, W565(30, 61, 30)},
        PixelCase{"TG555_alpha0", 0x555, T | G, kWhiteTexel, {}, C(0, 255, 255, 255), 0xFFFF, W555(30, 30, 30)},
        PixelCase{"TGL565_centre", 0x565, T | G | L, kWhiteTexel, {}, C(255, 255, 255, 128), 0, W565(31, 62, 15)},
        PixelCase{"TGL555_centre", 0x555, T | G | L, kWhiteTexel, {}, C(255, 255, 255, 128), 0, W555(31, 31, 15)},
        PixelCase{"TM565_white", 0x565, T | M, kWhiteTexel, kWhiteVertices, kWhite, 0, 0xFFFF},
        PixelCase{"TM555_white", 0x555, T | M, kWhiteTexel, kWhiteVertices, kWhite, 0, 0x7FFF},
        PixelCase{"TM565_faded", 0x565, T | M, Argb(255, 32, 64, 128), Vc(128, 255, 255, 255), kWhite, W565(31, 0, 0), W565(16, 7, 7)},
        PixelCase{"TM555_faded", 0x555, T | M, Argb(255, 32, 64, 128), Vc(128, 255, 255, 255), kWhite, W555(31, 0, 0), W555(16, 3, 7)},
        PixelCase{"TM565_faded_over_white", 0x565, T | M, kWhiteTexel, Vc(128, 255, 255, 255), kWhite, 0xFFFF, W565(30, 62, 30)},
        PixelCase{"TML565_centre", 0x565, T | M | L, kWhiteTexel, Vc(128, 255, 255, 255), kWhite, W565(31, 0, 0), W565(30, 31, 15)},
        PixelCase{"TM565_alpha0", 0x565, T | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, 0xFFFF, W565(30, 61, 30)},
        PixelCase{"TM555_alpha0", 0x555, T | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, 0xFFFF, W555(30, 30, 30)},
        PixelCase{"TMG565_opaque", 0x565, T | M | G, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), 0x1234, W565(3, 25, 4)},
        PixelCase{"TMG555_opaque", 0x555, T | M | G, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), 0x1234, W555(3, 12, 4)},
        PixelCase{"TMG565_texel_alpha_ignored", 0x565, T | M | G, Argb(0, 200, 200, 200), Vc(255, 128, 255, 0), C(255, 255, 255, 254), 0, W565(12, 49, 0)},
        PixelCase{"TMG555_texel_alpha_ignored", 0x555, T | M | G, Argb(0, 200, 200, 200), Vc(255, 128, 255, 0), C(255, 255, 255, 254), 0, W555(12, 24, 0)},
        PixelCase{"TMG565_full", 0x565, T | M | G, kWhiteTexel, kWhiteVertices, C(255, 255, 255, 254), 0, W565(31, 63, 31)},
        PixelCase{"TMG565_colour241", 0x565, T | M | G, kWhiteTexel, kWhiteVertices, C(241, 255, 255, 255), 0, W565(29, 59, 29)},
        PixelCase{"TMG555_colour241", 0x555, T | M | G, kWhiteTexel, kWhiteVertices, C(241, 255, 255, 255), 0, W555(29, 29, 29)},
        PixelCase{"TMG565_fade_black", 0x565, T | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(128, 255, 255, 255), 0, W565(15, 31, 15)},
        PixelCase{"TMG555_fade_white_bit15", 0x555, T | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(128, 255, 255, 255), 0xFFFF, W555(30, 30, 30)},
        PixelCase{"TMG565_alpha0", 0x565, T | M | G, kWhiteTexel, Vc(0, 255, 255, 255), C(255, 255, 255, 254), W565(16, 32, 16), W565(15, 31, 15)},
        PixelCase{"TMGL555_alpha0", 0x555, T | M | G | L, kWhiteTexel, Vc(0, 255, 255, 255), C(255, 255, 255, 254), W555(16, 16, 16, true), W555(15, 15, 15)},
        PixelCase{"TMGL565_opaque", 0x565, T | M | G | L, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), 0, W565(2, 24, 4)},
        PixelCase{"TMGL555_opaque", 0x555, T | M | G | L, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), 0, W555(2, 12, 4)},
        PixelCase{"TMGL565_colour242", 0x565, T | M | G | L, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), 0, W565(29, 59, 29)},
        PixelCase{"TMGL565_colour241", 0x565, T | M | G | L, kWhiteTexel, kWhiteVertices, C(241, 255, 255, 255), 0, W565(29, 58, 29)},
        PixelCase{"TMGL565_half_texture", 0x565, T | M | G | L, Argb(128, 255, 255, 255), kWhiteVertices, C(128, 255, 255, 255), 0xFFFF, W565(22, 46, 22)},
        PixelCase{"TA565_alpha8", 0x565, T | A, Argb(8, 255, 255, 255), {}, kWhite, 0x1234, 0x1234},
        PixelCase{"TA555_alpha240_bit15", 0x555, T | A, Argb(240, 0x12, 0x34, 0x56), {}, kWhite, 0xFFFF, W555(2, 6, 10)},
        // A source alpha of exactly 240 writes the colour opaque; a blend would give (29, 59, 29) from white
        // (240 / 256 of 255 or 254) over black.
        PixelCase{"TA565_alpha240_opaque", 0x565, T | A, Argb(240, 255, 255, 255), {}, kWhite, 0, W565(31, 63, 31)},
        PixelCase{"TA555_alpha240_opaque", 0x555, T | A, Argb(240, 255, 255, 255), {}, kWhite, 0, W555(31, 31, 31)},
        PixelCase{"TG565_colour241_opaque", 0x565, T | G, kWhiteTexel, {}, C(241, 255, 255, 255), 0, W565(31, 63, 31)},
        PixelCase{"TG555_colour241_opaque", 0x555, T | G, kWhiteTexel, {}, C(241, 255, 255, 255), 0, W555(31, 31, 31)},
        PixelCase{"TM565_vertex241_opaque", 0x565, T | M, kWhiteTexel, Vc(241, 255, 255, 255), kWhite, 0, W565(31, 63, 31)},
        PixelCase{"TMG565_colour242_opaque", 0x565, T | M | G, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), 0, W565(31, 63, 31)},
        PixelCase{"TAM565_vertex241_opaque", 0x565, T | A | M, kWhiteTexel, Vc(241, 255, 255, 255), kWhite, 0, W565(31, 63, 31)},
        PixelCase{"TAM555_vertex241_opaque", 0x555, T | A | M, kWhiteTexel, Vc(241, 255, 255, 255), kWhite, 0, W555(31, 31, 31)},
        PixelCase{"TAMG565_colour242_opaque", 0x565, T | A | M | G, kWhiteTexel, kWhiteVertices, C(242, 255, 255, 255), 0, W565(31, 63, 31)},
        PixelCase{"TA565_half_white_over_white", 0x565, T | A, Argb(128, 255, 255, 255), {}, kWhite, 0xFFFF, W565(29, 60, 29)},
        PixelCase{"TA555_half_white_over_white", 0x555, T | A, Argb(128, 255, 255, 255), {}, kWhite, 0xFFFF, W555(29, 29, 29)},
        PixelCase{"TA565_half_black_over_white", 0x565, T | A, Argb(128, 0, 0, 0), {}, kWhite, 0xFFFF, W565(14, 29, 14)},
        PixelCase{"TA565_alpha9_over_black", 0x565, T | A, Argb(9, 255, 255, 255), {}, kWhite, 0, W565(1, 2, 1)},
        PixelCase{"TA555_alpha9_over_black", 0x555, T | A, Argb(9, 255, 255, 255), {}, kWhite, 0, W555(1, 1, 1)},
        PixelCase{"TAL565_half_over_white", 0x565, T | A | L, Argb(128, 255, 255, 255), {}, kWhite, 0xFFFF, W565(30, 62, 30)},
        PixelCase{"TAL555_half_over_black", 0x555, T | A | L, Argb(128, 255, 255, 255), {}, kWhite, 0, W555(15, 15, 15)},
        PixelCase{"TAG565_alpha0", 0x565, T | A | G, Argb(9, 255, 255, 255), {}, C(0, 255, 255, 255), 0xFFFF, W565(30, 61, 30)},
        PixelCase{"TAG555_alpha0", 0x555, T | A | G, Argb(9, 255, 255, 255), {}, C(0, 255, 255, 255), 0xFFFF, W555(30, 30, 30)},
        PixelCase{"TAG565_blend", 0x565, T | A | G, Argb(128, 255, 255, 255), {}, C(255, 255, 128, 255), 0xFFFF, W565(30, 46, 30)},
        PixelCase{"TAG555_blend", 0x555, T | A | G, Argb(128, 255, 255, 255), {}, C(255, 255, 128, 255), 0x7FFF, W555(30, 22, 30)},
        PixelCase{"TAG565_opaque", 0x565, T | A | G, Argb(255, 51, 102, 153), {}, C(255, 128, 255, 64), 0, W565(3, 25, 4)},
        PixelCase{"TAG565_texel240", 0x565, T | A | G, Argb(240, 255, 255, 255), {}, C(255, 255, 255, 254), 0, W565(29, 59, 29)},
        PixelCase{"TAG555_texel241", 0x555, T | A | G, Argb(241, 255, 255, 255), {}, C(255, 255, 255, 254), 0, W555(31, 31, 31)},
        PixelCase{"TAGL565_blend_black", 0x565, T | A | G | L, Argb(255, 127, 127, 127), {}, C(128, 255, 255, 255), 0, W565(7, 15, 7)},
        PixelCase{"TAGL565_blend_white", 0x565, T | A | G | L, Argb(255, 127, 127, 127), {}, C(128, 255, 255, 255), 0xFFFF, W565(22, 46, 22)},
        PixelCase{"TAGL555_blend_white", 0x555, T | A | G | L, Argb(255, 127, 127, 127), {}, C(128, 255, 255, 255), 0x7FFF, W555(22, 22, 22)},
        PixelCase{"TAGL565_opaque", 0x565, T | A | G | L, kWhiteTexel, {}, C(255, 128, 255, 255), 0, W565(15, 62, 31)},
        PixelCase{"TAGL555_opaque", 0x555, T | A | G | L, kWhiteTexel, {}, C(255, 128, 255, 255), 0, W555(15, 31, 31)},
        PixelCase{"TAM565_vertex0", 0x565, T | A | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, 0xFFFF, W565(30, 61, 30)},
        PixelCase{"TAM555_vertex0_bit15", 0x555, T | A | M, kWhiteTexel, Vc(0, 255, 255, 255), kWhite, 0xFFFF, W555(30, 30, 30)},
        PixelCase{"TAM565_white", 0x565, T | A | M, kWhiteTexel, kWhiteVertices, kWhite, 0, W565(31, 63, 31)},
        PixelCase{"TAM565_half_texel", 0x565, T | A | M, Argb(128, 255, 255, 255), kWhiteVertices, kWhite, 0, W565(15, 31, 15)},
        PixelCase{"TAML565_centre", 0x565, T | A | M | L, kWhiteTexel, kWhiteVertices, kWhite, 0, W565(31, 62, 31)},
        PixelCase{"TAML555_centre", 0x555, T | A | M | L, kWhiteTexel, kWhiteVertices, kWhite, 0, W555(31, 31, 31)},
        PixelCase{"TAMG565_opaque", 0x565, T | A | M | G, Argb(255, 51, 102, 153), kWhiteVertices, C(255, 128, 255, 64), 0, W565(3, 25, 4)},
        PixelCase{"TAMG555_full", 0x555, T | A | M | G, kWhiteTexel, kWhiteVertices, C(255, 255, 255, 254), 0, W555(31, 31, 31)},
        PixelCase{"TAMG565_fade_white", 0x565, T | A | M | G, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), 0xFFFF, W565(30, 62, 30)},
        PixelCase{"TAMG555_fade_black", 0x555, T | A | M | G, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), 0, W555(15, 15, 15)},
        PixelCase{"TAMGL565_fade_black", 0x565, T | A | M | G | L, kWhiteTexel, kWhiteVertices, C(128, 255, 255, 255), 0, W565(15, 31, 15)},
        PixelCase{"TAMG565_alpha0", 0x565, T | A | M | G, Argb(9, 255, 255, 255), Vc(0, 255, 255, 255), C(255, 255, 255, 254), W565(16, 32, 16), W565(15, 31, 15)},
        PixelCase{"TAMG565_blend", 0x565, T | A | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(255, 255, 128, 255), W565(2, 4, 6), W565(16, 17, 18)},
        PixelCase{"TAMG555_blend", 0x555, T | A | M | G, Argb(128, 255, 255, 255), kWhiteVertices, C(255, 255, 128, 255), W555(2, 4, 6), W555(16, 9, 18)},
        PixelCase{"TAMGL565_colour243", 0x565, T | A | M | G | L, kWhiteTexel, kWhiteVertices, C(243, 255, 255, 255), 0, W565(29, 59, 29)},
        PixelCase{"TAMGL555_colour243", 0x555, T | A | M | G | L, kWhiteTexel, kWhiteVertices, C(243, 255, 255, 255), 0, W555(29, 29, 29)}};

// Skipped pixels must keep all 32 bits, alpha included, which is why the untouched rows use a
// destination with four different bytes: Argb(17, 34, 51, 68) would show a change or a swap in any
// of them.
TEST(TriangleRasterPixels, Layout8888) { CheckPixels(k8888Cases); }
// TG_faded shows the arithmetic. The alpha is 255 x 128 >> 8 = 127 and red is 32 x 255 >> 8 = 31.
// The source adds 31 x 127 >> 8 = 15 and the destination 255 x 128 >> 8 = 127, together 142. The
// two products are truncated separately, so half white over white in the TA row is 127 + 126 =
// 253, not 255. An alpha of 0 that comes from the colour still blends, and darkens 255 to 254.
TEST(TriangleRasterPixels, Layout888) { CheckPixels(k888Cases); }
// M565_half_black_over_white fits a five-bit weight: 128 >> 3 = 16 leaves 31 - 16 = 15 for the
// destination, so 31 x 15 >> 5 = 14 and 63 x 15 >> 5 = 29. TG565_faded mixes precisions: tinted
// red 31 is scaled in eight bits, 31 x 127 >> 8 = 15, cut to 15 >> 3 = 1, and added to the
// destination's 31 x 16 >> 5 = 15 to make 16. With alpha 0 the destination keeps 31/32, so white
// drops to (30, 61, 30).
TEST(TriangleRasterPixels, Layouts565And555) { CheckPixels(k16Cases); }

// ---- The table and the dispatcher ----

std::vector<int> gCalls;
// A stand-alone routine with the signature of a table entry. Every Id makes a separate function,
// so the number it appends to gCalls tells which entry was called and in what order. It reads none
// of its arguments, which lets the dispatch test pass a null destination and vertices it never
// fills in.
template <int Id>
void Record(const FixedTriangleVertex*, void*, uint32_t, const TriangleTextureInfo*, const TriangleFillColor*)
{
    gCalls.push_back(Id);
}

// Entries are indexed by flag bits, T = 16, A = 8, M = 4, G = 2 and L = 1, plus 32 for each layout
// in the order 0x8888, 0x888, 0x565, 0x555. Flags that make no difference to a variant must lead
// to the same function: without a texture, A and L have nothing to act on. The test compares
// function addresses, so it counts on different functions having different ones; a linker set to
// merge identical bodies would lower the totals.
TEST(TriangleRasterDispatch, TableFoldsTheFlagsAMemberIgnores)
{
    InitTriangleFillTable();
    const auto& t = TriangleFillTable;
    // The normal members (the first 128 entries); the additive ones follow and share only the two
    // plain members (which write nothing), so they add 72 of their own: the additive 0x888 T and TL
    // members are not folded onto the 0x8888 ones, since 0x8888 keeps the destination's alpha.
    std::set<FillTriangleVariant> distinct(std::begin(t), std::begin(t) + 128);
    EXPECT_EQ(distinct.count(nullptr), 0u);
    // The 72 are made up of 16 textured variants in each of 4 layouts, 64, less the 2 that 0x888
    // shares with 0x8888; then M and MG for each layout, 8; and the 2 plain routines. 62 + 8 + 2 =
    // 72.
    EXPECT_EQ(distinct.size(), 72u);
    const std::set<FillTriangleVariant> all(std::begin(t), std::end(t));
    EXPECT_EQ(all.count(nullptr), 0u);
    // The additive half brings 64 textured variants and 8 with vertex colours. Its plain entries
    // are already in the first set, so they add nothing to the total.
    EXPECT_EQ(all.size(), 72u + 72u);
    // Untextured without vertex colours: one plain routine for both 32-bit layouts, one for both 16-bit.
    for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) {
        // The indices in this loop have neither the 16 of T nor the 4 of M, leaving only
        // combinations of A, G and L. G alone does not give the triangle anything to draw, so it
        // folds away too.
        EXPECT_EQ(t[i], t[0]);
        EXPECT_EQ(t[32 + i], t[0]);
        EXPECT_EQ(t[64 + i], t[64]);
        EXPECT_EQ(t[96 + i], t[64]);
    }
    EXPECT_NE(t[0], t[64]);
    for (int layout = 0; layout < 4; ++layout) {
        const int b = layout * 32;
        // 5, 12 and 13 are M with L, with A, and with both. Lacking a texture, they must all be
        // the routine at 4.
        for (int i : {5, 12, 13}) EXPECT_EQ(t[b + i], t[b + 4]);
        // The same folding with G added: 7, 14 and 15 go to 6. G does count here, because it tints
        // the vertex colours, so 4 and 6 stay apart.
        for (int i : {7, 14, 15}) EXPECT_EQ(t[b + i], t[b + 6]);
        EXPECT_NE(t[b + 4], t[b + 6]);
    }
    // 0x888 T and TL are the 0x8888 routines; everything else textured is its own.
    EXPECT_EQ(t[48], t[16]);
    EXPECT_EQ(t[49], t[17]);
    // 50 and 18 are T | G in 0x888 and 0x8888. Once the colour can fade the texel the two must
    // differ, as only 0x8888 has a destination alpha to work out.
    EXPECT_NE(t[50], t[18]);
    // T in 0x565 against T in 0x555: both write 16-bit pixels but pack green differently, so they
    // cannot share a routine. The next line checks the same for M.
    EXPECT_NE(t[80], t[112]);
    EXPECT_NE(t[68], t[100]);
}

// Replaces chosen entries with recording stubs, dispatches with known flags and tags, and reads
// from gCalls which index was reached. Nothing is drawn. The checks use EXPECT rather than ASSERT,
// since an early return would skip the restore at the end and leave the stubs in the shared table.
TEST(TriangleRasterDispatch, IndexFromFlagsAndTag)
{
    FillTriangleVariant saved[kTriangleFillTableSize];
    // Copies whatever the table holds at this point, filled or not, so the test leaves it as it
    // found it and does not depend on running after another test.
    std::copy(std::begin(TriangleFillTable), std::end(TriangleFillTable), saved);
    TriangleFillTable[0] = &Record<0>;
    // 82 = 64 for 0x565 + 16 for T + 2 for G.
    TriangleFillTable[82] = &Record<82>;
    // 101 = 96 for 0x555 + 4 for M + 1 for L. The dispatcher must use the index as given; folding
    // M | L into M is done by the table's contents.
    TriangleFillTable[101] = &Record<101>;
    // 31 sets all five flag bits and 32 selects 0x888.
    TriangleFillTable[31 + 32] = &Record<63>;
    // 25 = 16 + 8 + 1, which is T | A | L in the 0x8888 layout.
    TriangleFillTable[25] = nullptr; // an empty entry

    FixedTriangleVertex v[3];
    TriangleTextureInfo tex;
    TriangleFillColor color;
    // gCalls is global and would still hold entries if this test were repeated in the same
    // process.
    gCalls.clear();
    // 0 and 0x1234 name no layout and must land on the same entry as 0x8888, so the three calls
    // record 0 three times.
    for (int32_t tag : {0x8888, 0, 0x1234}) DispatchTriangleFill(false, false, false, false, v, nullptr, 0, &tex, &color, tag, false);
    DispatchTriangleFill(true, false, false, true, v, nullptr, 0, &tex, &color, 0x565, false);
    DispatchTriangleFill(false, false, true, false, v, nullptr, 0, &tex, &color, 0x555, true);
    DispatchTriangleFill(true, true, true, true, v, nullptr, 0, &tex, &color, 0x888, true);
    // Reaches the null entry at 25. The dispatcher has to return without calling it, so nothing is
    // recorded and the list below ends with 63.
    DispatchTriangleFill(true, true, false, false, v, nullptr, 0, &tex, &color, 0x8888, true);
    EXPECT_EQ(gCalls, (std::vector<int>{0, 0, 0, 82, 101, 63}));

    // Without this, later dispatches would run the stubs and leave their destinations unchanged
    // unless something refilled the table.
    std::copy(std::begin(saved), std::end(saved), TriangleFillTable);
}

// Guards against a routine that multiplies the fill colour into the caller's vertices. If the
// product were written back, a vertex alpha of 230 would become 230 x 200 >> 8 = 179 in the first
// call and 179 x 200 >> 8 = 139 in the second, and the second image would come out fainter.
// Callers may therefore reuse their vertex records between fills.
TEST(TriangleRasterDispatch, MembersLeaveTheirRecordsAndApplyTheColourOnce)
{
    InitTriangleFillTable();
    // MG and TAMG of every layout, called twice on the same records, draw the same pixels both times.
    const std::vector<uint32_t> texels(64, 0xFFFFFFFFu);
    const TriangleTextureInfo tex{texels.data(), 8, 64};
    // No channel is 255 or 0, so applying the colour a second time would lower every one of them.
    const TriangleFillColor color{200, 128, 64, 32};
    for (int32_t tag : {0x8888, 0x888, 0x565, 0x555}) {
        // All three combinations have both M and G, the case in which vertex colours and fill
        // colour are multiplied together.
        for (int flags : {M | G, T | A | M | G, T | A | M | G | L}) {
            FixedTriangleVertex v[3];
            const int32_t xy[3][2] = {{0, 0}, {8, 0}, {0, 8}};
            for (int i = 0; i < 3; ++i) {
                v[i] = {xy[i][0] << 16, xy[i][1] << 16, 230 << 16, 250 << 16, 180 << 16, 90 << 16, 0x8000, 0x8000};
            }
            FixedTriangleVertex before[3];
            std::copy(v, v + 3, before);
            // One buffer size serves all layouts: 64 words at a pitch of 32 bytes make 8 rows. A
            // 16-bit row then has room for 16 pixels, of which the triangle covers at most the
            // first 8. Both buffers start at zero, so blending adds no difference of its own.
            std::vector<uint32_t> first(64, 0), second(64, 0);
            DispatchTriangleFill(flags & T, flags & A, true, true, v, first.data(), 32, &tex, &color, tag, flags & L);
            DispatchTriangleFill(flags & T, flags & A, true, true, v, second.data(), 32, &tex, &color, tag, flags & L);
            EXPECT_EQ(first, second) << std::hex << tag << " " << flags;
            for (int i = 0; i < 3; ++i) {
                // Comparing the records directly also catches a change too small to show in the
                // image, for instance one lost when a channel is cut to five bits.
                EXPECT_EQ(v[i].alpha, before[i].alpha);
                EXPECT_EQ(v[i].red, before[i].red);
                EXPECT_EQ(v[i].blue, before[i].blue);
            }
        }
    }
}

} // namespace
