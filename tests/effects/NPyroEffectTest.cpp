// The particle effect against the scripted library: its path, its clock and end test, restarts,
// re-initialisation, failed loads and drawing.
#include "effects/NPyroEffect.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"
#include "platform/particles/ScriptedParticles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using PyroParticles::ScriptedCall;
using PyroParticles::ScriptedParticleLibrary;

// Runs each test against a scripted library installed as the application's own, so that the test
// decides how long particles live and which loads fail. The fixture shares its name with the
// effect, so the tests must write Kit::NPyroEffect to get the effect.
class NPyroEffect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cast is unchecked: it relies on the name "scripted" giving a
        // ScriptedParticleLibrary. The fixture owns the result.
        library.reset(static_cast<ScriptedParticleLibrary*>(
            PyroParticles::CreateParticleLibraryBackend("scripted", 0x1010A)));
        library->Init(&device);
        PyroParticles::SetApplicationParticles(library.get(), &device);
        // Failures already shown are remembered across effects, so without this a test could miss
        // a message that an earlier test had used up.
        Kit::NPyroEffect::ForgetShownFailures();
        // The sink is static and captures this fixture, so TearDown has to clear it before the
        // fixture goes.
        Kit::NPyroEffect::messageSink = [this](const std::string& text) { messages.push_back(text); };
        // Each emitter has a name and the number of steps it keeps particles; the flag makes the
        // load fail, with the text as its error.
        library->script["./res/fx/Two.pyro"] = {{{"a", 3}, {"b", 5}}, false, ""};
        library->script["./res/fx/Empty.pyro"] = {};
        // A negative count emits for as long as the effect does, then leaves that many steps of
        // particles: two here.
        library->script["./res/fx/Endless.pyro"] = {{{"trail", -2}}, false, ""};
        library->script["./res/fx/Broken.pyro"] = {{}, true, ": res/fx/Broken.pyro:12: bad value for 'rate'"};
    }
    void TearDown() override
    {
        // Uninstalled first, because the members, the library among them, are destroyed after
        // TearDown.
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        Kit::NPyroEffect::messageSink = nullptr;
    }
    // Steps until the effect ends (at most n); the number of steps taken.
    static int StepsToEnd(Kit::NPyroEffect& e, int n = 100)
    {
        // Counts from 1, so a result of 6 means that the effect was still active after the fifth
        // step. An effect that outlasts n steps gives -1.
        for (int i = 1; i <= n; ++i) {
            e.Update(10);
            if (!e.IsActive())
                return i;
        }
        return -1;
    }

    // Declared before the library, so it is destroyed after the library that was initialised with
    // it.
    PyroParticles::CGraphics_DuzEze device{nullptr};
    std::unique_ptr<ScriptedParticleLibrary> library;
    std::vector<std::string> messages;
};

TEST_F(NPyroEffect, InitNamesThePathAndLoadsNothing)
{
    Kit::NPyroEffect effect;
    EXPECT_FALSE(effect.IsActive());
    EXPECT_TRUE(effect.fileName.empty());
    effect.Init("CometTask", 12.5f, -3.0f);
    EXPECT_EQ(effect.fileName, "./res/fx/CometTask.pyro");
    EXPECT_EQ(effect.x, 12.5f);
    EXPECT_EQ(effect.y, -3.0f);
    EXPECT_EQ(effect.device, &device);
    EXPECT_FALSE(effect.loaded);
    EXPECT_FALSE(effect.IsActive());
    // Loading is left to Start, so an effect that is only named costs no file access.
    EXPECT_TRUE(library->log.loads.empty());
}

TEST_F(NPyroEffect, EndsAtTheEndOfTheStepInWhichTheLastParticleDied)
{
    Kit::NPyroEffect effect;
    effect.Init("Two", 0, 0);
    effect.Start();
    EXPECT_TRUE(effect.loaded);
    EXPECT_TRUE(effect.IsActive());
    EXPECT_TRUE(effect.emitting);
    EXPECT_EQ(library->log.created, (std::vector<std::string>{"a", "b"}));
    // The longest-lived emitter decides: a runs out after 3 steps, b after 5, and the sixth step
    // finds no particles left.
    EXPECT_EQ(StepsToEnd(effect), 6) << "b keeps particles for five steps";
}

TEST_F(NPyroEffect, AFileWithoutEmittersLoadsAndNeverEnds)
{
    Kit::NPyroEffect effect;
    effect.Init("Empty", 0, 0);
    effect.Start();
    EXPECT_TRUE(effect.loaded);
    // The end comes from particles dying, and without emitters none ever do, so waiting for
    // IsActive to turn false does not work for such a file.
    EXPECT_EQ(StepsToEnd(effect, 500), -1);
}

TEST_F(NPyroEffect, AZeroStepNeverEndsAnEffect)
{
    Kit::NPyroEffect effect;
    effect.Init("Two", 0, 0);
    effect.Start();
    // Three steps use up a's count while b still has particles, so the zero steps meet an effect
    // that is close to its end.
    for (int i = 0; i < 3; ++i)
        effect.Update(10);
    for (int i = 0; i < 20; ++i) {
        effect.Step(0.0f);
        EXPECT_TRUE(effect.IsActive()) << i;
    }
}

TEST_F(NPyroEffect, ClearingEmittingLetsTheParticlesFinish)
{
    Kit::NPyroEffect effect;
    effect.Init("Endless", 0, 0);
    effect.Start();
    EXPECT_EQ(StepsToEnd(effect, 300), -1);
    // The flag is handed to the library with the next update; the effect itself stays active until
    // the particles are gone.
    effect.emitting = false;
    EXPECT_EQ(StepsToEnd(effect), 3) << "two steps of particles after emitting was cleared";
    EXPECT_EQ(library->log.calls[library->log.calls.size() - 1].emitting, 0);
}

