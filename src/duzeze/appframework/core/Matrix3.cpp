/*
 * Holds the arithmetic for 3x3 float matrices that move, turn and scale 2-D points. Translate,
 * Rotate and Scale start from an identity matrix, fill in the few cells they need and multiply it
 * in front of the current contents through Multiply. Multiply builds a separate result, so a
 * matrix can be both operand and destination.
 */
#include "duzeze/appframework/core/Matrix3.h"

#include <cmath>

namespace Kit {

Matrix3::Matrix3()
{
    LoadIdentity();
}

Matrix3::Matrix3(bool loadIdentity)
{
    if (loadIdentity) LoadIdentity();
}

void Matrix3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

Matrix3 Matrix3::Multiply(const Matrix3& other) const
{
    Matrix3 result(false);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m[r][k] * other.m[k][c];
            result.m[r][c] = sum;
        }
    return result;
}

std::pair<float, float> Matrix3::TransformPoint(float x, float y) const
{
    return {m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
}

void Matrix3::TransformVector(const float in[3], float out[3]) const
{
    // The product is collected here first, so in and out may be the same array; writing straight
    // to out would change inputs that later rows still read.
    float result[3];
    for (int r = 0; r < 3; ++r)
        result[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
    for (int r = 0; r < 3; ++r)
        out[r] = result[r];
}

void Matrix3::Translate(float tx, float ty)
{
    Matrix3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    *this = t.Multiply(*this);
}

void Matrix3::Rotate(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    Matrix3 r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    *this = r.Multiply(*this);
}

void Matrix3::Scale(float sx, float sy)
{
    Matrix3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    *this = s.Multiply(*this);
}

bool Matrix3::operator==(const Matrix3& other) const
{
    // Cells are compared exactly, so a NaN makes a matrix unequal even to itself.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != other.m[r][c]) return false;
    return true;
}

} // namespace Kit
