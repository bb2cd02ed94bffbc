// A float vector of the road geometry: a segment turned a quarter turn, with its length and angle.
#pragma once

#include "tavro/FPoint.h"

class SplineVector
{
public:
    // The vector (q, -p), of length 1.
    SplineVector(float p = 0.0f, float q = 0.0f);
    // The segment a->b turned a quarter turn, (b.y - a.y, a.x - b.x), with its (fast) length.
    static SplineVector FromPoints(FPoint a, FPoint b);
    // (-x, -y), of length 1.
    SplineVector GetReversed() const;
    // Scales x and y by the inverse length (the length fields stay).
    void Normalize();
    // Radians clockwise from straight up: up 0, right pi/2, down pi, left 3 pi/2. For a vector made
    // by FromPoints its cosine and sine are the direction of the segment. Cached.
    float GetAngle();

    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    bool angleValid = false;
    float length = 1.0f;
    float inverseLength = 1.0f;
};
