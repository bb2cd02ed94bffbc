// The debug keys of a started headless application, and the "Video Stats" report.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/Profiler.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/sound/SoundManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include "platform/ddraw/DirectDraw.h"
#include "platform/sys/Files.h"
#include "platform/win/KeyChord.h"
#include "platform/win/NullWindow.h"
#include "platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Records every key-down the widgets get; covers the screen in blue.
class KeyLog : public Kit::Widget
{
public:
    // The raw key code is kept, modifiers included; Keys() takes Shift, Ctrl and Alt out when a
    // test asks.
    void OnKeyDown(int32_t key) override { keys.push_back(key); }
    void OnDraw(Kit::Graphics* g) override
    {
        // The F3 test compares this count before and after a key press to see whether the tree was
        // drawn again.
        ++draws;
        g->SetColor(Kit::Color(0, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    std::vector<int> keys;
    int draws = 0;
};

// Records every message box with its flags.
struct Box
{
    std::string caption;
    std::string text;
    unsigned flags;
};

// Starts an application on a fake clock, with the log widget focused and the debug keys on. A test
// queues key messages in the null window through Press(), lets the loop take them, then looks at
// three places: the application's own fields, the recorded boxes, and the keys that still got
// through to the widget.
class DebugKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler answers IDOK at once, so no box holds up the loop. It captures this, so
        // TearDown has to take it off before the fixture is gone.
        plat::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, unsigned flags) {
            boxes.push_back(Box{caption, text, flags});
            return plat::IDOK;
        });
        Kit::detail::SetCachedCPUSpeed(1000);
        app.InitApplication();
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = QUORVALE_BINARY_DIR "/debugkeys_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        SetAppDataFolder(mRoot + "/");
        // The cast gives null if the main window is of another type. The failed assertion then
        // ends SetUp, and gtest skips the test body but still runs TearDown.
        window = dynamic_cast<plat::NullWindow*>(app.mMainWindow.get());
        ASSERT_NE(window, nullptr);
        // The log fills the whole frame, so the overlay test can tell the overlay from the blue
        // around it.
        log.SetBounds(0, 0, app.mWidth, app.mHeight);
        app.mWidgetManager->AddChild(&log);
        app.mWidgetManager->SetFocusWidget(&log);
        app.mDebugKeysOn = true;
        // Five steps let the start-up settle. Boxes shown until then are dropped, so the tests can
        // count from zero.
        Run(5);
        boxes.clear();
    }
    void TearDown() override
    {
        // The log is declared after app and is therefore destroyed first; it has to leave the
        // widget tree while both still exist.
        app.mWidgetManager->RemoveChild(&log);
        SetAppDataFolder("");
        plat::RemoveTree(mRoot);
        plat::SetMessageBoxHandler(nullptr);
        Kit::detail::SetCachedCPUSpeed(0);
    }
    // Queues the chords (all their messages) and lets the loop take them.
    void Press(const char* list)
    {
        // A malformed list fails the assertion, but that returns from this helper alone; the
        // calling test goes on.
        std::vector<plat::KeyChord> chords;
        std::string error;
        ASSERT_TRUE(plat::ParseKeyChordList(list, chords, error)) << error;
        for (const plat::KeyChord& chord : chords)
            for (const plat::WindowMessage& m : plat::KeyChordMessages(chord, 0))
                window->QueueMessage(m.message, m.wParam, m.lParam);
        // Two steps are 20 ms of fake time. Tests that count updates have to reckon with them.
        Run(2);
    }
    // Runs the loop for n steps of 10 ms.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // The clock moves before the loop runs, so the step finds 10 ms gone by.
            clock.AdvanceMs(10);
            app.StepUntilSleep(1000);
        }
    }
    // The key-downs the widget got, without the modifiers themselves.
    std::vector<int> Keys() const
    {
        // 0x10, 0x11 and 0x12 are the virtual keys of Shift, Ctrl and Alt. Shift+F3 therefore
        // leaves just 0x72 in the result.
        std::vector<int> out;
        for (int key : log.keys)
            if (key != 0x10 && key != 0x11 && key != 0x12)
                out.push_back(key);
        return out;
    }

    // Declared before app, so the fake clock is there when app is constructed and outlives it.
    apptest::FakeClock clock;
    struct App : apptest::LoopApp
    {
        bool OnChangeDirectory(const std::string&) override { return true; }
    } app;
    plat::NullWindow* window = nullptr;
    KeyLog log;
    std::vector<Box> boxes;
    std::string mRoot;
};

