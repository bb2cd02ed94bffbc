// The program-wide random numbers: one MT19937 generator, seeded from the tick count at start-up.
#pragma once

#include <cstdint>

// Re-seeds the program-wide generator (it starts seeded with 4357).
void SeedRandom(uint32_t seed);
// The next value of the program-wide generator, 0 .. 2147483647.
uint32_t RandomNext();
// An integer in [low, high], both ends included; high must not be below low. Small modulo bias.
int32_t RandomInt(int32_t low, int32_t high);
// A float in [low, high): never high itself, also where float rounding would reach it.
float RandomFloat(float low, float high);

namespace detail {
// The arithmetic of RandomInt and RandomFloat on one draw of the generator.
int32_t RandomIntFromDraw(int32_t low, int32_t high, uint32_t draw);
float RandomFloatFromDraw(float low, float high, uint32_t draw);
} // namespace detail
