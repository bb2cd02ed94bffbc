// Where the windowed main window goes on the desktop.
#pragma once

namespace Kit {

// A rectangle on the desktop: left, top, width, height.
struct DesktopRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const DesktopRect&) const = default;
};

// The top-left corner of a window of the outer size inside the work area.
// - A stored position is kept at least 4 pixels inside the work area on the left and top; then,
//   when the right or bottom edge would come within 4 pixels of the work area's edge, the window
//   is moved left or up to end exactly 4 pixels inside.
// - Without a stored position the window is centred across and put at 0.382 of the free height.
struct WindowPosition
{
    int x = 0;
    int y = 0;
};
WindowPosition PlaceWindowedWindow(int outerWidth, int outerHeight, const DesktopRect& workArea,
                                   bool positionStored, int storedX, int storedY);

} // namespace Kit
