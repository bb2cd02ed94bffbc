// The program-wide objects: their values, and their end work in reverse order at exit with the
// memory tracker's exit work in the middle.
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(StartupGlobals, Values)
{
    EXPECT_EQ(Kit::gTypedCheatCode, "QWRT47");
    EXPECT_EQ(Kit::gValleysMenuName, "ValleysMenu");
    EXPECT_TRUE(Kit::gDisplayEmptyText.empty());
    EXPECT_EQ(Kit::gDialogYesLabel, L"YES");
    EXPECT_EQ(Kit::gDialogNoLabel, L"NO");
    EXPECT_EQ(Kit::gDialogOkLabel, L"OK");
    EXPECT_EQ(Kit::gDialogCancelLabel, L"CANCEL");
    EXPECT_EQ(Kit::gCrashHeading, L"An unexpected error has occured!");
    EXPECT_TRUE(Kit::gCrashUploadHost.empty());
    EXPECT_EQ(Kit::gCrashConnectFailedText, L"Failed to connect to server.");
    EXPECT_TRUE(Kit::gSoundNames.empty()) << "the framework names no sounds";
    // pi/2 and friends from the single-precision pi worked in extended precision.
    const long double pi = 3.1415927f;
    EXPECT_EQ(Kit::gHalfPi, float(pi / 2));
    EXPECT_EQ(Kit::gMinusHalfPi, -Kit::gHalfPi);
    EXPECT_EQ(Kit::gTwoPi, float(pi * 2));
    EXPECT_EQ(Kit::gDegreesToRadians, float(pi / 180));
}

void WriteTeardown(const char* name)
{
    std::fprintf(stderr, "<%s:%s>", name, GetMemoryTracker().IsEnabled() ? "on" : "off");
}

TEST(StartupGlobalsDeathTest, EndWorkRunsInReverseWithTheTrackerInTheMiddle)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Objects built after the tracker end while it still records; those built before end after its
    // exit work has switched it off.
    EXPECT_EXIT(
        {
            Kit::detail::SetTeardownObserver(WriteTeardown);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "<angle constants:on><FPS stopwatch:on><crash catcher:on><sound-name table:on><live-tweak table:on><memory tracker:on><profiler tables:off>"
        "<crash window texts:off><upload host:off>"
        "<crash window heading:off><crash report transfer:off><crash report texts:off><dialog button labels:off>"
        "<display empty text:off><valleys menu name:off><typed cheat code:off>");
}

} // namespace
