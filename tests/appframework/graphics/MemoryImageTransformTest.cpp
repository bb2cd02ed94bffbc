// Rotated blits and transformed drawing of memory images.
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kit;

namespace {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

class RotateAndTransformed : public testing::Test
{
protected:
    // Runs before each test body, so the triangle table is filled before anything is drawn.
    void SetUp() override { InitTriangleFillTable(); }

    // Gives the image a size and one value throughout. The vector dies on return, so the image has
    // to hold its own copy of the words.
    void Fill(MemoryImage& img, int w, int h, uint32_t value)
    {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, value);
        img.SetPixels(px.data(), w, h, true);
    }
    // Goes through GetPixels rather than the raw array, so it also works when the image has to
    // rebuild its pixels first.
    uint32_t At(MemoryImage& img, int x, int y) { return img.GetPixels()[y * img.mWidth + x]; }

    // A fixture member outlives the local images of the test bodies, which hold a pointer to it.
    StandaloneAppServices services;
};

TEST_F(RotateAndTransformed, RotatedBlitAtAngleZeroKeepsEachSampleInside)
{
    MemoryImage src(&services), dst(&services);
    const int W = 8, H = 6;
    Fill(src, W, H, 0xFFFFFFFFu);
    Fill(dst, 16, 16, 0);
    // The picture lands at (2, 3) unturned, and the clip is the whole destination, so any missing
    // edge comes from the sampling and not from clipping.
    dst.BlitRotated(&src, 2, 3, Rect(0, 0, W, H), Rect(0, 0, 16, 16), Color::White, DRAWMODE_NORMAL, 0.0, 0, 0);
    EXPECT_TRUE(src.mDrawn);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Source columns 1 .. W - 2 and rows 0 .. H - 2; one texel of weight 254 each.
            const bool drawn = x >= 2 + 1 && x <= 2 + W - 2 && y >= 3 && y <= 3 + H - 2;
            // The drawn area is columns 3 to 8 and rows 3 to 7. Each channel is (255 x 254) >> 8 =
            // 253, while alpha ends up as a full 255. The pixels around it must still be 0.
            EXPECT_EQ(At(dst, x, y), drawn ? Argb(255, 253, 253, 253) : 0u) << x << "," << y;
        }
}

// A positive angle turns the picture anticlockwise on the screen (y grows downwards): a picture whose
// right half is red and left half blue, turned a quarter about its centre, shows the red half on top.
TEST_F(RotateAndTransformed, RotatedBlitTurnsAnticlockwiseForPositiveAngles)
{
    const uint32_t red = Argb(255, 255, 0, 0), blue = Argb(255, 0, 0, 255);
    MemoryImage src(&services);
    std::vector<uint32_t> px(81);
    // Columns 0 to 4 are blue and 5 to 8 red, so the seam lies at x = 5, half a pixel right of the
    // turning centre.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            px[size_t(y * 9 + x)] = x >= 5 ? red : blue;
    src.SetPixels(px.data(), 9, 9, true);
    const double quarter = 1.5707963267948966;
    struct Case
    {
        double angle;
        int x, y; // in the drawn picture, whose centre is (4.5, 4.5)
        bool isRed;
    };
    // The probes lie on the axes through the centre and well away from the seam, so blending
    // between neighbouring texels cannot mix the two colours. A quarter turn carries the red near
    // (7, 4) up to about (4, 2).
    const Case cases[] = {
        {0.0, 7, 4, true},           {0.0, 2, 4, false},                                 // unturned
        {quarter, 4, 2, true},       {quarter, 4, 7, false},                             // right goes up
        {-quarter, 4, 2, false},     {-quarter, 4, 7, true},                             // right goes down
        {2 * quarter, 2, 4, true},   {2 * quarter, 7, 4, false},                         // right goes left
    };
    for (const Case& c : cases) {
        MemoryImage dst(&services);
        Fill(dst, 30, 30, 0);
        // The pivot is given within the picture, so with the picture at (10, 10) it turns about
        // (14.5, 14.5). Its corners reach about 6.4 pixels from there and stay inside the 30 x 30
        // destination.
        dst.BlitRotated(&src, 10, 10, Rect(0, 0, 9, 9), Rect(0, 0, 30, 30), Color::White, DRAWMODE_NORMAL, c.angle,
                        4.5f, 4.5f);
        const uint32_t p = At(dst, 10 + c.x, 10 + c.y);
        const uint32_t r = (p >> 16) & 0xFF, b = p & 0xFF;
        EXPECT_EQ(p >> 24, 255u) << c.angle << " at " << c.x << "," << c.y;
        // The limits of 200 and 50 leave room for rounding in the sampling but still tell the
        // halves apart.
        EXPECT_GT(c.isRed ? r : b, 200u) << c.angle << " at " << c.x << "," << c.y << ": " << std::hex << p;
        EXPECT_LT(c.isRed ? b : r, 50u) << c.angle << " at " << c.x << "," << c.y << ": " << std::hex << p;
    }
}

