/*
 * Derives a section's centre, work point and grid cell from its ends; Init also zeroes the kind,
 * so callers set it afterwards.
 */
#include "game/road/RoadSection.h"

#include <cmath>
#include <limits>

namespace Kit {

namespace detail {
namespace {

// The coordinate truncated toward zero, held within 32 bits (a non-finite one gives 0).
int32_t Truncate(float value)
{
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(double(value));
    // Converting an out-of-range value to int32_t is undefined, so the limits are tested before
    // the cast.
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(t);
}

} // namespace
} // namespace detail

void RoadSection::Init(int32_t first, int32_t last, FPoint startPoint, FPoint endPoint, FPoint preEnd)
{
    start = startPoint;
    end = endPoint;
    center = (start + end) * 0.5f;
    workPoint = (start + preEnd) * 0.5f;
    firstSample = first;
    lastSample = last;
    kind = 0;
    selected = false;
    busy = false;
    // Division rounds toward zero: 100.7 gives 6, and -10 gives 0, not -1.
    row = detail::Truncate(center.y) / 16;
    column = detail::Truncate(center.x) / 16;
}

} // namespace Kit
