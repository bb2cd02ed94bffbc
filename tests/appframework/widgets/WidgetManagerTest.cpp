// The widget manager: mouse routing, presses and drags, disabling, modality, keys and focus,
// drawing and the screen fade.
#include "appframework/DisplayTestSupport.h"
#include "appframework/WidgetTestSupport.h"

#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/tween/TweenerParam.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using widgettest::Log;
using widgettest::LogWidget;

// A 200 x 100 screen with two buttons side by side and a panel holding a nested child.
struct ManagerFixture : ::testing::Test
{
    // The log comes before the widgets that hold its address, so it outlives them when the
    // fixture's members are destroyed in reverse order.
    Log log;
    Kit::WidgetManager manager{nullptr};
    LogWidget left{"left", &log}, right{"right", &log}, panel{"panel", &log}, inner{"inner", &log};

    ManagerFixture()
    {
        // Equal draw and window rectangles make the mapping one to one, so the mouse positions in
        // these tests are also draw coordinates.
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 200, 100), Kit::Rect(0, 0, 200, 100));
        left.SetBounds(0, 0, 50, 50);
        right.SetBounds(60, 0, 50, 50);
        panel.SetBounds(120, 10, 60, 60);
        // Bounds are relative to the parent: with panel at 120,10 this child covers x 130-159 and
        // y 30-59 of the screen.
        inner.SetBounds(10, 20, 30, 30);
        panel.AddChild(&inner);
        manager.AddChild(&left);
        manager.AddChild(&right);
        manager.AddChild(&panel);
    }
    // The widgets are declared after the manager and so are destroyed before it. Detaching them
    // here, while both still exist, keeps the manager from holding pointers to dead children.
    ~ManagerFixture() override { manager.RemoveAllChildren(); }
};

TEST_F(ManagerFixture, MouseReachesTheWidgetUnderItInItsOwnCoordinates)
{
    // Both parents' offsets come off on the way down: 135 - 120 - 10 = 5 and 35 - 10 - 20 = 5.
    manager.OnMouseMove(135, 35);
    manager.OnMouseDown(135, 35, 1);
    // The release is one pixel away from the press and no separate move is sent, yet the log ends
    // with a move to 6,6: the manager reports the new position itself after the up.
    manager.OnMouseUp(136, 36, 1);
    EXPECT_EQ(log, (Log{"inner enter", "inner move 5,5", "inner down 5,5 b0 n1", "inner up 6,6 b0 n1",
                        "inner move 6,6"}));
}

TEST_F(ManagerFixture, APressJustPastThePopupsRightOrBottomEdgeClosesIt)
{
    // The popup "right" covers x 60-109 and y 0-49: a press on its last column or row keeps it.
    struct Case
    {
        // The right and bottom edges are exclusive: 60 + 50 = 110 is the first column outside and
        // 0 + 50 = 50 the first row outside.
        int32_t x, y;
        bool kept;
    } const cases[] = {{109, 49, true}, {60, 0, true}, {110, 10, false}, {70, 50, false}, {59, 10, false}};
    for (const Case& c : cases) {
        // A case that closes the popup also takes it out of the manager, so it has to be added
        // again before the next case.
        if (!right.mParent)
            manager.AddChild(&right);
        manager.mPopupCommandWidget = &right;
        manager.OnMouseDown(c.x, c.y, 1);
        manager.OnMouseUp(c.x, c.y, 1);
        // Closing shows in two places, the cleared popup pointer and the lost parent, and both
        // must agree with the expected outcome.
        EXPECT_EQ(manager.mPopupCommandWidget == &right, c.kept) << c.x << "," << c.y;
        EXPECT_EQ(right.mParent != nullptr, c.kept) << c.x << "," << c.y;
        manager.mPopupCommandWidget = nullptr;
    }
}

