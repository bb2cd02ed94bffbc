// The sprite particles: fading by age, shrinking to death, killing, the target particle's arrival
// and fade near its target, its carried effect, the falling particle's floor and sway, the plain
// particle's turn by wobble and angle, and the colour alpha they draw with.
#include "game/DrawTestSupport.h"

#include "game/interface/GParticle.h"
#include "game/interface/IParticleDeathListener.h"
#include "game/interface/Particle.h"
#include "game/interface/TargetParticle.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/FPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace drawtest;

class DeathCounter : public Kit::IParticleDeathListener
{
public:
    int deaths = 0;
    Kit::Particle* last = nullptr;
    void OnParticleDeath(Kit::Particle* particle) override
    {
        ++deaths;
        last = particle;
    }
};

class Particles : public testing::Test
{
protected:
    DeathCounter listener;
    Particles() { EnableTriangles(); }

    // Updates by 10 ms until the particle dies; the number of updates it took, or -1.
    static int UpdatesUntilDead(Kit::Particle& particle, int limit = 1000)
    {
        for (int n = 1; n <= limit; ++n) {
            particle.Update(10);
            if (!particle.IsActive()) return n;
        }
        return -1;
    }
};

TEST_F(Particles, APlainParticleFadesInHoldsAndFadesOutByItsLifetime)
{
    Kit::Particle particle;
    particle.lifetime = 1000;
    particle.fadeInSpeed = 8.0f;
    particle.fadeOutSpeed = 2.0f;
    particle.deathListener = &listener;
    EXPECT_FALSE(particle.IsActive()) << "a new particle starts dead";
    particle.Reset();
    EXPECT_TRUE(particle.IsActive());
    EXPECT_EQ(0.0f, particle.alpha);
    for (int n = 1; n <= 12; ++n)
        particle.Update(10);
    EXPECT_LT(particle.alpha, 1.0f) << "after 120 ms";
    particle.Update(10);
    EXPECT_EQ(1.0f, particle.alpha) << "after 130 ms";
    // Full until age 500 ms, then falling.
    while (particle.age < 500)
        particle.Update(10);
    EXPECT_EQ(1.0f, particle.alpha);
    particle.Update(10);
    EXPECT_LT(particle.alpha, 1.0f);
    const int more = UpdatesUntilDead(particle);
    EXPECT_GE(particle.age, 980);
    EXPECT_LE(particle.age, 1010);
    EXPECT_GT(more, 0);
    EXPECT_EQ(0.0f, particle.alpha);
    EXPECT_EQ(1, listener.deaths);
    EXPECT_EQ(&particle, listener.last);
    particle.Update(10);
    EXPECT_EQ(1, listener.deaths) << "a dead particle is told once";
}

TEST_F(Particles, AShrinkingParticleDiesAtScaleZeroWhateverItsLifetime)
{
    Kit::Particle particle;
    particle.lifetime = 100000;
    particle.diesWhenShrunk = true;
    particle.scaleSpeed = -1.5f;
    particle.deathListener = &listener;
    particle.Reset();
    const int updates = UpdatesUntilDead(particle);
    EXPECT_GE(updates, 66);
    EXPECT_LE(updates, 68);
    EXPECT_EQ(1, listener.deaths);
}

TEST_F(Particles, KillEndsAtOnceWithoutTellingTheListener)
{
    Kit::Particle particle;
    particle.lifetime = 100000;
    particle.deathListener = &listener;
    particle.Start();
    particle.Update(10);
    particle.Kill();
    EXPECT_FALSE(particle.IsActive());
    EXPECT_EQ(0.0f, particle.alpha);
    EXPECT_EQ(0, listener.deaths);
    // Reset revives it.
    particle.Reset();
    EXPECT_TRUE(particle.IsActive());
}

