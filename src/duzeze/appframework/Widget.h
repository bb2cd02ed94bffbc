// The base of every screen, control and dialog: position, size and visibility.
#pragma once

#include "duzeze/appframework/WidgetContainer.h"

namespace Kit {

class Widget : public WidgetContainer
{
public:
    Widget() = default;
    ~Widget() override = default;

    // Moves and sizes the widget; marks it for redraw when anything changed.
    void SetBounds(int x, int y, int width, int height);
    // Shows or hides the widget; marks it for redraw.
    void SetShown(bool shown);

    // Input, in the widget's own coordinates; click codes 1 left, 2 left double, -1 right,
    // -2 right double, 3 middle. Empty in the base.
    virtual void OnMouseDown(int /*x*/, int /*y*/, int /*clickCode*/) {}
    virtual void OnMouseUp(int /*x*/, int /*y*/, int /*clickCode*/) {}
    virtual void OnMouseWheel(int /*delta*/) {}
    virtual void OnKeyDown(int /*key*/) {}
    virtual void OnKeyUp(int /*key*/) {}
    virtual void OnKeyChar(wchar_t /*ch*/) {}
    // Whether a point in the parent's coordinates lies on the widget.
    bool Contains(int x, int y) const { return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight; }

    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mVisible = true;
};

} // namespace Kit
