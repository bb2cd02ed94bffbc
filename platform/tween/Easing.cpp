// The easing curves, computed in double precision and returned as float.
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tween {
namespace detail {

constexpr double kPi = std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;

// Each curve maps s in 0..1 (the share of the duration passed) to the share of the move made.
double Linear(double s)
{
    return s;
}

double SineIn(double s)
{
    return 1.0 - std::cos(s * (kPi / 2.0));
}
double SineOut(double s)
{
    return std::sin(s * (kPi / 2.0));
}
double SineInOut(double s)
{
    return -0.5 * (std::cos(kPi * s) - 1.0);
}

double PowerIn(double s, int n)
{
    return std::pow(s, n);
}
double PowerOut(double s, int n)
{
    // 1 - (1 - s)^n, written with the sign that keeps odd and even powers alike.
    return 1.0 - std::pow(1.0 - s, n);
}
double PowerInOut(double s, int n)
{
    if (s < 0.5) return 0.5 * std::pow(2.0 * s, n);
    return 1.0 - 0.5 * std::pow(2.0 - 2.0 * s, n);
}

double ExpoIn(double s)
{
    return s == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (s - 1.0));
}
double ExpoOut(double s)
{
    return s == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * s);
}
double ExpoInOut(double s)
{
    if (s == 0.0) return 0.0;
    if (s == 1.0) return 1.0;
    double u = s * 2.0;
    if (u < 1.0) return 0.5 * std::pow(2.0, 10.0 * (u - 1.0));
    return 0.5 * (2.0 - std::pow(2.0, -10.0 * (u - 1.0)));
}

// Elastic: a sine wave of period p (a share of the duration) under an exponential envelope.
double ElasticIn(double s)
{
    if (s == 0.0 || s == 1.0) return s;
    const double p = 0.3;
    const double shift = p / 4.0;
    const double u = s - 1.0;
    return -(std::pow(2.0, 10.0 * u) * std::sin((u - shift) * (2.0 * kPi) / p));
}
double ElasticOut(double s)
{
    if (s == 0.0 || s == 1.0) return s;
    const double p = 0.3;
    const double shift = p / 4.0;
    return std::pow(2.0, -10.0 * s) * std::sin((s - shift) * (2.0 * kPi) / p) + 1.0;
}
double ElasticInOut(double s)
{
    if (s == 0.0 || s == 1.0) return s;
    const double p = 0.3 * 1.5;
    const double shift = p / 4.0;
    // u runs from -1 to 1 over the duration, in units of half the duration.
    const double u = s * 2.0 - 1.0;
    const double wave = std::sin((u - shift) * (2.0 * kPi) / p);
    if (u < 0.0) return -0.5 * std::pow(2.0, 10.0 * u) * wave;
    return 0.5 * std::pow(2.0, -10.0 * u) * wave + 1.0;
}

double CircIn(double s)
{
    return 1.0 - std::sqrt(std::max(0.0, 1.0 - s * s));
}
double CircOut(double s)
{
    const double u = s - 1.0;
    return std::sqrt(std::max(0.0, 1.0 - u * u));
}
double CircInOut(double s)
{
    double u = s * 2.0;
    if (u < 1.0) return -0.5 * (std::sqrt(std::max(0.0, 1.0 - u * u)) - 1.0);
    u -= 2.0;
    return 0.5 * (std::sqrt(std::max(0.0, 1.0 - u * u)) + 1.0);
}

// Bounce: four parabolic arcs of falling height, the last one ending at 1.
double BounceOut(double s)
{
    const double k = 7.5625;
    if (s < 1.0 / 2.75) return k * s * s;
    if (s < 2.0 / 2.75) {
        const double u = s - 1.5 / 2.75;
        return k * u * u + 0.75;
    }
    if (s < 2.5 / 2.75) {
        const double u = s - 2.25 / 2.75;
        return k * u * u + 0.9375;
    }
    const double u = s - 2.625 / 2.75;
    return k * u * u + 0.984375;
}
double BounceIn(double s)
{
    return 1.0 - BounceOut(1.0 - s);
}
double BounceInOut(double s)
{
    if (s < 0.5) return 0.5 * BounceIn(s * 2.0);
    return 0.5 * BounceOut(s * 2.0 - 1.0) + 0.5;
}

// Back: pulls back (in) or runs past (out) by an amount set by the overshoot constant.
double BackIn(double s)
{
    const double k = kBackOvershoot;
    return s * s * ((k + 1.0) * s - k);
}
double BackOut(double s)
{
    const double k = kBackOvershoot;
    const double u = s - 1.0;
    return u * u * ((k + 1.0) * u + k) + 1.0;
}
double BackInOut(double s)
{
    const double k = kBackOvershoot * 1.525;
    double u = s * 2.0;
    if (u < 1.0) return 0.5 * (u * u * ((k + 1.0) * u - k));
    u -= 2.0;
    return 0.5 * (u * u * ((k + 1.0) * u + k) + 2.0);
}

double Share(int transition, int equation, double s)
{
    const bool in = equation == EASE_IN;
    const bool out = equation == EASE_OUT;
    const bool inOut = equation == EASE_IN_OUT;
    if (!in && !out && !inOut) return Linear(s);
    switch (transition) {
    case SINE:
        return in ? SineIn(s) : out ? SineOut(s) : SineInOut(s);
    case QUINT:
        return in ? PowerIn(s, 5) : out ? PowerOut(s, 5) : PowerInOut(s, 5);
    case QUART:
        return in ? PowerIn(s, 4) : out ? PowerOut(s, 4) : PowerInOut(s, 4);
    case QUAD:
        return in ? PowerIn(s, 2) : out ? PowerOut(s, 2) : PowerInOut(s, 2);
    case CUBIC:
        return in ? PowerIn(s, 3) : out ? PowerOut(s, 3) : PowerInOut(s, 3);
    case EXPO:
        return in ? ExpoIn(s) : out ? ExpoOut(s) : ExpoInOut(s);
    case ELASTIC:
        return in ? ElasticIn(s) : out ? ElasticOut(s) : ElasticInOut(s);
    case CIRC:
        return in ? CircIn(s) : out ? CircOut(s) : CircInOut(s);
    case BOUNCE:
        return in ? BounceIn(s) : out ? BounceOut(s) : BounceInOut(s);
    case BACK:
        return in ? BackIn(s) : out ? BackOut(s) : BackInOut(s);
    case LINEAR:
    default:
        return Linear(s);
    }
}

} // namespace detail

float Ease(int transition, int equation, float t, float b, float c, float d)
{
    const double s = double(t) / double(d);
    return float(double(b) + double(c) * detail::Share(transition, equation, s));
}

} // namespace tween
