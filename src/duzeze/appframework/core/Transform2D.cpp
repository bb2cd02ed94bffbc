/*
 * Gathers translations and a rotation or a scale, and turns them into a Matrix3 when GetMatrix is
 * called. While the steps fit the separate fields, changes are stored there with mDirty set, and
 * RebuildMatrix does the work later. A combination that does not fit goes through MakeFullMatrix,
 * after which rotations and scales multiply straight into mMatrix until Reset.
 */
#include "duzeze/appframework/core/Transform2D.h"

namespace Kit {

Transform2D::Transform2D()
{
    Reset();
}

void Transform2D::Reset()
{
    mTransX1 = mTransY1 = mTransX2 = mTransY2 = 0.0f;
    mScaleX = mScaleY = 1.0f;
    mRot = 0.0f;
    mDirty = true;
    mFullMatrix = false;
    mHasRotation = false;
    mHasScale = false;
}

void Transform2D::RotateRad(float angle)
{
    if (mFullMatrix) {
        mMatrix.Rotate(angle);
        return;
    }
    if (mHasScale) {
        MakeFullMatrix();
        mMatrix.Rotate(angle);
        return;
    }
    mDirty = true;
    mHasRotation = true;
    mRot += angle;
}

void Transform2D::RotateDeg(float angle)
{
    RotateRad(float(double(angle * 3.14159274f) / 180.0));
}

void Transform2D::Scale(float sx, float sy)
{
    // A negative sx stays simple just when the product is exactly -1: from scale 1, sx = -1 passes
    // but sx = -2 needs the full matrix.
    bool simple = !mFullMatrix && !mHasRotation && mTransX1 == 0.0f && mTransY1 == 0.0f &&
                  (sx >= 0.0f || mScaleX * sx == -1.0f) && sy >= 0.0f;
    if (simple) {
        mDirty = true;
        mHasScale = true;
        mScaleX *= sx;
        mScaleY *= sy;
        return;
    }
    MakeFullMatrix();
    mMatrix.Scale(sx, sy);
}

void Transform2D::MakeFullMatrix()
{
    if (mFullMatrix) return;
    mFullMatrix = true;
    RebuildMatrix();
}

void Transform2D::RebuildMatrix()
{
    if (!mDirty) return;
    mDirty = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mTransX1;
    mMatrix.m[1][2] = mTransY1;
    mMatrix.m[2][2] = 1.0f;
    if (mHasScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHasRotation) {
        mMatrix.Rotate(mRot);
    }
    if (mTransX2 != 0.0f || mTransY2 != 0.0f) mMatrix.Translate(mTransX2, mTransY2);
}

const Matrix3& Transform2D::GetMatrix()
{
    RebuildMatrix();
    return mMatrix;
}

void Transform2D::SetFirstTranslation(float x, float y)
{
    mTransX1 = x;
    mTransY1 = y;
    // Once the full matrix is in use, a rebuild would start from identity and drop the steps
    // already multiplied in.
    if (!mFullMatrix) mDirty = true;
}

void Transform2D::SetSecondTranslation(float x, float y)
{
    mTransX2 = x;
    mTransY2 = y;
    if (!mFullMatrix) mDirty = true;
}

} // namespace Kit
