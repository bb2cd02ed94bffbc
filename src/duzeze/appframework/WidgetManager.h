// The root of the widget tree: drives updates and drawing, and keeps the input state.
#pragma once

#include "duzeze/appframework/Rect.h"
#include "duzeze/appframework/WidgetContainer.h"

#include <cstdint>

namespace Kit {

class Image;

class AppBase;

class WidgetManager : public WidgetContainer
{
public:
    explicit WidgetManager(AppBase* app);
    ~WidgetManager() override;

    // Sets where the drawing area lies in the window; window coordinates map onto it.
    void SetDrawAndWindowRects(const Rect& drawRect, const Rect& windowRect);
    // Window coordinates to drawing coordinates, in place (truncating toward zero).
    void MapWindowToDraw(int& x, int& y) const;

    // One fixed update of the tree; true when it left something to draw.
    bool UpdateFrame();
    // A fractional update of the tree; true when it left something to draw.
    bool UpdateFrameFraction(float fraction);
    // Redraws what is dirty onto the current screen image; true when something was drawn.
    bool DrawFrame();

    void OnMouseMove(int x, int y);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void OnAppFocusGained();
    void OnAppFocusLost();

    AppBase* mApp;
    Image* mCurrentScreenImage = nullptr;
    Rect mDrawRect;
    Rect mWindowRect;
    int mWidth = 0;
    int mHeight = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    bool mKeyDown[0xFF] = {};
    int mDownButtons = 0;
    int mUpdateCnt = 0;
    bool mHasFocus = true;
};

} // namespace Kit
