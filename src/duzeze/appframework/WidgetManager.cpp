// The widget tree's root.
#include "duzeze/appframework/WidgetManager.h"

#include "duzeze/appframework/Widget.h"

namespace Kit {

WidgetManager::WidgetManager(AppBase* app) : mApp(app) { mWidgetManager = this; }

WidgetManager::~WidgetManager()
{
    for (Widget* widget : mWidgets) {
        widget->mParent = nullptr;
        widget->mWidgetManager = nullptr;
    }
    mWidgets.clear();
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
    ClearTreeDirty();
    return true;
}

void WidgetManager::OnMouseMove(int x, int y)
{
    mLastMouseX = x;
    mLastMouseY = y;
}

void WidgetManager::OnKeyDown(int key)
{
    if (key >= 0 && key < 0xFF)
        mKeyDown[key] = true;
}

void WidgetManager::OnKeyUp(int key)
{
    if (key >= 0 && key < 0xFF)
        mKeyDown[key] = false;
}

void WidgetManager::OnAppFocusGained() { mHasFocus = true; }

void WidgetManager::OnAppFocusLost()
{
    for (int key = 0; key < 0xFF; ++key)
        if (mKeyDown[key])
            OnKeyUp(key);
    mHasFocus = false;
}

} // namespace Kit
