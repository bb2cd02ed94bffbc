// The splash screen: which pictures of "res/splash.xml" are shown, the time each gets, where a
// picture lands, the black cover over it, and the hand-over to the loading screen.
#include "dialogs/LogoDlg.h"

#include "tests/game/ContentRoot.h"
#include "tests/game/FakeGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing_content::ContentRoot;

// Each frame stays for its "wait_logo" time, then the script says "stop".
const char* kLogoScript = R"(<?xml version="1.0" encoding="utf-8"?>
<animation>
  <commands>
    <action id="wait_logo" type="wait" time="2000"/>
  </commands>
  <program>
    <block id="start">
      <command action="wait_logo" on_complete="stop"/>
    </block>
  </program>
</animation>
)";

// Fills the whole picture with one colour, opaque by default, so a single pixel tells it from a
// white canvas. Missing parent directories are made first. A failed ASSERT_TRUE leaves only this
// helper: the calling test is marked as failed but runs on.
void WritePicture(const std::string& path, int width, int height, uint32_t colour = 0xFF3C6E8Fu)
{
    ImageLib::Image picture(width, height);
    picture.mBits.assign(size_t(width) * size_t(height), colour);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(ImageLib::WritePNGImage(path, picture)) << path;
}

class LogoDlgTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the content root is in place
    // before the application objects and outlives them.
    ContentRoot root{ContentRoot::Fresh()};
    Kit::AppBase app;
    gametest::FakeGameApp game;

    LogoDlgTest()
    {
        // Tests put different scripts at the same path, so the cache is cleared on both sides of
        // each test; otherwise a script parsed earlier could stand in for the file just written.
        Kit::XmlEffect::ClearScriptCache();
        ContentRoot::Write("res/animations/logo.xml", kLogoScript);
    }
    ~LogoDlgTest() override { Kit::XmlEffect::ClearScriptCache(); }

    // Takes the elements that go inside the root element. Call it before building a LogoDlg, whose
    // constructor reads the list.
    static void Splash(const std::string& body)
    {
        ContentRoot::Write("res/splash.xml", "<?xml version=\"1.0\"?>\n<splash>" + body + "</splash>\n");
    }
    // Updates until the frame changes or the screen hands over; the number of updates.
    static int UpdatesUntilChange(Kit::LogoDlg& logo, int limit = 10000)
    {
        // Both values are remembered because the last frame may end in the hand-over rather than
        // in another frame.
        const int frame = logo.mCurrentFrame;
        const bool handed = logo.mHandedOver;
        for (int i = 1; i <= limit; ++i) {
            logo.OnUpdate();
            if (logo.mCurrentFrame != frame || logo.mHandedOver != handed)
                return i;
        }
        // The limit turns a screen that never moves on into a failed check instead of an endless
        // loop.
        return -1;
    }
};

TEST_F(LogoDlgTest, ShowsOnlyPicturesOver50PixelsEachWayThatDecode)
{
    // The sizes sit on the edge of the rule: 50 is too small and 51 is enough, and the tall and
    // the wide picture each fail in one direction only.
    WritePicture("pics/a.png", 60, 60);
    WritePicture("pics/tall.png", 50, 200);
    WritePicture("pics/b.png", 51, 51);
    WritePicture("pics/wide.png", 200, 50);
    ContentRoot::Write("pics/broken.png", "not a picture");
    Splash(R"(<frame image_path="pics/a.png" time_ms="100"/>
              <frame image_path="pics/tall.png" time_ms="100"/>
              <frame image_path="pics/b.png" time_ms="100"/>
              <frame image_path="pics/wide.png" time_ms="100"/>
              <frame image_path="pics/broken.png" time_ms="100"/>)");
    Kit::LogoDlg logo(&app);
    // Unusable pictures stay in the list and are passed over when their turn comes, so the index
    // jumps from 0 to 2.
    ASSERT_EQ(logo.mFrames.size(), 5u);
    EXPECT_EQ(logo.mCurrentFrame, 0);
    ASSERT_TRUE(logo.mCurrentImage);
    EXPECT_EQ(logo.mCurrentImage->mWidth, 60);

    EXPECT_GT(UpdatesUntilChange(logo), 0);
    EXPECT_EQ(logo.mCurrentFrame, 2) << "50 x 200 is skipped";
    EXPECT_EQ(logo.mCurrentImage->mWidth, 51);
    EXPECT_TRUE(game.calls.empty());

    UpdatesUntilChange(logo);
    EXPECT_EQ(logo.mCurrentImage, nullptr) << "200 x 50 and the broken file are skipped";
    EXPECT_EQ(game.Take(), std::vector<std::string>{"ShowLoadingScreen"});
    EXPECT_FALSE(logo.mVisible);
    logo.OnUpdate();
    EXPECT_TRUE(game.calls.empty()) << "only once";
}