TEST_F(ManagerFixture, PressDragOffDragBackAndReleaseKeepThePressedWidget)
{
    manager.OnMouseMove(10, 10);
    manager.OnMouseDown(10, 10, 1);
    log.clear();
    // While the button is held, moves go to the pressed widget as drags, and right hears nothing
    // although the mouse is over it.
    manager.OnMouseMove(70, 10); // over the right button, still held
    manager.OnMouseMove(20, 10); // back
    manager.OnMouseMove(80, 10); // off again
    manager.OnMouseUp(80, 10, 1);
    // Drag positions stay in left's coordinates even outside its bounds. Only after the up does
    // the widget under the mouse get its enter and a move, in its own coordinates: 80 - 60 = 20.
    EXPECT_EQ(log, (Log{"left drag 70,10", "left leave", "left drag 20,10", "left enter", "left drag 80,10",
                        "left leave", "left up 80,10 b0 n1", "right enter", "right move 20,10"}));
    EXPECT_FALSE(left.mIsDown);
    EXPECT_EQ(manager.mMouseDownWidget, nullptr);
}

TEST_F(ManagerFixture, SecondButtonGoesToThePressedWidgetAndTheFirstReleaseClearsIsDown)
{
    manager.OnMouseMove(10, 10);
    manager.OnMouseDown(10, 10, 1);
    // A count of -1 is a single press of the second button, logged as b1 n1. The mouse is over
    // right here, but left still holds the first press and so receives this one too.
    manager.OnMouseDown(70, 10, -1);
    manager.OnMouseUp(70, 10, 1);
    // The two states end at different times: mIsDown drops with the first release, while
    // mMouseDownWidget stays set until the last held button is up.
    EXPECT_FALSE(left.mIsDown);
    EXPECT_EQ(manager.mMouseDownWidget, &left);
    manager.OnMouseUp(70, 10, -1);
    EXPECT_EQ(manager.mMouseDownWidget, nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "left down 70,10 b1 n1"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "left up 70,10 b1 n1"), 1);
}

TEST_F(ManagerFixture, DisablingAPressedWidgetSendsMouseUpsLeftRightMiddle)
{
    // With this flag set the press below also gives left the focus, which is why an unfocus is
    // expected at the end of the log.
    left.mAcceptsFocus = true;
    manager.OnMouseMove(10, 10);
    // The buttons go down as middle (3), right (-1), left (1), so the order of the ups below
    // cannot simply be the order of the presses.
    manager.OnMouseDown(10, 10, 3);
    manager.OnMouseDown(10, 10, -1);
    manager.OnMouseDown(10, 10, 1);
    log.clear();
    left.SetInactive(true);
    EXPECT_EQ(log, (Log{"left leave", "left up 10,10 b0 n1", "left up 10,10 b1 n1", "left up 10,10 b2 n1",
                        "left unfocus"}));
    EXPECT_EQ(manager.mMouseDownWidget, nullptr);
    EXPECT_EQ(manager.mDownButtons, 0u);
    // Once inactive, left is passed over by the hit test, and nothing else lies at this point.
    EXPECT_EQ(manager.GetWidgetAt(10, 10, nullptr, nullptr), nullptr);
}

