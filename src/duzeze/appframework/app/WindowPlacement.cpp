// The placement rules of the windowed main window.
#include "duzeze/appframework/app/WindowPlacement.h"

namespace Kit {

WindowPosition PlaceWindowedWindow(int outerWidth, int outerHeight, const DesktopRect& workArea,
                                   bool positionStored, int storedX, int storedY)
{
    WindowPosition position;
    if (!positionStored) {
        // An 800x600 window in a 1920x1040 work area at (0, 0) lands at (560, 168): half of 1120,
        // and 440 * 0.382 = 168.08 truncated.
        position.x = (workArea.width - outerWidth) / 2 + workArea.x;
        position.y = int((workArea.height - outerHeight) * 0.382) + workArea.y;
        return position;
    }
    constexpr int kInside = 4;
    position.x = storedX;
    position.y = storedY;
    if (position.x < workArea.x + kInside) position.x = workArea.x + kInside;
    if (position.y < workArea.y + kInside) position.y = workArea.y + kInside;
    const int right = workArea.x + workArea.width;
    const int bottom = workArea.y + workArea.height;
    // These checks run after the left and top ones, so they win for a window too large for the
    // area: 1200 wide in 1000 at x 0 gives -204.
    if (position.x + outerWidth >= right - kInside) position.x = right - kInside - outerWidth;
    if (position.y + outerHeight >= bottom - kInside) position.y = bottom - kInside - outerHeight;
    return position;
}

} // namespace Kit
