/*
 * Feeds small descriptor scripts, and a plain width file for the strip form, to Kit::FontData and
 * checks the layers, character map, defines and error texts that come out. The fixture writes a
 * script beside an 8 x 4 image in a scratch folder and loads it; tests then read the public fields
 * of the data, or the fatal errors gathered by the app services object. Error and colour cases are
 * tables run by one parameterised test apiece, and the other rules have single tests. The two
 * strip tests at the end work without the fixture and pair AddRef with Release themselves.
 */
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "appframework/FontTestSupport.h"

#include <gtest/gtest.h>

namespace {

using fonttest::ErrorTexts;
using fonttest::WriteSolidPng;
using fonttest::WriteText;
using testfiles::ScratchFolder;

// Loads a descriptor script; the font data stays alive with the fixture.
class DescFont : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the folder and its files outlive the app services
    // object.
    ScratchFolder folder{"descfont"};
    Kit::StandaloneAppServices app;
    Kit::FontData* data = new Kit::FontData();

    DescFont()
    {
        // Pairs with the Release in the destructor: the data is held by reference count, not by a
        // smart pointer or a plain delete.
        data->AddRef();
        // An 8 x 4 glyph image beside the descriptors.
        WriteSolidPng(folder / "glyphs.png", 8, 4);
    }
    // The destructor body runs before the members go, so app and folder still exist while the data
    // is released.
    ~DescFont() override { data->Release(); }

    // Each line of the script is one command (the terminating semicolons are added here).
    bool Load(const std::string& script)
    {
        std::string text;
        // A line break becomes a semicolon plus the break, so "A\nB" is written as "A;\nB;" and
        // the line numbers of the script are kept. A script that ends in a line break gets one
        // more, empty command: "A\n" becomes "A;\n;".
        for (char c : script)
            text += c == '\n' ? std::string(";\n") : std::string(1, c);
        WriteText(folder / "font.txt", text + ";");
        return data->LoadDescriptor(&app, folder / "font.txt");
    }
    // The map is keyed by the upper-cased name: a layer created as Main is found only as "MAIN".
    Kit::FontLayerRecord& Layer(const std::string& upperName) { return *data->mFontLayerMap.at(upperName); }
};

