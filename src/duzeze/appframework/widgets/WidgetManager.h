// The root of the widget tree: turns window input into widget events, keeps the mouse, focus and
// modal state, runs the update walks and draws the dirty widgets with the screen fade.
#pragma once

#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/widgets/FlagsMod.h"
#include "duzeze/appframework/widgets/FlagsState.h"
#include "duzeze/appframework/widgets/ModalRecord.h"
#include "duzeze/appframework/widgets/WidgetContainer.h"

#include "platform/tween/Tweener.h"

#include <cstdint>
#include <list>

namespace Kit {

class WidgetHost;
class Image;
class Widget;

// Held-button bits.
enum ButtonBits : uint32_t
{
    BUTTONBIT_LEFT = 1,
    BUTTONBIT_RIGHT = 2,
    BUTTONBIT_MIDDLE = 4,
};

class WidgetManager : public WidgetContainer
{
public:
    // Receives Tab characters typed while Ctrl is held.
    Widget* mDefaultTabWidget = nullptr;
    WidgetHost* mApp;
    // Where DrawFrame draws; set by the application when its display exists.
    Image* mScreenImage = nullptr;
    // A popup that a press outside it removes from the tree.
    Widget* mPopupCommandWidget = nullptr;
    bool mAppHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mMouseDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    // Widgets below it get mBelowModalFlagsMod.
    Widget* mBaseModalWidget = nullptr;
    FlagsMod mLostFocusFlagsMod;
    FlagsMod mBelowModalFlagsMod;
    // Below a modal widget: no mouse and no keyboard.
    FlagsMod mDefaultBelowModalFlagsMod{0, 0x30};
    // Newest last.
    std::list<ModalRecord> mModalStack;
    // The drawing area in screen-image coordinates, and the window client area mapped onto it.
    Rect mDrawRect;
    Rect mWindowRect;
    bool mMouseInWindow = false;
    // In draw coordinates.
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    // Buttons held on mMouseDownWidget, and anywhere in the window.
    uint32_t mDownButtons = 0;
    uint32_t mHeldButtons = 0;
    bool mKeyDown[0xFF] = {};
    // The screen fade: tweens on mFadeAlpha, the alpha (0-255) of the black cover of every frame.
    // While it runs (a tween left or the cover not clear) a press reaches no widget: the screen
    // going takes no more clicks, and the one coming takes none before it has faded in.
    tween::Tweener mFadeTweener;
    float mFadeAlpha = 0.0f;
    bool IsFading() const { return mFadeAlpha != 0.0f || mFadeTweener.GetTweenCount() > 0; }
    uint32_t mDefaultFlags = 0x3d;

    explicit WidgetManager(WidgetHost* app);
    // Frees the modal stack and the tweens; the children are not deleted.
    ~WidgetManager() override;

    // Forgets the widget as mouse-over, pressed, focus and base modal widget.
    void ForgetWidget(Widget* widget) override;
    void SetFocusWidget(Widget* widget) override;

    // The manager's size becomes the draw size plus twice the draw offset.
    void SetDrawAndWindowRects(const Rect& drawRect, const Rect& windowRect);
    // Window coordinates to draw coordinates, in place (truncating toward zero). An empty window
    // (minimised) leaves the coordinate unchanged.
    void MapWindowToDraw(int32_t& x, int32_t& y) const;

    // One fixed update step; true when something waits to be drawn.
    bool UpdateFrame();
    // The fractional update between steps; also steps the fade by (int)(fraction x 10) ms.
    bool UpdateFrameFraction(float fraction);
    // Draws the dirty top-level widgets and the fade; true when anything was drawn.
    bool DrawFrame();

    // Input in draw coordinates; each returns true.
    bool OnMouseMove(int32_t x, int32_t y);
    bool OnMouseDrag(int32_t x, int32_t y);
    bool OnMouseDown(int32_t x, int32_t y, int32_t clickCode);
    bool OnMouseUp(int32_t x, int32_t y, int32_t clickCode);
    bool OnMouseWheel(int32_t delta);
    bool OnMouseExit(int32_t x, int32_t y);
    bool OnKeyDown(int32_t key);
    bool OnKeyUp(int32_t key);
    bool OnKeyChar(wchar_t ch);
    void OnAppFocusGained();
    // Sends key-ups for every held key; the focus widget loses the focus but keeps its place.
    void OnAppFocusLost();
    void ReleaseMouseButtons();

    uint32_t GetWidgetFlags() const;
    void InitFlagsState(FlagsState& state) const;
    Widget* GetAnyWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY);
    // As GetAnyWidgetAt, but null for a disabled widget.
    Widget* GetWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY);
    void SetMousePosition(int32_t x, int32_t y);
    void RecheckMouse();

    void SetBaseModal(Widget* widget, const FlagsMod& belowModalFlagsMod);
    void AddBaseModalWithFlags(Widget* widget, const FlagsMod& belowModalFlagsMod);
    void AddBaseModal(Widget* widget);
    // Only the newest modal widget can be removed.
    void RemoveBaseModal(Widget* widget);
    void RemovePopupCommandWidget();

    // Mouse-ups for left, right, then middle, at the last mouse position.
    void SendMouseUpForButtons(Widget* widget, uint32_t bits);
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);

    // The held-button bit of a click code.
    static uint32_t ButtonBitOf(int32_t clickCode);
};

} // namespace Kit
