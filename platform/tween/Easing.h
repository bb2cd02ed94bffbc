// The easing curves of the tween kit: eleven transitions, each eased in, out or in and out.
#pragma once

namespace tween {

// Transition codes, numbered as the callers pass them.
enum Transition
{
    LINEAR = 0,
    SINE = 1,
    QUINT = 2,
    QUART = 3,
    QUAD = 4,
    EXPO = 5,
    ELASTIC = 6,
    CUBIC = 7,
    CIRC = 8,
    BOUNCE = 9,
    BACK = 10
};

// Equation codes: which end of the curve is eased.
enum Equation
{
    EASE_IN = 0,
    EASE_OUT = 1,
    EASE_IN_OUT = 2
};

// The value at time t (0..d) of a move from b by c over the duration d. Gives b at t = 0 and b + c at
// t = d; elastic and back pass beyond the range on the way. A transition or equation code out of range
// is read as linear. d must be above 0; t is not clamped.
float Ease(int transition, int equation, float t, float b, float c, float d);

} // namespace tween
