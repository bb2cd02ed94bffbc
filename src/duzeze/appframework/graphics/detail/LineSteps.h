// The one-pixel line walker shared by memory images and surfaces, and the fills that stand in for
// horizontal and vertical lines.
#pragma once

#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/graphics/detail/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Kit {
class Color;
class Image;
} // namespace Kit

namespace Kit::detail {

// Fills for horizontal and vertical lines through the image's own FillRect; true when the line was
// one of them.
bool DrawStraightLine(Image& image, double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);

// Which start coordinate's fraction corrects the error term before the first step.
enum class LineCorrection
{
    None,
    X1,
    Y1
};

struct LineStart
{
    LineCorrection xMajor = LineCorrection::Y1; // correction of x-major lines
    LineCorrection yMajor = LineCorrection::X1; // correction of y-major lines
    // X-major lines start their second column at trunc(x1) + 1 rather than trunc(x1 + 1)
    // (the two differ for -1 < x1 < 0).
    bool xMajorTruncThenStep = false;
};

// Steps a line from (x1, y1) to (x2, y2) along its longer axis with an integer error term;
// plot(x, y) is called for every pixel. Both end pixels are drawn; a diagonal step that leaves the
// bounding box of the two end points ends the line.
template <typename Plot>
void StepLine(double x1, double y1, double x2, double y2, const LineStart& start, Plot&& plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    auto outside = [&](int32_t x, int32_t y) { return x < minX || y < minY || x > maxX || y > maxY; };
    auto fraction = [&](LineCorrection c) {
        const double v = c == LineCorrection::X1 ? x1 : y1;
        return v - TruncInt(v);
    };
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int32_t step = 1;
        if (dy < 0) {
            dy = -dy;
            step = -1;
        }
        plot(TruncInt(x1), TruncInt(y1));
        int32_t x = start.xMajorTruncThenStep ? TruncInt(x1) + 1 : TruncInt(x1 + 1.0);
        int32_t y = TruncInt(y1);
        int32_t e = TruncInt(2 * dy - dx);
        const int32_t diag = TruncInt((dy - dx) * 2), straight = TruncInt(2 * dy);
        if (start.xMajor != LineCorrection::None) e = TruncInt(straight * fraction(start.xMajor) + e);
        while (x <= x2) {
            if (e > 0) {
                e += diag;
                y += step;
                if (outside(x, y)) return;
            } else {
                e += straight;
            }
            plot(x, y);
            ++x;
        }
    } else {
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int32_t step = 1;
        if (dx < 0) {
            dx = -dx;
            step = -1;
        }
        plot(TruncInt(x1), TruncInt(y1));
        int32_t y = TruncInt(y1 + 1.0);
        int32_t x = TruncInt(x1);
        int32_t e = TruncInt(2 * dx - dy);
        const int32_t diag = TruncInt((dx - dy) * 2), straight = TruncInt(2 * dx);
        if (start.yMajor != LineCorrection::None) e = TruncInt(straight * fraction(start.yMajor) + e);
        while (y <= y2) {
            if (e > 0) {
                e += diag;
                x += step;
                if (outside(x, y)) return;
            } else {
                e += straight;
            }
            plot(x, y);
            ++y;
        }
    }
}

} // namespace Kit::detail
