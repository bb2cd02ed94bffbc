// A point of two floats (road geometry, splines, effects) and the point functions beside it.
#pragma once

struct FPoint
{
    float x = 0.0f;
    float y = 0.0f;

    FPoint() = default;
    FPoint(float x, float y) : x(x), y(y) {}

    static FPoint Add(FPoint a, FPoint b) { return FPoint(a.x + b.x, a.y + b.y); }
    // Scales the point to unit length with the fast inverse square root; (0, 0) stays as it is.
    void Normalize();
    // The unit vector of p (a zero point stays zero).
    static FPoint Normalize(FPoint p)
    {
        p.Normalize();
        return p;
    }

    FPoint operator+(FPoint o) const { return FPoint(x + o.x, y + o.y); }
    FPoint operator-(FPoint o) const { return FPoint(x - o.x, y - o.y); }
    FPoint operator*(float k) const { return FPoint(x * k, y * k); }
    bool operator==(const FPoint&) const = default;
};

// The exact distance (single precision).
float PointDistance(FPoint a, FPoint b);
// The distance through FastSqrt.
float PointDistanceFast(FPoint a, FPoint b);
// p turned by the angle whose cosine and sine are given.
FPoint RotatePoint(FPoint p, float cos, float sin);
// Only the x of RotatePoint.
float RotatePointX(FPoint p, float cos, float sin);
