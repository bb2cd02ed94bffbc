// A small fraction kept in lowest terms (screen aspect ratios).
#pragma once

#include <cstdint>

struct Ratio
{
    int32_t numerator = 1;
    int32_t denominator = 1;

    Ratio() = default;
    Ratio(int32_t n, int32_t d) { Set(n, d); }

    // Stores n / d divided by their greatest common divisor (Euclid on the signed values, so the
    // signs follow the remainders). 0 / 0 has no divisor and is stored as 0 / 1.
    void Set(int32_t n, int32_t d);

    bool operator==(const Ratio&) const = default;
};
