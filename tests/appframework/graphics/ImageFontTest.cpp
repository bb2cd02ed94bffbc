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

// Makes image fonts from descriptor scripts whose lines are commands.
class ImageFontTest : public ::testing::Test
{
protected:
    ScratchFolder folder{"imagefont"};
    Kit::StandaloneAppServices app;
    int count = 0;

    ImageFontTest() { WriteSolidPng(folder / "glyphs.png", 40, 20); }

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
};

struct PointCase
{
    int32_t pointSize;
    int32_t width; // of 'x': 5 from the ranged layer, 3 from the other
};

void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << "size " << c.pointSize;
}

class ImageFontPointRange : public ImageFontTest, public ::testing::WithParamInterface<PointCase>
{
};

TEST_P(ImageFontPointRange, ChoosesLayersByPointSize)
{
    auto font = Make("SetDefaultPointSize 15\n"
                     "CreateLayer Ranged\nLayerPointRange Ranged 10 20\nLayerSetCharWidths Ranged ('x') (5)\n"
                     "CreateLayer Any\nLayerSetCharWidths Any ('x') (3)");
    font->SetPointSize(GetParam().pointSize);
    EXPECT_EQ(font->MeasureString(L"x"), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageFontPointRange,
                         ::testing::Values(PointCase{9, 3}, PointCase{10, 5}, PointCase{20, 5}, PointCase{21, 3}));

TEST_F(ImageFontTest, TagsRequireAndExcludeLayersInAnyCase)
{
    auto font = Make("CreateLayer Bold\nLayerRequireTags Bold ('BOLD')\nLayerSetCharWidths Bold ('x') (8)\n"
                     "CreateLayer Plain\nLayerExcludeTags Plain ('bold')\nLayerSetCharWidths Plain ('x') (4)");
    EXPECT_EQ(font->MeasureString(L"x"), 4);
    font->AddTag("bold");
    EXPECT_EQ(font->MeasureString(L"x"), 8);
    font->AddTag("Bold");
    EXPECT_EQ(font->mTagVector, std::vector<std::string>{"BOLD"});
    EXPECT_TRUE(font->HasTag("bOLd"));
    font->RemoveTag("BOLD");
    EXPECT_FALSE(font->HasTag("bold"));
    EXPECT_EQ(font->MeasureString(L"x"), 4);
}

TEST_F(ImageFontTest, LayerOfAnotherPointSizeIsScaled)
{
    auto font = Make("SetDefaultPointSize 20\nCreateLayer Main\nLayerSetPointSize Main 20\n"
                     "LayerSetImage Main 'glyphs.png'\nLayerSetImageMap Main ('x') ((0 0 9 20))\n"
                     "LayerSetCharWidths Main ('x') (9)\nLayerSetAscent Main 15\nLayerSetHeight Main 19");
    // At its own size the layer's image is used as it is.
    EXPECT_EQ(font->MeasureString(L"x"), 9);
    EXPECT_FALSE(font->GetActiveLayers().front().mOwnsImage);

    font->SetPointSize(10);
    EXPECT_EQ(font->MeasureString(L"x"), 4); // trunc(9 x 10 / 20)
    const Kit::ActiveFontLayer& layer = font->GetActiveLayers().front();
    EXPECT_TRUE(layer.mOwnsImage);
    EXPECT_EQ(layer.mScaledCharImageRects['x'].mWidth, 4);
    EXPECT_EQ(layer.mScaledCharImageRects['x'].mHeight, 10);
    EXPECT_EQ(font->GetAscent(), 7); // trunc(15 x 10 / 20)
    EXPECT_EQ(font->GetHeight(), 9);

    // A copy made while built owns its own scaled image.
    std::unique_ptr<Kit::Font> copy(font->Clone());
    auto* imageCopy = static_cast<Kit::ImageFont*>(copy.get());
    EXPECT_NE(imageCopy->GetActiveLayers().front().mScaledImage, layer.mScaledImage);
    EXPECT_EQ(copy->MeasureString(L"x"), 4);
}

TEST_F(ImageFontTest, ANewScaleBuildsTheLayersAgain)
{
    // The layers are built for a point size, a scale and the tags: a change of the scale alone
    // gives new glyph sizes, truncated (9 x 1.5 = 13.5 takes 13), and the scale 1 at the layer's
    // own size uses the layer's image again.
    auto font = Make("SetDefaultPointSize 20\nCreateLayer Main\nLayerSetPointSize Main 20\n"
                     "LayerSetImage Main 'glyphs.png'\nLayerSetImageMap Main ('x') ((0 0 9 20))\n"
                     "LayerSetCharWidths Main ('x') (9)\nLayerSetAscent Main 15");
    EXPECT_EQ(font->MeasureString(L"x"), 9);
    font->SetScale(1.5);
    EXPECT_EQ(font->MeasureString(L"x"), 13);
    EXPECT_EQ(font->GetAscent(), 22); // trunc(15 x 1.5)
    const Kit::ActiveFontLayer& layer = font->GetActiveLayers().front();
    EXPECT_TRUE(layer.mOwnsImage);
    EXPECT_EQ(layer.mScaledCharImageRects['x'], Kit::Rect(0, 0, 13, 30));
    font->SetScale(1.0);
    EXPECT_EQ(font->MeasureString(L"x"), 9);
    EXPECT_FALSE(font->GetActiveLayers().front().mOwnsImage);

    // A layer without a point size follows the scale alone, whatever the font's point size.
    auto any = Make("SetDefaultPointSize 20\nCreateLayer Main\nLayerSetCharWidths Main ('x') (9)");
    any->SetPointSize(40);
    any->SetScale(0.5);
    EXPECT_EQ(any->MeasureString(L"x"), 4);
}

TEST_F(ImageFontTest, KerningAndSpacingComeOnlyBetweenCharacters)
{
    auto font = Make("CreateLayer Main\nLayerSetCharWidths Main ('a' 'b') (5 6)\n"
                     "LayerSetKerningPairs Main ('ab') (-2)");
    EXPECT_EQ(font->MeasureString(L"ab"), 5 + 6 - 2);
    EXPECT_EQ(font->MeasureString(L"ba"), 5 + 6);
    EXPECT_EQ(font->MeasureString(L"a"), 5);
    // The base measures one character at a time, without kerning.
    EXPECT_EQ(font->MeasureCharKerned(L'b', L'a'), 6);

    auto spaced = Make("CreateLayer Main\nLayerSetCharWidths Main ('a' 'b') (5 6)\nLayerSetSpacing Main 3");
    EXPECT_EQ(spaced->MeasureString(L"ab"), 5 + 3 + 6);
    EXPECT_EQ(spaced->MeasureString(L"a"), 5);
}

TEST_F(ImageFontTest, WidestLayerAndCharacterMapDecideTheWidth)
{
    auto font = Make("SetCharMap ('A') ('a')\nCreateLayer One\nLayerSetCharWidths One ('a') (7)\n"
                     "CreateLayer Two\nLayerSetCharWidths Two ('a') (9)");
    EXPECT_EQ(font->MeasureString(L"a"), 9);
    EXPECT_EQ(font->MeasureString(L"A"), 9);
}

TEST_F(ImageFontTest, MetricsComeFromTheLayers)
{
    auto font = Make("CreateLayer Main\nLayerSetAscent Main 10\nLayerSetAscentPadding Main 2\n"
                     "LayerSetHeight Main 14\nLayerSetLineSpacingOffset Main 3");
    EXPECT_EQ(font->GetAscent(), 10);
    EXPECT_EQ(font->GetAscentPadding(), 2);
    EXPECT_EQ(font->GetDescent(), 4);
    EXPECT_EQ(font->GetLineSpacing(), 17);

    // Padding is the smallest, line spacing offset the largest over the layers.
    auto two = Make("CreateLayer A\nLayerSetAscentPadding A 4\nLayerSetLineSpacingOffset A 1\n"
                    "CreateLayer B\nLayerSetAscentPadding B 2\nLayerSetLineSpacingOffset B 3");
    EXPECT_EQ(two->GetAscentPadding(), 2);
    EXPECT_EQ(two->GetLineSpacingOffset(), 3);
}

TEST_F(ImageFontTest, CaretTagsAndLinesMeasureAsDescribed)
{
    auto font = Make("CreateLayer Main\nLayerSetCharWidths Main ('a' '^' 'F' '0') (5 4 100 100)");
    // The six digits of a tag add nothing; its closing caret is measured.
    EXPECT_EQ(font->MeasureString(L"a^FF0000^a"), 5 + 4 + 5);
    // Two carets measure as one.
    EXPECT_EQ(font->MeasureString(L"^^"), 4);
    EXPECT_EQ(font->MeasureWidestLine(L"aa\naaa\ra"), 15);
}

TEST_F(ImageFontTest, FailedDescriptorGivesAnEmptyFont)
{
    WriteText(folder / "bad.txt", "LayerSetAscent Nope 3;");
    Kit::ImageFont font(&app, folder / "bad.txt");
    EXPECT_FALSE(font.GetFontData()->mInitialized);
    EXPECT_EQ(font.MeasureString(L"abc"), 0);
    EXPECT_EQ(font.GetHeight(), 0);
}

} // namespace