TEST_F(ManagerFixture, ModalWidgetShutsOutThoseBelowAndRemovingItRestoresFocus)
{
    left.mAcceptsFocus = true;
    manager.OnMouseMove(10, 10);
    manager.OnMouseDown(10, 10, 1);
    EXPECT_EQ(manager.mFocusWidget, &left);
    log.clear();

    LogWidget modal("modal", &log);
    modal.SetBounds(100, 60, 100, 40);
    // The modal widget is a local that dies before the fixture's destructor runs, so the test
    // itself must remove it from the manager.
    manager.AddChild(&modal);
    manager.AddBaseModal(&modal);
    // Going modal ends the press in progress below it: left gets its leave, a made-up release at
    // the last mouse position, and then loses the focus.
    EXPECT_EQ(log, (Log{"left leave", "left up 10,10 b0 n1", "left unfocus"}));
    EXPECT_EQ(manager.GetWidgetAt(10, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(manager.GetWidgetAt(150, 80, nullptr, nullptr), &modal);

    // Removing a widget that is not the newest modal one changes nothing.
    manager.RemoveBaseModal(&left);
    EXPECT_EQ(manager.mBaseModalWidget, &modal);

    log.clear();
    manager.RemoveChild(&modal);
    // The modal state is separate from the child list, so it needs its own removal. This is the
    // call that hands the focus back to left.
    manager.RemoveBaseModal(&modal);
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);
    EXPECT_EQ(manager.mFocusWidget, &left);
    EXPECT_EQ(log, Log{"left focus"});
    EXPECT_EQ(manager.GetWidgetAt(10, 10, nullptr, nullptr), &left);
}

TEST_F(ManagerFixture, ModalRemovalKeepsAFocusTakenMeanwhile)
{
    left.mAcceptsFocus = true;
    manager.SetFocusWidget(&left);
    LogWidget modal("modal", &log);
    manager.AddChild(&modal);
    manager.AddBaseModal(&modal);
    // The focus moves to right while the modal widget is up, so the focus remembered from before
    // must not overwrite it on removal.
    manager.SetFocusWidget(&right);
    manager.RemoveBaseModal(&modal);
    EXPECT_EQ(manager.mFocusWidget, &right);
    manager.RemoveChild(&modal);
}

TEST_F(ManagerFixture, LosingApplicationFocusSendsKeyUpsForEveryHeldKey)
{
    manager.SetFocusWidget(&left);
    manager.OnKeyDown(0x41);
    manager.OnKeyDown(0x10);
    manager.OnKeyDown(0x25);
    log.clear();
    manager.OnAppFocusLost();
    // The ups come in ascending key code, 16, 37, 65, and not in the order of the presses, 65, 16,
    // 37. They precede the unfocus, so the widget still has the focus when it gets them.
    EXPECT_EQ(log, (Log{"left keyup 16", "left keyup 37", "left keyup 65", "left unfocus"}));
    // The widget has been told it lost the focus, but the manager keeps the pointer so that it can
    // return the focus when the application gets it back.
    EXPECT_EQ(manager.mFocusWidget, &left);
    EXPECT_FALSE(manager.mKeyDown[0x41]);
    log.clear();
    // A second loss in a row is silent: no key is held any more and the unfocus is not repeated.
    manager.OnAppFocusLost();
    EXPECT_TRUE(log.empty());
    manager.OnAppFocusGained();
    EXPECT_EQ(log, Log{"left focus"});
}

TEST_F(ManagerFixture, TabMovesFocusOnlyToTheNamedNeighbours)
{
    struct Case
    {
        const char* what;
        bool shift;
        bool hasPrevious;
        const char* focus;
    } const cases[] = {
        {"Tab goes to tabNext", false, true, "right"},
        {"Shift+Tab goes to tabPrevious", true, true, "panel"},
        {"Shift+Tab without tabPrevious stays", true, false, "left"},
    };
    for (const Case& test : cases) {
        left.mTabNext = &right;
        // Without a previous neighbour Shift+Tab must leave the focus on left and not fall back to
        // mTabNext, which is set in all cases.
        left.mTabPrevious = test.hasPrevious ? &panel : nullptr;
        manager.SetFocusWidget(&left);
        if (test.shift)
            manager.OnKeyDown(0x10);
        manager.OnKeyDown(0x09);
        manager.OnKeyUp(0x09);
        // Shift is released even in the case that never pressed it, so no held Shift carries over
        // into the next case.
        manager.OnKeyUp(0x10);
        ASSERT_NE(manager.mFocusWidget, nullptr) << test.what;
        EXPECT_EQ(manager.mFocusWidget->mName, test.focus) << test.what;
    }
}

TEST_F(ManagerFixture, CtrlTabCharacterGoesToTheDefaultTabWidgetOnly)
{
    manager.SetFocusWidget(&left);
    log.clear();
    manager.mDefaultTabWidget = &right;
    manager.OnKeyDown(0x11);
    manager.OnKeyDown(0x09);
    manager.OnKeyChar(L'\t');
    manager.OnKeyUp(0x09);
    manager.OnKeyUp(0x11);
    // The key events still go to left and it gets no unfocus, so just the character is redirected.
    // The release of Tab is not delivered, while that of Ctrl is.
    EXPECT_EQ(log, (Log{"left keydown 17", "left keydown 9", "right char 9", "left keyup 17"}));
    // Without Ctrl the character goes to the focus widget.
    log.clear();
    manager.OnKeyChar(L'\t');
    EXPECT_EQ(log, Log{"left char 9"});
}

TEST(WidgetManager, MapWindowToDraw)
{
    // The window origin is subtracted, the rest scaled with integer division, and the draw origin
    // added last: in the fourth case 3 * 800 / 1600 = 1 plus 16 gives 17, and 1201 * 600 / 1200 =
    // 600 plus 8 gives 608.
    struct Case
    {
        Kit::Rect draw, window;
        int x, y, mappedX, mappedY;
    } const cases[] = {
        {{0, 0, 800, 600}, {0, 0, 800, 600}, 17, 33, 17, 33},
        {{0, 0, 800, 600}, {0, 0, 400, 300}, 17, 33, 34, 66},
        {{0, 0, 800, 600}, {100, 50, 1600, 1200}, 100, 51, 0, 0},       // (1 * 600 / 1200) truncates
        {{16, 8, 800, 600}, {0, 0, 1600, 1200}, 3, 1201, 17, 608},
        {{0, 0, 800, 600}, {0, 0, 0, 0}, 17, 33, 17, 33},               // minimised: no division by 0
    };
    for (const Case& test : cases) {
        Kit::WidgetManager manager(nullptr);
        manager.SetDrawAndWindowRects(test.draw, test.window);
        // The mapping writes its result back into its arguments, so it works on copies of the
        // constant case.
        int x = test.x, y = test.y;
        manager.MapWindowToDraw(x, y);
        EXPECT_EQ(x, test.mappedX);
        EXPECT_EQ(y, test.mappedY);
    }
}

// A screen of 40 x 30 pixels with one widget that fills itself white.
struct DrawFixture : ::testing::Test
{
    Log log;
    Kit::WidgetManager manager{nullptr};
    Kit::MemoryImage screen;
    LogWidget widget{"w", &log};

    DrawFixture()
    {
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 40, 30), Kit::Rect(0, 0, 40, 30));
        screen.CreateBlank(40, 30);
        manager.mScreenImage = &screen;
        // The widget covers columns 0-19 only, which leaves the right half to show what the
        // manager alone does to the screen.
        widget.SetBounds(0, 0, 20, 30);
        widget.fill = Kit::Color(255, 255, 255, 255);
        manager.AddChild(&widget);
    }
    ~DrawFixture() override { manager.RemoveAllChildren(); }

    bool AllPixels(uint32_t value)
    {
        const uint32_t* pixels = screen.GetPixels();
        return std::all_of(pixels, pixels + 40 * 30, [value](uint32_t p) { return p == value; });
    }
};

