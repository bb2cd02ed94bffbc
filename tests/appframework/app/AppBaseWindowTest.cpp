// The window procedure and the queued messages, screen modes and the cursor.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/widgets/Widget.h"

#include "platform/win/NullWindow.h"
#include "platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::MouseButton;
using plat::NullWindow;

// A widget that writes down the input it gets.
class InputWidget : public Kit::Widget
{
public:
    // Input in order of arrival, one text an event, such as "down 10,20 1". Tests clear it before
    // the step they examine.
    std::vector<std::string> log;
    void OnMouseDown(int x, int y, int code) override { log.push_back(Fmt("down", x, y, code)); }
    void OnMouseUp(int x, int y, int code) override { log.push_back(Fmt("up", x, y, code)); }
    void OnMouseWheel(int delta) override { log.push_back("wheel " + std::to_string(delta)); }
    void OnKeyDown(int key) override { log.push_back("key " + std::to_string(key)); }
    void OnChar(wchar_t ch) override { log.push_back("char " + std::to_string(int(ch))); }

private:
    static std::string Fmt(const char* what, int x, int y, int code)
    {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
               std::to_string(code);
    }
};

// An application with a headless main window, a display and one widget over the whole screen.
class WindowApp : public apptest::LoopApp
{
public:
    // Borrowed: mMainWindow owns the object. The pointer gives tests the calls that only
    // NullWindow has, and it stays valid when the window is made again, because that happens
    // inside the same object and raises its create count.
    NullWindow* window = nullptr;
    InputWidget widget;
    int closeRequests = 0;

    WindowApp()
    {
        mWidth = 1024;
        mHeight = 768;
        auto made = std::make_unique<NullWindow>();
        window = made.get();
        // The work area begins 30 below the top of the screen, which the test of the stored
        // position counts on.
        window->SetWorkArea({0, 30, 1280, 994});
        window->SetFullScreenClientSize(1280, 1024);
        mMainWindow = std::move(made);
        mMainWindow->SetTimer(0, 0);
        mWidgetManager->SetDrawAndWindowRects(Kit::Rect(0, 0, mWidth, mHeight),
                                              Kit::Rect(0, 0, mWidth, mHeight));
        MakeWindow();
        widget.SetBounds(0, 0, mWidth, mHeight);
        mWidgetManager->AddChild(&widget);
        // Keys and characters go to the widget with the focus, so it is set by hand here.
        mWidgetManager->mFocusWidget = &widget;
        // The constructor does not go through InitApplication, so the flag is set directly.
        mInitialised = true;
    }
    // The widget is a member and is destroyed before the base class that holds the manager. It is
    // taken out first, or the manager would keep a pointer to a dead widget.
    ~WindowApp() override { mWidgetManager->RemoveChild(&widget); }

    void OnCloseRequest() override { ++closeRequests; }

    // What the main loop does with window messages: the pump, then the queue.
    void Pump()
    {
        // The pump passes waiting window messages to the window procedure, which queues them. The
        // loop then handles one at a time until ProcessQueuedMessage reports that none is left.
        PumpWindowMessages();
        while (ProcessQueuedMessage(true)) {
        }
    }
};

TEST(WindowMessages, CoalescingInTheQueue)
{
    WindowApp app;
    // Uses up the messages left over from making the window, so the counts below begin with an
    // empty queue.
    app.Pump();
    plat::Window& w = *app.mMainWindow;
    // Calls the window procedure directly, past the pump, so the queue can be looked at before it
    // is handled.
    auto send = [&](uint32_t message, uint32_t wParam = 0) {
        plat::WindowMessage m;
        m.window = w.GetHandle();
        m.message = message;
        m.wParam = wParam;
        app.OnWindowMessage(w, m);
    };
    send(plat::WM_TIMER, 100);
    send(plat::WM_TIMER, 100);
    // The second timer message is the same as the one already waiting and adds no entry.
    EXPECT_EQ(app.mMessageQueue.size(), 1u);
    send(plat::WM_SYSCOLORCHANGE);
    send(plat::WM_KEYDOWN, 'A');
    send(plat::WM_DISPLAYCHANGE);
    // Three more messages were sent, but the queue grew by two, from 1 to 3.
    EXPECT_EQ(app.mMessageQueue.size(), 3u);
    send(plat::WM_TIMER, 100);
    send(plat::WM_CLOSE);
    // The request is reported during the send itself, before the queue is handled.
    EXPECT_EQ(app.closeRequests, 1);
    send(plat::WM_KEYDOWN, 'B');
    send(plat::WM_MOUSEMOVE);
    EXPECT_EQ(app.mMessageQueue.size(), 5u);
    // The key and the mouse move were sent after WM_CLOSE, yet it is still the last entry: they
    // did not line up behind a close request.
    EXPECT_EQ(app.mMessageQueue.back().message, plat::WM_CLOSE);

    // While a system box is open nothing is queued.
    app.mMessageQueue.clear();
    app.mPopupOpen = true;
    send(plat::WM_KEYDOWN, 'A');
    EXPECT_TRUE(app.mMessageQueue.empty());
}

