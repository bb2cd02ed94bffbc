#include "tavro/FastMath.h"
#include "tavro/Spline.h"
#include "tavro/SplineVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Knots along a line, (10 i, 0), fitted with end tangents of angle 0 and length 10.
void BuildStraight(Spline& s, int knots, int samples)
{
    s.Init(knots, knots, samples);
    for (int i = 0; i < knots; ++i)
        s.SetKnot(i, 10.0f * i, 0.0f);
    s.Build(knots, 0.0, 0.0, 10.0, 10.0);
}

std::vector<double> Parameters(const Spline& s)
{
    std::vector<double> out;
    for (int i = 0; i < s.GetSampleCount(); ++i)
        out.push_back(s.GetSampleParameter(i));
    return out;
}

TEST(Spline, ThreeCollinearKnotsGiveAStraightLine)
{
    Spline s;
    BuildStraight(s, 3, 450);
    ASSERT_TRUE(s.IsBuilt());
    for (double t : {0.5, 1.0, 1.7, 2.0, 2.5, 3.0, 3.5}) {
        const FPoint p = s.Evaluate(t);
        EXPECT_NEAR(10.0 * (t - 1.0), p.x, 1e-4) << t;
        EXPECT_NEAR(0.0, p.y, 1e-6) << t;
    }
    // The speed is 10 everywhere; the step in t is 6 / FastSqrtNewton(100).
    s.SampleByLength(6.0);
    const double dt = 6.0 / FastSqrtNewton(100.0f);
    EXPECT_NEAR(0.6009, dt, 1e-4);
    const std::vector<double> expected = {3.0, 3.0 - dt, 3.0 - 2 * dt, 3.0 - 3 * dt, 1.0};
    const std::vector<double> got = Parameters(s);
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(expected[i], got[i], 1e-9) << i;
    EXPECT_NEAR(2.399, got[1], 1e-3);
    EXPECT_NEAR(1.197, got[3], 1e-3);
    EXPECT_NEAR(20.0f, s.GetSamplePoint(0).x, 1e-4f);
    EXPECT_NEAR(0.0f, s.GetSamplePoint(4).x, 1e-4f);
}

TEST(Spline, CurveThroughTheKnotsWithTheGivenEndTangents)
{
    // A bent road: the fit passes through every knot, and its end derivatives are the tangents.
    const FPoint knots[] = {{100, 600}, {300, 200}, {700, 500}, {900, 150}};
    Spline s;
    s.Init(4, 4, 450);
    for (int i = 0; i < 4; ++i)
        s.SetKnot(i, knots[i].x, knots[i].y);
    const double a = 0.7, b = -1.1, c = 300.0, d = 250.0;
    s.Build(4, a, b, c, d);
    ASSERT_TRUE(s.IsBuilt());
    for (int i = 0; i < 4; ++i) {
        const FPoint p = s.Evaluate(i + 1.0);
        EXPECT_NEAR(knots[i].x, p.x, 1e-3) << i;
        EXPECT_NEAR(knots[i].y, p.y, 1e-3) << i;
    }
    // Central differences at the ends: the end segments' cubics continue beyond the knots.
    const double h = 1e-3;
    auto slope = [&](double t) {
        const FPoint p0 = s.Evaluate(t - h), p1 = s.Evaluate(t + h);
        return std::pair<double, double>((double(p1.x) - p0.x) / (2 * h), (double(p1.y) - p0.y) / (2 * h));
    };
    // Derivatives from float points: a loose but meaningful tolerance.
    EXPECT_NEAR(std::cos(a) * c, slope(1.0).first, 0.5);
    EXPECT_NEAR(std::sin(a) * c, slope(1.0).second, 0.5);
    EXPECT_NEAR(std::cos(b) * d, slope(4.0).first, 0.5);
    EXPECT_NEAR(std::sin(b) * d, slope(4.0).second, 0.5);
}

TEST(Spline, CoincidentFirstKnotsLeaveItUnbuilt)
{
    Spline s;
    BuildStraight(s, 3, 450);
    s.SampleByLength(6.0);
    ASSERT_EQ(5, s.GetSampleCount());

    // Refit with knot 1 on knot 0: no fit, and the old samples go too.
    s.SetKnot(1, 0.0f, 0.0f);
    s.Build(3, 0.0, 0.0, 10.0, 10.0);
    EXPECT_FALSE(s.IsBuilt());
    EXPECT_EQ(0, s.GetSampleCount());
    s.SampleByLength(6.0);
    EXPECT_EQ(0, s.GetSampleCount());
    EXPECT_EQ(FPoint(0, 0), s.GetSamplePoint(0));

    Spline fresh;
    fresh.Init(2, 2, 10);
    fresh.SetKnot(0, 5, 5);
    fresh.SetKnot(1, 5, 5);
    fresh.Build(2, 0.0, 0.0, 1.0, 1.0);
    EXPECT_FALSE(fresh.IsBuilt());
    fresh.SampleByLength(6.0);
    EXPECT_EQ(0, fresh.GetSampleCount());
}

