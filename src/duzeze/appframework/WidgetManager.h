// The root of the widget tree: drives updates and drawing, and keeps the input state.
#pragma once

#include "duzeze/appframework/Rect.h"
#include "duzeze/appframework/WidgetContainer.h"

#include <cstdint>
#include <vector>

namespace Kit {

class Image;

class AppBase;
class Widget;

class WidgetManager : public WidgetContainer
{
public:
    explicit WidgetManager(AppBase* app);
    ~WidgetManager() override;

    // Also forgets the widget as the focus or mouse widget.
    void RemoveChild(Widget* widget) override;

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

    // Input in drawing coordinates. Mouse buttons go to the topmost visible child under the
    // mouse (or the one already holding a button); wheel and keys to the focus widget.
    void OnMouseMove(int x, int y);
    void OnMouseDown(int x, int y, int clickCode);
    void OnMouseUp(int x, int y, int clickCode);
    void OnMouseWheel(int delta);
    // The mouse left the window.
    bool OnMouseExit(int x, int y);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void OnKeyChar(wchar_t ch);
    void OnAppFocusGained();
    void OnAppFocusLost();
    // Sends a mouse-up for every held button to the widget holding them and forgets it.
    void ReleaseMouseButtons();
    // Modal widgets, innermost last.
    void AddBaseModal(Widget* widget);
    void RemoveBaseModal(Widget* widget);
    // Tells every widget that the system colours changed.
    void SystemColoursChangedTree() {}

    AppBase* mApp;
    Image* mCurrentScreenImage = nullptr;
    Rect mDrawRect;
    Rect mWindowRect;
    int mWidth = 0;
    int mHeight = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    bool mKeyDown[0xFF] = {};
    // Held buttons: 1 left, 2 right, 4 middle.
    int mDownButtons = 0;
    Widget* mFocusWidget = nullptr;
    Widget* mMouseDownWidget = nullptr;
    std::vector<Widget*> mModalStack;
    int mUpdateCnt = 0;
    bool mHasFocus = true;

private:
    Widget* WidgetAt(int x, int y) const;
};

} // namespace Kit
