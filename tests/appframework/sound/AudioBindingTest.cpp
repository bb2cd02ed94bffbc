// The run-time bindings of the two music libraries: versions, missing libraries and entry points
// (which end the program with a message), and the shared use count.
#include "duzeze/appframework/sound/BASS_INSTANCE.h"
#include "duzeze/appframework/sound/FMOD_INSTANCE.h"
#include "platform/audio/MusicModuleExports.h"
#include "platform/sys/ModuleTable.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Kit::BASS_INSTANCE;

// Our "bass.dll" without some names, installed in place of the built-in one.
void InstallBassWithout(std::vector<std::string> missing)
{
    // The list is a local copy of the built-in exports, so filtering it leaves the original alone.
    // Installing it under the same module name then makes the next BASS_INSTANCE bind to the
    // reduced set.
    auto exports = plat::BassLikeExports();
    // A name that matches no export removes nothing, so a misspelt entry would leave the full
    // library in place and the test would check the wrong thing.
    std::erase_if(exports, [&](const plat::ModuleExport& e) {
        return std::find(missing.begin(), missing.end(), e.name) != missing.end();
    });
    plat::InstallModule("bass.dll", exports);
}

// Message boxes go to stderr as "caption: text", where death tests can see them.
void BoxesToStderr()
{
    // The handler answers IDOK at once, so no dialog waits for a user. The printed form is
    // "[Error] text", which is why the expected patterns below start with an escaped bracket.
    plat::SetMessageBoxHandler([](const std::string& caption, const std::string& text, unsigned) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return plat::IDOK;
    });
}

// Base for the binding tests. A test may replace modules freely, because the teardown puts the
// shared tables back for the next one.
struct AudioBinding : ::testing::Test
{
    void TearDown() override
    {
        plat::ResetModules();
        plat::SetMessageBoxHandler(nullptr);
    }
};

// Nothing is installed here, so the built-in library is bound. The exports BASS_Init and
// BASS_MusicLoad have different parameter lists in the two versions, so each has two typed
// pointers, and the one for the other version must stay null.
TEST_F(AudioBinding, OurLibraryIsVersionTwo)
{
    BASS_INSTANCE bass(".\\bass.dll");
    ASSERT_NE(bass.mModule, nullptr);
    EXPECT_TRUE(bass.mVersion2);
    EXPECT_EQ(bass.BASS_Init, nullptr);
    EXPECT_NE(bass.BASS_Init2, nullptr);
    EXPECT_EQ(bass.BASS_MusicLoad, nullptr);
    EXPECT_NE(bass.BASS_MusicLoad2, nullptr);
    EXPECT_NE(bass.BASS_PluginLoad, nullptr);
    EXPECT_NE(bass.BASS_ChannelGetLength, nullptr);
    EXPECT_NE(bass.BASS_ChannelPreBuf, nullptr);
}

TEST_F(AudioBinding, WithoutSetConfigTheLibraryIsVersionOne)
{
    // Taking away this one export is enough to change the detected version. BASS_PluginLoad is
    // still exported, yet its pointer stays null, so the null pointers below follow from the
    // version and not from a failed lookup.
    InstallBassWithout({"BASS_SetConfig"});
    BASS_INSTANCE bass(".\\bass.dll");
    EXPECT_FALSE(bass.mVersion2);
    EXPECT_NE(bass.BASS_Init, nullptr);
    EXPECT_EQ(bass.BASS_Init2, nullptr);
    EXPECT_NE(bass.BASS_MusicLoad, nullptr);
    EXPECT_EQ(bass.BASS_MusicLoad2, nullptr);
    EXPECT_EQ(bass.BASS_PluginLoad, nullptr);
    EXPECT_EQ(bass.BASS_ChannelGetLength, nullptr);
    EXPECT_EQ(bass.BASS_ChannelPreBuf, nullptr);
}

TEST_F(AudioBinding, EitherVolumeFunctionIsEnough)
{
    // One of the two volume functions may be absent without ending the program. The death test
    // below covers the case where both are gone.
    InstallBassWithout({"BASS_SetGlobalVolumes"});
    BASS_INSTANCE bass(".\\bass.dll");
    EXPECT_EQ(bass.BASS_SetGlobalVolumes, nullptr);
    EXPECT_NE(bass.BASS_SetVolume, nullptr);
}