TEST_F(DebugKeys, KeysOffReachTheWidgetsAndCtrlAltDToggles)
{
    app.mDebugKeysOn = false;
    Press("F8");
    EXPECT_TRUE(boxes.empty());
    // 0x77 is F8: with the debug keys off it goes to the widget like an ordinary key and no box
    // appears.
    EXPECT_EQ(Keys(), std::vector<int>{0x77});

    // The toggle has to work while the debug keys are off, or they could not be turned on from the
    // keyboard. The D still reaches the widget both times.
    Press("Ctrl+Alt+D");
    EXPECT_TRUE(app.mDebugKeysOn);
    Press("Ctrl+Alt+D");
    EXPECT_FALSE(app.mDebugKeysOn);
    EXPECT_EQ(Keys(), (std::vector<int>{0x77, 'D', 'D'}));
    // A plain D does not toggle.
    Press("D");
    EXPECT_FALSE(app.mDebugKeysOn);
}

TEST_F(DebugKeys, F8ShowsTheVideoReportAndShiftF8TheModeSwitch)
{
    Press("F8");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Video Stats");
    EXPECT_EQ(boxes[0].flags, 0u);
    // rfind with position 0 tries the start of the text alone, so a result of 0 means that the
    // text begins with this prefix.
    EXPECT_EQ(boxes[0].text.rfind("3D-Mode is Off (3D is Unsupported on this system)\r\n\r\n", 0), 0u)
        << boxes[0].text;

    Press("Shift+F8");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Mode Switch");
    EXPECT_EQ(boxes[1].text, "3D-Mode: OFF");
    EXPECT_EQ(boxes[1].flags, 0u);
    EXPECT_FALSE(app.Is3DAccelerated());
    // With the debug keys on, F8 is used up by the application, with and without Shift.
    EXPECT_TRUE(Keys().empty());
}

TEST_F(DebugKeys, F3TogglesTheOverlayAndShiftF3CyclesItsMode)
{
    // A stopped stopwatch and leftover counts of 17 and 33 make the restart visible: F3 has to
    // start the watch and clear both numbers.
    Kit::gFpsStopwatch.Stop();
    gFpsFrameCount = 17;
    gFpsShown = 33;
    const int draws = log.draws;
    Press("F3");
    EXPECT_TRUE(app.mOverlayShown);
    EXPECT_TRUE(Kit::gFpsStopwatch.IsRunning());
    EXPECT_GT(log.draws, draws); // the whole tree was drawn again
    // The next overlay refresh showed 0 and counting starts again.
    EXPECT_EQ(gFpsShown, 0);
    // Not compared with 0, as frames drawn during the two steps of Press() may already be counted
    // again.
    EXPECT_LE(gFpsFrameCount, 2);
    // Unlike F8, F3 is also passed on to the widget.
    EXPECT_EQ(Keys(), std::vector<int>{0x72});

    Press("F3");
    EXPECT_FALSE(app.mOverlayShown);

    ASSERT_EQ(app.mOverlayMode, 0);
    // The overlay was just hidden, so this shows that Shift+F3 brings it back besides moving the
    // mode from 0 to 1. The second press returns to 0 and leaves the overlay on.
    Press("Shift+F3");
    EXPECT_EQ(app.mOverlayMode, 1);
    EXPECT_TRUE(app.mOverlayShown);
    Press("Shift+F3");
    EXPECT_EQ(app.mOverlayMode, 0);
    EXPECT_TRUE(app.mOverlayShown);
    // Two plain and two shifted presses give four times 0x72, as Keys() drops the Shift.
    EXPECT_EQ(Keys(), (std::vector<int>{0x72, 0x72, 0x72, 0x72}));
}

