// A parametric cubic spline through 2-D knots (x and y fitted separately as clamped splines over
// the parameters 1, 2, 3, ...), sampled at about equal arc-length steps.
#pragma once

#include "tavro/FPoint.h"

#include <vector>

class Spline
{
public:
    Spline();
    virtual ~Spline() = default;

    // Sizes the knot tables for indices 0..xCount and 0..yCount and the samples for sampleCount.
    void Init(int xCount, int yCount, int sampleCount);
    // Stores a knot; an index outside the tables is ignored.
    virtual void SetKnot(int index, float x, float y);
    // Fits the curve through knots 0..knotCount-1 with the end tangents given as angle and length.
    // Does nothing before Init, for fewer than 2 knots or more than Init sized. Coincident first
    // knots leave the spline unbuilt and without samples.
    void Build(int knotCount, double startAngle, double endAngle, double startLength, double endLength);
    // Samples from the last knot back to the first, about `step` apart along the curve, then the
    // closing sample at the first knot (unless the capacity ran out first). Nothing unless built.
    void SampleByLength(double step);

    int GetSampleCount() const { return sampleCount; }
    // The curve's point at sample i; (0, 0) for an index outside the samples.
    FPoint GetSamplePoint(int i) const;
    // The parameter of sample i (the first knot is at 1, knot k at k + 1); 0 outside the samples.
    double GetSampleParameter(int i) const;
    bool IsBuilt() const { return built; }
    int GetKnotCount() const { return knotCount; }
    // The curve at parameter t (extrapolated beyond the ends).
    FPoint Evaluate(double t) const;

protected:
    // Coefficients of one coordinate: rows 0..3 value and the three orders of the segment starting
    // at each knot, row 4 the knot's parameter; one column per knot.
    struct Coefficients
    {
        std::vector<double> rows[5];
        int Columns() const { return int(rows[0].size()); }
        void Grow(int columns);
    };

    void Solve(Coefficients& out, const std::vector<double>& values, double startSlope, double endSlope);
    int FindSegment(double t) const;
    double EvaluateCoordinate(const Coefficients& c, double t) const;
    double Speed(double t) const;

    int knotCount = 40;
    std::vector<double> knotX;
    std::vector<double> knotY;
    std::vector<double> parameters;
    Coefficients xCoefficients;
    Coefficients yCoefficients;
    bool built = false;
    bool initialised = false;
    std::vector<double> samples;
    int sampleCapacity = 0;
    int sampleCount = 0;
};