struct ErrorCase
{
    const char* name;
    const char* script;
    // In the order they are reported. One failing command can leave more than one text, as the
    // UndefinedLayer case does.
    std::vector<std::string> errors;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in its
// messages instead of the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class DescFontErrors : public DescFont, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(DescFontErrors, ReportTheirTextAndStopReading)
{
    const ErrorCase& c = GetParam();
    // A command after the failing one must not run.
    EXPECT_FALSE(Load(std::string(c.script) + "\nSetDefaultPointSize 77\n"));
    EXPECT_EQ(ErrorTexts(app), c.errors);
    // The appended command sets 77, so the value could appear here only if the reader had skipped
    // the failing command and carried on.
    EXPECT_NE(data->mDefaultPointSize, 77);
}

// Texts are matched letter for letter. The rectangle case fails by one column, since x 1 plus
// width 8 gives 9 on an image 8 wide. DefinedNameForInteger shows that a define is not accepted
// where an integer is wanted, even when its value is the number 5.
INSTANTIATE_TEST_SUITE_P(
    Commands, DescFontErrors,
    ::testing::Values(
        ErrorCase{"MissingArgument", "CreateLayer Main\nLayerSetAscent Main", {"Invalid Number of Parameters"}},
        ErrorCase{"ListForInteger", "CreateLayer Main\nLayerSetAscent Main (1 2)", {"Invalid Paramater Type"}},
        ErrorCase{"DefinedNameForInteger", "Define X 5\nCreateLayer Main\nLayerSetAscent Main X",
                  {"Invalid Paramater Type"}},
        ErrorCase{"ListSizes", "CreateLayer Main\nSetCharMap ('a' 'b') ('c')", {"List Size Mismatch"}},
        ErrorCase{"UnknownWord", "Frobnicate 1 2", {"Unknown Command"}},
        ErrorCase{"UndefinedLayer", "LayerSetAscent Nope 12", {"Undefined Layer", "Invalid Paramater Type"}},
        ErrorCase{"ImageMissing", "CreateLayer Main\nLayerSetImageMap Main ('a') ((0 0 1 1))",
                  {"Layer image not set"}},
        ErrorCase{"ImageFileMissing", "CreateLayer Main\nLayerSetImage Main 'missing.png'", {"Failed to Load Image"}},
        ErrorCase{"RectOnePixelTooWide",
                  "CreateLayer Main\nLayerSetImage Main 'glyphs.png'\nLayerSetImageMap Main ('a') ((1 0 8 4))",
                  {"Image rectangle out of bounds"}},
        ErrorCase{"ThreeColourComponents", "CreateLayer Main\nLayerSetColorMult Main (1 0.5 0)",
                  {"Invalid Paramater Type"}},
        ErrorCase{"DrawModeTwo", "CreateLayer Main\nLayerSetDrawMode Main 2", {"Invalid Paramater Type"}},
        ErrorCase{"DefineLiteralName", "Define 5x 3", {"Invalid Paramater Type"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DescFont, ErrorMessageNamesTheFileAndTheLine)
{
    EXPECT_FALSE(Load("CreateLayer Main\n\nLayerSetAscent Main\n"));
    ASSERT_EQ(app.GetFatalErrors().size(), 1u);
    // The message quotes the failing command without its semicolon and separates its parts with
    // \r\n, not with a bare line feed.
    EXPECT_EQ(app.GetFatalErrors()[0], "Font Descriptor Error in " + (folder / "font.txt") +
                                           "\r\nInvalid Number of Parameters on Line 3:\r\n\r\nLayerSetAscent Main");
}

TEST_F(DescFont, ExistingLayerIsReportedAndReadingGoesOn)
{
    // The duplicate is found although its case differs, and it neither fails the load nor replaces
    // the layer. The last command then changes the layer made first, whose ascent goes from 5 to
    // 12.
    EXPECT_TRUE(Load("CreateLayer Main\nLayerSetAscent Main 5\ncreatelayer main\nlayersetascent MAIN 12\n"));
    EXPECT_EQ(ErrorTexts(app), std::vector<std::string>{"Layer Already Exists"});
    EXPECT_EQ(data->mFontLayerList.size(), 1u);
    EXPECT_EQ(Layer("MAIN").mAscent, 12);
}

TEST_F(DescFont, BadCharacterIsATypeErrorAfterTheGoodOnesApply)
{
    EXPECT_FALSE(Load("SetCharMap ('a' 'bb') ('c' 'd')"));
    EXPECT_EQ(ErrorTexts(app), std::vector<std::string>{"Invalid Paramater Type"});
    // Pairs are applied one by one: 'a' to 'c' is already stored when 'bb', which is not a single
    // character, stops the command. 'b' keeps its default, itself.
    EXPECT_EQ(data->mCharMap['a'], 'c');
    EXPECT_EQ(data->mCharMap['b'], 'b');
}

TEST_F(DescFont, MismatchedListsChangeNothing)
{
    EXPECT_FALSE(Load("SetCharMap ('a' 'b') ('c')"));
    // List sizes are compared before the first pair is stored, so even the pair that has a partner
    // leaves no trace.
    EXPECT_EQ(data->mCharMap['a'], 'a');
}

TEST_F(DescFont, ImageRectangleMayEndAtTheImageEdge)
{
    // Both rectangles end exactly at the edge, which is allowed: 0 + 8 and 2 + 6 both reach the
    // image width of 8, and 0 + 4 reaches its height of 4.
    ASSERT_TRUE(Load("CreateLayer Main\nLayerSetImage Main 'glyphs.png'\n"
                     "LayerSetCharOffsets Main ('b') ((0 3))\n"
                     "LayerSetImageMap Main ('a' 'b') ((0 0 8 4) (2 1 6 2))\n"));
    EXPECT_TRUE(app.GetFatalErrors().empty());
    const Kit::FontLayerRecord& main = Layer("MAIN");
    EXPECT_EQ(main.mCharData['a'].mImageRect.mWidth, 8);
    EXPECT_EQ(main.mCharData['b'].mImageRect.mX, 2);
    // The tallest of rectangle height plus character offset: b gives 2 + 3.
    EXPECT_EQ(main.mDefaultHeight, 5);
}

struct ColorCase
{
    const char* name;
    const char* value;
    // Expected components in the range 0 to 255, after scaling and clamping.
    int32_t red, green, blue, alpha;
};

void PrintTo(const ColorCase& c, std::ostream* os)
{
    *os << c.name;
}

class DescFontColors : public DescFont, public ::testing::WithParamInterface<ColorCase>
{
};

TEST_P(DescFontColors, AreReadAsListsOrPackedIntegers)
{
    const ColorCase& c = GetParam();
    // The value is pasted in as the last argument, so a row can hold a list in brackets or a bare
    // number.
    ASSERT_TRUE(Load(std::string("CreateLayer Main\nLayerSetColorAdd Main ") + c.value));
    const Kit::Color& color = Layer("MAIN").mColorAdd;
    EXPECT_EQ(color.mRed, c.red);
    EXPECT_EQ(color.mGreen, c.green);
    EXPECT_EQ(color.mBlue, c.blue);
    EXPECT_EQ(color.mAlpha, c.alpha);
}

// Packed values hold alpha, red, green and blue from the top byte down, while lists put alpha
// last. In the Clamped row -0.5 becomes 0, 2 becomes 1 and so 255, and 0.2 x 255 gives 51.
INSTANTIATE_TEST_SUITE_P(Values, DescFontColors,
                         ::testing::Values(
                             // 0.5 x 255 = 127.5, truncated.
                             ColorCase{"Fractions", "(1 0.5 0 1)", 255, 127, 0, 255},
                             // A zero alpha byte is opaque.
                             ColorCase{"PackedRed", "0x00FF0000", 255, 0, 0, 255},
                             ColorCase{"PackedWithAlpha", "0x80102030", 0x10, 0x20, 0x30, 0x80},
                             // Components outside 0-1 are clamped.
                             ColorCase{"Clamped", "(-0.5 2 0.2 1)", 0, 255, 51, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DescFont, HorizontalSpanDefinesOneRectanglePerWidth)
{
    ASSERT_TRUE(Load("CreateHorzSpanRectList R (10 20 0 30) (5 7 9)"));
    // Each x is the one before plus the width before: 10, 10 + 5 = 15, 15 + 7 = 22. The y 20 and
    // height 30 are repeated, and the 0 in the width place is replaced by each listed width. The
    // name is found in lower case too.
    EXPECT_EQ(data->LookUpDefineText("r"), "((10, 20, 5, 30), (15, 20, 7, 30), (22, 20, 9, 30))");
}

TEST_F(DescFont, KerningKeepsTheLowEightBitsSigned)
{
    ASSERT_TRUE(Load("CreateLayer Main\nLayerSetKerningPairs Main ('ab' 'ba') (200 -3)"));
    // 200 is 0xC8, which read as a signed byte is 200 - 256 = -56. The offset is stored with the
    // first character of the pair under the second one.
    EXPECT_EQ(Layer("MAIN").mCharData['a'].mKerningOffsets['b'], -56);
    EXPECT_EQ(Layer("MAIN").mCharData['b'].mKerningOffsets['a'], -3);
}

TEST_F(DescFont, CommandsAndNamesIgnoreCaseAndDefinesKeepTheLastValue)
{
    ASSERT_TRUE(Load("createlayer main\nLAYERSETASCENT Main 12\nDefine W 3\ndefine w (4 5)\n"
                     "CreateLayerFrom Copy MAIN\nLayerSetCharWidths copy ('x' 'y') w\n"
                     "LayerRequireTags Copy ('bold')\nLayerSetDrawMode Copy 1\n"));
    // The second define replaces the first although the name is in another case, and a list is
    // given back with commas between its items.
    EXPECT_EQ(data->LookUpDefineText("W"), "(4, 5)");
    EXPECT_EQ(Layer("MAIN").mAscent, 12);
    const Kit::FontLayerRecord& copy = Layer("COPY");
    // No command sets the ascent of the copy, so this 12 came over from MAIN when the layer was
    // created.
    EXPECT_EQ(copy.mAscent, 12);
    EXPECT_EQ(copy.mCharData['x'].mWidth, 4);
    EXPECT_EQ(copy.mCharData['y'].mWidth, 5);
    // Tags are stored in upper case, whatever case the script uses.
    EXPECT_EQ(copy.mRequiredTags, std::vector<std::string>{"BOLD"});
    EXPECT_EQ(copy.mDrawMode, 1);
    // The source layer is a separate record.
    EXPECT_EQ(Layer("MAIN").mCharData['x'].mWidth, 0);
    // -1 is what a layer holds when no command has set its draw mode.
    EXPECT_EQ(Layer("MAIN").mDrawMode, -1);
}

TEST(FontData, StripFormReadsWidthsAndFallsBackBetweenLetterCases)
{
    ScratchFolder folder("fontstrip");
    // The first line holds the width of the space and the ascent; each later line holds one
    // character and its width.
    WriteText(folder / "strip.txt", "4 12\nA 5\nb 6\n");
    Kit::MemoryImage image;
    // 11 columns are the widths of A and b together, 5 + 6. The space has a width but takes no
    // columns of the strip.
    image.CreateBlank(11, 16);
    Kit::FontData* data = new Kit::FontData();
    data->AddRef();
    ASSERT_TRUE(data->LoadFromImageStrip(&image, folder / "strip.txt"));
    const Kit::FontLayerRecord& layer = data->mFontLayerList.front();
    EXPECT_EQ(layer.mCharData[' '].mWidth, 4);
    EXPECT_EQ(layer.mAscent, 12);
    EXPECT_EQ(layer.mDefaultHeight, 16);
    EXPECT_EQ(layer.mCharData['A'].mImageRect.mX, 0);
    EXPECT_EQ(layer.mCharData['A'].mWidth, 5);
    // Rectangles follow one another in file order, so b starts where A ends, and each is as high
    // as the image.
    EXPECT_EQ(layer.mCharData['b'].mImageRect.mX, 5);
    EXPECT_EQ(layer.mCharData['b'].mImageRect.mWidth, 6);
    EXPECT_EQ(layer.mCharData['b'].mImageRect.mHeight, 16);
    // A letter that the file lacks maps to its other case if that one is listed: a to A and B to
    // b. C is listed in neither case and keeps mapping to itself.
    EXPECT_EQ(data->mCharMap['a'], 'A');
    EXPECT_EQ(data->mCharMap['B'], 'b');
    EXPECT_EQ(data->mCharMap['C'], 'C');
    data->Release();
}

TEST(FontData, StripFormWithoutItsFileStaysUnloaded)
{
    Kit::MemoryImage image;
    image.CreateBlank(4, 4);
    Kit::FontData* data = new Kit::FontData();
    data->AddRef();
    EXPECT_FALSE(data->LoadFromImageStrip(&image, "no-such-strip.txt"));
    // A failed load must leave the flag unset as well as return false, since the data object
    // itself lives on.
    EXPECT_FALSE(data->mInitialized);
    data->Release();
}

} // namespace
