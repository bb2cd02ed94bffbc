// The pixel layout of the display: depth, and mask, bit width and lowest bit of red, green and blue.
#pragma once

#include <cstdint>

namespace Kit {

class NativeDisplay
{
public:
    int32_t mBitsPerPixel = 32;
    uint32_t mRedMask = 0x00FF0000;
    uint32_t mGreenMask = 0x0000FF00;
    uint32_t mBlueMask = 0x000000FF;
    int32_t mRedBits = 8;
    int32_t mGreenBits = 8;
    int32_t mBlueBits = 8;
    int32_t mRedShift = 16;
    int32_t mGreenShift = 8;
    int32_t mBlueShift = 0;

    // 8 bits per channel at 16, 8 and 0 (the default).
    static constexpr NativeDisplay Rgb888() { return NativeDisplay(); }
    // 5-6-5 in the low 16 bits.
    static constexpr NativeDisplay Rgb565()
    {
        NativeDisplay d;
        d.mBitsPerPixel = 16;
        d.mRedMask = 0xF800;
        d.mGreenMask = 0x07E0;
        d.mBlueMask = 0x001F;
        d.mRedBits = 5;
        d.mGreenBits = 6;
        d.mBlueBits = 5;
        d.mRedShift = 11;
        d.mGreenShift = 5;
        d.mBlueShift = 0;
        return d;
    }
};

} // namespace Kit
