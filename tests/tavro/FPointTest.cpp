/*
 * Checks the float point's addition, normalizing, distances and quarter-turn rotation, with wide
 * tolerances where an approximate root is behind the result.
 */
#include "tavro/FPoint.h"

#include <gtest/gtest.h>

namespace {

TEST(FPoint, AddAndNormalize)
{
    const FPoint sum = FPoint::Add(FPoint(1.5f, -2.0f), FPoint(0.25f, 4.0f));
    EXPECT_EQ(FPoint(1.75f, 2.0f), sum);

    FPoint zero(0.0f, 0.0f);
    zero.Normalize();
    // A zero vector has no direction, so it must stay exactly zero and not become NaN.
    EXPECT_EQ(FPoint(0.0f, 0.0f), zero);

    // InvSqrt(25) is about 0.19969 (0.3 % low).
    FPoint p(3.0f, 4.0f);
    p.Normalize();
    EXPECT_NEAR(0.6f * 0.99845f, p.x, 1e-4f);
    EXPECT_NEAR(0.8f * 0.99845f, p.y, 1e-4f);
    const FPoint q = FPoint::Normalize(FPoint(0.0f, -7.0f));
    EXPECT_NEAR(0.0f, q.x, 1e-6f);
    EXPECT_NEAR(-1.0f, q.y, 2e-3f);
}

TEST(FPoint, DistancesAndRotation)
{
    EXPECT_FLOAT_EQ(5.0f, PointDistance(FPoint(1, 1), FPoint(4, 5)));
    EXPECT_EQ(4.0f, PointDistanceFast(FPoint(0, 0), FPoint(0, 4))); // FastSqrt(16)
    EXPECT_EQ(1.5f, PointDistanceFast(FPoint(2, 2), FPoint(3, 3))); // FastSqrt(2)
    // The floats act as cosine 0 and sine 1: x' = 134*0 - (-50)*1 = 50 and y' = 134*1 + (-50)*0 =
    // 134.
    EXPECT_FLOAT_EQ(50.0f, RotatePointX(FPoint(134, -50), 0.0f, 1.0f));
    const FPoint r = RotatePoint(FPoint(134, -50), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(50.0f, r.x);
    EXPECT_FLOAT_EQ(134.0f, r.y);
}

} // namespace
