// An integer point.
#pragma once

#include <cstdint>

namespace Kit {

class Point
{
public:
    int32_t mX = 0;
    int32_t mY = 0;

    constexpr Point() = default;
    constexpr Point(int32_t x, int32_t y) : mX(x), mY(y) {}

    // Each axis is summed in int32_t, so callers must keep the sums within that range; (3, 4) plus
    // (-1, 2) gives (2, 6).
    constexpr Point Add(const Point& other) const { return Point(mX + other.mX, mY + other.mY); }
    constexpr Point operator+(const Point& other) const { return Add(other); }
    constexpr bool operator==(const Point&) const = default;
};

} // namespace Kit
