// The draw mode passed with every fill, line and blit.
#pragma once

#include <cstdint>

namespace Kit {

using DrawMode = int32_t;

inline constexpr DrawMode DRAWMODE_NORMAL = 0;   // alpha blending
inline constexpr DrawMode DRAWMODE_ADDITIVE = 1; // channels added and saturated

} // namespace Kit
