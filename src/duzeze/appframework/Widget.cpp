// The widget base.
#include "duzeze/appframework/Widget.h"

namespace Kit {

void Widget::SetBounds(int x, int y, int width, int height)
{
    // Unchanged bounds return early, so repeating a layout causes no redraw.
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    Invalidate();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
}

void Widget::SetShown(bool shown)
{
    if (shown == mVisible)
        return;
    mVisible = shown;
    // Hiding also needs a redraw, to show what lay beneath.
    Invalidate();
}

} // namespace Kit
