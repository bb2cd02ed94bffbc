// One horizontal run of pixels: row y, columns x .. x + width - 1.
#pragma once

#include <cstdint>

namespace Kit {

struct Span
{
    int32_t y;
    int32_t x;
    int32_t width;
};

} // namespace Kit