TEST_F(DebugKeys, OverlayIsDrawnAtTheBottomRightOfTheFrame)
{
    Press("F3");
    Run(3);
    // The overlay's picture is opaque black with white text, 10 pixels from the corner.
    Kit::DDImage* screen = app.mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    const uint32_t* pixels = screen->GetPixels();
    ASSERT_NE(pixels, nullptr);
    // This is the last column inside the 10-pixel margin: in a frame 640 wide it would be 640 - 10
    // - 1 = 629. The picture is 50 columns wide, so x - 49 is its first column and x - 50 already
    // lies beside it.
    const int x = app.mWidth - 10 - 1;
    const int y = app.mHeight - 10 - 1;
    const int w = screen->mWidth;
    EXPECT_EQ(pixels[y * w + x] & 0xFFFFFFu, 0u);             // the picture's bottom-right corner
    EXPECT_EQ(pixels[y * w + x - 49] & 0xFFFFFFu, 0u);        // its bottom-left corner
    // The colour is read back and not taken as exactly 0x0000FF, because the surface may hold
    // fewer bits of blue. The next two checks ask for no red or green and for a blue above 0xF0.
    const uint32_t blue = pixels[5 * w + 5] & 0xFFFFFFu;      // the widget's colour as the surface holds it
    EXPECT_EQ(blue & 0xFFFF00u, 0u);
    EXPECT_GT(blue, 0xF0u);
    EXPECT_EQ(pixels[y * w + x + 1] & 0xFFFFFFu, blue);       // the frame beside it
    EXPECT_EQ(pixels[y * w + x - 50] & 0xFFFFFFu, blue);
}

TEST_F(DebugKeys, TimeScaleAndSingleSteps)
{
    // The scale starts at 1, so the key switches between a quarter and normal speed. The fourth
    // press below returns to 1 before the single steps are counted.
    const double expected[] = {0.25, 1.0, 0.25};
    for (double scale : expected) {
        Press("Ctrl+F10");
        EXPECT_DOUBLE_EQ(app.mTimeScale, scale);
    }
    Press("Ctrl+F10");
    ASSERT_DOUBLE_EQ(app.mTimeScale, 1.0);

    Press("F10");
    // Taken after Press(), so the update that the first F10 lets through is already in this
    // number.
    const int afterFirst = app.mUpdateCount;
    Run(20);
    EXPECT_EQ(app.mStepMode, 2);
    Press("F10");
    Run(20);
    EXPECT_EQ(app.mStepMode, 2);
    // Two waits of 200 ms and one more F10 lie between the counts. A difference of exactly 1 shows
    // that the waits added nothing and the key added one update.
    EXPECT_EQ(app.mUpdateCount, afterFirst + 1);

    Press("Shift+F10");
    EXPECT_EQ(app.mStepMode, 0);
    const int paused = app.mUpdateCount;
    Run(20);
    // Twenty steps of 10 ms have to give more than ten updates, which shows that Shift+F10 lets
    // the time run on again.
    EXPECT_GT(app.mUpdateCount, paused + 10);
    EXPECT_TRUE(Keys().empty());
}

TEST_F(DebugKeys, F10TwiceRunsExactlyTwoUpdates)
{
    Run(3);
    // Taken before the first F10, unlike in the test above, so here the update of the key that
    // enters step mode counts too: one for each press, two together.
    const int before = app.mUpdateCount;
    Press("F10");
    Run(10);
    Press("F10");
    Run(10);
    EXPECT_EQ(app.mUpdateCount, before + 2);
    EXPECT_EQ(app.mStepMode, 2);
}

TEST_F(DebugKeys, F11WritesAScreenshotAndShiftF11TheImageList)
{
    Press("F11");
    EXPECT_TRUE(plat::IsFile(mRoot + "/_screenshots/image1.png"));
    // The second shot must not overwrite the first; it takes the next number.
    Press("F11");
    EXPECT_TRUE(plat::IsFile(mRoot + "/_screenshots/image2.png"));
    Press("Shift+F11");
    EXPECT_TRUE(plat::IsFile(mRoot + "/_dump/imagelist.html"));
    EXPECT_TRUE(Keys().empty());
}

