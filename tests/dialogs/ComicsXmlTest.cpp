// Comics pages: reading a page script (its numbers, pairs and layers, and the files that do not
// read), the layers' glide and zoom step by step, and where and how large they are drawn.
#include "dialogs/ComicsXml.h"

#include "tests/game/ContentRoot.h"

#include "OpenTraceFile.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testing_content::ContentRoot;

// Runs comics pages from their script file to lit pixels. Each test works on its own copy of the
// fixture: Page loads a script, Update moves its layers on by one step, DrawAt paints the page on
// a black canvas of 400 x 120, and LitColumns and LitRows measure the picture along one line of
// that canvas. The members are built in the order they are declared, so the content folder is in
// place before the application, and the constructor then loads the pictures that the page scripts
// refer to by id.
class ComicsXml : public ::testing::Test
{
protected:
    // A copy of the fixture in a folder of the test's own, so that the trace file the page reader
    // writes there is this process's alone (tests run in parallel processes).
    static std::filesystem::path CopiedFixture()
    {
        const std::filesystem::path folder = ContentRoot::Fresh();
        // The recursive option is needed because the page scripts lie several folders down, under
        // res/xml/comics; without it the subfolders would stay behind.
        std::filesystem::copy(std::filesystem::path(QUORVALE_TEST_DATA) / "comics", folder,
                              std::filesystem::copy_options::recursive);
        return folder;
    }
    // Must stay the first member: it is built before the application that reads from it and
    // destroyed after it.
    ContentRoot root{CopiedFixture()};
    Kit::AppBase app;
    Kit::MemoryImage canvas;

    ComicsXml()
    {
        // The manifest comes first, as the next line asks for a resource group by its name.
        app.mResourceManager->ParseManifestFile("manifest.xml");
        app.mResourceManager->LoadResources("COMICS");
        canvas.CreateBlank(400, 120);
    }

    // A script that does not read gives a page with its default values rather than an error, but
    // an unknown picture throws out of here.
    static Kit::ComicsXml Page(const std::string& name)
    {
        Kit::ComicsXml page;
        page.Load(name);
        return page;
    }

    // Clears the canvas to opaque black and draws the page about the origin.
    void DrawAt(Kit::ComicsXml& page, float x, float y)
    {
        uint32_t* pixels = canvas.GetPixels();
        std::fill(pixels, pixels + 400 * 120, 0xFF000000u);
        // The fill above went through the raw pixel pointer, so the image has to be told before
        // anything draws on it.
        canvas.MarkPixelsChanged();
        Kit::Graphics g(&canvas);
        page.Draw(&g, x, y);
    }
    // The first and one past the last column (or row) of the canvas line whose pixels are lit.
    std::pair<int, int> LitColumns(int row)
    {
        const uint32_t* pixels = canvas.GetPixels();
        // Both stay at -1 when nothing on the line is lit, which is how the tests recognise a
        // layer that was not drawn.
        int first = -1, end = -1;
        // The lowest colour byte stands for the whole pixel, which is enough for white on black.
        // Pixels at half brightness or below do not count, so a faintly blended edge leaves the
        // width alone. A dark gap between two lit pixels goes unnoticed.
        for (int x = 0; x < 400; ++x)
            if ((pixels[row * 400 + x] & 0xFF) > 128) {
                if (first < 0)
                    first = x;
                end = x + 1;
            }
        return {first, end};
    }
    // The same measure down a column: one row further is 400 pixels on in the buffer.
    std::pair<int, int> LitRows(int column)
    {
        const uint32_t* pixels = canvas.GetPixels();
        int first = -1, end = -1;
        for (int y = 0; y < 120; ++y)
            if ((pixels[y * 400 + column] & 0xFF) > 128) {
                if (first < 0)
                    first = y;
                end = y + 1;
            }
        return {first, end};
    }
};

TEST_F(ComicsXml, AGlidingLayerIsDrawnWhereItsStepsHaveTakenIt)
{
    Kit::ComicsXml page = Page("glide");
    EXPECT_EQ(page.mPageTime, 2000);
    EXPECT_EQ(page.mTextId, "COMICS_01_1");
    EXPECT_EQ(page.mNext, "zoom");
    ASSERT_EQ(page.mLayers.size(), 1u);
    // A reference into the page, so the values read after the updates are the moved ones.
    const Kit::ComicsLayer& layer = page.mLayers[0];
    EXPECT_FLOAT_EQ(layer.mVelocityX, 0.1f);
    EXPECT_FLOAT_EQ(layer.mVelocityY, 0.0f);
    EXPECT_FLOAT_EQ(layer.mZoomVelocity, 0.0f);

    // Half the picture lies on each side of the origin: 100 - 10 to 100 + 10 across and 50 - 5 to
    // 50 + 5 down.
    DrawAt(page, 100, 50);
    EXPECT_EQ(LitColumns(50), std::make_pair(90, 110)) << "the 20 x 10 picture about the origin";
    EXPECT_EQ(LitRows(100), std::make_pair(45, 55));

    // One update stands for 10 ms, so 100 of them at 0.1 pixels per ms make 100 pixels.
    for (int i = 0; i < 100; ++i)
        page.Update();
    EXPECT_NEAR(layer.mDrawX, 100.0f, 1e-3f);
    EXPECT_NEAR(layer.mDrawY, 0.0f, 1e-3f);
    DrawAt(page, 100, 50);
    EXPECT_EQ(LitColumns(50), std::make_pair(190, 210)) << "100 pixels right of the origin";
    EXPECT_EQ(LitRows(200), std::make_pair(45, 55));
}