// An opaque picture drawn through the rotation with a colour of full alpha, each pixel on one texel,
// covers clear pixels whole: alpha 255, each channel about the picture's times the colour's / 255.
TEST_F(RotateAndTransformed, ColouredRotatedBlitAtFullAlphaLeavesOpaquePixels)
{
    MemoryImage src(&services);
    Fill(src, 8, 8, Argb(255, 200, 100, 50));
    // The colours cover an even dimming, a channel switched off and a channel left whole, all with
    // alpha 255.
    const Color colours[] = {Color(128, 128, 128, 255), Color(255, 128, 0, 255), Color(0, 255, 255, 255)};
    for (const Color& colour : colours) {
        MemoryImage dst(&services);
        Fill(dst, 24, 24, 0);
        dst.BlitRotated(&src, 8, 8, Rect(0, 0, 8, 8), Rect(0, 0, 24, 24), colour, DRAWMODE_NORMAL, 0.0, 0, 0);
        // These are the pixels an unturned 8 x 8 picture at (8, 8) covers: source rows 0 to 6 and
        // columns 1 to 6. The edges it leaves out would still be clear.
        for (int y = 8; y <= 14; ++y)
            for (int x = 9; x <= 14; ++x) {
                const uint32_t p = At(dst, x, y);
                SCOPED_TRACE(testing::Message() << "colour " << colour.mRed << "," << colour.mGreen << ","
                                                << colour.mBlue << " at " << x << "," << y);
                EXPECT_EQ(p >> 24, 255u);
                // With red 200 and a colour of 128 the target is 200 x 128 / 255 = 100. The margin
                // of 3 allows for the successive shifts, each of which rounds down.
                EXPECT_NEAR(int((p >> 16) & 0xFF), 200 * colour.mRed / 255, 3);
                EXPECT_NEAR(int((p >> 8) & 0xFF), 100 * colour.mGreen / 255, 3);
                EXPECT_NEAR(int(p & 0xFF), 50 * colour.mBlue / 255, 3);
            }
    }
}

TEST_F(RotateAndTransformed, RotatedBlitInAnyOtherModeAdds)
{
    MemoryImage src(&services), dst(&services);
    Fill(src, 4, 4, Argb(255, 10, 20, 30));
    // The second value stands for modes other than normal and additive; it must give the same
    // sums.
    for (DrawMode mode : {DRAWMODE_ADDITIVE, DrawMode(2)}) {
        // Filled again for each mode, or the second pass would add to the result of the first.
        Fill(dst, 8, 8, Argb(77, 100, 100, 250));
        dst.BlitRotated(&src, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, mode, 0.0, 0, 0);
        // Each channel plus (channel x 254) >> 8, saturated; the destination's alpha stays.
        EXPECT_EQ(At(dst, 1, 1), Argb(77, 109, 119, 255)) << mode;
    }
}

TEST_F(RotateAndTransformed, RotatedBlitSamplesACelInTheSecondRow)
{
    MemoryImage src(&services), dst(&services);
    std::vector<uint32_t> px(4 * 8, Argb(255, 200, 0, 0));
    // Rows 4 to 7, the second cel, get their own colour. Sampling that ignored the rectangle's top
    // would return the red of the first cel.
    for (int i = 4 * 4; i < 4 * 8; ++i) px[i] = Argb(255, 0x80, 0x40, 0x20);
    src.SetPixels(px.data(), 4, 8, true);
    src.mNumRows = 2;
    Fill(dst, 8, 8, Argb(255, 0, 0, 0));
    dst.BlitRotated(&src, 0, 0, Rect(0, 4, 4, 4), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, 0.0, 0, 0);
    // Over opaque black only the texel weight is left: 0x80 becomes (128 x 254) >> 8 = 127.
    EXPECT_EQ(At(dst, 1, 2), Argb(255, 0x80 * 254 >> 8, 0x40 * 254 >> 8, 0x20 * 254 >> 8));
}

TEST_F(RotateAndTransformed, RotatedBlitOfAQuarterTurnStaysInsideTheClip)
{
    MemoryImage src(&services), dst(&services);
    Fill(src, 16, 16, 0xFFFFFFFFu);
    Fill(dst, 20, 20, 0);
    // The angle is in radians, so 0.7 is about 40 degrees. Turned about its middle, the 16 x 16
    // picture reaches past the 10 x 10 clip, so the clip really has to cut it.
    dst.BlitRotated(&src, 2, 2, Rect(0, 0, 16, 16), Rect(4, 4, 10, 10), Color::White, DRAWMODE_NORMAL, 0.7, 8, 8);
    int written = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (At(dst, x, y) != 0) {
                ++written;
                EXPECT_TRUE(x >= 4 && x < 14 && y >= 4 && y < 14) << x << "," << y;
            }
    // Guards against passing because nothing was drawn: more than half of the clip's 100 pixels
    // must have been written.
    EXPECT_GT(written, 50);
}

