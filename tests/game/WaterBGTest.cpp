// The water background: where the background is drawn, how the mask splits it into the layers
// under and over the water texture, the scrolling and the caustic frame time.
#include "BoardTestSupport.h"
#include "DrawTestSupport.h"

#include "game/WaterBG.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace boardtest;
using namespace drawtest;

// The fixture bears the name of the tested class, so inside the tests that class has to be written
// Kit::WaterBG. The tests set members such as top, scrollX and the tile directly after Init to
// reach the state they need.
class WaterBG : public BoardFixture
{
protected:
    Kit::WaterBG water;

    // Every row its own colour: blue is the row's low byte, green its high byte.
    static std::unique_ptr<Kit::MemoryImage> RowCoded(int w, int h)
    {
        auto image = std::make_unique<Kit::MemoryImage>();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        // Row 300, for example, becomes 0xFF00012C: green 1, blue 44. Red stays 0 for every height
        // used here, so a red canvas cannot be mistaken for a row.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(y);
        image->SetPixels(pixels.data(), w, h, true);
        return image;
    }
    // A grey mask: white in the given columns, black elsewhere.
    static std::unique_ptr<Kit::MemoryImage> Mask(int w, int h, int firstWhite, int lastWhite)
    {
        auto image = std::make_unique<Kit::MemoryImage>();
        // Starts as opaque black, then only the white columns are painted. Both bounds are
        // inclusive, so equal bounds give a single white column.
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFF000000u);
        for (int y = 0; y < h; ++y)
            for (int x = firstWhite; x <= lastWhite; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFFFFFFFFu;
        image->SetPixels(pixels.data(), w, h, true);
        return image;
    }
};

// The top is 714 minus the image's height: 0 for 714, -54 for 768 and 14 for 700. A taller image
// therefore loses its upper rows, and a shorter one leaves a gap above it.
TEST_F(WaterBG, TheBackgroundsBottomIsAtRow714)
{
    struct Case
    {
        int height;
        int top;
    };
    for (const Case c : {Case{714, 0}, Case{768, -54}, Case{700, 14}}) {
        auto background = RowCoded(4, c.height);
        water.Init(background.get(), nullptr, false);
        EXPECT_EQ(c.top, water.top) << c.height;
        auto canvas = Solid(4, 20, 0xFFFF0000);
        Kit::Graphics g(canvas.get());
        // With height 768 canvas row 0 shows background row 54. With height 700 the comparison
        // starts at canvas row 14, which shows background row 0.
        water.Draw(&g);
        // The canvas's row y shows background row y - top.
        for (int y = std::max(0, c.top); y < 20; ++y)
            ASSERT_EQ(0xFF000000u | uint32_t(y - c.top), Pixel(*canvas, 2, y)) << c.height << " row " << y;
        // Only the height of 700 leaves a gap. Row 13, the last one above the image, must still
        // have the canvas's red.
        if (c.top > 0) {
            EXPECT_TRUE(SameColour(0xFFFF0000u, Pixel(*canvas, 2, c.top - 1)));
        }
    }
}

TEST_F(WaterBG, AHalfWidthMaskIsDoubledInBothDirections)
{
    auto background = Solid(8, 6, 0xFF102030);
    // One white column of a 4 x 3 mask, half the background's size. Doubled, column 1 covers
    // columns 2 and 3 in all six rows.
    auto mask = Mask(4, 3, 1, 1);
    water.Init(background.get(), mask.get(), false);
    // Asserted first because the lines below go through the pointer.
    ASSERT_TRUE(water.mask);
    EXPECT_EQ(8, water.mask->GetWidth());
    EXPECT_EQ(6, water.mask->GetHeight());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ((x == 2 || x == 3) ? 0xFFu : 0x00u, Pixel(*water.mask, x, y) & 0xFF) << x << "," << y;
}

TEST_F(WaterBG, TheMasksBlueIsTheAlphaOfTheWaterAndItsComplementOfTheLand)
{
    auto colour = Solid(2, 1, 0xFF405060);
    auto mask = std::make_unique<Kit::MemoryImage>();
    // The first pixel has blue 200 with red and green 0, so a result built from another channel or
    // from an average would not match. The second has blue 0.
    const uint32_t maskPixels[] = {0xFF0000C8, 0xFF000000};
    mask->SetPixels(maskPixels, 2, 1, true);
    // The last argument picks the alpha: false takes the mask's blue, true takes 255 minus it.
    // Red, green and blue come from the colour image unchanged in both cases.
    auto under = Kit::WaterBG::CombineWithMask(colour.get(), mask.get(), false);
    auto over = Kit::WaterBG::CombineWithMask(colour.get(), mask.get(), true);
    EXPECT_TRUE(SameColour(0xC8405060u, Pixel(*under, 0, 0)));
    EXPECT_TRUE(SameColour(0x37405060u, Pixel(*over, 0, 0))) << "255 - 200 = 55";
    EXPECT_TRUE(SameColour(0x00405060u, Pixel(*under, 1, 0)));
    EXPECT_TRUE(SameColour(0xFF405060u, Pixel(*over, 1, 0)));
}