// A target particle at (0, 0) moving right at 1000 px/s without attraction: 10 px per update, at
// x 100 (3 px short of the target at 103) before its eleventh update, at 110 (7 px past) before
// its twelfth.
TEST_F(Particles, ATargetParticleDiesWhenItMovesAwayOnceWithinItsArrivalRadius)
{
    const struct
    {
        float radius;
        bool diesAtTwelve;
    } cases[] = {{50.0f, true}, {2.0f, false}};
    for (const auto& c : cases) {
        Kit::TargetParticle particle;
        particle.targetX = 103.0f;
        particle.startVx = 1000.0f;
        particle.arrivalRadius = c.radius;
        particle.deathListener = &listener;
        listener.deaths = 0;
        particle.Reset();
        for (int n = 1; n <= 11; ++n)
            particle.Update(10);
        EXPECT_TRUE(particle.IsActive()) << c.radius;
        particle.Update(10);
        EXPECT_EQ(c.diesAtTwelve, !particle.IsActive()) << c.radius;
        EXPECT_EQ(c.diesAtTwelve ? 1 : 0, listener.deaths) << c.radius;
    }
}

TEST_F(Particles, ATargetParticleFadesOnItsLast100PixelsAndNeverBrightensThere)
{
    Kit::TargetParticle particle;
    particle.startX = 0.0f;
    particle.startY = 0.0f;
    particle.targetX = 300.0f;
    particle.targetY = 40.0f;
    particle.attraction = 1500.0f;
    particle.deathListener = &listener;
    particle.Reset();
    EXPECT_EQ(1.0f, particle.alpha);
    bool within = false;
    float lowest = 1.0f;
    int n = 0;
    for (; n < 1000 && particle.IsActive(); ++n) {
        const float distance = PointDistanceFast(FPoint(particle.targetX, particle.targetY), FPoint(particle.x, particle.y));
        particle.Update(10);
        if (!particle.IsActive()) break;
        // Opaque until it comes within 100 pixels; from there its alpha is its distance / 100.
        if (distance <= 100.0f) {
            if (!within) {
                EXPECT_NEAR(distance / 100.0f, particle.alpha, 1e-5f) << "update " << n;
            }
            within = true;
        } else if (!within) {
            EXPECT_EQ(1.0f, particle.alpha) << "update " << n << " at " << distance;
        }
        if (within) {
            EXPECT_LE(particle.alpha, distance / 100.0f + 1e-6f) << "update " << n;
            EXPECT_LE(particle.alpha, lowest) << "update " << n;
            lowest = particle.alpha;
        }
    }
    EXPECT_TRUE(within);
    EXPECT_FALSE(particle.IsActive());
    EXPECT_EQ(1, listener.deaths);
}

class CarriedItem : public Kit::IMoveItem
{
public:
    bool* deleted;
    int updates = 0;
    explicit CarriedItem(bool* flag) : deleted(flag) {}
    ~CarriedItem() override { *deleted = true; }
    void Draw(Kit::Graphics*) override {}
    void Update(int) override { ++updates; }
    bool IsActive() override { return true; }
    void Start() override {}
};

TEST_F(Particles, ATargetParticleUpdatesItsCarriedItemAndDeletesItWithItself)
{
    bool deleted = false;
    auto particle = std::make_unique<Kit::TargetParticle>();
    auto* item = new CarriedItem(&deleted);
    particle->carried = item;
    particle->targetX = 1000.0f;
    particle->Reset();
    particle->Update(10);
    particle->Update(10);
    EXPECT_EQ(2, item->updates);
    particle.reset();
    EXPECT_TRUE(deleted);
    // Taken out first, it outlives the particle.
    bool kept = false;
    particle = std::make_unique<Kit::TargetParticle>();
    particle->carried = new CarriedItem(&kept);
    std::unique_ptr<Kit::IMoveItem> owned(particle->DetachCarried());
    particle.reset();
    EXPECT_FALSE(kept);
}

