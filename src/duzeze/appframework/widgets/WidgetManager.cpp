// The widget tree's root: input dispatch, focus, modality, update and draw.
#include "duzeze/appframework/widgets/WidgetManager.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetHost.h"

#include <algorithm>

namespace Kit {

WidgetManager::WidgetManager(WidgetHost* app) : mApp(app)
{
    // The root is its own manager, so AddChild treats it as an attached container and attaches
    // what is added to it.
    mManager = this;
}

WidgetManager::~WidgetManager() = default;

uint32_t WidgetManager::ButtonBitOf(int32_t clickCode)
{
    // The sign is tested first, so a negative code such as -1 gives the right button. What is
    // neither negative nor CLICK_MIDDLE counts as left.
    if (clickCode < 0)
        return BUTTONBIT_RIGHT;
    if (clickCode == CLICK_MIDDLE)
        return BUTTONBIT_MIDDLE;
    return BUTTONBIT_LEFT;
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    // The pointers are cleared before the widget's handlers run, so a handler that calls back into
    // the manager no longer finds the widget in that role.
    if (widget == mOverWidget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (widget == mMouseDownWidget) {
        mMouseDownWidget = nullptr;
        // The bits still down are turned into mouse-ups, so a widget taken away in mid-press sees
        // its press end.
        const uint32_t bits = mDownButtons;
        SendMouseUpForButtons(widget, bits);
        mDownButtons = 0;
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->OnFocusLost();
    }
    if (widget == mBaseModalWidget)
        mBaseModalWidget = nullptr;
}

void WidgetManager::SetFocusWidget(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget)
        mFocusWidget->OnFocusLost();
    // A null widget, or one that is detached or belongs to another manager, leaves nothing
    // focused; the old widget has been told of its loss by then.
    if (widget && widget->mManager == this) {
        mFocusWidget = widget;
        // While the application is inactive the widget is only recorded; OnAppFocusGained tells it
        // later.
        if (mAppHasFocus)
            widget->OnFocusGained();
    } else {
        mFocusWidget = nullptr;
    }
}

void WidgetManager::SetDrawAndWindowRects(const Rect& drawRect, const Rect& windowRect)
{
    mDrawRect = drawRect;
    mWindowRect = windowRect;
    // The draw offset counts as a margin on both sides: an offset of 80 with a draw width of 640
    // gives a width of 800.
    mWidth = drawRect.mWidth + 2 * drawRect.mX;
    mHeight = drawRect.mHeight + 2 * drawRect.mY;
}

// Each axis is scaled on its own. With a window 1600 wide at 0 and a draw area 800 wide at 10, x =
// 101 becomes 101 * 800 / 1600 = 50, then 60. The product is taken in 64 bits so that large
// coordinates cannot overflow it.
void WidgetManager::MapWindowToDraw(int32_t& x, int32_t& y) const
{
    // A minimised window has an empty client area: keep the coordinate rather than divide by zero.
    if (mWindowRect.mWidth != 0)
        x = int32_t(int64_t(x - mWindowRect.mX) * mDrawRect.mWidth / mWindowRect.mWidth) + mDrawRect.mX;
    if (mWindowRect.mHeight != 0)
        y = int32_t(int64_t(y - mWindowRect.mY) * mDrawRect.mHeight / mWindowRect.mHeight) + mDrawRect.mY;
}

uint32_t WidgetManager::GetWidgetFlags() const
{
    return mAppHasFocus ? mDefaultFlags : mLostFocusFlagsMod.Apply(mDefaultFlags);
}

void WidgetManager::InitFlagsState(FlagsState& state) const
{
    state.mFlags = GetWidgetFlags();
    state.mBelowModalFlags = mBelowModalFlagsMod.Apply(state.mFlags);
    // With no modal widget the whole tree counts as above it. Otherwise a walk starts below and
    // has to switch this on when it reaches the modal widget, as DrawFrame does.
    state.mIsAboveModal = mBaseModalWidget == nullptr;
}

Widget* WidgetManager::GetAnyWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY)
{
    return FindWidgetAt(x, y, GetWidgetFlags(), nullptr, localX, localY);
}

