// Bit patterns of floats for the fast approximations, in unsigned arithmetic.
#pragma once

#include <bit>
#include <cstdint>

namespace Kit::detail {

inline uint32_t Bits(float x) { return std::bit_cast<uint32_t>(x); }
inline float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
// Shift right by one, copying the top bit (an arithmetic shift of the pattern read as signed).
inline uint32_t ShiftRightSigned(uint32_t v) { return (v >> 1) | (v & 0x80000000u); }

} // namespace Kit::detail
