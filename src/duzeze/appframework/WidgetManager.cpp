// The widget tree's root.
#include "duzeze/appframework/WidgetManager.h"

#include "duzeze/appframework/Widget.h"

#include <cstddef>

namespace Kit {

// The root is its own manager, so AddChild passes this pointer down to every subtree it takes in.
WidgetManager::WidgetManager(AppBase* app) : mApp(app) { mWidgetManager = this; }

WidgetManager::~WidgetManager()
{
    // Runs before the base destructor, which then finds an empty list. Children that outlive the
    // manager keep no pointer to it.
    for (Widget* widget : mWidgets) {
        widget->mParent = nullptr;
        widget->mWidgetManager = nullptr;
    }
    mWidgets.clear();
}

void WidgetManager::RemoveChild(Widget* widget)
{
    // Focus and mouse capture are dropped first, so later input is not sent to a widget that has
    // left the tree.
    if (mFocusWidget == widget)
        mFocusWidget = nullptr;
    if (mMouseDownWidget == widget)
        mMouseDownWidget = nullptr;
    WidgetContainer::RemoveChild(widget);
}

void WidgetManager::SetDrawAndWindowRects(const Rect& drawRect, const Rect& windowRect)
{
    mDrawRect = drawRect;
    mWindowRect = windowRect;
    mWidth = drawRect.mWidth;
    mHeight = drawRect.mHeight;
}

void WidgetManager::MapWindowToDraw(int& x, int& y) const
{
    // Multiplying before dividing keeps precision: with both origins 0, a window 1600 wide and a
    // drawing 800 wide, x = 401 gives 401 * 800 / 1600 = 200. A window side of zero leaves that
    // coordinate unchanged.
    if (mWindowRect.mWidth != 0)
        x = (x - mWindowRect.mX) * mDrawRect.mWidth / mWindowRect.mWidth + mDrawRect.mX;
    if (mWindowRect.mHeight != 0)
        y = (y - mWindowRect.mY) * mDrawRect.mHeight / mWindowRect.mHeight + mDrawRect.mY;
}

bool WidgetManager::UpdateFrame()
{
    ++mUpdateCnt;
    Update();
    return IsTreeDirty();
}

bool WidgetManager::UpdateFrameFraction(float fraction)
{
    UpdateF(fraction);
    return IsTreeDirty();
}

bool WidgetManager::DrawFrame()
{
    if (!IsTreeDirty())
        return false;
    // Consumes the marks: a second call returns false until something is invalidated again.
    ClearTreeDirty();
    return true;
}

void WidgetManager::OnMouseMove(int x, int y)
{
    mLastMouseX = x;
    mLastMouseY = y;
}

namespace {

// The held-button bit of a click code.
int ButtonBit(int clickCode) { return clickCode < 0 ? 2 : clickCode == 3 ? 4 : 1; }

} // namespace

Widget* WidgetManager::WidgetAt(int x, int y) const
{
    // Walks from the top of the z-order down, so the uppermost visible child wins where children
    // overlap. Only direct children are tested.
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it)
        if ((*it)->mVisible && (*it)->Contains(x, y))
            return *it;
    return nullptr;
}

void WidgetManager::OnMouseDown(int x, int y, int clickCode)
{
    mDownButtons |= ButtonBit(clickCode);
    mLastMouseX = x;
    mLastMouseY = y;
    // The first press captures the widget; further buttons go to it even when pressed outside its
    // bounds.
    if (!mMouseDownWidget)
        mMouseDownWidget = WidgetAt(x, y);
    if (mMouseDownWidget)
        mMouseDownWidget->OnMouseDown(x - mMouseDownWidget->mX, y - mMouseDownWidget->mY, clickCode);
}

void WidgetManager::OnMouseUp(int x, int y, int clickCode)
{
    mDownButtons &= ~ButtonBit(clickCode);
    // Kept in a local because the capture ends with the last held button, yet the widget must
    // still get that release.
    Widget* widget = mMouseDownWidget;
    if (mDownButtons == 0)
        mMouseDownWidget = nullptr;
    if (widget)
        widget->OnMouseUp(x - widget->mX, y - widget->mY, clickCode);
    mLastMouseX = x;
    mLastMouseY = y;
}

void WidgetManager::OnMouseWheel(int delta)
{
    if (mFocusWidget)
        mFocusWidget->OnMouseWheel(delta);
}

bool WidgetManager::OnMouseExit(int, int) { return true; }

void WidgetManager::OnKeyDown(int key)
{
    // Codes outside 0 to 254 are not recorded but still reach the focus widget.
    if (key >= 0 && key < 0xFF)
        mKeyDown[key] = true;
    if (mFocusWidget)
        mFocusWidget->OnKeyDown(key);
}

void WidgetManager::OnKeyUp(int key)
{
    if (key >= 0 && key < 0xFF)
        mKeyDown[key] = false;
    if (mFocusWidget)
        mFocusWidget->OnKeyUp(key);
}

void WidgetManager::OnKeyChar(wchar_t ch)
{
    if (mFocusWidget)
        mFocusWidget->OnKeyChar(ch);
}

void WidgetManager::ReleaseMouseButtons()
{
    Widget* widget = mMouseDownWidget;
    const int held = mDownButtons;
    // Cleared before the handlers run, so they see no capture and no held button.
    mMouseDownWidget = nullptr;
    mDownButtons = 0;
    if (!widget)
        return;
    const int x = mLastMouseX - widget->mX, y = mLastMouseY - widget->mY;
    // Each held button gets its own release: a mask of 5 sends codes 1 and 3. A double click is
    // released with the single-click code.
    if (held & 1)
        widget->OnMouseUp(x, y, 1);
    if (held & 2)
        widget->OnMouseUp(x, y, -1);
    if (held & 4)
        widget->OnMouseUp(x, y, 3);
}

void WidgetManager::AddBaseModal(Widget* widget) { mModalStack.push_back(widget); }

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    for (size_t i = mModalStack.size(); i-- > 0;)
        if (mModalStack[i] == widget) {
            // Drops the widget and whatever was pushed after it: removing B from A, B, C leaves A.
            mModalStack.resize(i);
            return;
        }
}

void WidgetManager::OnAppFocusGained() { mHasFocus = true; }

void WidgetManager::OnAppFocusLost()
{
    // Held keys are released through OnKeyUp, so the focus widget hears of each one and no key
    // stays marked as down.
    for (int key = 0; key < 0xFF; ++key)
        if (mKeyDown[key])
            OnKeyUp(key);
    mHasFocus = false;
}

} // namespace Kit
