/*
 * Fits one clamped cubic spline per coordinate through a list of knots, then walks the curve
 * backwards to place samples at roughly even distances. The calls go in order: Init sizes the
 * tables, SetKnot fills them, Build solves x and y against shared parameters, and SampleByLength
 * stores parameter values. GetSamplePoint turns those into points on demand, so a new Build needs
 * a new SampleByLength.
 */
#include "tavro/Spline.h"

#include "tavro/FastMath.h"

#include <algorithm>
#include <cmath>

Spline::Spline() : parameters(40, 0.0) {}

// Only widens, and zeroes all rows when it does. A smaller fit leaves old columns beyond its own;
// FindSegment stays below knotCount, so they are not read.
void Spline::Coefficients::Grow(int columns)
{
    if (Columns() >= columns) return;
    for (auto& row : rows)
        row.assign(size_t(columns), 0.0);
}

// Each table gets one extra slot: knots may be numbered from 0 up to the count, and the closing
// sample has room even when the loop has used the whole capacity.
void Spline::Init(int xCount, int yCount, int sampleCountMax)
{
    knotX.assign(size_t(std::max(xCount, 0)) + 1, 0.0);
    knotY.assign(size_t(std::max(yCount, 0)) + 1, 0.0);
    sampleCapacity = std::max(sampleCountMax, 0);
    samples.assign(size_t(sampleCapacity) + 1, 0.0);
    sampleCount = 0;
    initialised = true;
}

void Spline::SetKnot(int index, float x, float y)
{
    if (index < 0) return;
    if (size_t(index) < knotX.size()) knotX[size_t(index)] = x;
    if (size_t(index) < knotY.size()) knotY[size_t(index)] = y;
}

void Spline::Build(int n, double startAngle, double endAngle, double startLength, double endLength)
{
    if (!initialised) return;
    // The tables hold indices 0..count, so count (not count + 1) knots is the most a fit may use.
    const int most = int(std::min(knotX.size(), knotY.size())) - 1;
    if (n < 2 || n > most) return;

    if (n > knotCount) parameters.assign(size_t(n), 0.0);
    if (int(parameters.size()) < n) parameters.resize(size_t(n), 0.0);
    knotCount = n;
    parameters[0] = 1.0;
    parameters[1] = 2.0;
    if (knotX[1] == knotX[0] && knotY[1] == knotY[0]) {
        // No direction at the start: keep nothing of an earlier fit, whose tables no longer match.
        built = false;
        sampleCount = 0;
        return;
    }
    for (int i = 2; i < n; ++i)
        parameters[size_t(i)] = i + 1;

    std::vector<double> xs(knotX.begin(), knotX.begin() + n);
    std::vector<double> ys(knotY.begin(), knotY.begin() + n);
    // The tangent is a derivative per unit of parameter: angle 0 with length 3 gives slope 3 for x
    // and 0 for y.
    Solve(xCoefficients, xs, std::cos(startAngle) * startLength, std::cos(endAngle) * endLength);
    Solve(yCoefficients, ys, std::sin(startAngle) * startLength, std::sin(endAngle) * endLength);
    built = true;
}

