// A 3x3 float matrix for 2-D affine drawing; points are column vectors (x, y, 1).
#pragma once

#include <utility>

namespace Kit {

class Matrix3
{
public:
    // m[row][column]
    float m[3][3];

    // The identity.
    Matrix3();
    // The identity when loadIdentity is true; otherwise the contents are left for the caller.
    explicit Matrix3(bool loadIdentity);

    void LoadIdentity();
    // this * other.
    Matrix3 Multiply(const Matrix3& other) const;
    Matrix3 operator*(const Matrix3& other) const { return Multiply(other); }
    // (m00 x + m01 y + m02, m10 x + m11 y + m12); the third row is not used.
    std::pair<float, float> TransformPoint(float x, float y) const;
    // The full product with a 3-component vector (in and out).
    void TransformVector(const float in[3], float out[3]) const;

    // Each pre-multiplies (this = op * this), so the latest operation applies last to a point.
    void Translate(float tx, float ty);
    // Rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1).
    void Rotate(float angle);
    void Scale(float sx, float sy);

    bool operator==(const Matrix3& other) const;
};

} // namespace Kit
