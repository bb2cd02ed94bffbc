/*
 * Draws text with fonts built from small descriptor scripts and checks the blits that result, not
 * pixels. A script goes through Make into a numbered file and comes back as a loaded font; drawing
 * it through the shared Graphics ends in the destination's Blit, which stores its arguments. The
 * tests then read that list for order, position, colour and mode. The list is not cleared within a
 * test, so blits from successive draws accumulate in call order.
 */
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "appframework/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using fonttest::WriteSolidPng;
using fonttest::WriteText;
using testfiles::ScratchFolder;

// Rectangle and colour are held by value because Blit receives them by reference, and the records
// are read after the draw has returned.
struct BlitRecord
{
    int32_t x, y;
    Kit::Rect src;
    Kit::Color color;
    Kit::DrawMode mode;
};

// A destination that records every blit instead of drawing it.
class RecordingImage : public Kit::MemoryImage
{
public:
    std::vector<BlitRecord> blits;

    RecordingImage(int32_t width, int32_t height) { CreateBlank(width, height); }
    // The source image is not recorded, so a test tells glyphs apart by src and layers by colour.
    void Blit(Kit::Image*, int32_t x, int32_t y, const Kit::Rect& src, const Kit::Color& color,
              Kit::DrawMode mode) override
    {
        blits.push_back({x, y, src, color, mode});
    }
};

class FontDraw : public ::testing::Test
{
protected:
    ScratchFolder folder{"fontdraw"};
    Kit::StandaloneAppServices app;
    // Wide enough for the longest text drawn here: 2048 characters of width 5 take 10240 pixels.
    // It is declared before g, whose initialiser takes its address.
    RecordingImage dest{12000, 200};
    Kit::Graphics g{&dest};
    int count = 0;

    // The image must exist before a font is made, since the scripts from Layer() name it. Under
    // white, a layer multiplied by (1 0 0 1) comes out with red 255 and green 0, which
    // LayerSequence relies on.
    FontDraw()
    {
        WriteSolidPng(folder / "glyphs.png", 40, 20);
        g.SetColor(Kit::Color::White);
    }

    // Ends each script line with a semicolon and adds one at the end. A script that finishes with
    // a newline, as Layer() alone does, therefore closes with an empty command. The counter gives
    // every font of a test its own file. The message calls front() only when the expectation
    // fails, that is when the error list is not empty.
    std::unique_ptr<Kit::ImageFont> Make(const std::string& script)
    {
        std::string text;
        for (char c : script)
            text += c == '\n' ? std::string(";\n") : std::string(1, c);
        const std::string file = folder / ("font" + std::to_string(++count) + ".txt");
        WriteText(file, text + ";");
        auto font = std::make_unique<Kit::ImageFont>(&app, file);
        EXPECT_TRUE(app.GetFatalErrors().empty()) << app.GetFatalErrors().front();
        return font;
    }

    // A layer named name with the glyphs x and y (1 by 1 pixel, width 5 and 6).
    static std::string Layer(const std::string& name)
    {
        // The two source rectangles differ in x, so src.mX is 0 for glyph x and 1 for glyph y in a
        // recorded blit.
        return "CreateLayer " + name + "\nLayerSetImage " + name + " 'glyphs.png'\nLayerSetImageMap " + name +
               " ('x' 'y') ((0 0 1 1) (1 0 1 1))\nLayerSetCharWidths " + name + " ('x' 'y') (5 6)\n";
    }

    // 'R' for the red layer, 'G' for the green one, per blit in drawing order.
    std::string LayerSequence() const
    {
        std::string out;
        // Red is tested first, so a white blit would also count as 'R'; the result means something
        // only when the layers have pure colours.
        for (const BlitRecord& b : dest.blits)
            out += b.color.mRed == 255 ? 'R' : (b.color.mGreen == 255 ? 'G' : '?');
        return out;
    }
};

struct OrderCase
{
    int32_t red, green;
    const char* sequence;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter of a failing
// case.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.red << " " << c.green;
}

class FontDrawOrders : public FontDraw, public ::testing::WithParamInterface<OrderCase>
{
};

// Two characters on two layers are queued as R G R G. Different buckets regroup them, lower order
// first; a shared bucket keeps the queue order. So -200 and -128 give RGRG, while -129 lands in
// the bucket of -128, still before -127, and gives RRGG.
TEST_P(FontDrawOrders, SortLayersIntoBuckets)
{
    const OrderCase& c = GetParam();
    auto font = Make(Layer("Red") + Layer("Green") + "LayerSetColorMult Red (1 0 0 1)\n" +
                     "LayerSetColorMult Green (0 1 0 1)\nLayerSetBaseOrder Red " + std::to_string(c.red) +
                     "\nLayerSetBaseOrder Green " + std::to_string(c.green));
    g.SetFont(font.get());
    g.DrawString(L"xx", 10, 50);
    EXPECT_EQ(LayerSequence(), c.sequence);
}