TEST_F(ComicsXml, AZoomingLayerGrowsAboutItsZoomCentre)
{
    Kit::ComicsXml page = Page("zoom");
    EXPECT_TRUE(page.mTextId.empty()) << "no text";
    EXPECT_TRUE(page.mNext.empty()) << "the last page";
    ASSERT_EQ(page.mLayers.size(), 1u);
    const Kit::ComicsLayer& layer = page.mLayers[0];
    for (int i = 0; i < 50; ++i)
        page.Update();
    EXPECT_NEAR(layer.mZoom, 150.0f, 1e-3f);
    EXPECT_NEAR(layer.mDrawX, -25.0f, 1e-3f);
    EXPECT_NEAR(layer.mDrawY, 0.0f, 1e-3f);
    // The point 50 pixels right of the centre stays at 50: it is the centre's 50 x 1.5 = 75 to the
    // right of the drawn centre.
    EXPECT_NEAR(layer.mDrawX + 50.0f * 1.5f, 50.0f, 1e-3f);

    DrawAt(page, 200, 60);
    EXPECT_EQ(LitColumns(60), std::make_pair(200 - 25 - 15, 200 - 25 + 15)) << "30 wide: 1.5 times 20";
    // Column 175 is the drawn centre, 200 - 25. The height of 15 about row 60 runs from 52.5 to
    // 67.5, so both edges fall inside a row and the count may be one off.
    const auto rows = LitRows(175);
    EXPECT_NEAR(rows.second - rows.first, 15, 1) << "15 high: 1.5 times 10";
}

TEST_F(ComicsXml, PairsReadTwoWholeNumbersOrOneForBoth)
{
    // Each side of the comma is read as a whole number up to the first character that does not
    // fit, so "1.5" gives 1 and "x" gives 0. Without a comma the one number serves for both, and a
    // third number is ignored.
    const struct {
        const char* text;
        float x, y;
    } cases[] = {
        {"5", 5, 5},       {" 12 , -3", 12, -3}, {"1.5,2.5", 1, 2}, {"", 0, 0},   {nullptr, 0, 0},
        {"+7,x", 7, 0},    {",4", 0, 4},         {"-8", -8, -8},    {"a,b", 0, 0}, {"3,4,5", 3, 4},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a value that ParsePair failed to write would show.
        float x = -1, y = -1;
        Kit::ComicsXml::ParsePair(c.text, x, y);
        EXPECT_EQ(x, c.x) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(y, c.y) << (c.text ? c.text : "(absent)");
    }
}

TEST_F(ComicsXml, LayersAreReadFromTheFirstLayerOnWhateverTheirNameAndOnlyWithAPicture)
{
    Kit::ComicsXml page = Page("layers");
    EXPECT_EQ(page.mPageTime, 2000) << "hexadecimal";
    EXPECT_TRUE(page.mTextId.empty());
    EXPECT_TRUE(page.mNext.empty());
    ASSERT_EQ(page.mLayers.size(), 2u);
    const Kit::ComicsLayer& first = page.mLayers[0];
    EXPECT_EQ(first.mImageId, "IMAGE_WHITE");
    EXPECT_NE(first.mImage, nullptr);
    EXPECT_EQ(first.mStartX, 12.0f);
    EXPECT_EQ(first.mStartY, -3.0f);
    EXPECT_EQ(first.mEndX, 0.0f) << "an absent pair";
    // The drawn position is already the start position before the first update.
    EXPECT_EQ(first.mDrawX, 12.0f);
    EXPECT_EQ(first.mDrawY, -3.0f);
    const Kit::ComicsLayer& second = page.mLayers[1];
    EXPECT_EQ(second.mStartX, 5.0f);
    EXPECT_EQ(second.mStartY, 5.0f);
    EXPECT_EQ(second.mEndX, 1.0f);
    EXPECT_EQ(second.mEndY, 2.0f);
    EXPECT_EQ(second.mZoom, 120.0f);

    EXPECT_EQ(Page("octal").mPageTime, 8) << "a leading 0 reads as octal";
}

