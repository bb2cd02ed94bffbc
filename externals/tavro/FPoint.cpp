/*
 * Normalises, measures and rotates points; the fast variants trade accuracy for the approximate
 * roots of FastMath.
 */
#include "tavro/FPoint.h"

#include "tavro/FastMath.h"

#include <cmath>

void FPoint::Normalize()
{
    if (x == 0.0f && y == 0.0f) return;
    // For (3, 4) the squared length is 25 and k about 0.2, giving about (0.6, 0.8).
    const float k = InvSqrt(x * x + y * y);
    x *= k;
    y *= k;
}

float PointDistance(FPoint a, FPoint b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

float PointDistanceFast(FPoint a, FPoint b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return FastSqrt(dx * dx + dy * dy);
}

FPoint RotatePoint(FPoint p, float cos, float sin)
{
    return FPoint(p.x * cos - p.y * sin, p.x * sin + p.y * cos);
}

float RotatePointX(FPoint p, float cos, float sin)
{
    return p.x * cos - p.y * sin;
}