INSTANTIATE_TEST_SUITE_P(Buckets, FontDrawOrders,
                         ::testing::Values(OrderCase{-1, 0, "RRGG"}, OrderCase{0, -1, "GGRR"},
                                           // Equal orders draw in queue order: character by character.
                                           OrderCase{0, 0, "RGRG"},
                                           // Orders beyond -128 and 127 share the end buckets.
                                           OrderCase{-200, -128, "RGRG"}, OrderCase{127, 300, "RGRG"},
                                           OrderCase{300, 127, "RGRG"}, OrderCase{-129, -127, "RRGG"}));

TEST_F(FontDraw, CharacterOrderDrawsAfterTheLayersOrder)
{
    auto font = Make(Layer("Main") + "LayerSetCharOrders Main ('y') (5)");
    g.SetFont(font.get());
    // y comes first in the string, but its order 5 moves it behind x, which has no order set.
    g.DrawString(L"yx", 0, 50);
    ASSERT_EQ(dest.blits.size(), 2u);
    EXPECT_EQ(dest.blits[0].src.mX, 0); // x
    EXPECT_EQ(dest.blits[1].src.mX, 1); // y
}

struct ColorCase
{
    const char* name;
    const char* commands;
    int32_t red, green, blue, alpha;
};

void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontDrawColors : public FontDraw, public ::testing::WithParamInterface<ColorCase>
{
};

TEST_P(FontDrawColors, MultiplyThenAddCappedAt255)
{
    const ColorCase& c = GetParam();
    auto font = Make(Layer("Main") + c.commands);
    // The text colour is passed in and differs from the white held by g, so the last check can
    // notice a colour that was not put back.
    font->DrawText(&g, 0, 50, L"x", Kit::Color(200, 100, 50, 255), g.GetClipRect());
    ASSERT_EQ(dest.blits.size(), 1u);
    const Kit::Color& got = dest.blits[0].color;
    EXPECT_EQ(got.mRed, c.red);
    EXPECT_EQ(got.mGreen, c.green);
    EXPECT_EQ(got.mBlue, c.blue);
    EXPECT_EQ(got.mAlpha, c.alpha);
    // The Graphics' own colour is back afterwards.
    EXPECT_EQ(g.GetColor().ToInt(), Kit::Color::White.ToInt());
}

// The case names become parts of test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Layers, FontDrawColors,
    ::testing::Values(
        // 200 x 128 / 255 = 100.
        ColorCase{"Multiply", "LayerSetColorMult Main 0xFF80FFFF", 100, 100, 50, 255},
        // 0.3922 x 255 truncates to 100; 200 + 100 is capped.
        ColorCase{"AddCapped", "LayerSetColorAdd Main (0.3922 0 0 0)", 255, 100, 50, 255}),
    [](const auto& info) { return std::string(info.param.name); });

// The top of the glyph is the baseline minus the ascent plus the offset: 50 - 20 + 2 = 32. Across,
// it is 30 + 1 = 31.
TEST_F(FontDraw, GlyphIsPlacedByAscentAndOffsets)
{
    auto font = Make(Layer("Main") + "LayerSetAscent Main 20\nLayerSetCharOffsets Main ('x') ((1 2))");
    g.SetFont(font.get());
    g.DrawString(L"x", 30, 50);
    ASSERT_EQ(dest.blits.size(), 1u);
    EXPECT_EQ(dest.blits[0].x, 31);
    EXPECT_EQ(dest.blits[0].y, 50 - 18);
}

// A layer without a mode follows the Graphics, as the first two draws show. The third is additive
// although the Graphics is set to normal, and that setting must still be normal afterwards.
TEST_F(FontDraw, LayerDrawModeOverridesOnlyForItsGlyphs)
{
    auto keep = Make(Layer("Main"));
    auto additive = Make(Layer("Main") + "LayerSetDrawMode Main 1");
    g.SetDrawMode(Kit::DRAWMODE_ADDITIVE);
    keep->DrawText(&g, 0, 50, L"x", Kit::Color::White, g.GetClipRect());
    g.SetDrawMode(Kit::DRAWMODE_NORMAL);
    keep->DrawText(&g, 0, 50, L"x", Kit::Color::White, g.GetClipRect());
    additive->DrawText(&g, 0, 50, L"x", Kit::Color::White, g.GetClipRect());
    ASSERT_EQ(dest.blits.size(), 3u);
    EXPECT_EQ(dest.blits[0].mode, Kit::DRAWMODE_ADDITIVE);
    EXPECT_EQ(dest.blits[1].mode, Kit::DRAWMODE_NORMAL);
    EXPECT_EQ(dest.blits[2].mode, Kit::DRAWMODE_ADDITIVE);
    EXPECT_EQ(g.GetDrawMode(), Kit::DRAWMODE_NORMAL);
    EXPECT_FALSE(g.GetColorizeImages());
}