// A falling particle (a stone of a won blast game) and a target particle (a comet, a collected
// stone) draw the row of their strip that celRow names, with the picture centred on the particle,
// a target particle also while it carries a trail.
TEST_F(Particles, ParticlesDrawTheRowOfTheirStripTheyAreGiven)
{
    // One column of four 8 x 8 rows, each its own flat colour.
    std::vector<uint32_t> pixels(8 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[size_t(y * 8 + x)] = CelColour(y / 8);
    Kit::MemoryImage strip;
    strip.SetPixels(pixels.data(), 8, 32, true);
    strip.mNumCols = 1;
    strip.mNumRows = 4;
    bool deleted = false;
    for (int32_t row = 0; row < 4; ++row)
        for (int kind = 0; kind < 3; ++kind) {
            std::unique_ptr<Kit::Particle> particle;
            if (kind == 0) {
                auto falling = std::make_unique<Kit::GParticle>();
                falling->floorY = 800.0f;
                particle = std::move(falling);
            } else {
                auto comet = std::make_unique<Kit::TargetParticle>();
                comet->targetX = 1000.0f;
                comet->targetY = 50.0f;
                if (kind == 2) comet->carried = new CarriedItem(&deleted);
                particle = std::move(comet);
            }
            particle->image = &strip;
            particle->celRow = row;
            particle->startX = 50.0f;
            particle->startY = 50.0f;
            particle->Reset();
            auto canvas = Solid(100, 100, kBlack);
            {
                std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
                particle->Draw(g.get());
            }
            SCOPED_TRACE("row " + std::to_string(row) + " kind " + std::to_string(kind));
            EXPECT_TRUE(SameColour(CelColour(row), Pixel(*canvas, 50, 50), 2));
            EXPECT_TRUE(SameColour(CelColour(row), Pixel(*canvas, 47, 47), 2));
            EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 50, 56), 2)) << "one row high";
        }
}

TEST_F(Particles, AFallingParticleDiesAtItsFloor)
{
    Kit::GParticle particle;
    particle.floorY = 800.0f;
    particle.startX = 100.0f;
    particle.startY = 700.0f;
    particle.deathListener = &listener;
    particle.Reset();
    EXPECT_EQ(1.0f, particle.alpha);
    EXPECT_EQ(1000.0f, particle.ay);
    // Falling from 700 under 1000 pixels per second squared, updated every 10 ms: after n updates
    // it has fallen 0.05 n (n + 1) pixels, so it reaches the floor 100 pixels below at update 45.
    float lastY = particle.y;
    int updates = 0;
    while (particle.IsActive() && updates < 1000) {
        lastY = particle.y;
        particle.Update(10);
        ++updates;
    }
    EXPECT_EQ(45, updates);
    EXPECT_LT(lastY, 800.0f);
    EXPECT_GE(particle.y, 800.0f);
    EXPECT_EQ(1, listener.deaths);
}

// The drawn 2 x 2 white square's top-left corner on a black 100 x 100 image, or (-1, -1).
std::pair<int, int> DrawnCorner(Kit::Particle& particle)
{
    auto canvas = Solid(100, 100, kBlack);
    {
        std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
        particle.Draw(g.get());
    }
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (Red(Pixel(*canvas, x, y)) > 128) return {x, y};
    return {-1, -1};
}

TEST_F(Particles, AFallingParticleSwaysAcrossItsDirectionOfMotion)
{
    auto square = Solid(2, 2, 0xFFFFFFFF);
    const struct
    {
        float vx, vy;
        int dx, dy; // where the sway puts it against the unswayed particle
    } cases[] = {{0.0f, 100.0f, 10, 0}, {100.0f, -9.0f, 0, -10}};
    for (const auto& c : cases) {
        Kit::GParticle swaying, plain;
        for (Kit::GParticle* p : {&swaying, &plain}) {
            p->image = square.get();
            p->floorY = 800.0f;
            p->startX = 50.0f;
            p->startY = 50.0f;
            p->startVx = c.vx;
            p->startVy = c.vy;
            p->Reset();
        }
        // A quarter turn of the sway after 10 ms.
        swaying.swayAmplitude = 10.0f;
        swaying.swayFrequency = 3.14159265f / 2.0f / 0.01f;
        for (int n = 0; n < 2; ++n) {
            swaying.Update(10);
            plain.Update(10);
        }
        const auto a = DrawnCorner(swaying);
        const auto b = DrawnCorner(plain);
        ASSERT_NE(-1, b.first);
        EXPECT_NEAR(c.dx, a.first - b.first, 1) << c.vx;
        EXPECT_NEAR(c.dy, a.second - b.second, 1) << c.vx;
    }
}

