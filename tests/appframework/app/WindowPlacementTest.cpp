#include "duzeze/appframework/app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowMessages, WindowedWindowIsPlacedInsideTheWorkArea)
{
    // A 1280 x 1024 desktop with a 30-pixel panel at the top; the window is 1030 x 797 outside.
    const Kit::DesktopRect work{0, 30, 1280, 994};
    struct Case
    {
        const char* what;
        bool stored;
        int x, y;
        int expectX, expectY;
    };
    const Case cases[] = {
        {"far off to the top left", true, -500, -500, 4, 34},
        {"inside stays", true, 100, 100, 100, 100},
        {"off to the bottom right", true, 900, 900, 1280 - 4 - 1030, 1024 - 4 - 797},
        // Ending exactly 4 pixels inside counts as reaching the edge (the same place again).
        {"touching the 4-pixel margin", true, 1280 - 4 - 1030, 100, 1280 - 4 - 1030, 100},
        {"one pixel short of the margin", true, 1280 - 5 - 1030, 100, 1280 - 5 - 1030, 100},
        // (1280 - 1030) / 2 = 125; (994 - 797) * 0.382 = 75.254, kept 75, plus the panel.
        {"no stored position", false, -1, -1, 125, 105},
    };
    for (const Case& c : cases) {
        const Kit::WindowPosition p = Kit::PlaceWindowedWindow(1030, 797, work, c.stored, c.x, c.y);
        EXPECT_EQ(p.x, c.expectX) << c.what;
        EXPECT_EQ(p.y, c.expectY) << c.what;
    }
    // A window larger than the work area: the right and bottom rule comes last and wins.
    const Kit::WindowPosition big = Kit::PlaceWindowedWindow(1400, 1100, work, true, 0, 0);
    EXPECT_EQ(big.x, 1280 - 4 - 1400);
    EXPECT_EQ(big.y, 1024 - 4 - 1100);
}

} // namespace
