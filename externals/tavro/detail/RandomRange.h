// Random draws of the library's timers, from a range whose ends may come in either order.
#pragma once

#include <cstdint>

namespace Kit::detail {

// RandomInt from the smaller to the larger of the two ends, both included.
int32_t RandomInRange(int32_t a, int32_t b);

} // namespace Kit::detail
