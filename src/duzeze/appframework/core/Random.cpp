// The program-wide generator and the range helpers over it.
#include "duzeze/appframework/core/Random.h"

#include "duzeze/appframework/core/MersenneTwister.h"

#include <cmath>

namespace {

MersenneTwister& Generator()
{
    static MersenneTwister generator;
    return generator;
}

} // namespace

namespace detail {

int32_t RandomIntFromDraw(int32_t low, int32_t high, uint32_t draw)
{
    // Unsigned arithmetic: high - low + 1 overflows int32 for wide ranges.
    uint32_t span = uint32_t(high) - uint32_t(low) + 1u;
    uint32_t offset = span == 0 ? draw : draw % span; // span 0: the whole 32-bit range
    return int32_t(uint32_t(low) + offset);
}

float RandomFloatFromDraw(float low, float high, uint32_t draw)
{
    float value = float(double(low) + double(high - low) * double(draw) / 2147483648.0);
    // The largest draws round up to high itself in float; keep the range half-open.
    if (high > low && value >= high) value = std::nextafter(high, low);
    return value;
}

} // namespace detail

void SeedRandom(uint32_t seed)
{
    Generator().Seed(seed);
}

uint32_t RandomNext()
{
    return Generator().Next();
}

int32_t RandomInt(int32_t low, int32_t high)
{
    return detail::RandomIntFromDraw(low, high, RandomNext());
}

float RandomFloat(float low, float high)
{
    return detail::RandomFloatFromDraw(low, high, RandomNext());
}
