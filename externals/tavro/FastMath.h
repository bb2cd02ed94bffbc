// Fast single-precision approximations of the square root, arc sine and sine.
#pragma once

// Square root from the exponent bits: within about 6 %, exact for even powers of 2.
float FastSqrt(float x);
// Square root through one Newton step on the fast inverse square root (about 0.2 % low).
float FastSqrtNewton(float x);
// Arc sine in radians; ±pi/2 at and beyond ±1.
float FastAsin(float x);
// Sine of an angle in radians (parabolic approximation); 0 for an infinite angle.
float FastSin(float x);
// Fast inverse square root: the bit-pattern estimate refined by one Newton step.
float InvSqrt(float x);
