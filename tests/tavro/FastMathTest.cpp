#include "tavro/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(FastMath, FastSqrtHalvesTheExponent)
{
    struct Case
    {
        float x, expected;
    };
    // Exact on even powers of 2; in between the mantissa is halved linearly.
    const Case cases[] = {{1.0f, 1.0f}, {4.0f, 2.0f}, {16.0f, 4.0f}, {2.0f, 1.5f}, {8.0f, 3.0f}, {100.0f, 10.25f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FastSqrt(c.x)) << c.x;
}

TEST(FastMath, NewtonRefinedRootsAndInverseRoots)
{
    // 4: bits 0x40800000, estimate 0x5f3759df - 0x20400000 = 0x3ef759df (about 0.48311);
    // one Newton step gives y (1.5 - 2 y^2).
    EXPECT_NEAR(1.99661f, FastSqrtNewton(4.0f), 1e-5f);
    EXPECT_NEAR(0.49915f, InvSqrt(4.0f), 1e-5f);
    EXPECT_NEAR(0.998307f, FastSqrtNewton(1.0f), 1e-6f);
}

TEST(FastMath, FastAsinEndsAndMiddle)
{
    EXPECT_EQ(kPi / 2, FastAsin(1.0f));
    EXPECT_EQ(-kPi / 2, FastAsin(-1.0f));
    EXPECT_EQ(kPi / 2, FastAsin(3.0f));
    EXPECT_EQ(-kPi / 2, FastAsin(-3.0f));
    // pi/2 - FastSqrtNewton(1) * 1.5707288
    EXPECT_NEAR(0.00273f, FastAsin(0.0f), 2e-5f);
    EXPECT_NEAR(-0.5236f, FastAsin(-0.5f), 2e-3f);
}

TEST(FastMath, FastSinWrapsIntoOnePeriod)
{
    struct Case
    {
        float x, expected, tolerance;
    };
    const Case cases[] = {
        {kPi / 2, 1.0f, 1e-6f},      // 1.2732395 * 1.5707964 - 0.40528473 * 2.4674011
        {3 * kPi, 0.0f, 1e-5f},      // wraps to pi
        {-kPi / 2, -1.0f, 1e-6f},
        {0.0f, 0.0f, 0.0f},
        {kPi / 6, 0.555556f, 1e-5f}, // 4/pi * pi/6 - 4/pi^2 * pi^2/36 = 2/3 - 1/9
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, FastSin(c.x), c.tolerance) << c.x;
}

TEST(FastMath, FastSinEndsForEveryAngle)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(0.0f, FastSin(inf));
    EXPECT_EQ(0.0f, FastSin(-inf));
    for (float x : {1e9f, -1e9f, 3.0e38f, 16777217.0f * 4}) {
        const float s = FastSin(x);
        EXPECT_GE(s, -1.0f) << x;
        EXPECT_LE(s, 1.0f) << x;
    }
}

TEST(FastMath, NegativeAndOddInputsAreDefined)
{
    // The bit arithmetic of these would overflow a signed integer; the results are only
    // required to exist (the sanitizer build checks the arithmetic).
    const float inputs[] = {-0.5f, -1.0f, -0.0f, 0.0f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};
    for (float x : inputs) {
        volatile float a = FastSqrt(x);
        volatile float b = FastSqrtNewton(x);
        volatile float c = InvSqrt(x);
        (void)a, (void)b, (void)c;
    }
    SUCCEED();
}

} // namespace