// Solves a tridiagonal system for the second derivatives m at the knots. The forward sweep
// expresses each m[i] as s[i] * m[i + 1] + u[i], then back substitution runs down from the last
// knot. The end slopes yp1 and ypn close the system at both ends.
void Spline::Solve(Coefficients& out, const std::vector<double>& values, double yp1, double ypn)
{
    const int n = int(values.size());
    std::vector<double> t(parameters.begin(), parameters.begin() + n);
    std::vector<double> y(values);

    // Shell sort by parameter (the parameters of a fit are ascending already).
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i - gap; j >= 0 && t[size_t(j)] > t[size_t(j + gap)]; j -= gap) {
                std::swap(t[size_t(j)], t[size_t(j + gap)]);
                std::swap(y[size_t(j)], y[size_t(j + gap)]);
            }
        }
    }

    out.Grow(n);
    if (n < 2) return;

    std::vector<double> s(size_t(n), 0.0), u(size_t(n), 0.0), m(size_t(n), 0.0);
    auto h = [&](int i) { return t[size_t(i + 1)] - t[size_t(i)]; };
    s[0] = -0.5;
    u[0] = (3.0 / h(0)) * ((y[1] - y[0]) / h(0) - yp1);
    for (int i = 1; i <= n - 2; ++i) {
        // With the evenly spaced parameters from Build, sig is 0.5; at i = 1 that gives p = 1.75
        // and s = -0.2857.
        const double sig = h(i - 1) / (h(i - 1) + h(i));
        const double p = sig * s[size_t(i - 1)] + 2.0;
        s[size_t(i)] = (sig - 1.0) / p;
        u[size_t(i)] = (6.0 * ((y[size_t(i + 1)] - y[size_t(i)]) / h(i) - (y[size_t(i)] - y[size_t(i - 1)]) / h(i - 1)) /
                            (h(i - 1) + h(i)) -
                        sig * u[size_t(i - 1)]) /
                       p;
    }
    const double un = (6.0 / h(n - 2)) * (ypn - (y[size_t(n - 1)] - y[size_t(n - 2)]) / h(n - 2));
    m[size_t(n - 1)] = (un - u[size_t(n - 2)]) / (s[size_t(n - 2)] + 2.0);
    for (int i = n - 2; i >= 0; --i)
        m[size_t(i)] = s[size_t(i)] * m[size_t(i + 1)] + u[size_t(i)];

    for (int i = 0; i <= n - 2; ++i) {
        const double hi = h(i);
        const double c2 = m[size_t(i)] / 2.0;
        const double c3 = (m[size_t(i + 1)] - m[size_t(i)]) / (6.0 * hi);
        out.rows[2][size_t(i)] = c2;
        out.rows[3][size_t(i)] = c3;
        // This slope makes the cubic hit the next knot exactly at dt = hi.
        out.rows[1][size_t(i)] = (y[size_t(i + 1)] - y[size_t(i)]) / hi - (c3 * hi + c2) * hi;
    }
    for (int i = 0; i < n; ++i) {
        out.rows[0][size_t(i)] = y[size_t(i)];
        out.rows[4][size_t(i)] = t[size_t(i)];
    }
}

// With knots at 1, 2, 3 and 4, t = 2.5 finds index 2 and returns segment 1, and t = 2 returns
// segment 0. t = 4 runs past the searched range to index 3 and returns 2, the last segment. Values
// below 1 give segment 0.
int Spline::FindSegment(double t) const
{
    // First knot among 0..n-2 whose parameter is not below t; the segment starts one before it.
    const auto first = parameters.begin();
    const auto last = parameters.begin() + (knotCount - 1);
    const int k = int(std::lower_bound(first, last, t) - first);
    return std::max(k - 1, 0);
}

double Spline::EvaluateCoordinate(const Coefficients& c, double t) const
{
    const size_t seg = size_t(FindSegment(t));
    const double dt = t - c.rows[4][seg];
    return ((c.rows[3][seg] * dt + c.rows[2][seg]) * dt + c.rows[1][seg]) * dt + c.rows[0][seg];
}

FPoint Spline::Evaluate(double t) const
{
    if (!built) return FPoint();
    return FPoint(float(EvaluateCoordinate(xCoefficients, t)), float(EvaluateCoordinate(yCoefficients, t)));
}

double Spline::Speed(double t) const
{
    const size_t seg = size_t(FindSegment(t));
    const double dt = t - parameters[seg];
    const Coefficients& x = xCoefficients;
    const Coefficients& y = yCoefficients;
    const double dx = (3.0 * x.rows[3][seg] * dt + 2.0 * x.rows[2][seg]) * dt + x.rows[1][seg];
    const double dy = (3.0 * y.rows[3][seg] * dt + 2.0 * y.rows[2][seg]) * dt + y.rows[1][seg];
    return FastSqrtNewton(float(dx * dx + dy * dy));
}

void Spline::SampleByLength(double step)
{
    if (!built) return;
    double t = knotCount;
    double dt = 0.0;
    sampleCount = 0;
    while (t > 1.0) {
        // This check also ends the loop when t stops falling, as with a step of 0.
        if (sampleCount >= sampleCapacity) return; // full: no closing sample
        samples[size_t(sampleCount++)] = t;
        const double speed = Speed(t);
        // A step of 2 at speed 40 lowers t by 0.05. Where the speed is zero or not a number, the
        // previous dt is used again.
        if (speed != 0.0 && !std::isnan(speed)) dt = step / speed;
        t -= dt;
    }
    samples[size_t(sampleCount++)] = 1.0;
}

double Spline::GetSampleParameter(int i) const
{
    if (i < 0 || i >= sampleCount) return 0.0;
    return samples[size_t(i)];
}

FPoint Spline::GetSamplePoint(int i) const
{
    if (i < 0 || i >= sampleCount || !built) return FPoint();
    return Evaluate(samples[size_t(i)]);
}
