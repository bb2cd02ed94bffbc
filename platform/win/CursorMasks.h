// The two built-in hand cursors as 32 x 32 monochrome masks: a pointing hand and an open,
// grabbing hand.
#pragma once

#include <cstdint>

namespace plat {

struct CursorMask
{
    static constexpr int kSize = 32;
    int hotX = 0;
    int hotY = 0;
    // One bit per pixel, rows of four bytes, the leftmost pixel in the highest bit. Where the
    // mask bit is set the pixel shows black (data bit set) or white (data bit clear); elsewhere
    // it is transparent.
    uint8_t data[kSize * kSize / 8] = {};
    uint8_t mask[kSize * kSize / 8] = {};
};

// A pointing hand, the index finger up; hot spot at its tip (11, 4).
const CursorMask& HandCursorMask();
// An open grabbing hand; hot spot (15, 10).
const CursorMask& DraggingCursorMask();

} // namespace plat
