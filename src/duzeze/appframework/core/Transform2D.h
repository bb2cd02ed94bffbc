// A 2-D transform that keeps translation, scale or rotation apart while it can, so drawing code can
// map simple cases onto cheap draws, and falls back to a full matrix when it must.
#pragma once

#include "duzeze/appframework/core/Matrix3.h"

namespace Kit {

class Transform2D
{
public:
    Matrix3 mMatrix;
    bool mDirty = true;
    bool mFullMatrix = false;
    bool mHasRotation = false;
    bool mHasScale = false;
    float mTransX1 = 0.0f;
    float mTransY1 = 0.0f;
    float mTransX2 = 0.0f;
    float mTransY2 = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRot = 0.0f;

    Transform2D();

    void Reset();
    void RotateRad(float angle);
    void RotateDeg(float angle);
    // Stays simple only for a fresh-enough transform and non-negative factors (or a flip of x to
    // exactly -1); everything else goes to the full matrix.
    void Scale(float sx, float sy);
    // Switches to full-matrix mode once, building the matrix from the parts.
    void MakeFullMatrix();
    // Rebuilds the matrix from the parts when they changed.
    void RebuildMatrix();
    const Matrix3& GetMatrix();

    // Setters for the two translations (only Reset touches them otherwise).
    void SetFirstTranslation(float x, float y);
    void SetSecondTranslation(float x, float y);
};

} // namespace Kit