TEST(WindowMessages, ClicksReachTheWidgetsWithTheirCodes)
{
    WindowApp app;
    app.Pump();
    struct Case
    {
        MouseButton button;
        int clicks;
        const char* expected; // empty: nothing reaches the widget
    };
    // One number carries both button and clicks: left is 1 or 2, right the same negated, middle 3.
    // A double click of the middle button is swallowed.
    const Case cases[] = {
        {MouseButton::Left, 1, "down 10,20 1"},   {MouseButton::Left, 2, "down 10,20 2"},
        {MouseButton::Right, 1, "down 10,20 -1"}, {MouseButton::Right, 2, "down 10,20 -2"},
        {MouseButton::Middle, 1, "down 10,20 3"}, {MouseButton::Middle, 2, ""},
    };
    for (const Case& c : cases) {
        app.widget.log.clear();
        app.window->QueueButton(c.button, true, c.clicks, 10, 20);
        app.Pump();
        if (*c.expected) {
            ASSERT_EQ(app.widget.log.size(), 1u) << c.expected;
            EXPECT_EQ(app.widget.log[0], c.expected);
        } else {
            // The message is built only when the check fails, and then the log has an entry 0 to
            // show.
            EXPECT_TRUE(app.widget.log.empty()) << app.widget.log[0];
        }
        // The release follows the check, so its entry is cleared by the next round and no button
        // stays held.
        app.window->QueueButton(c.button, false, c.clicks, 10, 20);
        app.Pump();
    }
}

TEST(WindowMessages, CaptureIsKeptWhileAnotherButtonIsHeld)
{
    WindowApp app;
    app.window->QueueButton(MouseButton::Right, true, 1, 5, 5);
    app.window->QueueButton(MouseButton::Left, true, 1, 5, 5);
    app.Pump();
    EXPECT_TRUE(app.window->IsCaptured());
    // The right button is still down. Capture has to last until the final release, since that may
    // happen outside the window.
    app.window->QueueButton(MouseButton::Left, false, 1, 5, 5);
    app.Pump();
    EXPECT_TRUE(app.window->IsCaptured());
    app.window->QueueButton(MouseButton::Right, false, 1, 5, 5);
    app.Pump();
    EXPECT_FALSE(app.window->IsCaptured());
}

TEST(WindowMessages, WheelNotchesAreTruncated)
{
    struct Case
    {
        int delta;
        const char* expected;
    };
    // A notch is 120, and the division cuts toward zero: 240 gives 2 and -119 gives 0, not -1. The
    // widget is called even when the result is 0.
    const Case cases[] = {{240, "wheel 2"}, {-119, "wheel 0"}, {-240, "wheel -2"}, {120, "wheel 1"}};
    WindowApp app;
    app.Pump();
    for (const Case& c : cases) {
        app.widget.log.clear();
        app.window->QueueWheel(c.delta);
        app.Pump();
        ASSERT_EQ(app.widget.log.size(), 1u);
        EXPECT_EQ(app.widget.log[0], c.expected) << c.delta;
    }
}

TEST(WindowMessages, CtrlVGivesTheKeyThenTheCharacter)
{
    WindowApp app;
    app.Pump();
    app.widget.log.clear();
    plat::KeyStroke ctrl;
    // Keys without a character of their own carry their scancode with bit 30 set, as here; a key
    // such as V carries its character.
    ctrl.keycode = 224 | (1 << 30);
    ctrl.scancode = 224;
    ctrl.ctrl = true;
    app.window->QueueKey(ctrl);
    plat::KeyStroke v;
    v.keycode = 'v';
    v.scancode = 25;
    v.ctrl = true;
    app.window->QueueKey(v);
    app.window->QueueText("v", true, false);
    app.Pump();
    // Ctrl arrives as key 17. V arrives as 86, the code of the capital letter, though the stroke
    // held a small one. With Ctrl its character becomes the control code 86 - 64 = 22.
    EXPECT_EQ(app.widget.log, (std::vector<std::string>{"key 17", "key 86", "char 22"}));
    // No release of Ctrl was queued, so it still counts as held.
    EXPECT_TRUE(app.mCtrlDown);
}

