// Little-endian fields inside the byte images of the player files.
#pragma once

#include <cstdint>

namespace Kit::detail {

// Reads and writes 16- and 32-bit integers one byte at a time, lowest first, so neither the
// machine's byte order nor the pointer's alignment matters. Bounds are not checked: the caller
// must provide two or four bytes.
inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void SetU32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline void SetI32(uint8_t* p, int32_t value) { SetU32(p, static_cast<uint32_t>(value)); }

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

inline void SetU16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

} // namespace Kit::detail