namespace {

TEST_F(ImageFontTest, HugeSizeFactorsStayWithinBounds)
{
    auto font = Make("SetDefaultPointSize 1\nCreateLayer Main\nLayerSetPointSize Main 1\n"
                     "LayerSetImage Main 'glyphs.png'\nLayerSetImageMap Main ('x') ((0 0 9 20))\n"
                     "LayerSetCharWidths Main ('x') (4096)\nLayerSetSpacing Main 4096");
    font->SetPointSize(2000000000);
    // The largest metrics a descriptor may give, scaled by 2e9: widths saturate instead of
    // wrapping around.
    EXPECT_EQ(font->MeasureString(L"xx"), INT32_MAX);
    const Kit::ActiveFontLayer& layer = font->GetActiveLayers().front();
    EXPECT_EQ(layer.mScaledCharImageRects['x'].mWidth, Kit::ImageFont::kMaxGlyphSide);
    EXPECT_EQ(layer.mScaledImage->GetWidth(), 0);
    Kit::MemoryImage target;
    target.CreateBlank(16, 16);
    Kit::Graphics g(&target);
    int32_t advance = 0;
    font->DrawTextLayers(&g, 0, 10, L"xx", Kit::Color::White, g.GetClipRect(), nullptr, &advance);
    EXPECT_EQ(advance, INT32_MAX);
}

} // namespace