TEST(WindowMessages, AltF4Closes)
{
    WindowApp app;
    app.Pump();
    plat::KeyStroke f4;
    f4.keycode = (58 + 3) | (1 << 30);
    f4.scancode = 58 + 3;
    f4.alt = true;
    app.window->QueueKey(f4);
    app.Pump();
    // Closing is announced once through OnCloseRequest and then stands as a flag. The object
    // itself lives on.
    EXPECT_EQ(app.closeRequests, 1);
    EXPECT_TRUE(app.mCloseRequested);
    EXPECT_TRUE(app.IsShuttingDown());
}

TEST(WindowMessages, MaximisingAndAltEnterSwitchTheForm)
{
    WindowApp app;
    app.Pump();
    ASSERT_TRUE(app.window->IsWindowed());
    const int made = app.window->GetCreateCount();
    // Maximising is taken as a wish for full screen: the size message clears the windowed request,
    // and the window is made once more in the other form.
    app.window->QueueMessage(plat::WM_SIZE, plat::SIZE_MAXIMIZED, plat::MakeLParam(1280, 1004));
    app.Pump();
    EXPECT_FALSE(app.mWindowedRequested);
    EXPECT_FALSE(app.window->IsWindowed());
    EXPECT_EQ(app.window->GetCreateCount(), made + 1);

    plat::KeyStroke enter;
    enter.keycode = '\r';
    enter.scancode = 40;
    enter.alt = true;
    app.widget.log.clear();
    app.window->QueueKey(enter);
    app.Pump();
    EXPECT_TRUE(app.mWindowedRequested);
    EXPECT_TRUE(app.window->IsWindowed());
    // The Enter that switches the form is used up and does not reach the widget.
    EXPECT_TRUE(app.widget.log.empty());

    // With a fallback taken the form stays and Enter goes on like any key.
    app.mModeFallbackTaken = true;
    app.window->QueueKey(enter);
    app.Pump();
    EXPECT_TRUE(app.window->IsWindowed());
    EXPECT_EQ(app.widget.log, (std::vector<std::string>{"key 13"}));
}

TEST(WindowMessages, StoredPositionIsKeptInsideTheWorkArea)
{
    WindowApp app;
    app.window->SetFrameBorders(3, 20, 3, 3);
    app.mStoredWindowX = -500;
    app.mStoredWindowY = -500;
    // The stored position is used when the window is made, so it is set first and the window made
    // again.
    app.MakeWindow();
    app.ShowMainWindow();
    int x = 0, y = 0;
    app.window->GetPosition(x, y);
    // The position far outside is moved to 4 units inside the corner of the work area: 0 + 4
    // across and 30 + 4 down.
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 30 + 4);
    // Moving the window stores its new place.
    app.window->SetPosition(200, 150);
    // The message carries the client corner, which lies inside the frame: 200 + 3 = 203 and 150 +
    // 20 = 170 with the borders set above. What gets stored is the outer position.
    app.window->QueueMessage(plat::WM_MOVE, 0, plat::MakeLParam(203, 170));
    app.Pump();
    EXPECT_EQ(app.mStoredWindowX, 200);
    EXPECT_EQ(app.mStoredWindowY, 150);
}

TEST(WindowMessages, NotifyFromASecondCopyBringsTheWindowBack)
{
    WindowApp app;
    // The number of this message is held in a field and not fixed in the code, so the test only
    // has to use the same value twice.
    app.mNotifyMessage = 0xC123;
    app.window->SetMinimised(true);
    app.window->SetActive(false);
    app.window->QueueMessage(0xC123, 0, 0);
    app.Pump();
    EXPECT_FALSE(app.window->IsMinimised());
    EXPECT_TRUE(app.window->IsActive());
}