TEST_F(AudioBinding, AcquiresAndReleasesCountUsers)
{
    // The count must start at zero, so earlier tests must have released what they acquired. It
    // then runs 1, 2, 1, 0, and the extra release must leave it there. Comparing with the first
    // pointer shows that the second acquire shares the instance instead of building another.
    ASSERT_EQ(Kit::gBassInstance, nullptr);
    Kit::AcquireBassInstance();
    BASS_INSTANCE* first = Kit::gBassInstance;
    ASSERT_NE(first, nullptr);
    Kit::AcquireBassInstance();
    EXPECT_EQ(Kit::gBassInstance, first);
    Kit::ReleaseBassInstance();
    EXPECT_EQ(Kit::gBassInstance, first) << "one user left";
    Kit::ReleaseBassInstance();
    EXPECT_EQ(Kit::gBassInstance, nullptr);
    Kit::ReleaseBassInstance(); // nothing to release
    EXPECT_EQ(Kit::gBassInstance, nullptr);

    Kit::AcquireFmodInstance();
    Kit::AcquireFmodInstance();
    Kit::ReleaseFmodInstance();
    EXPECT_NE(Kit::gFmodInstance, nullptr);
    Kit::ReleaseFmodInstance();
    EXPECT_EQ(Kit::gFmodInstance, nullptr);
    Kit::ReleaseFmodInstance();
    EXPECT_EQ(Kit::gFmodInstance, nullptr);
}

// A separate type gives these tests a suite name ending in DeathTest, which GoogleTest runs ahead
// of the other suites.
struct AudioBindingDeathTest : AudioBinding
{
};

TEST_F(AudioBindingDeathTest, MissingLibrariesAndEntryPointsEndTheProgram)
{
    // In this style the child process starts the test binary again and runs up to the death
    // statement, instead of carrying on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* what;
        std::vector<std::string> missingBass; // "*" removes the module
        const char* missingFmod;              // null: fmod.dll untouched
        const char* message;
    };
    // The messages are regular expressions searched for in the child's stderr, hence the escaped
    // dots and brackets. In the third case two names are missing but BASS_ChannelStop is reported,
    // although it is listed second: the lookup order decides, and the first failure ends the
    // program.
    const Case cases[] = {
        {"no bass.dll", {"*"}, nullptr, "\\[Error\\] Can't find bass\\.dll\\."},
        {"a required name", {"BASS_ErrorGetCode"}, nullptr,
         "\\[Error\\] BASS_ErrorGetCode function not found in bass\\.dll"},
        {"the first missing name in lookup order", {"BASS_ErrorGetCode", "BASS_ChannelStop"}, nullptr,
         "BASS_ChannelStop function not found in bass\\.dll"},
        {"neither volume function", {"BASS_SetGlobalVolumes", "BASS_SetVolume"}, nullptr,
         "\\[Error\\] Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass\\.dll"},
        {"no fmod.dll", {}, "*", "\\[Error\\] Can't find fmod\\.dll\\."},
        {"an FMOD name", {}, "_FSOUND_Init@12", "\\[Error\\] \"_FSOUND_Init@12\" function not found in fmod\\.dll"},
    };
    for (const Case& c : cases) {
        // The block runs in a child process, so modules removed for one case are still there for
        // the next. A null missingFmod selects the BASS binding, any other value the FMOD one.
        // Exit code 1 must come from the binding itself; if the acquire returned, the child would
        // leave with 7 and the case would fail.
        EXPECT_EXIT(
            {
                BoxesToStderr();
                if (!c.missingBass.empty() && c.missingBass[0] == "*")
                    plat::RemoveModule("bass.dll");
                else if (!c.missingBass.empty())
                    InstallBassWithout(c.missingBass);
                if (c.missingFmod && std::string(c.missingFmod) == "*")
                    plat::RemoveModule("fmod.dll");
                else if (c.missingFmod)
                    plat::RemoveModuleProc("fmod.dll", c.missingFmod);
                if (c.missingFmod)
                    Kit::AcquireFmodInstance();
                else
                    Kit::AcquireBassInstance();
                std::exit(7); // not reached
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
    }
}

} // namespace