TEST_F(LogoDlgTest, EachFrameStaysForItsTimeAndNoTimeMeansZero)
{
    WritePicture("pics/a.png", 60, 60);
    Splash(R"(<frame image_path="pics/a.png" time_ms="300"/><frame image_path="pics/a.png"/>)");
    Kit::LogoDlg logo(&app);
    // The frame's own time overwrites the 2000 of the script's action, and this is done anew for
    // each frame.
    EXPECT_EQ(logo.mEffect->GetAction("wait_logo")->time, 300.0f);
    const int first = UpdatesUntilChange(logo);
    EXPECT_EQ(logo.mCurrentFrame, 1);
    EXPECT_EQ(logo.mEffect->GetAction("wait_logo")->time, 0.0f);
    // Subtracting the two counts cancels the updates that any frame costs besides its wait,
    // leaving 300 / 10 = 30.
    const int second = UpdatesUntilChange(logo);
    // 300 ms more at 10 ms a step.
    EXPECT_EQ(first - second, 30);
}

TEST_F(LogoDlgTest, FramesAreTheFirstFrameElementAndEveryLaterSibling)
{
    // Only what precedes the first frame element is dropped; after that the element's name no
    // longer matters. None of these pictures exist, yet the entries are still listed, and the last
    // one has no time and gets 0.
    Splash(R"(<picture image_path="before.png" time_ms="1"/>
              <frame image_path="first.png" time_ms="2"/>
              <picture image_path="after.png" time_ms="3"/>
              <frame image_path="last.png"/>)");
    Kit::LogoDlg logo(&app);
    ASSERT_EQ(logo.mFrames.size(), 3u);
    EXPECT_EQ(logo.mFrames[0].imagePath, "first.png");
    EXPECT_EQ(logo.mFrames[1].imagePath, "after.png");
    EXPECT_EQ(logo.mFrames[1].timeMs, 3);
    EXPECT_EQ(logo.mFrames[2].timeMs, 0);
}

TEST_F(LogoDlgTest, AMissingOrBrokenListReachesTheLoadingScreenAtTheFirstUpdate)
{
    for (const char* content : {"", "<splash><frame image_path="}) {
        std::filesystem::remove("res/splash.xml");
        // Without content the file stays removed, which tests the missing list; the other pass
        // writes XML cut off inside an attribute.
        if (*content)
            ContentRoot::Write("res/splash.xml", content);
        Kit::LogoDlg logo(&app);
        EXPECT_TRUE(logo.mFrames.empty());
        EXPECT_TRUE(game.calls.empty()) << "not inside the constructor";
        logo.OnUpdate();
        EXPECT_EQ(game.Take(), std::vector<std::string>{"ShowLoadingScreen"}) << content;
    }
}

