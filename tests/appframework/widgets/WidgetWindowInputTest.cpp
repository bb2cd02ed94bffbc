// Input injected into the headless window reaches the widgets of a started application.
#include "appframework/AppTestSupport.h"
#include "appframework/TestFont.h"

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/EditWidget.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/SliderListener.h"

#include "platform/sys/TextCodec.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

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