TEST_F(RotateAndTransformed, TransformedTagFollowsTheForcedAlphaFlags)
{
    MemoryImage src(&services);
    Fill(src, 4, 4, Argb(128, 255, 255, 255));
    struct Case
    {
        bool force;
        uint32_t expected;
    } cases[] = {
        {false, Argb(127, 254, 254, 254)}, // 0x8888: straight blend over transparent black
        {true, Argb(255, 127, 127, 127)},  // 0x888: (255 x 128) >> 8, top byte 0xFF
    };
    for (const Case& c : cases) {
        MemoryImage dst(&services);
        Fill(dst, 16, 16, 0);
        if (c.force) dst.ForceAlphaFlags(false, false);
        // Both destinations hold the same clear pixels, so the format can only follow from the
        // forced flags. Forced opaque, the triangle code treats the destination as having no alpha
        // of its own.
        EXPECT_EQ(dst.GetTrianglePixelFormat(), c.force ? PIXELFORMAT_888 : PIXELFORMAT_8888);
        Matrix3 m;
        dst.BlitTransformed(&src, 8, 8, m, Rect(0, 0, 16, 16), Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4), false);
        // The 4 x 4 picture is centred on (8, 8) and moved half a pixel up and left, so it covers
        // columns and rows 6 to 9 and this pixel lies inside.
        EXPECT_EQ(At(dst, 8, 8), c.expected);
    }
}

TEST_F(RotateAndTransformed, PureTranslationCentresTheRectangleHalfAPixelUp)
{
    MemoryImage src(&services), dst(&services);
    Fill(src, 4, 4, Argb(255, 1, 2, 3));
    Fill(dst, 32, 32, 0);
    Matrix3 m;
    // The whole offset comes from the matrix, since the position passed to the blit is (0, 0).
    m.Translate(10, 20);
    dst.BlitTransformed(&src, 0, 0, m, Rect(0, 0, 32, 32), Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4), false);
    // Corners at (10 - 2 - 0.5, 20 - 2 - 0.5) .. (11.5, 21.5): columns 8 .. 11, rows 18 .. 21.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x <= 11 && y >= 18 && y <= 21;
            // With a whole-pixel size and no scaling each pixel takes one texel unchanged, so the
            // comparison can be exact.
            EXPECT_EQ(At(dst, x, y), inside ? Argb(255, 1, 2, 3) : 0u) << x << "," << y;
        }
}

TEST_F(RotateAndTransformed, TransformedOfAnEmptySourceDrawsNothing)
{
    // The source never gets pixels or a size, so there is nothing to sample even though the call
    // asks for a 4 x 4 rectangle.
    MemoryImage src(&services), dst(&services);
    Fill(dst, 8, 8, 0x11223344u);
    Matrix3 m;
    dst.BlitTransformed(&src, 4, 4, m, Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4), true);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(dst.GetPixels()[i], 0x11223344u);
}

TEST_F(RotateAndTransformed, TexturedTrianglesUseVertexColoursOnlyWhenSomeAreSet)
{
    MemoryImage src(&services);
    Fill(src, 4, 4, Argb(255, 200, 100, 50));
    // Each vertex gives x, y and then the texture position from 0 to 1; the colour is left at its
    // default of 0.
    const TriVertex plain[3] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}};
    TriVertex colored[3] = {plain[0], plain[1], plain[2]};
    colored[0].color = colored[1].color = colored[2].color = Argb(255, 128, 255, 0);
    struct Case
    {
        const TriVertex* tri;
        uint32_t expected;
    } cases[] = {
        {plain, Argb(255, 200, 100, 50)},     // all colours 0: no vertex colours
        {colored, Argb(255, 100, 99, 0)},     // (texel x vertex) >> 8 per channel
    };
    for (const Case& c : cases) {
        MemoryImage dst(&services);
        Fill(dst, 16, 16, Argb(255, 0, 0, 0));
        // The offset (2, 3) moves the corners to (2, 3), (10, 3) and (2, 11), which puts (3, 4)
        // inside and (1, 1) outside.
        dst.DrawTexturedTriangles(&src, c.tri, 1, Rect(0, 0, 16, 16), Color::White, DRAWMODE_NORMAL, 2, 3, false);
        EXPECT_EQ(At(dst, 3, 4), c.expected);
        EXPECT_EQ(At(dst, 1, 1), Argb(255, 0, 0, 0)); // left of the translated triangle
    }
}

TEST_F(RotateAndTransformed, TrianglesWithoutAMemoryImageSourceDrawNothing)
{
    Image notMemory;
    MemoryImage dst(&services);
    Fill(dst, 16, 16, 0x55555555u);
    const TriVertex tri[3] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {0, 8, 0, 1}};
    // A plain image has no pixel array to sample. The call must not fall back to filling the
    // triangles with the red it was given.
    dst.DrawTexturedTriangles(&notMemory, tri, 1, Rect(0, 0, 16, 16), Color(255, 0, 0), DRAWMODE_NORMAL, 0, 0, false);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(dst.GetPixels()[i], 0x55555555u);
}

} // namespace