TEST_F(WaterBG, TheLayersShowTheWaterColourUnderLandAndTheBackgroundOverIt)
{
    auto background = Solid(8, 4, 0xFF804020);
    // Columns 4 to 7 are water and 0 to 3 are land, so the samples at x = 1 stand for land and
    // those at x = 5 for water.
    auto mask = Mask(8, 4, 4, 7);
    water.Init(background.get(), mask.get(), false);
    ASSERT_TRUE(water.underLayer);
    EXPECT_TRUE(SameColour(0xFF20509Au, Pixel(*water.underLayer, 1, 1))) << "water colour 32, 80, 154 where the mask is black";
    EXPECT_TRUE(SameColour(0xFF804020u, Pixel(*water.underLayer, 5, 1))) << "the background where it is white";
    // The over layer is opaque on land and fully transparent on water, which is what lets the
    // texture be seen on the water alone.
    EXPECT_EQ(0xFF, Alpha(Pixel(*water.overLayer, 1, 1)));
    EXPECT_EQ(0x00, Alpha(Pixel(*water.overLayer, 5, 1)));

    // The texture shows on the water only.
    auto tile = Solid(8, 8, 0xFFFFFFFF);
    water.waterTile = tile.get();
    water.tileWidth = water.tileHeight = 8;
    auto canvas = Solid(8, 4, kBlack);
    Kit::Graphics g(canvas.get());
    // For an image 4 rows high Init sets the top to 710, far below this canvas, so it is moved to
    // 0 by hand.
    water.top = 0;
    water.Draw(&g);
    EXPECT_TRUE(SameColour(0xFF804020u, Pixel(*canvas, 1, 1)));
    const uint32_t wet = Pixel(*canvas, 5, 1);
    // Red is 128 + 127 * 25 / 255 = 140 and blue, checked next, is 32 + 223 * 25 / 255 = 53. The
    // tolerance of 1 leaves room for rounding in the blend.
    EXPECT_NEAR(0x80 + (255 - 0x80) * 25 / 255, Red(wet), 1) << "white at alpha 25 over the background";
    EXPECT_NEAR(0x20 + (255 - 0x20) * 25 / 255, Blue(wet), 1);
}

TEST_F(WaterBG, WithoutAMaskOnlyTheBackgroundIsDrawn)
{
    // A height of 714 puts the top at 0, so the canvas is covered from its first row.
    auto background = Solid(8, 714, 0xFF336699);
    water.Init(background.get(), nullptr, false);
    auto tile = Solid(8, 8, 0xFFFFFFFF);
    // A usable tile is set on purpose: the plain background colour below then shows that a missing
    // mask alone is enough to leave out the texture.
    water.waterTile = tile.get();
    water.tileWidth = water.tileHeight = 8;
    EXPECT_FALSE(water.mask);
    auto canvas = Solid(8, 10, kBlack);
    Kit::Graphics g(canvas.get());
    water.Draw(&g);
    for (int y = 0; y < 10; ++y)
        ASSERT_EQ(0xFF336699u, Pixel(*canvas, 3, y)) << y;
}