TEST_F(LogoDlgTest, APictureIsCentredOnTheWindowAndCoveredByTheInverseOfTheEffectAlpha)
{
    // Odd sides expose the rounding: 512 - 50 = 462, whereas (1024 - 101) / 2 would give 461.
    WritePicture("pics/odd.png", 101, 61, 0xFFC8463Cu);
    Splash(R"(<frame image_path="pics/odd.png" time_ms="100"/>)");
    Kit::LogoDlg logo(&app);
    Kit::MemoryImage screen;
    screen.CreateBlank(1024, 768);
    // Sets the effect's alpha directly, with no update in between. The canvas is painted white
    // again each time so that covers do not add up. The returned pointer is to the shared canvas,
    // so the next call overwrites what it shows.
    auto draw = [&](float effectAlpha) {
        screen.FillRect(Kit::Rect(0, 0, 1024, 768), Kit::Color(255, 255, 255, 255), Kit::DrawMode(0));
        logo.mEffect->alpha = effectAlpha;
        Kit::Graphics g(&screen);
        logo.OnDraw(&g);
        return screen.GetPixels();
    };
    // The picture as drawing it at (512 - (101 >> 1), 384 - (61 >> 1)) = (462, 354) gives it.
    Kit::MemoryImage expected;
    expected.CreateBlank(1024, 768);
    expected.FillRect(Kit::Rect(0, 0, 1024, 768), Kit::Color(255, 255, 255, 255), Kit::DrawMode(0));
    Kit::Graphics eg(&expected);
    eg.DrawImage(logo.mCurrentImage.get(), 462, 354);
    const uint32_t* pixels = draw(255.0f); // nothing covers the picture
    EXPECT_TRUE(std::equal(pixels, pixels + 1024 * 768, expected.GetPixels()));
    // The picture spans columns 462 to 562 and rows 354 to 414. These checks take its first and
    // last pixels and their neighbours just outside, which must still be white.
    EXPECT_NE(pixels[354 * 1024 + 462], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[354 * 1024 + 461], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[353 * 1024 + 462], 0xFFFFFFFFu);
    EXPECT_NE(pixels[(354 + 60) * 1024 + 462 + 100], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[(354 + 61) * 1024 + 462 + 100], 0xFFFFFFFFu);

    // With no picture, only the cover lies over the white canvas.
    logo.mCurrentImage.reset();
    EXPECT_EQ(draw(0.0f)[5], 0xFF000000u) << "alpha 0: opaque black";
    // 100.5 covers with black of alpha int(154.5) = 154, as a fill of that colour does.
    Kit::MemoryImage reference;
    reference.CreateBlank(1024, 768);
    reference.FillRect(Kit::Rect(0, 0, 1024, 768), Kit::Color(255, 255, 255, 255), Kit::DrawMode(0));
    Kit::Graphics rg(&reference);
    rg.SetColor(Kit::Color(0, 0, 0, 154));
    rg.FillRect(0, 0, 1024, 768);
    EXPECT_EQ(draw(100.5f)[5], reference.GetPixels()[5]);
    // Guards the comparison above: had the reference fill drawn nothing, two untouched white
    // pixels would match as well.
    EXPECT_NE(reference.GetPixels()[5], 0xFFFFFFFFu);
}

TEST_F(LogoDlgTest, ClicksAndKeysDoNotSkipIt)
{
    WritePicture("pics/a.png", 60, 60);
    Splash(R"(<frame image_path="pics/a.png" time_ms="1000"/>)");
    Kit::LogoDlg logo(&app);
    logo.OnMouseDown(10, 10, 1);
    logo.OnMouseUp(10, 10, 1);
    logo.OnKeyDown(27);
    logo.OnKeyDown(13);
    logo.OnKeyDown(32);
    // One update is far short of the frame's 1000 ms, so a change of frame here could only come
    // from the input.
    logo.OnUpdate();
    EXPECT_EQ(logo.mCurrentFrame, 0);
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(LogoDlgTest, ALogoScriptWithoutWaitLogoIsAFatalDataError)
{
    // The fixture has already written a script with the expected action; this one replaces it
    // before the screen is built. It is complete in itself and lacks only that id.
    Kit::XmlEffect::ClearScriptCache();
    ContentRoot::Write("res/animations/logo.xml", R"(<animation><commands>
        <action id="fade" type="wait" time="10"/></commands>
        <program><block id="start"><command action="fade" on_complete="stop"/></block></program></animation>)");
    WritePicture("pics/a.png", 60, 60);
    Splash(R"(<frame image_path="pics/a.png" time_ms="100"/>)");
    // The hook makes the error arrive as an exception the test can catch. It is shared by the
    // whole program, so the previous one is put back at the end.
    const Kit::FatalDataErrorHook previous = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    try {
        // The error must come from the constructor, as no update follows; reaching the next line
        // means that none was raised.
        Kit::LogoDlg logo(&app);
        ADD_FAILURE() << "no error";
    } catch (const Kit::FatalDataException& e) {
        EXPECT_STREQ(e.what(), "XmlEffect: EffectAction 'wait_logo' was not found");
    }
    Kit::SetFatalDataErrorHook(previous);
}

} // namespace
