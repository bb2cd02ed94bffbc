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

    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mVisible = true;
};

} // namespace Kit