TEST_F(DrawFixture, FrameWithNothingDirtyDrawsNothingNotEvenTheFade)
{
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_EQ(screen.GetPixels()[0], 0xFFFFFFFFu);
    // Column 39 lies outside the widget and keeps the zero that the blank image started with.
    EXPECT_EQ(screen.GetPixels()[39], 0u);
    // Changing the fade does not mark anything dirty, so the next frame is skipped and the white
    // pixel stays.
    manager.mFadeAlpha = 255.0f;
    EXPECT_FALSE(manager.DrawFrame());
    EXPECT_EQ(screen.GetPixels()[0], 0xFFFFFFFFu);
    EXPECT_EQ(widget.draws, 1);
}

TEST_F(DrawFixture, FadeAlpha255TurnsEveryDrawnFrameBlack)
{
    manager.mFadeAlpha = 255.0f;
    EXPECT_TRUE(manager.DrawFrame());
    // The fade covers the whole screen, including the half that no widget draws.
    EXPECT_TRUE(AllPixels(0xFF000000u));
    widget.Invalidate();
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_TRUE(AllPixels(0xFF000000u));
    // An overshooting tween value is kept to 255.
    widget.Invalidate();
    manager.mFadeAlpha = 300.0f;
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_TRUE(AllPixels(0xFF000000u));
}