TEST_F(FontDraw, AdvanceMatchesMeasuring)
{
    auto font = Make(Layer("Main") + "LayerSetSpacing Main 2\nLayerSetKerningPairs Main ('xy' 'yy') (-1 3)");
    // The texts mix kerned pairs (xy, yy) with an unkerned one (yx), and a single character that
    // gets neither spacing nor kerning.
    for (const std::wstring text : {L"x", L"xy", L"yyx", L"xyyxy"}) {
        // Starting at -1 exposes a call that never writes the advance.
        int32_t advance = -1;
        font->DrawTextLayers(&g, 0, 50, text, Kit::Color::White, g.GetClipRect(), nullptr, &advance);
        EXPECT_EQ(advance, font->MeasureString(text)) << std::string(text.begin(), text.end());
    }
    // A layer drawn at twice the font's size advances by the halved width, as it measures.
    auto scaled = Make("SetDefaultPointSize 10\n" + Layer("Main") + "LayerSetPointSize Main 20\n" +
                       "LayerSetCharWidths Main ('x') (9)");
    // The later width of 9 replaces the 5 from Layer(), and 9 x 10 / 20 = 4.5 is truncated to 4.
    int32_t advance = -1;
    scaled->DrawTextLayers(&g, 0, 50, L"x", Kit::Color::White, g.GetClipRect(), nullptr, &advance);
    EXPECT_EQ(advance, 4);
    EXPECT_EQ(scaled->MeasureString(L"x"), 4);
}

// 3000 characters on two layers would need 6000 draws. Characters beyond the limit add neither a
// rectangle nor any advance, so the advance is 10240 and not 15000.
TEST_F(FontDraw, PoolLimitsALongStringToItsFirstGlyphs)
{
    auto font = Make(Layer("A") + Layer("B"));
    const std::wstring text(3000, L'x');
    std::vector<Kit::Rect> rects;
    int32_t advance = -1;
    font->DrawTextLayers(&g, 0, 50, text, Kit::Color::White, g.GetClipRect(), &rects, &advance);
    // 4096 queued draws: two layers of the first 2048 characters.
    EXPECT_EQ(rects.size(), 4096u);
    EXPECT_EQ(advance, 2048 * 5);
    EXPECT_EQ(dest.blits.size(), 4096u);
}

// For each character the queue holds layer A, then B: x on A, x on B, y on A, y on B. B's offset
// lifts its glyph from 50 to 47, and y starts at 10 + 5 = 15. The rectangle has the width of the
// glyph's image, 1, not the character width of 6.
TEST_F(FontDraw, RectanglesFollowQueueOrder)
{
    auto font = Make(Layer("A") + Layer("B") + "LayerSetOffset B (0 -3)");
    std::vector<Kit::Rect> rects;
    font->DrawTextLayers(&g, 10, 50, L"xy", Kit::Color::White, g.GetClipRect(), &rects, nullptr);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].mX, 10);
    EXPECT_EQ(rects[0].mY, 50);
    EXPECT_EQ(rects[1].mX, 10);
    EXPECT_EQ(rects[1].mY, 47);
    EXPECT_EQ(rects[2].mX, 15);
    EXPECT_EQ(rects[3].mX, 15);
    EXPECT_EQ(rects[3].mWidth, 1);
}

// The font is constructed directly because Make expects no fatal errors. The advance must be set
// to 0 even though nothing is drawn.
TEST_F(FontDraw, UnloadedFontDrawsNothing)
{
    WriteText(folder / "bad.txt", "Frobnicate;");
    Kit::ImageFont font(&app, folder / "bad.txt");
    int32_t advance = -1;
    font.DrawTextLayers(&g, 0, 50, L"xx", Kit::Color::White, g.GetClipRect(), nullptr, &advance);
    EXPECT_EQ(advance, 0);
    EXPECT_TRUE(dest.blits.empty());
}

} // namespace