TEST(ScreenModes, FallbackAndSameFormKeepTheWindow)
{
    WindowApp app;
    const int made = app.window->GetCreateCount();
    app.SetWindowedMode(true);
    // The window already has the form asked for, so it is not made again.
    EXPECT_EQ(app.window->GetCreateCount(), made);
    app.mDepthFallbackTaken = true;
    app.SetWindowedMode(true);
    // After a fallback even a request for a window ends in full screen, which costs one new window
    // here. The same call below finds full screen in place and makes none.
    EXPECT_FALSE(app.mWindowedRequested);
    EXPECT_FALSE(app.window->IsWindowed());
    EXPECT_EQ(app.window->GetCreateCount(), made + 1);
    app.SetWindowedMode(true);
    EXPECT_FALSE(app.window->IsWindowed());
    EXPECT_EQ(app.window->GetCreateCount(), made + 1);
}

TEST(ScreenModes, OffscreenDrawingSwitchesTheScreenImageOnlyOnAChange)
{
    WindowApp app;
    ASSERT_NE(app.mDisplay, nullptr);
    Kit::DDImage* before = app.mDisplay->GetScreenImage();
    ASSERT_EQ(app.mWidgetManager->mScreenImage, static_cast<Kit::Image*>(before));
    struct Case
    {
        bool videoMemory;
        bool changes;
    };
    // A row counts as a change or not against the state the row before it left, so their order
    // matters.
    const Case cases[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        Kit::Image* shown = app.mWidgetManager->mScreenImage;
        // Cleared in each round, so a dirty flag found afterwards comes from this call.
        app.widget.mDirty = false;
        app.SetOffscreenDrawing(c.videoMemory);
        EXPECT_EQ(app.mVideoMemoryDrawing, c.videoMemory);
        EXPECT_EQ(app.mDisplay->mVideoMemoryDrawing, c.videoMemory) << c.videoMemory;
        Kit::DDImage* screen = app.mDisplay->GetScreenImage();
        // The widget manager keeps its own pointer to the screen image. It has to follow the
        // display's, or the widgets would go on drawing into the old one.
        EXPECT_EQ(app.mWidgetManager->mScreenImage, static_cast<Kit::Image*>(screen)) << c.videoMemory;
        EXPECT_EQ(screen->mVideoMemory, c.videoMemory);
        EXPECT_EQ(app.widget.mDirty, c.changes) << "the whole tree is redrawn after a change";
        if (!c.changes) {
            EXPECT_EQ(app.mWidgetManager->mScreenImage, shown) << c.videoMemory;
        }
    }
}

TEST(ScreenModes, CursorKinds)
{
    WindowApp app;
    app.mMouseInWindow = true;
    // The cursor image is only handed on to the display here; any address stands for one.
    alignas(16) static unsigned char storage[64];
    Kit::Image* image = reinterpret_cast<Kit::Image*>(storage);
    struct Case
    {
        int kind;
        bool withImage;
        bool custom;
        plat::SystemCursor cursor;
        bool imageShown;
    };
    // Kind 12 shows its image without custom cursors, while kind 4 needs both the image and the
    // setting and otherwise falls back to the system cursor. Where an image shows, the system
    // cursor is None, so the two do not appear together.
    const Case cases[] = {
        {0, false, true, plat::SystemCursor::Arrow, false},
        {12, false, true, plat::SystemCursor::None, false},
        {12, true, false, plat::SystemCursor::None, true},
        {4, true, false, plat::SystemCursor::No, false},
        {4, true, true, plat::SystemCursor::None, true},
        {3, false, true, plat::SystemCursor::IBeam, false},
        {11, false, true, plat::SystemCursor::None, false},
        {13, false, true, plat::SystemCursor::Arrow, false},
        {-1, false, true, plat::SystemCursor::Arrow, false},
    };
    for (const Case& c : cases) {
        // Drops the images set by earlier rows, so a row is judged by its own image alone.
        for (int k = 0; k < Kit::NUM_CURSORS; ++k)
            app.mCursorImages[k] = nullptr;
        // The last row passes -1, which is no index into the array, so SetCursorImage has to cope
        // with such a kind.
        app.SetCursorImage(c.kind, c.withImage ? image : nullptr);
        app.mCustomCursors = c.custom;
        // SetCursor picks between image and system cursor, so it comes after both the image and
        // the setting are in place.
        app.SetCursor(c.kind);
        EXPECT_EQ(app.window->GetCursor(), c.cursor) << c.kind;
        EXPECT_EQ(app.mDisplay->mCursorImage != nullptr, c.imageShown) << c.kind;
    }
    // Outside the window the arrow shows and no image.
    app.mMouseInWindow = false;
    app.SetCursor(12);
    EXPECT_EQ(app.window->GetCursor(), plat::SystemCursor::Arrow);
    EXPECT_EQ(app.mDisplay->mCursorImage, nullptr);
}

} // namespace