TEST_F(DrawFixture, FadeTweensStepOnlyInTheFractionalUpdate)
{
    tween::TweenerParam fade(100.0f, tween::LINEAR, tween::EASE_IN);
    fade.AddProperty(&manager.mFadeAlpha, 100.0f);
    manager.mFadeTweener.AddTween(fade);
    // Two whole updates leave the fade at 0: they do not advance this tweener.
    manager.UpdateFrame();
    manager.UpdateFrame();
    EXPECT_EQ(manager.mFadeAlpha, 0.0f);
    // (int)(0.55 x 10) = 5 ms of a 100 ms tween to 100.
    manager.UpdateFrameFraction(0.55f);
    EXPECT_FLOAT_EQ(manager.mFadeAlpha, 5.0f);
    // A full fraction is 10 ms, and the linear tween gains 1 per ms, so 5 becomes 15.
    manager.UpdateFrameFraction(1.0f);
    EXPECT_FLOAT_EQ(manager.mFadeAlpha, 15.0f);
    // 0.09 x 10 = 0.9 is cut to 0, so a very small fraction does not move the tween.
    manager.UpdateFrameFraction(0.09f); // 0 ms
    EXPECT_FLOAT_EQ(manager.mFadeAlpha, 15.0f);
}

// A screen on a display surface is locked once around the whole frame: the widgets draw into the
// locked surface, and the lock is gone when the frame is done.
TEST(WidgetManagerSurface, ScreenSurfaceIsLockedForTheFrame)
{
    struct LockProbe : Kit::Widget
    {
        Kit::DDImage* screen = nullptr;
        int lockSeen = -1;
        void OnDraw(Kit::Graphics* g) override
        {
            // The count is read during the draw because the lock is gone again by the time
            // DrawFrame returns.
            lockSeen = screen->mLockCount;
            g->SetColor(Kit::Color(255, 255, 255, 255));
            g->FillRect(0, 0, mWidth, mHeight);
        }
    };
    displaytest::DisplayFixture f(32);
    Kit::DDInterface& display = f.Init();
    auto screen = displaytest::MakeFilled(display, 8, 4, 0xFF000000u);
    ASSERT_TRUE(screen->CreateSurface());
    Kit::WidgetManager manager(nullptr);
    manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 8, 4), Kit::Rect(0, 0, 8, 4));
    manager.mScreenImage = screen.get();
    LockProbe probe;
    probe.screen = screen.get();
    // Half of the 8 pixel wide screen stays uncovered, so the check at column 5 can show that the
    // background was left alone.
    probe.SetBounds(0, 0, 4, 4);
    manager.AddChild(&probe);
    EXPECT_TRUE(manager.DrawFrame());
    EXPECT_EQ(probe.lockSeen, 1);
    EXPECT_EQ(screen->mLockCount, 0);
    // The 32-bit surface fill writes each channel c as c * 255 / 256.
    EXPECT_EQ(displaytest::SurfacePixel(screen->mSurface, 0, 0) & 0xFFFFFFu, 0xFEFEFEu);
    EXPECT_EQ(displaytest::SurfacePixel(screen->mSurface, 5, 0) & 0xFFFFFFu, 0u);
    // Nothing dirty: the lock is taken and given back all the same.
    EXPECT_FALSE(manager.DrawFrame());
    EXPECT_EQ(screen->mLockCount, 0);
    // The probe was declared after the manager and is destroyed first, so it has to be detached
    // before the test ends.
    manager.RemoveAllChildren();
}

} // namespace
