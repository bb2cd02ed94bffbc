#include "tavro/detail/RandomRange.h"

#include "duzeze/appframework/core/Random.h"

namespace Kit::detail {

int32_t RandomInRange(int32_t a, int32_t b)
{
    // Level files may give a range the wrong way round; a plain draw would then divide by zero
    // (maximum one below the minimum) or leave the range.
    return a <= b ? ::RandomInt(a, b) : ::RandomInt(b, a);
}

} // namespace Kit::detail
