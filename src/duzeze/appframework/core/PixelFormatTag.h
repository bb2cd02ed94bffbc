// Destination pixel layouts named by their channel widths.
#pragma once

#include <cstdint>

namespace Kit {

using PixelFormatTag = int32_t;

inline constexpr PixelFormatTag PIXELFORMAT_8888 = 0x8888; // 32-bit with alpha
inline constexpr PixelFormatTag PIXELFORMAT_888 = 0x888;   // 32-bit, no alpha channel
inline constexpr PixelFormatTag PIXELFORMAT_565 = 0x565;
inline constexpr PixelFormatTag PIXELFORMAT_555 = 0x555;

} // namespace Kit
