// Reading, writing and converting surface pixels of 8, 16, 24 or 32 bits described by channel masks.
#pragma once

#include <cstdint>
#include <cstring>

namespace plat {

// Turns pixels of one to four bytes into 32-bit values and back, and widens their colour channels
// to ARGB. The constructor derives a shift and a bit count for each channel from its mask, and
// ToArgb relies on them; Read and Write need only the byte count. Nothing changes after
// construction, so one layout can serve a whole frame. Row pointers are not checked against any
// length, so callers must keep x inside the row.
class PixelLayout
{
public:
    PixelLayout(int bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
        : mBytes(bitsPerPixel / 8), mMasks{redMask, greenMask, blueMask}
    {
        for (int c = 0; c < 3; ++c) {
            uint32_t m = mMasks[c];
            int shift = 0;
            // The test for zero ends the loop on an empty mask. A green mask of 0x07E0 gives shift
            // 5 here and 6 bits below.
            while (m && !(m & 1u)) {
                m >>= 1;
                ++shift;
            }
            int bits = 0;
            while (m & 1u) {
                m >>= 1;
                ++bits;
            }
            mShift[c] = shift;
            mBits[c] = bits;
        }
    }

    int BytesPerPixel() const { return mBytes; }
    uint32_t ColorMask() const { return mMasks[0] | mMasks[1] | mMasks[2]; }

    uint32_t Read(const uint8_t* row, int x) const
    {
        const uint8_t* p = row + size_t(x) * size_t(mBytes);
        switch (mBytes) {
        case 1:
            return p[0];
        case 2: {
            uint16_t v;
            // Copied bytewise because a row pointer need not be aligned for a 16-bit load.
            std::memcpy(&v, p, 2);
            return v;
        }
        case 3:
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
            return 0;
        }
    }

    void Write(uint8_t* row, int x, uint32_t value) const
    {
        uint8_t* p = row + size_t(x) * size_t(mBytes);
        switch (mBytes) {
        case 1:
            p[0] = uint8_t(value);
            break;
        case 2: {
            const uint16_t v = uint16_t(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 3:
            p[0] = uint8_t(value);
            p[1] = uint8_t(value >> 8);
            p[2] = uint8_t(value >> 16);
            break;
        case 4:
            std::memcpy(p, &value, 4);
            break;
        default:
            break;
        }
    }

    // An opaque ARGB word of a pixel: each channel's bits widened to 8 by repeating them.
    uint32_t ToArgb(uint32_t pixel) const
    {
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            uint32_t v = 0;
            // A channel without bits stays 0; the loop below would never end for it, as `have`
            // would not grow.
            if (mBits[c] > 0) {
                const uint32_t field = (pixel & mMasks[c]) >> mShift[c];
                int have = 0;
                while (have < 8) {
                    v = (v << mBits[c]) | field;
                    have += mBits[c];
                }
                // Drops the surplus low bits. A 5-bit field of 0x10 repeated twice is 0x210 in 10
                // bits, and shifted right by 2 gives 0x84; 0x1F gives 0xFF.
                v >>= (have - 8);
            }
            out |= (v & 0xFFu) << (16 - 8 * c);
        }
        return out;
    }

private:
    int mBytes;
    uint32_t mMasks[3];
    int mShift[3] = {0, 0, 0};
    int mBits[3] = {0, 0, 0};
};

} // namespace plat
