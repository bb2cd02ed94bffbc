#include "tavro/FastMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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
    // The bit arithmetic wraps as unsigned numbers do and the shift copies the sign bit, so every
    // input has one answer (the sanitizer build checks that no signed arithmetic overflows).
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto fromBits = [](uint32_t b) { return std::bit_cast<float>(b); };
    struct Case
    {
        float x;
        uint32_t sqrtBits; // FastSqrt: pure bit arithmetic, exact
        float newton;      // FastSqrtNewton
        float inverse;     // InvSqrt
    };
    const Case cases[] = {
        // 0xBF000000 - 0x3F800000 = 0x7F800000; the estimate 0x5f3759df - 0xDF800000 wraps to a NaN.
        {-0.5f, 0x7F400000u, nan, nan},
        // 0xBF800000 - 0x3F800000 = 0x80000000, shifted with its sign 0xC0000000: minus infinity.
        {-1.0f, 0xFF800000u, -inf, inf},
        {-0.0f, 0x5FC00000u, 0.0f, fromBits(0x9F898367u)},
        // 0 - 0x3F800000 wraps; the shift keeps it negative and the sum wraps back to a tiny root.
        {0.0f, 0x1FC00000u, 0.0f, fromBits(0x5F898367u)},
        {inf, 0x5F800000u, -inf, -inf},
        {-inf, 0x1F800000u, -inf, inf},
        {std::numeric_limits<float>::max(), 0x5F7FFFFFu, fromBits(0x5F7F910Fu), fromBits(0x1F7F9110u)},
    };
    const auto expectSame = [](float expected, float actual, float x, const char* what) {
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual)) << what << " " << x << " gave " << actual;
        else if (std::isinf(expected) || expected == 0.0f)
            EXPECT_EQ(expected, actual) << what << " " << x;
        else
            EXPECT_FLOAT_EQ(expected, actual) << what << " " << x;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::bit_cast<uint32_t>(FastSqrt(c.x)), c.sqrtBits) << c.x;
        expectSame(c.newton, FastSqrtNewton(c.x), c.x, "FastSqrtNewton");
        expectSame(c.inverse, InvSqrt(c.x), c.x, "InvSqrt");
    }
}

} // namespace