TEST(Spline, FiftyKnotsSampleFromTheLastBackToTheFirst)
{
    Spline s;
    BuildStraight(s, 50, 1000);
    ASSERT_TRUE(s.IsBuilt());
    EXPECT_EQ(50, s.GetKnotCount());
    s.SampleByLength(6.0);
    const std::vector<double> t = Parameters(s);
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(50.0, t.front());
    EXPECT_EQ(1.0, t.back());
    const double dt = 6.0 / FastSqrtNewton(100.0f);
    for (size_t i = 1; i + 1 < t.size(); ++i)
        EXPECT_NEAR(dt, t[i - 1] - t[i], 1e-6) << i;
    EXPECT_GT(t[t.size() - 2], 1.0);
    EXPECT_LE(t[t.size() - 2] - 1.0, dt);
    EXPECT_EQ(int(std::ceil(49.0 / dt)) + 1, s.GetSampleCount());
}

TEST(Spline, SampleCapacityCutsTheSamplingWithoutClosingSample)
{
    Spline s;
    BuildStraight(s, 20, 3);
    s.SampleByLength(6.0);
    EXPECT_EQ(3, s.GetSampleCount());
    EXPECT_EQ(20.0, s.GetSampleParameter(0));
    EXPECT_GT(s.GetSampleParameter(2), 1.0);
    EXPECT_EQ(FPoint(0, 0), s.GetSamplePoint(3));
    EXPECT_EQ(FPoint(0, 0), s.GetSamplePoint(-1));
}

TEST(Spline, BuildRefusesKnotCountsOutsideTheTables)
{
    struct Case
    {
        int knots;
    };
    // Init(4, 4, ...) sizes indices 0..4; 1 knot is no curve and 5 is more than was sized for fits.
    for (int knots : {1, 0, -3, 5, 60}) {
        Spline s;
        s.Init(4, 4, 50);
        for (int i = 0; i < 5; ++i)
            s.SetKnot(i, 10.0f * i, 0.0f);
        s.Build(knots, 0.0, 0.0, 10.0, 10.0);
        EXPECT_FALSE(s.IsBuilt()) << knots;
        EXPECT_EQ(40, s.GetKnotCount()) << knots;
    }
    // Before Init nothing is fitted either; knots outside the tables are ignored.
    Spline s;
    s.SetKnot(0, 1, 1);
    s.Build(2, 0, 0, 1, 1);
    EXPECT_FALSE(s.IsBuilt());
    s.Init(2, 2, 10);
    s.SetKnot(-1, 9, 9);
    s.SetKnot(3, 9, 9);
    s.SetKnot(0, 0, 0);
    s.SetKnot(1, 10, 0);
    s.Build(2, 0, 0, 10, 10);
    EXPECT_TRUE(s.IsBuilt());
}

TEST(SplineVector, AnglesRunClockwiseFromUp)
{
    struct Case
    {
        float x, y;
        double angle, tolerance;
    };
    // Straight up and down go through FastAsin(0), about 0.00273 off.
    const Case cases[] = {
        {1, 0, kPi / 2, 1e-6},
        {-1, 0, 3 * kPi / 2, 1e-6},
        {0, 1, kPi, 0.003},
        {0, -1, 0.0, 0.003},
    };
    for (const Case& c : cases) {
        SplineVector v;
        v.x = c.x;
        v.y = c.y;
        EXPECT_NEAR(c.angle, v.GetAngle(), c.tolerance) << c.x << "," << c.y;
    }
}

TEST(SplineVector, FromPointsTurnsTheSegment)
{
    SplineVector v = SplineVector::FromPoints(FPoint(0, 0), FPoint(3, 4));
    EXPECT_EQ(4.0f, v.x);
    EXPECT_EQ(-3.0f, v.y);
    EXPECT_NEAR(4.992f, v.length, 1e-3f); // 25 * InvSqrt(25)
    EXPECT_NEAR(0.19969f, v.inverseLength, 1e-5f); // 0.3 % below 1/5
    // Its angle's cosine and sine are the direction of the segment.
    const float a = v.GetAngle();
    EXPECT_NEAR(0.6, std::cos(a), 2e-3);
    EXPECT_NEAR(0.8, std::sin(a), 2e-3);

    const SplineVector r = v.GetReversed();
    EXPECT_EQ(-4.0f, r.x);
    EXPECT_EQ(3.0f, r.y);
    EXPECT_EQ(1.0f, r.length);
    v.Normalize();
    EXPECT_NEAR(0.8f, v.x, 2e-3f);
    EXPECT_NEAR(-0.6f, v.y, 2e-3f);

    const SplineVector q(2.0f, 5.0f); // (q, -p)
    EXPECT_EQ(5.0f, q.x);
    EXPECT_EQ(-2.0f, q.y);
}

} // namespace
