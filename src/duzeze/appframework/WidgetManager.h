// The root of the widget tree: drives updates and drawing, and keeps the input state.
#pragma once

#include "duzeze/appframework/WidgetContainer.h"

#include <cstdint>

namespace Kit {

namespace detail {
// Integer rectangle used until the drawing value types are in the framework.
struct Rect
{
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    constexpr Rect() = default;
    constexpr Rect(int32_t x, int32_t y, int32_t w, int32_t h) : mX(x), mY(y), mWidth(w), mHeight(h) {}
    constexpr bool operator==(const Rect&) const = default;
};
// The screen image until images are in the framework: ARGB pixels of the display's size.
struct ScreenImage;
} // namespace detail
using Rect = detail::Rect;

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
    detail::ScreenImage* mCurrentScreenImage = nullptr;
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
