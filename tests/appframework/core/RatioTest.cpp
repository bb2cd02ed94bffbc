/*
 * Checks that Ratio::Set divides both numbers by their greatest common divisor, sign included, and
 * that a new Ratio is 1/1.
 */
#include "duzeze/appframework/core/Ratio.h"

#include <gtest/gtest.h>

namespace {

struct RatioCase
{
    int32_t n, d, num, den;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RatioCase.
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.n << "/" << c.d; }

class RatioSet : public testing::TestWithParam<RatioCase>
{};

TEST_P(RatioSet, ReducesByTheSignedDivisor)
{
    Ratio r;
    // For 4/-6 the remainders are 4, -2, 0, so the divisor is -2 and the result -2/3. 0/0 has no
    // divisor and is expected as 0/1.
    r.Set(GetParam().n, GetParam().d);
    EXPECT_EQ(r.numerator, GetParam().num);
    EXPECT_EQ(r.denominator, GetParam().den);
}

// Euclid on signed values: the divisor takes the sign of the last non-zero remainder.
INSTANTIATE_TEST_SUITE_P(Ratio, RatioSet,
                         testing::Values(RatioCase{1024, 768, 4, 3}, RatioCase{0, 5, 0, 1},
                                         RatioCase{0, 0, 0, 1}, RatioCase{-4, 6, -2, 3},
                                         RatioCase{4, -6, -2, 3}, RatioCase{7, 0, 1, 0},
                                         RatioCase{1280, 720, 16, 9}));

TEST(Ratio, StartsAtOneToOne)
{
    Ratio r;
    EXPECT_EQ(r.numerator, 1);
    EXPECT_EQ(r.denominator, 1);
}

} // namespace
