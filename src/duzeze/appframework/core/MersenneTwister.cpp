// MT19937 with the standard constants.
#include "duzeze/appframework/core/MersenneTwister.h"

namespace {
constexpr int kMiddle = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kTwist = 0x9908B0DFu;
} // namespace

MersenneTwister::MersenneTwister()
{
    Seed(4357);
}

void MersenneTwister::Seed(uint32_t seed)
{
    if (seed == 0) seed = 4357;
    mState[0] = seed;
    for (int i = 1; i < kSize; ++i) {
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + uint32_t(i);
    }
    // Marks the whole block as used, so the next call to Next generates fresh words before
    // returning one.
    mIndex = kSize;
}

uint32_t MersenneTwister::Next()
{
    if (mIndex >= kSize) {
        for (int i = 0; i < kSize; ++i) {
            uint32_t y = (mState[i] & kUpperMask) | (mState[(i + 1) % kSize] & kLowerMask);
            // The update is in place: from i = 227 on, (i + 397) % 624 wraps to words already
            // renewed in this pass, so the loop must run upwards.
            mState[i] = mState[(i + kMiddle) % kSize] ^ (y >> 1) ^ ((y & 1u) ? kTwist : 0u);
        }
        mIndex = 0;
    }
    uint32_t y = mState[mIndex++];
    // Tempering works on a copy and leaves mState unchanged.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}
