#include "tavro/detail/RandomRange.h"

#include <random>

namespace Kit::detail {

namespace {
std::mt19937& Generator()
{
    static std::mt19937 generator(4357u);
    return generator;
}

int32_t RandomIntStandIn(int32_t low, int32_t high)
{
    const uint32_t next = Generator()() & 0x7FFFFFFFu;
    const uint32_t span = uint32_t(high) - uint32_t(low) + 1u;
    return int32_t(uint32_t(low) + (span == 0 ? next : next % span));
}
} // namespace

void SeedRandomStandIn(uint32_t seed)
{
    Generator().seed(seed == 0 ? 4357u : seed);
}

int32_t RandomInRange(int32_t a, int32_t b)
{
    return a <= b ? RandomIntStandIn(a, b) : RandomIntStandIn(b, a);
}

} // namespace Kit::detail
