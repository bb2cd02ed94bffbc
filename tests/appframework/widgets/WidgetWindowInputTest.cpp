// Input injected into the headless window reaches the widgets of a started application.
#include "appframework/AppTestSupport.h"
#include "appframework/TestFont.h"

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/EditWidget.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/SliderListener.h"

#include "duzeze/appframework/display/DDInterface.h"
#include "platform/ddraw/NullPresenter.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

struct ClickLog : Kit::ButtonListener
{
    int clicks = 0;
    void OnButtonClicked(Kit::ButtonWidget* button) override { clicks += button->mName == "ID_GO" ? 1 : 0; }
};

struct ValueLog : Kit::SliderListener
{
    double last = -1.0;
    void OnSliderValueChanged(Kit::Slider*, double value) override { last = value; }
};

// A started application (headless window and display) on a fake clock.
struct StartedApp : ::testing::Test
{
    apptest::FakeClock clock;
    apptest::BoxRecorder boxes;
    struct App : apptest::LoopApp
    {
        bool OnChangeDirectory(const std::string&) override { return true; }
    } app;
    plat::NullWindow* window = nullptr;

    void SetUp() override
    {
        app.InitApplication();
        window = dynamic_cast<plat::NullWindow*>(app.mMainWindow.get());
        ASSERT_NE(window, nullptr);
        // Draw and window rectangles agree: window coordinates are draw coordinates.
        int x = 120, y = 110;
        app.mWidgetManager->MapWindowToDraw(x, y);
        ASSERT_EQ(x, 120);
        ASSERT_EQ(y, 110);
    }
    // Runs the loop on the fake clock until the condition holds (at most a second of updates).
    template <class Done> bool RunUntil(Done done)
    {
        for (int i = 0; i < 100 && !done(); ++i) {
            clock.AdvanceMs(10);
            app.StepUntilSleep(1000);
        }
        return done();
    }
};

TEST_F(StartedApp, ButtonClickThroughTheWindowReachesItsListener)
{
    ClickLog listener;
    Kit::ButtonWidget button("ID_GO", &listener);
    button.SetBounds(100, 100, 80, 30);
    app.mWidgetManager->AddChild(&button);
    window->QueueMove(120, 110);
    window->QueueButton(plat::MouseButton::Left, true, 1, 120, 110);
    window->QueueButton(plat::MouseButton::Left, false, 1, 121, 111);
    EXPECT_TRUE(RunUntil([&] { return listener.clicks > 0; }));
    EXPECT_EQ(listener.clicks, 1);
    app.mWidgetManager->RemoveChild(&button);
}

// Full screen on a display of another size, the whole 1024 x 768 picture is scaled by one factor
// to fit and centred with black bars, and a click where a button is shown presses it: the window
// maps the mouse back through the same scale and offset. A click at the button's own coordinates
// on the display misses it.
struct StartedGameSizedApp : StartedApp
{
    void SetUp() override
    {
        app.mWidth = 1024;
        app.mHeight = 768;
        StartedApp::SetUp();
    }
};