TEST_F(DebugKeys, F2StartsTheProfilerAndShowsItsReport)
{
    // The profiler is asked through a static call and not through app, so a run left over from
    // elsewhere would turn the first F2 into a stop.
    ASSERT_FALSE(Kit::Profiler::IsActive());
    Press("F2");
    EXPECT_TRUE(Kit::Profiler::IsActive());
    EXPECT_TRUE(boxes.empty());
    Press("F2");
    EXPECT_FALSE(Kit::Profiler::IsActive());
    // The box belongs to the second press, which stops the profiler. The first press starts it and
    // shows nothing.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Perf Results");
    EXPECT_EQ(boxes[0].text.rfind("Total Time: ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].flags, 0u);
    EXPECT_EQ(Keys(), (std::vector<int>{0x71, 0x71}));
}

TEST_F(DebugKeys, AltRWithNothingRegisteredWarnsAndReleasesTheKeys)
{
    // Alt and R go down and stay down: the failed request marks every key up.
    std::vector<plat::KeyChord> chords;
    std::string error;
    ASSERT_TRUE(plat::ParseKeyChordList("Alt+R", chords, error));
    std::vector<plat::WindowMessage> messages = plat::KeyChordMessages(chords[0], 0);
    // The messages are queued up to the first key-up and no further. Press() would not do here, as
    // it also sends the releases.
    for (const plat::WindowMessage& m : messages) {
        if (m.message == plat::WM_SYSKEYUP)
            break;
        window->QueueMessage(m.message, m.wParam, m.lParam);
    }
    Run(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "MODVAL WARNING!");
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(boxes[0].flags, plat::MB_ICONWARNING);
    // No release was queued, so Alt can be up here just because the warning path cleared the key
    // state.
    EXPECT_FALSE(app.mWidgetManager->mKeyDown[plat::VK_MENU]);
    EXPECT_EQ(Keys(), std::vector<int>{'R'});
}

TEST(DebugKeysVideoStats, ReportLinesWithSetVideoMemory)
{
    apptest::FakeClock clock;
    std::vector<Box> boxes;
    plat::SetMessageBoxHandler([&](const std::string& caption, const std::string& text, unsigned flags) {
        boxes.push_back(Box{caption, text, flags});
        return plat::IDOK;
    });
    // The report gives KB with the second number first: 134217728 / 1024 = 131,072 and 268435456 /
    // 1024 = 262,144.
    const plat::VideoMemorySize memory{268435456u, 134217728u};
    plat::SetVideoMemoryOverride(&memory);
    {
        // The inner block ends the application's life while the box handler and the memory
        // override are still in place; both are taken off after it.
        struct App : apptest::LoopApp
        {
            bool OnChangeDirectory(const std::string&) override { return true; }
        } app;
        app.InitApplication();
        boxes.clear();
        app.ShowVideoStats();
        ASSERT_EQ(boxes.size(), 1u);
        // The sound manager may be missing, and the report then has to say 0.
        const int sounds = app.mSoundManager ? app.mSoundManager->GetNumSounds() : 0;
        // The numbers of images and sounds depend on what the start-up loaded, so they come from
        // app; the rest of the text is fixed.
        const std::string expected = "3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nNum Images: " +
                                     std::to_string(app.mImageSet.size()) + "\r\nNum Sounds: " +
                                     std::to_string(sounds) +
                                     "\r\nVideo Memory: 131,072/262,144 KB\r\nTexture Memory: 0 KB\r\n"
                                     "A8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 0 - 0 KB\r\n"
                                     "Palette8: 0 - 0 KB\r\n";
        EXPECT_EQ(boxes[0].caption, "Video Stats");
        EXPECT_EQ(boxes[0].text, expected);
        EXPECT_EQ(boxes[0].flags, 0u);
    }
    plat::SetVideoMemoryOverride(nullptr);
    plat::SetMessageBoxHandler(nullptr);
}

} // namespace
