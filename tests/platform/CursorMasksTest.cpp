// The built-in hand cursors: size, hot spots on the hand, and an outline around every white pixel.
#include "platform/win/CursorMasks.h"

#include <gtest/gtest.h>

namespace {

bool Bit(const uint8_t* bits, int x, int y)
{
    return bits[y * 4 + x / 8] & (0x80u >> (x % 8));
}

TEST(CursorMasks, HandsHaveTheirHotSpotsOnWhitePixelsInsideABlackOutline)
{
    struct Case
    {
        const char* name;
        const plat::CursorMask& mask;
        int hotX, hotY;
    };
    const Case cases[] = {{"hand", plat::HandCursorMask(), 11, 4},
                          {"dragging", plat::DraggingCursorMask(), 15, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.mask.hotX, c.hotX) << c.name;
        EXPECT_EQ(c.mask.hotY, c.hotY) << c.name;
        // The hot spot is a visible white pixel of the hand.
        EXPECT_TRUE(Bit(c.mask.mask, c.hotX, c.hotY)) << c.name;
        EXPECT_FALSE(Bit(c.mask.data, c.hotX, c.hotY)) << c.name;
        int white = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // No inverted pixels: a data bit only where the mask shows the pixel.
                EXPECT_FALSE(Bit(c.mask.data, x, y) && !Bit(c.mask.mask, x, y)) << c.name << x << "," << y;
                if (!Bit(c.mask.mask, x, y) || Bit(c.mask.data, x, y)) continue;
                ++white;
                // White pixels never touch transparency: the outline is closed.
                for (const auto& [dx, dy] :
                     {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    ASSERT_TRUE(nx >= 0 && nx < 32 && ny >= 0 && ny < 32) << c.name;
                    EXPECT_TRUE(Bit(c.mask.mask, nx, ny)) << c.name << " " << x << "," << y;
                }
            }
        EXPECT_GT(white, 100) << c.name;
    }
}

} // namespace