TEST_F(StartedGameSizedApp, FullScreenOnAnotherDisplayKeepsThePictureAndMapsTheMouse)
{
    struct Case
    {
        int displayWidth, displayHeight;
        int num, den;         // the scale: the display's height (or width) over the picture's
        int offsetX, offsetY; // the picture's top-left on the display
    };
    for (const Case& c : {Case{1280, 1024, 1280, 1024, 0, 32}, Case{1920, 1080, 1080, 768, 240, 0}}) {
        SCOPED_TRACE(std::to_string(c.displayWidth) + "x" + std::to_string(c.displayHeight));
        window->SetFullScreenClientSize(c.displayWidth, c.displayHeight);
        app.SwitchScreenMode(false, false, true);
        ASSERT_FALSE(window->IsWindowed());
        ClickLog listener;
        Kit::ButtonWidget button("ID_GO", &listener);
        button.SetBounds(600, 500, 80, 30);
        app.mWidgetManager->AddChild(&button);
        app.mWidgetManager->InvalidateTree();
        RunUntil([&] { return false; });

        // What the display shows: bars, then the picture scaled.
        auto* presenter = dynamic_cast<plat::NullPresenter*>(app.mDisplay->GetPresenter());
        ASSERT_NE(presenter, nullptr);
        int shownWidth = 0, shownHeight = 0;
        const std::vector<uint32_t> shown = presenter->GetShownPicture(shownWidth, shownHeight);
        ASSERT_EQ(shownWidth, c.displayWidth);
        ASSERT_EQ(shownHeight, c.displayHeight);
        int px = 0, py = 0, pw = 0, ph = 0;
        presenter->GetPresentationRect(px, py, pw, ph);
        EXPECT_EQ(px, c.offsetX);
        EXPECT_EQ(py, c.offsetY);
        EXPECT_EQ(pw, 1024 * c.num / c.den);
        EXPECT_EQ(ph, 768 * c.num / c.den);
        if (c.offsetY > 0) {
            EXPECT_EQ(shown[size_t(c.offsetY - 1) * size_t(shownWidth) + 640], 0xFF000000u) << "bar";
        }
        if (c.offsetX > 0) {
            EXPECT_EQ(shown[size_t(400) * size_t(shownWidth) + size_t(c.offsetX - 1)], 0xFF000000u) << "bar";
        }
        int frameWidth = 0, frameHeight = 0;
        const std::vector<uint32_t> frame = presenter->GetLastFrame(frameWidth, frameHeight);
        ASSERT_EQ(frameWidth, 1024);
        ASSERT_EQ(frameHeight, 768);
        const int cx = c.offsetX + 640 * c.num / c.den, cy = c.offsetY + 515 * c.num / c.den;
        // The frame pixel under a display position: back through the scale.
        const int fx = (cx - c.offsetX) * c.den / c.num, fy = (cy - c.offsetY) * c.den / c.num;
        for (const auto& [sx, sy, frameX, frameY] : {std::tuple{cx, cy, fx, fy}, std::tuple{c.offsetX + 3, c.offsetY + 2, 2, 1}})
            EXPECT_EQ(shown[size_t(sy) * size_t(shownWidth) + size_t(sx)],
                      frame[size_t(frameY) * 1024 + size_t(frameX)])
                << "the picture's pixel " << frameX << "," << frameY << " shown at " << sx << "," << sy;

        // A click at the picture's own coordinates lands elsewhere; one where it is shown hits.
        window->QueueButton(plat::MouseButton::Left, true, 1, 640, 515);
        window->QueueButton(plat::MouseButton::Left, false, 1, 640, 515);
        RunUntil([&] { return false; });
        EXPECT_EQ(listener.clicks, 0);
        window->QueueMove(cx, cy);
        window->QueueButton(plat::MouseButton::Left, true, 1, cx, cy);
        window->QueueButton(plat::MouseButton::Left, false, 1, cx, cy);
        EXPECT_TRUE(RunUntil([&] { return listener.clicks > 0; }));
        EXPECT_EQ(listener.clicks, 1);
        int mx = 0, my = 0;
        window->GetMousePosition(mx, my);
        EXPECT_EQ(mx, fx);
        EXPECT_EQ(my, fy);
        app.mWidgetManager->RemoveChild(&button);
    }
}

TEST_F(StartedApp, TypingAndDraggingThroughTheWindow)
{
    widgettest::TestFont font;
    Kit::EditWidget edit("name", nullptr);
    edit.SetFont(&font);
    edit.SetBounds(10, 10, 200, 20);
    Kit::MemoryImage thumb;
    thumb.CreateBlank(10, 10);
    ValueLog values;
    Kit::Slider slider(nullptr, &thumb, "volume", &values);
    slider.SetBounds(10, 50, 110, 20);
    app.mWidgetManager->AddChild(&edit);
    app.mWidgetManager->AddChild(&slider);

    // A click gives the field the focus; typed text arrives as characters.
    window->QueueButton(plat::MouseButton::Left, true, 1, 20, 20);
    window->QueueButton(plat::MouseButton::Left, false, 1, 20, 20);
    window->QueueText("Hi there");
    EXPECT_TRUE(RunUntil([&] { return edit.mString == L"Hi there"; })) << plat::WideToUtf8(edit.mString);

    // The thumb starts at the track's left end; drag it half way.
    window->QueueButton(plat::MouseButton::Left, true, 1, 15, 60);
    window->QueueMove(65, 60);
    window->QueueButton(plat::MouseButton::Left, false, 1, 65, 60);
    EXPECT_TRUE(RunUntil([&] { return !slider.mDragging && values.last >= 0.0; }));
    EXPECT_DOUBLE_EQ(values.last, 0.5);

    app.mWidgetManager->RemoveChild(&edit);
    app.mWidgetManager->RemoveChild(&slider);
}

} // namespace
