// A rectangle in doubles: x, y, width, height.
#pragma once

#include <algorithm>

namespace Kit {

class DRect
{
public:
    double mX = 0.0;
    double mY = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;

    constexpr DRect() = default;
    constexpr DRect(double x, double y, double width, double height)
        : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    // The overlap; a negative overlap gives all zeros, a zero-sized one keeps its position.
    constexpr DRect Intersection(const DRect& other) const
    {
        double left = std::max(mX, other.mX);
        double top = std::max(mY, other.mY);
        double width = std::min(mX + mWidth, other.mX + other.mWidth) - left;
        double height = std::min(mY + mHeight, other.mY + other.mHeight) - top;
        if (width < 0.0 || height < 0.0) return DRect();
        return DRect(left, top, width, height);
    }

    constexpr bool operator==(const DRect&) const = default;
};

} // namespace Kit
