// Random draws of the library's timers, from a range whose ends may come in either order.
#pragma once

#include <cstdint>

namespace Kit::detail {

// A random integer from the smaller to the larger of the two ends, both included.
int32_t RandomInRange(int32_t a, int32_t b);

// Stand-in for the program-wide generator until the application runtime provides it.
void SeedRandomStandIn(uint32_t seed);

} // namespace Kit::detail
