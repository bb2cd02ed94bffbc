// Per-pixel arithmetic shared by the software drawing routines (scalar reference forms).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Kit::detail {

// Truncation toward zero, saturated to the int range (NaN gives 0).
inline int32_t TruncInt(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// A lookup in the 512-entry saturating-add table; sums past its end read its last entry.
inline uint32_t SatAdd(const uint8_t* table, uint32_t index)
{
    return table[index > 511 ? 511 : index];
}

// New alpha of laying weight a over destination alpha dA.
inline uint32_t BlendAlpha(uint32_t dA, uint32_t a)
{
    return ((255 - dA) * a) / 255 + dA;
}

// The normal blend of the fills: source word s over d with weight a, red and blue together.
inline uint32_t BlendFillPixel(uint32_t d, uint32_t s, uint32_t a)
{
    if (a == 0) return d;
    uint32_t na = BlendAlpha(d >> 24, a);
    if (na == 0) return d;
    uint32_t w = (a * 255) / na;
    uint32_t rb = (((d & 0x00FF00FFu) * (256 - w) + (s & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t g = (((d & 0x0000FF00u) * (256 - w) + (s & 0x0000FF00u) * w) >> 8) & 0x0000FF00u;
    return (na << 24) | rb | g;
}

// The same blend with each channel computed alone (anti-aliased lines, coverage spans).
inline uint32_t BlendChannelsPixel(uint32_t d, uint32_t s, uint32_t a)
{
    if (a == 0) return d;
    uint32_t na = BlendAlpha(d >> 24, a);
    if (na == 0) return d;
    uint32_t w = (a * 255) / na;
    uint32_t r = (((d & 0x00FF0000u) * (256 - w) + (s & 0x00FF0000u) * w) >> 8) & 0x00FF0000u;
    uint32_t g = (((d & 0x0000FF00u) * (256 - w) + (s & 0x0000FF00u) * w) >> 8) & 0x0000FF00u;
    uint32_t b = (((d & 0x000000FFu) * (256 - w) + (s & 0x000000FFu) * w) >> 8) & 0x000000FFu;
    return (na << 24) | r | g | b;
}

} // namespace Kit::detail
