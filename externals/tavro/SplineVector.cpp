/*
 * Builds quarter-turned segment vectors and reads their direction as an angle, using fast
 * approximations for the inverse root and the arcsine.
 */
#include "tavro/SplineVector.h"

#include "tavro/FastMath.h"

SplineVector::SplineVector(float p, float q) : x(q), y(-p) {}

SplineVector SplineVector::FromPoints(FPoint a, FPoint b)
{
    SplineVector v;
    v.x = b.y - a.y;
    v.y = a.x - b.x;
    const float squared = v.x * v.x + v.y * v.y;
    v.inverseLength = InvSqrt(squared);
    v.length = squared * v.inverseLength;
    return v;
}

SplineVector SplineVector::GetReversed() const
{
    SplineVector v;
    v.x = -x;
    v.y = -y;
    return v;
}

void SplineVector::Normalize()
{
    x *= inverseLength;
    y *= inverseLength;
}

float SplineVector::GetAngle()
{
    if (!angleValid) {
        constexpr float pi = 3.14159265358979f;
        const float a = FastAsin(x * inverseLength);
        // The arcsine covers only the upper half, so y >= 0 is mirrored: (1, 0) gives pi - pi/2 =
        // pi/2.
        angle = y < 0.0f ? a : pi - a;
        angleValid = true;
    }
    return angle;
}
