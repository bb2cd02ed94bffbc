// An integer rectangle: x, y, width, height; the right and bottom edges are exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Kit {

class Rect
{
public:
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t x, int32_t y, int32_t width, int32_t height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    // The overlap; rectangles that only touch give a zero-width (or zero-height) rectangle at the
    // shared edge, disjoint ones give (0, 0, 0, 0).
    constexpr Rect Intersection(const Rect& other) const
    {
        int64_t left = std::max(mX, other.mX);
        int64_t top = std::max(mY, other.mY);
        int64_t right = std::min(int64_t(mX) + mWidth, int64_t(other.mX) + other.mWidth);
        int64_t bottom = std::min(int64_t(mY) + mHeight, int64_t(other.mY) + other.mHeight);
        if (right - left >= 0 && bottom - top >= 0)
            return Rect(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
        return Rect();
    }

    // True when the two overlap; touching edges do not count.
    constexpr bool Intersects(const Rect& other) const
    {
        if (int64_t(other.mX) + other.mWidth <= mX || int64_t(other.mY) + other.mHeight <= mY ||
            other.mX >= int64_t(mX) + mWidth)
            return false;
        return other.mY < int64_t(mY) + mHeight;
    }

    // A plain copy of a rectangle passed by value.
    void InitFromValue(Rect other) { *this = other; }

    constexpr bool operator==(const Rect&) const = default;
};

} // namespace Kit
