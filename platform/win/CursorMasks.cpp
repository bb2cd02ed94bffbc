// The built-in hand cursors, drawn as text: 'X' black, 'O' white, anything else transparent.
#include "platform/win/CursorMasks.h"

#include <cstring>

namespace plat {

namespace {

// Turns pictures written as strings into one-bit cursor planes. Build reads a picture character by
// character and sets bits in the data and mask planes, and the two accessors at the end each build
// their cursor on first use and hand out the same object afterwards. Column and row in a string
// are the pixel's x and y.
const char* const kPointingHand[] = {
    "",
    "",
    "",
    "           XX",
    "          XOOX",
    "          XOOX",
    "          XOOX",
    "          XOOX",
    "          XOOX",
    "          XOOX",
    "          XOOXXX",
    "          XOOXOOXXX",
    "          XOOXOOXOOXX",
    "      XX  XOOXOOXOOXOX",
    "      XOX XOOOOOOOOXOOX",
    "       XOXXOOOOOOOOOOOX",
    "       XOOXOOOOOOOOOOOX",
    "        XOOOOOOOOOOOOOX",
    "        XOOOOOOOOOOOOOX",
    "         XOOOOOOOOOOOX",
    "         XOOOOOOOOOOOX",
    "          XOOOOOOOOOX",
    "          XOOOOOOOOOX",
    "           XOOOOOOOX",
    "           XXXXXXXXX",
};

const char* const kGrabbingHand[] = {
    "",
    "",
    "      XX  XX  XX  XX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "     XOOXXOOXXOOXXOOX",
    "    XOOOOOOOOOOOOOOOOX",
    " XX XOOOOOOOOOOOOOOOOX",
    " XOXXOOOOOOOOOOOOOOOOX",
    "  XOXOOOOOOOOOOOOOOOOX",
    "  XOOOOOOOOOOOOOOOOOOX",
    "   XOOOOOOOOOOOOOOOOOX",
    "    XOOOOOOOOOOOOOOOX",
    "     XOOOOOOOOOOOOOOX",
    "      XOOOOOOOOOOOOX",
    "       XOOOOOOOOOOX",
    "       XOOOOOOOOOOX",
    "       XXXXXXXXXXXX",
};

// N comes from the array itself, so rows can be added without a count. Rows and columns past 32
// are cut off; short or absent ones stay transparent because both planes start zeroed.
template <size_t N> CursorMask Build(const char* const (&rows)[N], int hotX, int hotY)
{
    CursorMask m;
    m.hotX = hotX;
    m.hotY = hotY;
    for (size_t y = 0; y < N && y < size_t(CursorMask::kSize); ++y) {
        const size_t length = std::strlen(rows[y]);
        for (size_t x = 0; x < length && x < size_t(CursorMask::kSize); ++x) {
            // For the pixel at x 11, y 4 the byte is 4 * 4 + 11 / 8 = 17 and the bit is 0x80 >> 3
            // = 0x10.
            const size_t byte = y * 4 + x / 8;
            const uint8_t bit = uint8_t(0x80u >> (x % 8));
            if (rows[y][x] == 'X') {
                m.data[byte] |= bit;
                m.mask[byte] |= bit;
            } else if (rows[y][x] == 'O') {
                m.mask[byte] |= bit;
            }
        }
    }
    return m;
}

} // namespace

const CursorMask& HandCursorMask()
{
    // The hot spot is the first white pixel below the fingertip's black outline, so it must move
    // with the picture.
    static const CursorMask mask = Build(kPointingHand, 11, 4);
    return mask;
}

const CursorMask& DraggingCursorMask()
{
    static const CursorMask mask = Build(kGrabbingHand, 15, 10);
    return mask;
}

} // namespace plat
