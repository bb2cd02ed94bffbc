// The shipped effect files: each parses, draws within its first 300 ms, and ends (or runs) as its
// kind says; every name the game plays has its file.
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "effects/NPyroEffect.h"
#include "platform/sys/Files.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the shipped particle effects headlessly and checks what they draw and when they stop. The
// fixture sets up a particle library over a null device and publishes it application-wide, so
// effects built later by name can find their data. Each test then constructs an effect, starts it,
// advances it in 10 ms updates and counts canvas pixels that no longer hold the background colour.
// One test walks the folder, so it also covers files absent from the table; the other walks the
// table and checks each entry's lifetime.
enum class Kind { OneShot, Endless };

struct Named
{
    const char* name;
    Kind kind;
};

// Every effect the game plays, with its kind.
const Named kEffects[] = {
    {"CometTask", Kind::Endless},
    {"CometBonus", Kind::Endless},
    {"ExplosionTask", Kind::OneShot},
    {"ExplosionBonus", Kind::OneShot},
    {"SaluteVictoryBlue", Kind::OneShot},
    {"SaluteVictoryGreen", Kind::OneShot},
    {"SaluteVictoryRed", Kind::OneShot},
    {"SaluteVictoryVIolette", Kind::OneShot},
    {"SaluteVictoryYello", Kind::OneShot},
    {"ResourceBorn", Kind::OneShot},
    {"Volcano", Kind::Endless},
    {"ExplosionStat", Kind::OneShot},
    {"MG_Bomb_Static", Kind::Endless},
    {"MG_Bomb_Explosion", Kind::OneShot},
    {"CometBlast", Kind::Endless},
    {"BuildProgress", Kind::Endless},
    {"BrockenFlash", Kind::Endless},
    {"BrockenSmoke", Kind::Endless},
    {"BuildingEnd", Kind::OneShot},
    {"DustStonepit", Kind::Endless},
    {"AnimalBorn", Kind::OneShot},
    {"BlockerOut", Kind::OneShot},
    {"StatueBorn", Kind::OneShot},
};

constexpr uint32_t kBackground = 0xFF202020u;

// Googletest builds a new fixture for each test, so the messages and canvas start empty every
// time.
class ContentEffects : public testing::Test
{
protected:
    void SetUp() override
    {
        Kit::InitTriangleFillTable();
        library = PyroParticles::CreateParticleLibrary(0x1010A);
        library->Init(&device);
        // Paths are resolved against the source tree, so the tests do not depend on the working
        // directory. The third parameter, an error text, is left untouched.
        library->SetFileReader([](const std::string& path, std::string& bytes, std::string&) {
            return plat::ReadWholeFile(std::string(QUORVALE_SOURCE_DIR) + "/" + path, bytes);
        });
        PyroParticles::SetApplicationParticles(library, &device);
        // The sink is static and the lambda captures this fixture, so it must be cleared before
        // the fixture dies.
        Kit::NPyroEffect::messageSink = [this](const std::string& text) { messages.push_back(text); };
        canvas.CreateBlank(1024, 714);
    }
    void TearDown() override
    {
        Kit::NPyroEffect::messageSink = nullptr;
        // The application-wide pointer is withdrawn before the library it refers to is destroyed.
        // The effects are locals of the test loops and are already gone by now.
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        PyroParticles::DestroyParticleLibrary(library);
    }
    // The canvas's pixels after drawing the effect on the background.
    const uint32_t* DrawOnBackground(Kit::NPyroEffect& effect)
    {
        uint32_t* px = canvas.GetPixels();
        std::fill(px, px + 1024 * 714, kBackground);
        // The fill wrote straight through the pixel pointer, so the image is told of the change
        // before anything draws on it.
        canvas.MarkPixelsChanged();
        Kit::Graphics g(&canvas);
        effect.Draw(&g);
        return canvas.GetPixels();
    }
    // Pixels that differ from the background after drawing the effect.
    int Lit(Kit::NPyroEffect& effect)
    {
        const uint32_t* px = DrawOnBackground(effect);
        return int(std::count_if(px, px + 1024 * 714, [](uint32_t p) { return p != kBackground; }));
    }
    // Whether more than `count` pixels differ from the background after drawing the effect (the
    // count stops there).
    bool LightsMoreThan(Kit::NPyroEffect& effect, int count)
    {
        const uint32_t* px = DrawOnBackground(effect);
        int lit = 0;
        // The increment comes before the comparison: with a count of 20 the 21st lit pixel returns
        // true, while exactly 20 lit pixels give false.
        for (const uint32_t* p = px; p != px + 1024 * 714; ++p)
            if (*p != kBackground && ++lit > count)
                return true;
        return false;
    }
    // 10 ms steps until the effect ends; -1 when it is still active after `limit` steps.
    static int StepsToEnd(Kit::NPyroEffect& effect, int limit)
    {
        // Counting from 1 makes every successful result positive, so callers can test for more
        // than 0. A limit of 1000 covers 10 s of effect time.
        for (int i = 1; i <= limit; ++i) {
            effect.Update(10);
            if (!effect.IsActive())
                return i;
        }
        return -1;
    }

    PyroParticles::CGraphics_DuzEze device{nullptr};
    PyroParticles::IPyroParticleLibrary* library = nullptr;
    Kit::MemoryImage canvas;
    std::vector<std::string> messages;
};

TEST_F(ContentEffects, EveryFileParsesAndDrawsWithinItsFirst300Ms)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVALE_SOURCE_DIR) / "res/fx")) {
        if (entry.path().extension() != ".pyro")
            continue;
        ++files;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        Kit::NPyroEffect effect;
        effect.Init(name, 512, 357);
        effect.Start();
        ASSERT_TRUE(effect.loaded) << (messages.empty() ? "" : messages.back());
        bool drew = false;
        // Updating precedes drawing, so the checks fall at 10, 20 and so on up to 300 ms, stopping
        // at the first that passes.
        for (int step = 0; step < 30 && !drew; ++step) {
            effect.Update(10);
            drew = LightsMoreThan(effect, 20);
        }
        EXPECT_TRUE(drew) << "draws more than 20 pixels";
    }
    // Extra files are allowed, but a missing or nearly empty set fails instead of passing with
    // nothing checked.
    EXPECT_GE(files, int(std::size(kEffects)));
}

TEST_F(ContentEffects, EveryNamedEffectHasItsFileAndEndsAsItsKindSays)
{
    for (const Named& named : kEffects) {
        SCOPED_TRACE(named.name);
        EXPECT_TRUE(fs::exists(fs::path(QUORVALE_SOURCE_DIR) / "res/fx" / (std::string(named.name) + ".pyro")));
        Kit::NPyroEffect effect;
        effect.Init(named.name, 512, 357);
        effect.Start();
        ASSERT_TRUE(effect.loaded);
        if (named.kind == Kind::OneShot) {
            EXPECT_GT(StepsToEnd(effect, 1000), 0) << "ends within 10 s";
        } else {
            EXPECT_EQ(StepsToEnd(effect, 1000), -1) << "still running after 10 s";
            // Being active does not prove that anything is visible, so the pixels are checked
            // after the 10 s run.
            EXPECT_GT(Lit(effect), 0) << "with particles";
            // Clearing this on the same running effect shows that an endless effect can be wound
            // down, not just cut off.
            effect.emitting = false;
            EXPECT_GT(StepsToEnd(effect, 1000), 0) << "ends within 10 s once emitting is cleared";
        }
    }
    // Checked after the loop, so a message from any of the effects fails the test.
    EXPECT_TRUE(messages.empty());
}

} // namespace