Widget* WidgetManager::GetWidgetAt(int32_t x, int32_t y, int32_t* localX, int32_t* localY)
{
    Widget* widget = GetAnyWidgetAt(x, y, localX, localY);
    // A disabled widget still blocks the mouse: the result is null, not the widget beneath it. The
    // local coordinates may have been written all the same.
    return widget && widget->mDisabled ? nullptr : widget;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    // The flag is set before the handler, so OnMouseEnter already sees the widget as hovered.
    widget->mIsOver = true;
    widget->OnMouseEnter();
    if (widget->mHandCursor)
        widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->mIsOver = false;
    widget->OnMouseLeave();
    if (widget->mHandCursor)
        widget->ShowHandCursor(false);
}

void WidgetManager::SetMousePosition(int32_t x, int32_t y)
{
    // The old position is kept because the new one is stored before the hit test, and the last
    // branch needs both to tell whether the mouse moved.
    const int32_t oldX = mLastMouseX, oldY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int32_t localX = 0, localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    if (widget != mOverWidget) {
        if (Widget* old = mOverWidget) {
            // Cleared before the leave handler, so a nested call cannot make the same widget leave
            // twice.
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        mOverWidget = widget;
        if (widget) {
            EnterWidget(widget);
            // A newly entered widget gets a move even when the mouse stood still and the tree
            // changed under it.
            widget->OnMouseMove(localX, localY);
        }
    } else if (widget && (x != oldX || y != oldY)) {
        // An unchanged position sends nothing, so RecheckMouse can repeat the last one without
        // producing false moves.
        widget->OnMouseMove(localX, localY);
    }
}

void WidgetManager::RecheckMouse()
{
    // During a press this only takes the hover away when the pressed widget is no longer under the
    // mouse; entering it again is left to OnMouseDrag. Without a press the last position is
    // replayed, but only while the mouse is in the window.
    if (mMouseDownWidget) {
        if (mOverWidget && GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mMouseDownWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    } else if (mMouseInWindow) {
        SetMousePosition(mLastMouseX, mLastMouseY);
    }
}

bool WidgetManager::OnMouseMove(int32_t x, int32_t y)
{
    // A press that hit no widget also sets mDownButtons, so moves are drags until the release and
    // no widget is entered meanwhile.
    if (mDownButtons != 0)
        return OnMouseDrag(x, y);
    mMouseInWindow = true;
    SetMousePosition(x, y);
    return true;
}

bool WidgetManager::OnMouseDrag(int32_t x, int32_t y)
{
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // Only the pressed widget may be hovered during a drag.
    if (mOverWidget && mOverWidget != mMouseDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    if (Widget* pressed = mMouseDownWidget) {
        const Point pos = pressed->GetAbsolutePos();
        // The coordinates are relative to the pressed widget and may lie outside it: with the
        // widget at (100, 50) and the mouse at (90, 60) it gets (-10, 10).
        pressed->OnMouseDrag(x - pos.mX, y - pos.mY);
        Widget* widget = GetWidgetAt(x, y, nullptr, nullptr);
        // The field is read again, not the local copy, because the drag handler may have ended the
        // press.
        if (widget && widget == mMouseDownWidget) {
            if (!mOverWidget) {
                mOverWidget = widget;
                EnterWidget(widget);
            }
        } else if (mOverWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    }
    return true;
}

bool WidgetManager::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // During a fade the press moves the hover but enters neither button set, so it does not start
    // a drag.
    if (IsFading()) {
        SetMousePosition(x, y);
        return true;
    }
    const uint32_t bit = ButtonBitOf(clickCode);
    mHeldButtons |= bit;
    // The hover is brought up to date first, so a widget is entered before it is pressed.
    SetMousePosition(x, y);
    // The popup goes before the hit test below, so the same press can land on what it covered.
    if (mPopupCommandWidget && !mPopupCommandWidget->ContainsPoint(x, y))
        RemovePopupCommandWidget();
    int32_t localX = 0, localY = 0;
    Widget* widget;
    // A further button pressed during a press goes to the widget already pressed, wherever the
    // mouse is.
    if (mMouseDownWidget) {
        widget = mMouseDownWidget;
        const Point pos = widget->GetAbsolutePos();
        localX = x - pos.mX;
        localY = y - pos.mY;
    } else {
        widget = GetWidgetAt(x, y, &localX, &localY);
    }
    mDownButtons |= bit;
    mMouseDownWidget = widget;
    if (widget) {
        // Focus moves before the press is delivered. A widget that does not accept focus leaves it
        // where it was.
        if (widget->AcceptsFocus())
            SetFocusWidget(widget);
        widget->mIsDown = true;
        widget->OnMouseDown(localX, localY, clickCode);
    }
    return true;
}

bool WidgetManager::OnMouseUp(int32_t x, int32_t y, int32_t clickCode)
{
    const uint32_t bit = ButtonBitOf(clickCode);
    mHeldButtons &= ~bit;
    // Only a button recorded as down is reported to the pressed widget.
    if (mMouseDownWidget && (mDownButtons & bit) != 0) {
        mDownButtons &= ~bit;
        Widget* widget = mMouseDownWidget;
        // The press ends with the last button: with left and right down (3), releasing right
        // leaves 1 and the widget stays pressed; releasing left gives 0 and clears it before its
        // handler runs.
        if (mDownButtons == 0)
            mMouseDownWidget = nullptr;
        widget->mIsDown = false;
        const Point pos = widget->GetAbsolutePos();
        widget->OnMouseUp(x - pos.mX, y - pos.mY, clickCode);
    } else {
        mDownButtons &= ~bit;
    }
    // Done after the release, so the widget now under the mouse can be entered, which the drag had
    // held back.
    SetMousePosition(x, y);
    return true;
}

bool WidgetManager::OnMouseWheel(int32_t delta)
{
    // The wheel follows the keyboard focus, not the mouse position.
    if (mFocusWidget)
        mFocusWidget->OnMouseWheel(delta);
    return true;
}

bool WidgetManager::OnMouseExit(int32_t, int32_t)
{
    // This also keeps RecheckMouse from entering a widget again at the last position.
    mMouseInWindow = false;
    if (Widget* old = mOverWidget) {
        LeaveWidget(old);
        mOverWidget = nullptr;
    }
    return true;
}

bool WidgetManager::OnKeyDown(int32_t key)
{
    // The table covers codes 0 to 254; a code outside it is not remembered but still reaches the
    // focus widget.
    if (key >= 0 && key < 0xFF)
        mKeyDown[key] = true;
    if (mFocusWidget)
        mFocusWidget->OnKeyDown(key);
    return true;
}

bool WidgetManager::OnKeyUp(int32_t key)
{
    if (key >= 0 && key < 0xFF)
        mKeyDown[key] = false;
    // The release of Tab while Ctrl is held is kept from the focus widget, after the key has been
    // marked as up.
    if (key == 0x09 && mKeyDown[0x11])
        return true;
    if (mFocusWidget)
        mFocusWidget->OnKeyUp(key);
    return true;
}

bool WidgetManager::OnKeyChar(wchar_t ch)
{
    // Tab with Ctrl goes to mDefaultTabWidget or, without one, is dropped; it does not reach the
    // focus widget.
    if (ch == L'\t' && mKeyDown[0x11]) {
        if (mDefaultTabWidget)
            mDefaultTabWidget->OnChar(ch);
    } else if (mFocusWidget) {
        mFocusWidget->OnChar(ch);
    }
    return true;
}

void WidgetManager::OnAppFocusGained()
{
    if (mAppHasFocus)
        return;
    mAppHasFocus = true;
    if (mFocusWidget)
        mFocusWidget->OnFocusGained();
}

void WidgetManager::OnAppFocusLost()
{
    if (!mAppHasFocus)
        return;
    mHeldButtons = 0;
    // Keys are released while the focus widget still has the focus, so it sees each key-up it is
    // sent before OnFocusLost.
    for (int32_t key = 0; key < 0xFF; ++key)
        if (mKeyDown[key])
            OnKeyUp(key);
    mAppHasFocus = false;
    // mFocusWidget is kept, which lets OnAppFocusGained hand the focus back to it.
    if (mFocusWidget)
        mFocusWidget->OnFocusLost();
}

void WidgetManager::ReleaseMouseButtons()
{
    if (mMouseDownWidget && mDownButtons != 0) {
        SendMouseUpForButtons(mMouseDownWidget, mDownButtons);
        mDownButtons = 0;
        mMouseDownWidget = nullptr;
    }
}

void WidgetManager::SendMouseUpForButtons(Widget* widget, uint32_t bits)
{
    static const struct
    {
        uint32_t bit;
        int32_t code;
    } order[] = {{BUTTONBIT_LEFT, CLICK_LEFT}, {BUTTONBIT_RIGHT, CLICK_RIGHT}, {BUTTONBIT_MIDDLE, CLICK_MIDDLE}};
    // The position is taken once, so all the releases share the same local coordinates even if a
    // handler moves the widget.
    const Point pos = widget->GetAbsolutePos();
    for (const auto& entry : order) {
        if ((bits & entry.bit) == 0)
            continue;
        widget->mIsDown = false;
        widget->OnMouseUp(mLastMouseX - pos.mX, mLastMouseY - pos.mY, entry.code);
    }
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowModalFlagsMod)
{
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowModalFlagsMod;
    // Hover and press are taken from widgets below the modal one only if it denies them the mouse;
    // focus is handled likewise further down. The default mask 0x30 covers both 0x10 and 0x20.
    if (belowModalFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (mOverWidget && IsLowerThan(mOverWidget, widget)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        if (mMouseDownWidget && IsLowerThan(mMouseDownWidget, widget)) {
            Widget* pressed = mMouseDownWidget;
            // The bits are copied because the press state is cleared before the mouse-ups are
            // sent.
            const uint32_t bits = mDownButtons;
            mMouseDownWidget = nullptr;
            mDownButtons = 0;
            SendMouseUpForButtons(pressed, bits);
        }
    }
    if ((belowModalFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) && mFocusWidget &&
        IsLowerThan(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->OnFocusLost();
    }
}

void WidgetManager::AddBaseModalWithFlags(Widget* widget, const FlagsMod& belowModalFlagsMod)
{
    // The record must be filled before SetBaseModal, which overwrites the modal state and may
    // clear the focus that RemoveBaseModal later restores.
    ModalRecord record;
    record.mWidget = widget;
    record.mPrevBaseModalWidget = mBaseModalWidget;
    record.mPrevFocusWidget = mFocusWidget;
    record.mPrevBelowModalFlagsMod = mBelowModalFlagsMod;
    mModalStack.push_back(record);
    SetBaseModal(widget, belowModalFlagsMod);
}

void WidgetManager::AddBaseModal(Widget* widget)
{
    AddBaseModalWithFlags(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    if (mModalStack.empty() || mModalStack.back().mWidget != widget)
        return;
    // Usually one record is undone. If A was forgotten while modal and B was added after it, B's
    // record has no previous widget, so the loop goes on to undo A's record as well.
    while (!mModalStack.empty()) {
        // A copy, because the previous modal widget is still read after pop_back has destroyed the
        // element.
        const ModalRecord record = mModalStack.back();
        SetBaseModal(record.mPrevBaseModalWidget, record.mPrevBelowModalFlagsMod);
        // The old focus returns only if nothing holds the focus now.
        if (!mFocusWidget) {
            mFocusWidget = record.mPrevFocusWidget;
            if (mFocusWidget)
                mFocusWidget->OnFocusGained();
        }
        mModalStack.pop_back();
        if (record.mPrevBaseModalWidget)
            break;
    }
}

void WidgetManager::RemovePopupCommandWidget()
{
    if (Widget* popup = mPopupCommandWidget) {
        // Cleared first, so handlers run by the removal find no popup to remove again.
        mPopupCommandWidget = nullptr;
        RemoveChild(popup);
    }
}

bool WidgetManager::UpdateFrame()
{
    FlagsState state;
    InitFlagsState(state);
    // Counted before the walk, so code that the walk runs sees the number of the current step.
    ++mUpdateCount;
    mLastUpdateCount = uint32_t(mUpdateCount);
    UpdateTree(state);
    return mDirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction)
{
    FlagsState state;
    InitFlagsState(state);
    UpdateFractionTree(state, fraction);
    // The product is cut to whole milliseconds: 0.25 steps the fade by 2, and 0.05 by 0.
    mFadeTweener.Step(int(fraction * 10.0));
    return mDirty;
}

bool WidgetManager::DrawFrame()
{
    FlagsState state;
    InitFlagsState(state);
    int dirtyCount = 0;
    for (Widget* child : mChildren)
        dirtyCount += child->mDirty ? 1 : 0;

    Graphics g(mScreenImage);
    // A screen on a surface stays locked for the whole frame, so that the widgets' drawing does not
    // lock and unlock it for every call.
    DDImage* surfaceScreen = dynamic_cast<DDImage*>(mScreenImage);
    const bool locked = surfaceScreen && surfaceScreen->LockSurface();
    // Its destructor unlocks the surface on the early return as well as at the end; a null image
    // means that no lock was taken.
    struct Unlock
    {
        DDImage* image;
        ~Unlock()
        {
            if (image) image->UnlockSurface();
        }
    } unlock{locked ? surfaceScreen : nullptr};
    if (dirtyCount == 0)
        return false;
    // A frame of the whole tree is kept and drawn again only where it differs from the last one.
    bool wholeTree = locked;
    for (Widget* child : mChildren)
        wholeTree = wholeTree && (child->mDirty || !child->mVisible);
    // BeginKeptFrame is reached only with the lock held and each child either dirty or hidden; the
    // lock also implies that surfaceScreen is not null.
    const bool kept = wholeTree && surfaceScreen->BeginKeptFrame();

    bool drawn = false;
    Graphics translated(g);
    translated.Translate(-mDrawRect.mX, -mDrawRect.mY);
    const bool accelerated = mApp && mApp->Is3DAccelerated();
    for (Widget* child : mChildren) {
        // Tested before clean and hidden children are skipped, so the children after a modal
        // widget that is not redrawn still count as above it.
        if (child == mBaseModalWidget)
            state.mIsAboveModal = true;
        if (!child->mDirty || !child->mVisible)
            continue;
        // Each child draws through its own copy, so its offset and drawing modes do not carry over
        // to the next.
        Graphics copy(translated);
        copy.SetFastStretch(!accelerated);
        copy.SetLinearBlend(accelerated);
        copy.Translate(child->mX, child->mY);
        child->DrawTree(state, &copy);
        // Cleared after drawing, so a mark the child sets on itself while drawing does not last. A
        // hidden child keeps its mark until it is shown and drawn.
        child->mDirty = false;
        drawn = true;
    }
    // The fade may overshoot with elastic or back easing: the alpha is kept to 0-255.
    const int alpha = std::clamp(int(mFadeAlpha), 0, 255);
    translated.PushState();
    translated.SetColor(Color(0, 0, 0, alpha));
    translated.FillRect(0, 0, mWidth, mHeight);
    translated.PopState();
    // Closes the kept frame after the fade cover is painted and before the surface is unlocked on
    // return.
    if (kept) surfaceScreen->mFrameRecord->End();
    return drawn;
}

} // namespace Kit
