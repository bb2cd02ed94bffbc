/*
 * Checks the shared generator behind SeedRandom and RandomNext, the MersenneTwister class on its
 * own, and the mapping of a draw onto an integer or float range. Outputs are compared with known
 * MT19937 values and with std::mt19937, masked to 31 bits because the generator drops the top bit.
 * The range mappings are tested through detail functions that take the draw as an argument, so
 * that edge draws can be forced, and then through the public calls. Tests of the shared generator
 * seed it first, since its outputs depend on what was drawn before.
 */
#include "duzeze/appframework/core/MersenneTwister.h"
#include "duzeze/appframework/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

TEST(RandomTwister, PublishedReferenceOutputsWithTopBitCleared)
{
    // The first outputs of MT19937 for seed 5489, and its 10000th output.
    const uint32_t reference[] = {3499211612u, 581869302u,  3890346734u, 3586334585u, 545404204u,
                                  4161255391u, 3922919429u, 949333985u,  2715962298u, 1323567403u};
    SeedRandom(5489);
    for (uint32_t expected : reference)
        EXPECT_EQ(RandomNext(), expected & 0x7FFFFFFFu);
    // Ten outputs are used up, so i = 11 to 9999 discards 9989 more and the call after the loop
    // gives number 10000.
    for (int i = 11; i < 10000; ++i)
        RandomNext();
    EXPECT_EQ(RandomNext(), 4123659995u & 0x7FFFFFFFu);
}

TEST(RandomTwister, MatchesTheStandardEngineAcrossRegenerations)
{
    for (uint32_t seed : {1u, 5489u, 123456789u, 0xFFFFFFFFu}) {
        MersenneTwister mt;
        mt.Seed(seed);
        std::mt19937 ref(seed);
        // The state has 624 words, so 2000 draws cross its regeneration at 624, 1248 and 1872.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(mt.Next(), uint32_t(ref()) & 0x7FFFFFFFu) << seed << " " << i;
    }
}

TEST(RandomTwister, DefaultAndZeroSeedsAre4357)
{
    MersenneTwister constructed;
    MersenneTwister zero;
    zero.Seed(0);
    std::mt19937 ref(4357);
    for (int i = 0; i < 700; ++i) {
        uint32_t expected = uint32_t(ref()) & 0x7FFFFFFFu;
        EXPECT_EQ(constructed.Next(), expected);
        EXPECT_EQ(zero.Next(), expected);
    }
}

TEST(RandomRange, IntegerArithmetic)
{
    struct Case
    {
        int32_t low, high;
        uint32_t draw;
        int32_t expected;
    };
    // The span is high - low + 1 in unsigned 32 bits, and the result is low plus draw mod span. In
    // the last case the span is 2147483649, above the largest 31-bit draw, so the draw is added
    // whole: -2147483648 + 2147483647 = -1.
    const Case cases[] = {
        {3, 3, 2147483647u, 3},
        {-2, 2, 0, -2},
        {-2, 2, 4, 2},
        {-2, 2, 7, 0},          // 7 mod 5 = 2
        {0, 9, 2147483647u, 7}, // 2147483647 mod 10
        // Span 2^32 - 1: would overflow in signed arithmetic.
        {INT32_MIN + 1, INT32_MAX, 2147483647u, 0},
        {INT32_MIN, INT32_MAX, 5, INT32_MIN + 5}, // the whole range: span wraps to 0
        {INT32_MIN, 0, 2147483647u, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::RandomIntFromDraw(c.low, c.high, c.draw), c.expected) << c.low << ".." << c.high;
    }
    SeedRandom(99);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = RandomInt(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
        EXPECT_EQ(RandomInt(3, 3), 3);
    }
}

TEST(RandomRange, FloatStaysBelowHigh)
{
    struct Case
    {
        float low, high;
        uint32_t draw;
    };
    // The two large draws round up to 2^31 as floats, whose next lower value is 2147483520.
    // Without a clamp the result would be high itself.
    const Case cases[] = {{0.0f, 1.0f, 2147483647u},
                          {0.0f, 1.0f, 2147483600u},
                          {-1.0f, 1.0f, 2147483647u},
                          {100.0f, 200.0f, 2147483647u},
                          {0.5f, 0.75f, 2147483647u}};
    for (const auto& c : cases) {
        float v = detail::RandomFloatFromDraw(c.low, c.high, c.draw);
        EXPECT_LT(v, c.high) << c.low << ".." << c.high;
        EXPECT_GE(v, c.low);
        // Clamping moves the value by at most one float step.
        EXPECT_GE(v, std::nextafter(c.high, c.low));
    }
    EXPECT_EQ(detail::RandomFloatFromDraw(0.0f, 1.0f, 0), 0.0f);
    EXPECT_EQ(detail::RandomFloatFromDraw(2.0f, 4.0f, 1073741824u), 3.0f); // half of 2^31
    EXPECT_EQ(detail::RandomFloatFromDraw(5.0f, 5.0f, 2147483647u), 5.0f);
    SeedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        float v = RandomFloat(0.0f, 1.0f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

} // namespace