TEST_F(ComicsXml, AnUnknownPictureThrowsOutOfLoad)
{
    Kit::ComicsXml page;
    try {
        page.Load("unknown");
        // Reached when Load returns normally; it ends the test as failed.
        FAIL() << "no exception";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_NOSUCH");
    }
}

TEST_F(ComicsXml, NoPageTimeOrNoStartZoomKeepsTheLayersStillAndTraces)
{
    // Both pages lack a usable time and a usable start zoom. The zoom falls back to 100 and the
    // velocities must be exactly 0, since dividing by a time of 0 would give infinite or undefined
    // ones.
    const struct {
        const char* name;
        int32_t time;
    } cases[] = {{"still", 0}, {"untimed", 0}};
    for (const auto& c : cases) {
        Kit::ComicsXml page = Page(c.name);
        EXPECT_EQ(page.mPageTime, c.time) << c.name;
        ASSERT_EQ(page.mLayers.size(), 1u) << c.name;
        const Kit::ComicsLayer& layer = page.mLayers[0];
        EXPECT_EQ(layer.mZoomStart, 100.0f) << c.name;
        EXPECT_EQ(layer.mVelocityX, 0.0f) << c.name;
        EXPECT_EQ(layer.mVelocityY, 0.0f) << c.name;
        EXPECT_EQ(layer.mZoomVelocity, 0.0f) << c.name;
        for (int i = 0; i < 10; ++i)
            page.Update();
        EXPECT_EQ(layer.mZoom, 100.0f) << c.name;
        EXPECT_EQ(layer.mDrawX, 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(layer.mDrawY)) << c.name;
        const std::string trace = tracetest::OpenTraceText();
        // The file name is part of the text searched for, so the lines traced for one page cannot
        // pass for the other's.
        const std::string file = "res/xml/comics/" + std::string(c.name) + ".xml";
        EXPECT_NE(trace.find(file + ": \"time_ms\" is not above 0"), std::string::npos) << trace;
        EXPECT_NE(trace.find(file + ": layer \"IMAGE_WHITE\" has no \"zoom_start\" above 0"), std::string::npos)
            << trace;
    }
}

TEST_F(ComicsXml, APageThatDoesNotReadKeepsWhatItHadAndNamesTheFile)
{
    Kit::ComicsXml page = Page("glide");
    // One page goes through all the rows, so their order matters: the first three leave the glide
    // layer alone, while the last file is read far enough to drop it. The third name would lead to
    // a script that exists, and is refused for its form.
    const struct {
        const char* name;
        const char* fault;
        size_t layersAfter;
    } cases[] = {
        {"broken", "res/xml/comics/broken.xml: ", 1},
        {"missing", "res/xml/comics/missing.xml: file not found", 1},
        {"../comics/glide", "res/xml/comics/../comics/glide.xml: not a comics page name", 1},
        {"nocomics", "res/xml/comics/nocomics.xml: no \"comics\" element", 0},
    };
    for (const auto& c : cases) {
        page.Load(c.name);
        EXPECT_EQ(page.mPageTime, 2000) << c.name;
        EXPECT_EQ(page.mTextId, "COMICS_01_1") << c.name;
        EXPECT_EQ(page.mNext, "zoom") << c.name;
        EXPECT_EQ(page.mLayers.size(), c.layersAfter) << c.name;
        const std::string trace = tracetest::OpenTraceText();
        EXPECT_NE(trace.find(c.fault), std::string::npos) << c.name << "\n" << trace;
    }
    // With nothing loaded before, a failed load leaves the defaults.
    Kit::ComicsXml fresh;
    fresh.Load("missing");
    EXPECT_TRUE(fresh.mTextId.empty());
    EXPECT_TRUE(fresh.mNext.empty()) << "so the comics ends after it";
    EXPECT_TRUE(fresh.mLayers.empty());
    EXPECT_EQ(fresh.mPageTime, 0);
}

TEST_F(ComicsXml, LayersBeyondAnyDrawableRangeAreLeftOut)
{
    Kit::ComicsXml page = Page("glide");
    Kit::ComicsLayer& layer = page.mLayers[0];
    // The last value is finite but far too large. NaN compares false with everything, so a range
    // check has to be written to reject it as well.
    const float bad[] = {NAN, INFINITY, -INFINITY, 1.0e7f};
    for (const float value : bad) {
        layer.mDrawX = value;
        // Puts back the zoom that the previous round left bad, so that the position alone is at
        // fault here; below it is the other way round.
        layer.mZoom = 100.0f;
        DrawAt(page, 100, 50);
        EXPECT_EQ(LitColumns(50).first, -1) << value;
        layer.mDrawX = 0.0f;
        layer.mZoom = value;
        DrawAt(page, 100, 50);
        EXPECT_EQ(LitColumns(50).first, -1) << value;
    }
}

} // namespace
