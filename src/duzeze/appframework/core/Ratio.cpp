#include "duzeze/appframework/core/Ratio.h"

void Ratio::Set(int32_t n, int32_t d)
{
    // 64-bit so that the most negative value divided by -1 cannot trap.
    int64_t a = n, b = d;
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) {
        numerator = 0;
        denominator = 1;
        return;
    }
    numerator = static_cast<int32_t>(n / a);
    denominator = static_cast<int32_t>(d / a);
}