// A plain particle (a snowflake, a grain of sand) sways sideways on the screen whatever way it
// moves, by sin(frequency x age + phase) x amplitude.
TEST_F(Particles, APlainParticleSwaysSidewaysOnTheScreen)
{
    auto square = Solid(2, 2, 0xFFFFFFFF);
    const float quarter = 3.14159265f / 2.0f;
    const struct
    {
        float vx, vy, phase;
        int dx;
    } cases[] = {{0.0f, 100.0f, quarter, 10}, {100.0f, 0.0f, -quarter, -10}, {0.0f, -100.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        Kit::Particle swaying, plain;
        for (Kit::Particle* p : {&swaying, &plain}) {
            p->image = square.get();
            p->startX = 50.0f;
            p->startY = 50.0f;
            p->startVx = c.vx;
            p->startVy = c.vy;
            p->lifetime = 100000;
            p->fadeInSpeed = 1000.0f;
            p->Reset();
        }
        swaying.swayAmplitude = 10.0f;
        swaying.swayFrequency = 0.001f; // the phase alone sets the offset over these 10 ms
        swaying.swayPhase = c.phase;
        swaying.Update(10);
        plain.Update(10);
        const auto a = DrawnCorner(swaying);
        const auto b = DrawnCorner(plain);
        ASSERT_NE(-1, b.first);
        EXPECT_NEAR(c.dx, a.first - b.first, 1) << c.vx << " " << c.vy;
        EXPECT_EQ(0, a.second - b.second) << c.vx << " " << c.vy;
    }
}

// A plain particle (a snowflake, a grain of sand) is drawn turned by its wobble plus its angle: a
// 24 x 2 bar lies across or stands up by the sum of the two.
TEST_F(Particles, APlainParticleIsTurnedByItsWobblePlusItsAngle)
{
    auto bar = Solid(24, 2, 0xFFFFFFFF);
    const float quarter = 3.14159265f / 2.0f;
    const struct
    {
        const char* name;
        float angle, wobble;
        bool upright;
    } cases[] = {
        {"neither", 0.0f, 0.0f, false},
        {"the wobble alone", 0.0f, quarter, true},
        {"the angle alone", quarter, 0.0f, true},
        {"half each", quarter / 2.0f, quarter / 2.0f, true},
        {"the wobble taking the angle back", quarter / 2.0f, -quarter / 2.0f, false},
        {"the angle taking the wobble back", -quarter, quarter, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::Particle particle;
        particle.image = bar.get();
        particle.startX = 50.0f;
        particle.startY = 50.0f;
        particle.startAngle = c.angle;
        particle.lifetime = 100000;
        particle.fadeInSpeed = 1000.0f;
        particle.Reset();
        particle.Update(10);
        particle.wobble = c.wobble;
        auto canvas = Solid(100, 100, kBlack);
        {
            std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
            particle.Draw(g.get());
        }
        int left = 100, right = -1, top = 100, bottom = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (Red(Pixel(*canvas, x, y)) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << "drawn";
        const int wide = right - left + 1, high = bottom - top + 1;
        if (c.upright) {
            EXPECT_GE(high, 20) << wide << " x " << high;
            EXPECT_LE(wide, 4) << wide << " x " << high;
        } else {
            EXPECT_GE(wide, 20) << wide << " x " << high;
            EXPECT_LE(high, 4) << wide << " x " << high;
        }
    }
}

TEST_F(Particles, AParticleDrawsAtItsAlphaAndNothingBelowOneStep)
{
    auto square = Solid(4, 4, 0xFFFFFFFF);
    const struct
    {
        float alpha;
        int low, high; // the red of the middle pixel over black
    } cases[] = {{0.5f / 255.0f, 0, 0}, {0.5f, 120, 135}, {1.0f, 254, 255}};
    for (const auto& c : cases) {
        Kit::Particle particle;
        particle.image = square.get();
        particle.startX = 50.0f;
        particle.startY = 50.0f;
        particle.lifetime = 100000;
        particle.Reset();
        particle.alpha = c.alpha;
        auto canvas = Solid(100, 100, kBlack);
        {
            std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
            particle.Draw(g.get());
            EXPECT_EQ(255, g->GetColor().mAlpha) << "the context's colour is restored";
        }
        int brightest = 0;
        for (int y = 45; y < 55; ++y)
            for (int x = 45; x < 55; ++x)
                brightest = std::max(brightest, Red(Pixel(*canvas, x, y)));
        EXPECT_GE(brightest, c.low) << c.alpha;
        EXPECT_LE(brightest, c.high) << c.alpha;
    }
}

} // namespace