TEST_F(NPyroEffect, ASecondStartRestartsAtTimeZeroWithoutLoadingAgain)
{
    Kit::NPyroEffect effect;
    effect.Init("Two", 0, 0);
    effect.Start();
    ASSERT_GT(StepsToEnd(effect), 0);
    effect.Start();
    EXPECT_TRUE(effect.IsActive());
    EXPECT_EQ(effect.time, 0.0f);
    // Cleared so that calls[0] is the first call of the second run.
    library->log.calls.clear();
    effect.Update(10);
    ASSERT_FALSE(library->log.calls.empty());
    // 10 ms from time zero is 0.01 s; had the clock run on from the six steps before, this would
    // be about 0.07.
    EXPECT_FLOAT_EQ(library->log.calls[0].t, 0.01f);
    EXPECT_EQ(library->log.loads["./res/fx/Two.pyro"], 1);
    // One step was already taken above, so five more make the same six as in a first run.
    EXPECT_EQ(StepsToEnd(effect), 5);
}

TEST_F(NPyroEffect, MoveComesBeforeUpdateForEveryEmitterWithTheTimeInSeconds)
{
    Kit::NPyroEffect effect;
    effect.Init("Two", 5, 6);
    effect.Start();
    for (int i = 0; i < 3; ++i)
        effect.Step(16.7f);
    // Three steps of two emitters with two calls each.
    ASSERT_EQ(library->log.calls.size(), 12u);
    float t = 0.0f;
    for (int step = 0; step < 3; ++step) {
        // The sum is made in double and narrowed once, as the effect does it, so that the times
        // can be compared exactly.
        const float expected = static_cast<float>(static_cast<double>(16.7f) / 1000.0 + static_cast<double>(t));
        const ScriptedCall* c = &library->log.calls[size_t(step) * 4];
        // Both emitters move before either is updated: move a, move b, update a, update b.
        EXPECT_EQ(c[0].what + c[1].what + c[2].what + c[3].what, "movemoveupdateupdate");
        EXPECT_EQ(c[0].emitter + c[1].emitter + c[2].emitter + c[3].emitter, "abab");
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(c[k].t, expected) << step;
            // The step length is the difference of the two rounded times, which need not equal
            // 0.0167 to the last bit.
            EXPECT_EQ(c[k].dt, expected - t) << step;
        }
        EXPECT_EQ(c[2].x, 5.0f);
        EXPECT_EQ(c[2].y, 6.0f);
        EXPECT_EQ(c[2].emitting, 1);
        t = expected;
    }
}

TEST_F(NPyroEffect, AReInitThenStartReleasesTheOldFile)
{
    Kit::NPyroEffect effect;
    effect.Init("Two", 0, 0);
    effect.Start();
    EXPECT_EQ(library->log.liveFiles, 1);
    effect.Init("Endless", 0, 0);
    effect.Start();
    EXPECT_EQ(library->log.liveFiles, 1);
    // The one release is the file of "Two", given up when the effect took on "Endless".
    EXPECT_EQ(library->log.releases, 1);
    {
        Kit::NPyroEffect other;
        other.Init("Two", 0, 0);
        other.Start();
        EXPECT_EQ(library->log.liveFiles, 2);
    }
    EXPECT_EQ(library->log.liveFiles, 1) << "the destructor releases";
}

TEST_F(NPyroEffect, AFailedLoadShowsOnceAndLeavesTheEffectInactive)
{
    Kit::NPyroEffect effect;
    effect.Init("Broken", 0, 0);
    effect.Start();
    EXPECT_FALSE(effect.IsActive());
    EXPECT_FALSE(effect.loaded);
    // The library's error begins with ": ", which is dropped before the ending is added.
    EXPECT_EQ(messages, (std::vector<std::string>{"res/fx/Broken.pyro:12: bad value for 'rate'; the effect is left out"}));
    effect.Start();
    Kit::NPyroEffect second;
    second.Init("Broken", 0, 0);
    second.Start();
    EXPECT_FALSE(effect.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(messages.size(), 1u) << "later failures of the path only trace";
    // Two starts of the first effect and one of the second: a failure is not remembered as a
    // reason to skip the load, only to skip the message.
    EXPECT_EQ(library->log.loads["./res/fx/Broken.pyro"], 3);
    EXPECT_EQ(library->log.liveFiles, 0);
}

TEST_F(NPyroEffect, WithoutALibraryTheLoadFailsQuietly)
{
    // Undoes the installation of SetUp; TearDown may do the same again.
    PyroParticles::SetApplicationParticles(nullptr, nullptr);
    Kit::NPyroEffect effect;
    effect.Init("Two", 0, 0);
    effect.Start();
    EXPECT_FALSE(effect.IsActive());
    EXPECT_TRUE(messages.empty());
}

TEST_F(NPyroEffect, DrawEmittersSetsTheContextBeforeTheFirstRender)
{
    Kit::NPyroEffect effect;
    effect.Init("Two", 0, 0);
    effect.Start();
    effect.Update(10);
    Kit::Graphics* seen = nullptr;
    // Keeps only the context found at the first render, since one set later would be too late for
    // that emitter.
    library->onRender = [&](const std::string&) {
        if (!seen)
            seen = device.mGraphics;
    };
    auto* g = reinterpret_cast<Kit::Graphics*>(0x1000); // only compared, never used
    effect.Draw(g);
    EXPECT_EQ(seen, g);
    // One render for each of the emitters a and b.
    EXPECT_EQ(library->log.renders, 2);
    effect.Stop();
    effect.Draw(g);
    EXPECT_EQ(library->log.renders, 2) << "an inactive effect draws nothing";
}

} // namespace