TEST_F(WaterBG, CausticFramesStep0256Per16MsAndWrapToZeroAt32)
{
    auto background = Solid(4, 4, kBlack);
    water.Init(background.get(), nullptr, false);
    // The rate is 0.016 frames per millisecond, so 16 ms add 0.256 and the 32 frames last two
    // seconds.
    water.Update(16);
    EXPECT_FLOAT_EQ(0.256f, water.frameTime);
    water.Update(16);
    EXPECT_FLOAT_EQ(0.512f, water.frameTime);
    // 31.9 + 0.256 is 32.156, past the end. The remainder is dropped rather than carried over.
    water.frameTime = 31.9f;
    water.Update(16);
    EXPECT_EQ(0.0f, water.frameTime) << "reaching 32 starts again at 0, not at 0.156";
    float last = 0.0f;
    bool wrapped = false;
    // From 0 it takes about 125 updates of 0.256 to reach 32, so 200 are enough to see one wrap.
    // The wrap shows as a time smaller than the last one.
    for (int i = 0; i < 200 && !wrapped; ++i) {
        water.Update(16);
        wrapped = water.frameTime < last;
        last = water.frameTime;
        ASSERT_LT(water.frameTime, 32.0f);
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(WaterBG, AWideTileScrollsThirtyPixelsASecondTowardZeroWithinItsHalf)
{
    auto background = Solid(4, 4, kBlack);
    water.Init(background.get(), nullptr, false);
    water.tileWidth = 256;
    // One second takes 30 off the offset: 100 becomes 70. Starting from 10 it would be -20, and
    // half the tile width, 128, brings it to 108.
    water.scrollX = 100.0f;
    water.Update(1000);
    EXPECT_FLOAT_EQ(70.0f, water.scrollX);
    water.scrollX = 10.0f;
    water.Update(1000);
    EXPECT_FLOAT_EQ(108.0f, water.scrollX) << "below 0 the half tile is added";
    // These updates make 32 seconds, or about 960 pixels, so the offset wraps several times. The
    // upper bound is inclusive because a tiny negative value plus 128 can round to exactly 128 in
    // a float.
    for (int i = 0; i < 2000; ++i) {
        water.Update(16);
        ASSERT_GE(water.scrollX, 0.0f);
        ASSERT_LE(water.scrollX, 128.0f);
    }
}

TEST_F(WaterBG, AMaskOfAnotherSizeIsStretchedToTheBackground)
{
    auto background = Solid(10, 6, 0xFF102030);
    // Doubled it would be 8 x 8.
    auto mask = Mask(4, 4, 2, 3);
    water.Init(background.get(), mask.get(), false);
    ASSERT_TRUE(water.mask);
    EXPECT_EQ(10, water.mask->GetWidth());
    EXPECT_EQ(6, water.mask->GetHeight());
    EXPECT_EQ(10, water.overLayer->GetWidth());
    // The white right half of the mask must reach the last column and row, so the stretch has to
    // cover the whole background and not just the 8 x 8 of a doubling.
    EXPECT_EQ(0x00, Alpha(Pixel(*water.overLayer, 9, 5))) << "white on the right stays water";
    EXPECT_EQ(0xFF, Alpha(Pixel(*water.overLayer, 0, 0)));
    // A wider mask is stretched down as well.
    auto wide = Mask(20, 6, 10, 19);
    water.Init(background.get(), wide.get(), false);
    EXPECT_EQ(10, water.mask->GetWidth());
    EXPECT_EQ(6, water.mask->GetHeight());
}

// Tiles are laid at every half tile, and half of 1 is 0 in integer arithmetic. A loop with that
// step would not end, so such a tile must be left out of both the scrolling and the drawing.
TEST_F(WaterBG, AOnePixelTileNeitherScrollsNorDrawsAndNothingHangs)
{
    auto background = Solid(8, 4, 0xFF804020);
    // The mask is white everywhere, so only the tile's size can be the reason that no texture
    // appears.
    auto mask = Mask(8, 4, 0, 7);
    water.Init(background.get(), mask.get(), false);
    auto tile = Solid(1, 1, 0xFFFFFFFF);
    water.waterTile = tile.get();
    water.tileWidth = water.tileHeight = 1;
    water.Update(16);
    EXPECT_EQ(0.0f, water.scrollX);
    auto canvas = Solid(8, 4, kBlack);
    Kit::Graphics g(canvas.get());
    water.top = 0;
    water.Draw(&g);
    // With a texture pass the white tile would raise red from 128 to about 140.
    EXPECT_TRUE(SameColour(0xFF804020u, Pixel(*canvas, 3, 2))) << "no texture pass";
}

TEST_F(WaterBG, TheBoardSwitchesTheCausticsOffAndKeepsTheTexture)
{
    Kit::LevelBoard board;
    // The level names its background image in the settings; the board then sets up its own water
    // with a mask, without the test calling Init.
    InitBoard(board, 2, 1, 1, Level("<settings bgimage_id=\"IMAGE_BG_LIT\"/>" + Rows({"11"})));
    EXPECT_FALSE(board.water->causticsOn);
    EXPECT_TRUE(board.water->textureOn);
    EXPECT_EQ(25, board.water->textureAlpha);
    EXPECT_TRUE(board.water->mask);
}

// The land (the over layer's opaque pixels drawn as they are) hides the layers under it: a frame
// is the under layer, the texture tiles every half tile from (-1, top - 1) at alpha 25 and the
// over layer drawn in full, in that order, on every pixel, also above and beside the background.
TEST_F(WaterBG, AFrameShowsTheLayersDrawnInFullOnEveryPixel)
{
    // An image 700 rows high starts at canvas row 14 and ends at row 713. The canvas of 730 rows
    // therefore also shows the rows above and below it.
    const int w = 40, h = 700, canvasHeight = 730;
    std::vector<uint32_t> colours(size_t(w) * size_t(h)), grey(colours.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red grows by 6 per column, green follows the row and blue their sum, so neighbouring
            // pixels differ and a layer shifted by one pixel is noticed.
            colours[size_t(y) * w + size_t(x)] =
                0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
            // A river with soft banks in rows 300 to 339, a pond at columns 30 to 35 of rows 100
            // to 109, a brook running down to the right through rows 400 to 447 and one wet pixel
            // at (7, 650).
            uint32_t m = 0;
            // The first and last four rows of the river get half strength, so the comparison also
            // covers pixels where both layers are partly transparent.
            if (y >= 300 && y < 340) m = (y < 304 || y >= 336) ? 0x80 : 0xFF;
            // The four wet columns move one to the right every second row: 0 to 3 in row 400, 23
            // to 26 in row 447.
            if (y >= 400 && y < 448 && x >= (y - 400) / 2 && x < (y - 400) / 2 + 4) m = 0xFF;
            if (y >= 100 && y < 110 && x >= 30 && x < 36) m = 0xFF;
            if (y == 650 && x == 7) m = 0x40;
            // The multiplication copies the strength into red, green and blue: 0x80 becomes
            // 0x808080.
            grey[size_t(y) * w + size_t(x)] = 0xFF000000u | m * 0x010101u;
        }
    Kit::MemoryImage background, mask;
    background.SetPixels(colours.data(), w, h, true);
    mask.SetPixels(grey.data(), w, h, true);
    water.Init(&background, &mask, false);
    ASSERT_EQ(14, water.top);
    std::vector<uint32_t> tilePixels(16 * 16);
    // Scatters the colours over the tile, so that a wrong source offset or tile position changes
    // the picture.
    for (size_t i = 0; i < tilePixels.size(); ++i)
        tilePixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    Kit::MemoryImage tile;
    tile.SetPixels(tilePixels.data(), 16, 16, true);
    water.waterTile = &tile;
    water.tileWidth = water.tileHeight = 16;
    // The offset becomes the left edge of the source rectangle in the composed picture: columns 3
    // to 10 of the 16, half a tile wide.
    water.scrollX = 3.0f;

    // Drawn as it is, and through a colour at alpha 128 (the land hides nothing then).
    for (bool plain : {true, false}) {
        // Both canvases start with the same colour. One is filled by Draw, the other step by step
        // from the layers, and the two must match exactly, without a tolerance.
        auto drawn = Solid(w, canvasHeight, 0xFF336699u), composed = Solid(w, canvasHeight, 0xFF336699u);
        // Gives both drawings the same starting state. In the plain run the colour is set too but
        // has no effect, as colorizing is off.
        auto setUp = [plain](Kit::Graphics& g) {
            g.SetColorizeImages(!plain);
            g.SetColor(Kit::Color(255, 255, 255, 128));
        };
        {
            Kit::Graphics g(drawn.get());
            setUp(g);
            water.Draw(&g);
        }
        {
            Kit::Graphics g(composed.get());
            setUp(g);
            g.DrawImage(water.underLayer.Get(), 0, water.top);
            // The saved state keeps the texture's alpha of 25 away from the over layer, which has
            // to be drawn with the caller's settings again.
            g.PushState();
            g.SetColorizeImages(true);
            g.SetColor(Kit::Color(255, 255, 255, 25));
            // Tile rows start at canvas row 13 and step by 8. The last one starts at 693 and ends
            // at 700, so the lowest rows of the background get no texture.
            for (int y = water.top - 1; y < h; y += 8)
                for (int x = -1; x < w; x += 8)
                    g.DrawImageRect(&tile, x, y, Kit::Rect(3, 0, 8, 8));
            g.PopState();
            g.DrawImage(water.overLayer.Get(), 0, water.top);
        }
        for (int y = 0; y < canvasHeight; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(Pixel(*composed, x, y), Pixel(*drawn, x, y)) << x << "," << y << (plain ? "" : ", through a colour");
        // Only checked in the plain run, as a half transparent land lets the layers below show
        // through. Canvas row 13 lies just above the background and gets the first tile row.
        if (plain) {
            // The texture shows on the water and above the background, not on the land.
            EXPECT_NE(Pixel(*composed, 5, 13), 0xFF336699u);
            EXPECT_EQ(Pixel(*composed, 5, 200 + water.top), colours[200 * w + 5]);
        }
    }
}

} // namespace
