// The MT19937 Mersenne Twister generator behind all of the program's random numbers.
#pragma once

#include <cstdint>

class MersenneTwister
{
public:
    // Seeded with 4357.
    MersenneTwister();
    // A seed of 0 is taken as 4357.
    void Seed(uint32_t seed);
    // The next output of the standard MT19937 sequence with its top bit cleared: 0 .. 2147483647.
    uint32_t Next();

private:
    static constexpr int kSize = 624;
    uint32_t mState[kSize];
    int32_t mIndex;
};
