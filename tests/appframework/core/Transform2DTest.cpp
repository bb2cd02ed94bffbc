/*
 * Checks Matrix3 and Transform2D, which puts off building its matrix until it is asked for.
 * Matrix3 acts on column vectors and multiplies each new operation from the left, so operations
 * take effect in the order of the calls. Transform2D holds a lone rotation or scale in plain
 * fields and changes to a full matrix when a combination no longer fits them. Expected matrices
 * come from Diag and Rot, with the later operation as the left factor.
 */
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/Transform2D.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Kit;

namespace {

Matrix3 Diag(float a, float b)
{
    Matrix3 m;
    m.m[0][0] = a;
    m.m[1][1] = b;
    return m;
}

// The positive sine is in the top row, so (1, 0) goes to (cos, -sin): a positive angle turns
// counter-clockwise where y points down.
Matrix3 Rot(float angle)
{
    Matrix3 m;
    m.m[0][0] = std::cos(angle);
    m.m[0][1] = std::sin(angle);
    m.m[1][0] = -std::sin(angle);
    m.m[1][1] = std::cos(angle);
    return m;
}

} // namespace

TEST(Matrix3, OperationsPreMultiply)
{
    Matrix3 m;
    m.Scale(2.0f, 3.0f);
    m.Translate(5.0f, 7.0f);
    // Scale first, then translate: (1, 1) -> (2, 3) -> (7, 10).
    auto p = m.TransformPoint(1.0f, 1.0f);
    EXPECT_EQ(p.first, 7.0f);
    EXPECT_EQ(p.second, 10.0f);
    float in[3] = {1.0f, 1.0f, 1.0f}, out[3];
    m.TransformVector(in, out);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 10.0f);
    EXPECT_EQ(out[2], 1.0f);
}

TEST(Matrix3, RotationSign)
{
    Matrix3 m;
    const float a = 0.5f;
    m.Rotate(a);
    auto p = m.TransformPoint(1.0f, 0.0f);
    EXPECT_EQ(p.first, std::cos(a));
    EXPECT_EQ(p.second, -std::sin(a));
}

TEST(Matrix3, MultiplyIsRowTimesColumn)
{
    // All nine cells are set below, so the result does not depend on what this constructor form
    // leaves in them.
    Matrix3 a(false), b(false);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            a.m[r][c] = float(r * 3 + c + 1);
            b.m[r][c] = float((r + 1) * (c + 2));
        }
    Matrix3 p = a.Multiply(b);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The sums are small whole numbers, which a float holds exactly, so they can be
            // compared for equality.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a.m[r][k] * b.m[k][c];
            EXPECT_EQ(p.m[r][c], sum);
        }
}

TEST(Transform2DMatrix, FlipsStaySimpleOnlyForExactlyMinusOne)
{
    Transform2D t;
    t.Scale(-1.0f, 1.0f);
    EXPECT_FALSE(t.mFullMatrix);
    EXPECT_TRUE(t.mHasScale);
    EXPECT_EQ(t.mScaleX, -1.0f);
    EXPECT_EQ(t.mScaleY, 1.0f);
    // A second flip makes the product +1, not -1: full matrix.
    t.Scale(-1.0f, 1.0f);
    EXPECT_TRUE(t.mFullMatrix);

    // Here y is mirrored as well, and in the next case x is mirrored by a factor other than -1.
    // Neither stays simple.
    Transform2D both;
    both.Scale(-1.0f, -1.0f);
    EXPECT_TRUE(both.mFullMatrix);
    Transform2D other;
    other.Scale(-2.0f, 1.0f);
    EXPECT_TRUE(other.mFullMatrix);
}

TEST(Transform2DMatrix, SimpleAndFullCombinations)
{
    // The comparison with mRot is exact, so the rounding must match: the product is a float, the
    // division by 180 a double, and the result a float again.
    const float half = float(double(90.0f * 3.14159274f) / 180.0);
    Transform2D rs;
    rs.RotateDeg(90.0f);
    EXPECT_FALSE(rs.mFullMatrix);
    EXPECT_EQ(rs.mRot, half);
    rs.Scale(2.0f, 2.0f);
    EXPECT_TRUE(rs.mFullMatrix);
    EXPECT_EQ(rs.GetMatrix(), Diag(2.0f, 2.0f).Multiply(Rot(half)));

    const float a = 0.3f;
    Transform2D sr;
    sr.Scale(2.0f, 3.0f);
    EXPECT_FALSE(sr.mFullMatrix);
    sr.RotateRad(a);
    EXPECT_TRUE(sr.mFullMatrix);
    EXPECT_EQ(sr.GetMatrix(), Rot(a).Multiply(Diag(2.0f, 3.0f)));
}

TEST(Transform2DMatrix, FreshIsIdentityAndRebuildIsIdempotent)
{
    Transform2D t;
    EXPECT_EQ(t.GetMatrix(), Matrix3());
    EXPECT_FALSE(t.mDirty);
    // Overwrite the matrix: a rebuild without a change must leave it.
    t.mMatrix.m[0][0] = 42.0f;
    t.RebuildMatrix();
    EXPECT_EQ(t.mMatrix.m[0][0], 42.0f);

    Transform2D s;
    s.Scale(2.0f, 4.0f);
    s.SetSecondTranslation(10.0f, 20.0f);
    // The second translation comes after the scale: (1, 1) -> (2, 4) -> (12, 24).
    auto p = s.GetMatrix().TransformPoint(1.0f, 1.0f);
    EXPECT_EQ(p.first, 12.0f);
    EXPECT_EQ(p.second, 24.0f);
}
