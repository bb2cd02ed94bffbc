// A particle effect without particles: its file name and position, and it ends at its first step.
#include "effects/NPyroEffect.h"

#include <gtest/gtest.h>

namespace {

TEST(NPyroEffect, KeepsItsFileAndEndsWithoutParticles)
{
    Kit::NPyroEffect effect;
    EXPECT_FALSE(effect.IsActive());
    EXPECT_TRUE(effect.fileName.empty());
    effect.Init("SaluteVictoryRed", 12.5f, -3.0f);
    EXPECT_EQ("./res/fx/SaluteVictoryRed.pyro", effect.fileName);
    EXPECT_EQ(12.5f, effect.x);
    EXPECT_EQ(-3.0f, effect.y);
    EXPECT_FALSE(effect.loaded);
    EXPECT_FALSE(effect.IsActive());
    effect.Start();
    EXPECT_TRUE(effect.loaded);
    EXPECT_TRUE(effect.IsActive());
    EXPECT_TRUE(effect.emitting);
    effect.Update(10);
    EXPECT_FALSE(effect.IsActive());
    effect.Init("SaluteVictoryBlue", 0, 0);
    EXPECT_FALSE(effect.loaded);
}

} // namespace
