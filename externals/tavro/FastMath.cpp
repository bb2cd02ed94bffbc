/*
 * Approximates roots, arc sine and sine with integer arithmetic on the bits of a float and short
 * polynomials. FastAsin builds on FastSqrtNewton; the others stand alone.
 */
#include "tavro/FastMath.h"

#include "tavro/detail/FloatBits.h"

#include <cmath>

float FastSqrt(float x)
{
    using namespace Kit::detail;
    // Halve the exponent relative to 1.0 (0x3F800000), keeping the sign of the difference.
    const uint32_t one = 0x3F800000u;
    // For 4.0, 0x40800000 less one is 0x01000000, halved 0x00800000, and adding one back gives
    // 0x40000000, which is 2.0.
    return FromBits(ShiftRightSigned(Bits(x) - one) + one);
}

float FastSqrtNewton(float x)
{
    using namespace Kit::detail;
    const float y = FromBits(0x5f3759dfu - ShiftRightSigned(Bits(x)));
    // x times the refined 1/sqrt(x) is sqrt(x); for 0 the product is 0.
    return x * y * (1.5f - 0.5f * x * y * y);
}

float FastAsin(float x)
{
    constexpr float halfPi = 1.5707963267948966f;
    auto poly = [](float a) { return ((-0.0187293f * a + 0.0742610f) * a - 0.2121144f) * a + 1.5707288f; };
    if (x < 0.0f) {
        if (x <= -1.0f) return -halfPi;
        const float a = -x;
        // The root times poly approximates acos(a), and asin(-a) is acos(a) - pi/2.
        return FastSqrtNewton(1.0f - a) * poly(a) - halfPi;
    }
    if (x >= 1.0f) return halfPi;
    return halfPi - FastSqrtNewton(1.0f - x) * poly(x);
}

float FastSin(float x)
{
    constexpr float pi = 3.14159265358979f;
    constexpr float twoPi = 6.28318530717959f;
    if (std::isinf(x)) return 0.0f;
    // Beyond 2^24 adding 2 pi no longer moves a float: bring the angle near the range first.
    if (std::fabs(x) > 16777216.0f) x = std::fmod(x, twoPi);
    while (x < -pi)
        x += twoPi;
    while (x > pi)
        x -= twoPi;
    if (x < 0.0f) return 1.2732395f * x + 0.40528473f * x * x;
    // The parabola meets the sine at 0, pi/2 and pi; at pi/2 it gives 2 - 1 = 1.
    return 1.2732395f * x - 0.40528473f * x * x;
}

float InvSqrt(float x)
{
    using namespace Kit::detail;
    const float y = FromBits(0x5f3759dfu - ShiftRightSigned(Bits(x)));
    return y * (1.5f - 0.5f * x * y * y);
}
