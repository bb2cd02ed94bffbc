// The level's weather: when periods start and end, how fast particles are emitted, what a full
// particle pool does, the screen tint of each kind (and its draw mode), how fast the tint rises and
// falls, each kind's particle set-up, the looping sounds, the board's settings, and that the
// particles are made once.
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/interface/Particle.h"
#include "game/other/weather/Weather.h"

#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using namespace drawtest;
using Kit::WeatherKind;

// The float value of pi serves the conversions both ways: atan2 results to degrees in
// DirectionDegrees, and table degrees to the radians a particle stores for its angles.
constexpr float kPi = 3.14159265358979f;

// RecordSound has no object to write to, so its log lives at namespace scope. Entries keep their
// call order and read like "start SND_RAIN". Tests in one process share the log, which is why the
// fixture's constructor clears it.
std::vector<std::string> gSounds;

void RecordSound(const char* what, const std::string& name)
{
    gSounds.push_back(std::string(what) + " " + name);
}

// The fixture has the same name as the class it tests. Inside this namespace plain Weather means
// the fixture, so the tested class must be written Kit::Weather.
class Weather : public BoardFixture
{
protected:
    std::unique_ptr<Kit::Weather> weather = std::make_unique<Kit::Weather>();
    std::unique_ptr<Kit::LevelBoard> board; // for the cases of a board's own settings

    // The members are initialised before this body runs, so the particles of weather already exist
    // when the observer and the seed are set. The fixed seed makes the random lifetimes, speeds
    // and pauses repeat from run to run.
    Weather()
    {
        EnableTriangles();
        gSounds.clear();
        Kit::NPlayer::Instance()->mSoundObserver = &RecordSound;
        SeedRandom(11);
    }
    // Left to themselves the members would be destroyed after this body, when the observer is
    // already gone. Resetting them here puts their destruction before the sounds are stopped. The
    // player is reached through Instance() and is not owned by the fixture, so the observer has to
    // be taken off again before the next test.
    ~Weather() override
    {
        board.reset();
        weather.reset();
        Kit::NPlayer::Instance()->StopAllSounds();
        Kit::NPlayer::Instance()->mSoundObserver = nullptr;
    }

    // The weather is a parameter so that the same count works for the fixture's own object and for
    // the one inside a board.
    static int Alive(const Kit::Weather& w)
    {
        int n = 0;
        for (int i = 0; i < Kit::Weather::kParticleCount; ++i)
            n += w.particles[i]->IsActive() ? 1 : 0;
        return n;
    }
    int Alive() const { return Alive(*weather); }
    // Updates by the step until the period ends (or the limit runs out); the time it took.
    int UntilStopped(int step, int limitMs)
    {
        int t = 0;
        while (weather->active && t < limitMs) {
            weather->Update(step);
            t += step;
        }
        return t;
    }
    // Measured from the start velocity, so later acceleration does not change it. With y growing
    // downwards, 0 degrees is to the right and 90 is straight down.
    static float DirectionDegrees(const Kit::Particle& p) { return std::atan2(p.startVy, p.startVx) * 180.0f / kPi; }
};

// A longest pause of 0 is the off switch, whatever the latency and even when the shortest pause is
// larger, as in {2, 100, 1000, 0}. The 600 updates of 100 ms cover a minute, far beyond the
// longest latency here, 5000 ms.
TEST_F(Weather, NoPeriodEverStartsWithoutALongestPauseOrForAKindOutsideRainToSand)
{
    struct Case
    {
        int kind, latency, pauseMin, pauseMax;
    };
    const Case cases[] = {
        {1, 0, 0, 0}, {2, 100, 1000, 0}, {3, 5000, 0, 0}, // the longest pause 0 switches the weather off
        {0, 0, 1000, 2000}, {7, 0, 1000, 2000}, {-1, 100, 0, 500}, // no such kind
    };
    for (const Case& c : cases) {
        weather->Init(WeatherKind(c.kind), c.latency, 10000, c.pauseMin, c.pauseMax);
        for (int t = 0; t < 60000; t += 100) {
            weather->Update(100);
            ASSERT_FALSE(weather->active) << "kind " << c.kind << " at " << t;
        }
        EXPECT_EQ(0, Alive());
        EXPECT_EQ(0.0f, weather->intensity);
        // The streamed message is evaluated on failure alone, so front() is not called on an empty
        // log.
        EXPECT_TRUE(gSounds.empty()) << "kind " << c.kind << ": " << gSounds.front();
    }
}

TEST_F(Weather, TheFixtureLevelRainsAfterItsLatencyForItsDurationThenPauses)
{
    board = std::make_unique<Kit::LevelBoard>();
    // The level data comes from a lambda that returns a value. The ASSERT macros return from a
    // void function and would not compile there, so a failed load is reported with EXPECT.
    InitBoard(*board, 6, 5, 1, [] {
        auto data = Kit::MakeShared<LevelData>();
        EXPECT_TRUE(data->Load("weather"));
        return data;
    }());
    weather.reset();
    Kit::Weather& w = *board->weather;
    EXPECT_EQ(Kit::WEATHER_RAIN, w.kind);
    EXPECT_EQ(5000, w.latencyMs);
    EXPECT_EQ(10000, w.durationMs);
    EXPECT_EQ(2000, w.pauseMinMs);
    EXPECT_EQ(3000, w.pauseMaxMs);
    EXPECT_EQ(LookupImage("IMG_SH_RAINDROP", true), w.rainImage);
    EXPECT_EQ(LookupImage("IMG_SH_SNOWFLAKE", true), w.snowImage);
    EXPECT_EQ(LookupImage("IMG_SH_SAND", true), w.sandImage);

    // The loop starts at 10 and makes 499 updates, which is 4990 ms. The single update after it
    // reaches the latency of 5000 ms exactly, so a start one step early or one step late is
    // noticed.
    for (int t = 10; t < 5000; t += 10)
        w.Update(10);
    EXPECT_FALSE(w.active) << "4990 ms";
    EXPECT_TRUE(gSounds.empty());
    w.Update(10);
    ASSERT_TRUE(w.active) << "5000 ms";
    EXPECT_EQ(std::vector<std::string>{"start SND_RAIN"}, gSounds);
    EXPECT_EQ(1, w.minInterval);
    EXPECT_EQ(10000, w.periodLength);

    // The sum comes to exactly 10000 because the update that started the period added nothing to
    // periodTime. Had it added its own 10 ms, the loop would stop at 9990.
    int emitting = 0;
    while (w.periodTime < w.periodLength) {
        w.Update(10);
        emitting += 10;
    }
    EXPECT_EQ(10000, emitting);
    EXPECT_GT(Alive(w), 500) << "one drop per millisecond at the end";
    // Once periodTime has reached periodLength the period stays active without emitting. An
    // unchanged emittedTime proves it, since the number of live drops may fall during the same
    // update.
    const int emitted = w.emittedTime;
    w.Update(10);
    EXPECT_EQ(emitted, w.emittedTime) << "the tail emits nothing";
    EXPECT_TRUE(w.active);

    // Counting begins at 10 because one update of the tail has already run above. The bound of
    // 1520 is the longest life of 1500 ms plus two updates of 10 ms. The rain sound stops when
    // this tail is over, not when the emission ends.
    int tail = 10;
    while (w.active && tail < 5000) {
        w.Update(10);
        tail += 10;
    }
    EXPECT_FALSE(w.active);
    EXPECT_LE(tail, 1520) << "a drop lives at most 1.5 s";
    EXPECT_EQ((std::vector<std::string>{"start SND_RAIN", "stop SND_RAIN"}), gSounds);
    EXPECT_EQ(0.0f, w.intensity);
    EXPECT_GE(w.countdown, 2000);
    EXPECT_LE(w.countdown, 3000);
}

// The kind is rain even without settings, so the kind cannot tell whether a level has weather. The
// longest pause of 0 is what keeps it from starting.
TEST_F(Weather, ALevelWithoutWeatherSettingsNeverStarts)
{
    board = std::make_unique<Kit::LevelBoard>();
    InitBoard(*board, 6, 5, 1,
              Level(Body("", std::vector<std::string>(5, FreeRow(6)), "episode_section=\"EP01\"")));
    Kit::Weather& w = *board->weather;
    EXPECT_EQ(Kit::WEATHER_RAIN, w.kind);
    EXPECT_EQ(0, w.pauseMaxMs);
    for (int t = 0; t < 60000; t += 50)
        w.Update(50);
    EXPECT_FALSE(w.active);
    EXPECT_TRUE(gSounds.empty());
}

TEST_F(Weather, EachKindRunsAPeriodWithItsSoundAndEmissionRate)
{
    struct Case
    {
        WeatherKind kind;
        int minInterval;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {Kit::WEATHER_RAIN, 1, {"start SND_RAIN", "stop SND_RAIN"}},
        {Kit::WEATHER_SNOW, 6, {}},
        {Kit::WEATHER_SAND, 20, {"start SND_SANDSTORM", "stop SND_SANDSTORM"}},
    };
    for (const Case& c : cases) {
        gSounds.clear();
        weather->Init(c.kind, 0, 2000, 100, 200);
        weather->Update(10);
        ASSERT_TRUE(weather->active) << c.kind;
        EXPECT_EQ(c.minInterval, weather->minInterval);
        // These 200 updates use up the whole duration of 2000 ms, so the next checks look at the
        // end of the emission. Rain gets down to its fastest interval well before that: shrinking
        // from 30 to 1 takes 30 + 29 + ... + 2 = 464 ms.
        for (int t = 0; t < 2000; t += 10)
            weather->Update(10);
        EXPECT_EQ(c.minInterval, weather->interval) << c.kind << ": sped up to its fastest";
        EXPECT_GT(Alive(), 0);
        UntilStopped(10, 10000);
        EXPECT_FALSE(weather->active) << c.kind;
        EXPECT_EQ(0, Alive());
        // Comparing the whole log also shows that the sound started and stopped exactly once in
        // the period, and that snow has none.
        EXPECT_EQ(c.sounds, gSounds) << c.kind;
        EXPECT_GE(weather->countdown, 100);
        EXPECT_LE(weather->countdown, 200);
        weather->Init(Kit::WEATHER_NONE, 0, 0, 0, 0);
    }
}

TEST_F(Weather, TheFirstUpdateOfARainPeriodEmitsSevenDrops)
{
    weather->Init(Kit::WEATHER_RAIN, 0, 10000, 1000, 2000);
    weather->Update(0);
    ASSERT_TRUE(weather->active);
    EXPECT_EQ(30, weather->interval);
    weather->Update(200);
    EXPECT_EQ(7, Alive());
    EXPECT_EQ(23, weather->interval);
    EXPECT_EQ(189, weather->emittedTime);
    EXPECT_EQ(200, weather->periodTime);
    EXPECT_FLOAT_EQ(0.4f, weather->intensity);
}

// The emission clock must advance as if the drops had been made: 189 ms and an interval of 23, the
// same as with a pool that has room. If it stood still, the missed drops would come out in a burst
// once particles became free.
TEST_F(Weather, AFullPoolStopsEmittingForTheUpdateButTheClockRuns)
{
    struct Case
    {
        int freeIndex; // -1: none free
        int expectedEmitted;
    };
    for (const Case c : {Case{-1, 0}, Case{5, 1}, Case{2047, 1}}) {
        weather->Init(Kit::WEATHER_RAIN, 0, 10000, 1000, 2000);
        weather->Update(0);
        ASSERT_TRUE(weather->active);
        // The pool is filled by hand with particles that outlive the test. Their null image marks
        // them, so any particle carrying the rain image afterwards was emitted by the update. With
        // one slot freed, the first drop takes it and the others find none, so the count is 1 for
        // slot 5 as well as for 2047, the last one.
        for (int i = 0; i < Kit::Weather::kParticleCount; ++i) {
            Kit::Particle* p = weather->particles[i];
            p->lifetime = 1000000;
            p->image = nullptr;
            p->Reset();
        }
        if (c.freeIndex >= 0) weather->particles[c.freeIndex]->Kill();
        weather->Update(200);
        EXPECT_EQ(189, weather->emittedTime) << c.freeIndex;
        EXPECT_EQ(23, weather->interval) << c.freeIndex;
        int drops = 0;
        for (int i = 0; i < Kit::Weather::kParticleCount; ++i)
            drops += weather->particles[i]->image == weather->rainImage ? 1 : 0;
        EXPECT_EQ(c.expectedEmitted, drops) << c.freeIndex;
        EXPECT_EQ(Kit::Weather::kParticleCount, Alive());
        EXPECT_EQ(nullptr, weather->FindFreeParticle());
        weather->Reset();
    }
}

TEST_F(Weather, FreeParticlesAreFoundFromTheCursorRoundTheRing)
{
    weather->Init(Kit::WEATHER_RAIN, 0, 10000, 1000, 2000);
    for (int i = 0; i < Kit::Weather::kParticleCount; ++i) {
        weather->particles[i]->lifetime = 1000000;
        weather->particles[i]->Reset();
    }
    // Two gaps on either side of the cursor show the search order. From 10 the search meets 2046
    // first and leaves the cursor one past it; from 2047 it wraps and finds 3. With no gap left it
    // goes round the whole ring once and gives null.
    weather->particles[3]->Kill();
    weather->particles[2046]->Kill();
    weather->cursor = 10;
    EXPECT_EQ(weather->particles[2046], weather->FindFreeParticle());
    EXPECT_EQ(2047, weather->cursor);
    EXPECT_EQ(weather->particles[3], weather->FindFreeParticle()) << "wraps from 2047 to 0";
    EXPECT_EQ(4, weather->cursor);
    weather->particles[3]->Reset();
    weather->particles[2046]->Reset();
    EXPECT_EQ(nullptr, weather->FindFreeParticle());
    EXPECT_EQ(4, weather->cursor) << "back where the search began";
}

// A screen that also notes the draw mode of every fill: a memory image draws an additive fill as a
// normal one, while the display's surfaces add it.
class FillModeScreen : public Kit::MemoryImage
{
public:
    std::vector<Kit::DrawMode> modes;
    void FillRect(const Kit::Rect& rect, const Kit::Color& color, Kit::DrawMode mode) override
    {
        modes.push_back(mode);
        Kit::MemoryImage::FillRect(rect, color, mode);
    }
};

TEST_F(Weather, TheTintDarkensForRainBrightensForSnowAndIsAbsentOtherwise)
{
    struct Case
    {
        int kind;
        float intensity;
        uint32_t background;
        uint32_t inside; // the tinted colour above the panel
        std::vector<Kit::DrawMode> fills;
    };
    const std::vector<Kit::DrawMode> blended{Kit::DRAWMODE_NORMAL}, added{Kit::DRAWMODE_ADDITIVE}, none;
    // Rain pixels follow from black blended over white: 255 - 40 = 215 = 0xD7, and an intensity of
    // 1.02 gives 40.8, rounded to alpha 41 and 0xD6. The snow values are those of a normal blend,
    // because the memory image paints an additive fill that way: 64 + (255 - 64) * 40 / 255 is 93
    // = 0x5D. A real addition would give 104, so the draw mode is checked separately through the
    // recorded fills.
    const Case cases[] = {
        {1, 1.0f, 0xFFFFFFFF, 0xFFD7D7D7, blended},  // black at alpha 40
        {1, 1.02f, 0xFFFFFFFF, 0xFFD6D6D6, blended}, // 41 a little above full
        {1, 0.5f, 0xFFFFFFFF, 0xFFEBEBEB, blended},  // 20
        {2, 1.0f, 0xFF404040, 0xFF5D5D5D, added},    // white added, at alpha 40
        {2, 0.5f, 0xFF404040, 0xFF4E4E4E, added},    // 20
        {3, 1.0f, 0xFF404040, 0xFF404040, none},     // sand: no fill
        {7, 1.0f, 0xFF404040, 0xFF404040, none},     // no such kind: no fill
        {1, 0.0f, 0xFF404040, 0xFF404040, none},     // no intensity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " intensity " << c.intensity);
        FillModeScreen screen;
        const std::vector<uint32_t> pixels(size_t(1024) * 768, c.background);
        screen.SetPixels(pixels.data(), 1024, 768, true);
        Kit::Graphics g(&screen);
        g.SetColor(Kit::Color(1, 2, 3, 4));
        // Kind and intensity are set directly, without a period, so no particle is alive and the
        // tint is all that Draw can paint.
        weather->kind = WeatherKind(c.kind);
        weather->intensity = c.intensity;
        weather->Draw(&g);
        EXPECT_TRUE(SameColour(c.inside, Pixel(screen, 0, 0), 0));
        EXPECT_TRUE(SameColour(c.inside, Pixel(screen, 1023, 717), 0));
        EXPECT_TRUE(SameColour(c.background, Pixel(screen, 500, 718), 0)) << "the panel stays untouched";
        EXPECT_EQ(c.fills, screen.modes) << "rain's darkening is blended, snow's whitening added";
        EXPECT_EQ(Kit::Color(1, 2, 3, 4), g.GetColor());
        EXPECT_EQ(Kit::DRAWMODE_NORMAL, g.GetDrawMode());
    }
}

// The tint rises by 2 a second while a period emits (full after half a second, and no further), falls
// by 1 a second in the tail once the emission has stopped, and by 1 a second while the weather is
// inactive: each checked part-way, a quarter and half a second in.
TEST_F(Weather, TheTintRisesByTwoASecondAndFallsByOne)
{
    // Steps of 10 ms move the tint by 0.02 when rising and by 0.01 when falling. Rounding of the
    // summed floats can leave the value just short of full or of zero, and then one more step is
    // made. That is why the bounds below allow 1.021 and -0.011.
    const auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 10)
            weather->Update(10);
    };
    // Rising, from the start of a period.
    weather->Init(Kit::WEATHER_RAIN, 0, 10000, 1000, 2000);
    weather->Update(0);
    ASSERT_TRUE(weather->active);
    ASSERT_EQ(0.0f, weather->intensity);
    run(250);
    EXPECT_NEAR(0.5f, weather->intensity, 1e-4f) << "rising, 250 ms";
    run(250);
    EXPECT_NEAR(1.0f, weather->intensity, 0.021f) << "rising, 500 ms";
    run(500);
    EXPECT_GE(weather->intensity, 1.0f) << "rising, 1000 ms";
    EXPECT_LE(weather->intensity, 1.021f) << "no higher than one step past full";

    // Falling in the tail: the emission has stopped, the drops still fall.
    weather->Init(Kit::WEATHER_RAIN, 0, 1000, 1000, 2000);
    weather->Update(0);
    run(1000);
    ASSERT_GE(weather->periodTime, weather->periodLength);
    // The rise may have ended one step above full, so the value is set to exactly 1 to give the
    // fall a known start.
    weather->intensity = 1.0f;
    run(250);
    ASSERT_TRUE(weather->active) << "still in the tail";
    EXPECT_NEAR(0.75f, weather->intensity, 1e-4f) << "tail, 250 ms";
    run(250);
    ASSERT_TRUE(weather->active) << "still in the tail";
    EXPECT_NEAR(0.5f, weather->intensity, 1e-4f) << "tail, 500 ms";

    // Falling while inactive, from full to none in a second.
    weather->Init(Kit::WEATHER_RAIN, 100000, 1000, 1000, 2000);
    weather->intensity = 1.0f;
    run(250);
    EXPECT_NEAR(0.75f, weather->intensity, 1e-4f) << "inactive, 250 ms";
    run(250);
    EXPECT_NEAR(0.5f, weather->intensity, 1e-4f) << "inactive, 500 ms";
    run(500);
    EXPECT_LE(weather->intensity, 1e-4f) << "inactive, 1000 ms";
    EXPECT_GT(weather->intensity, -0.011f) << "inactive, 1000 ms";
    run(500);
    EXPECT_LE(weather->intensity, 1e-4f) << "stays off";
    EXPECT_GT(weather->intensity, -0.011f) << "and falls no further below zero";
    EXPECT_FALSE(weather->active);
}

TEST_F(Weather, EachKindSetsUpItsParticleFromOneRandomPlace)
{
    struct Case
    {
        WeatherKind kind;
        float dx;                       // the start x from the random x
        int lifeMin, lifeMax;
        float speedMin, speedMax;       // pixels per second
        float fadeIn, fadeOut;
        float wobble, sway;             // amplitudes: degrees, pixels
    };
    const Case cases[] = {
        {Kit::WEATHER_RAIN, 0.0f, 1000, 1500, 210.0f, 420.0f, 8.0f, 2.0f, 0.0f, 0.0f},
        {Kit::WEATHER_SNOW, 0.0f, 5000, 6000, 35.0f, 75.0f, 8.0f, 2.0f, 45.0f, 6.0f},
        {Kit::WEATHER_SAND, -100.0f, 5000, 6000, 140.0f, 300.0f, 4.0f, 4.0f, 45.0f, 6.0f},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 99u}) {
            weather->Init(c.kind, 0, 10000, 1000, 2000);
            // EmitParticle draws x and then y before its other random numbers. The test draws the
            // same two after seeding, then seeds again so that the emission repeats them. Another
            // order of draws inside the emission would break the expected start position.
            SeedRandom(seed);
            const float x = RandomFloat(-10.0f, 1014.0f);
            const float y = RandomFloat(-50.0f, 668.0f);
            SeedRandom(seed);
            // The cursor makes the emission take particle 9. The seed before this one left that
            // particle alive, so Init has to have freed it, or the search would go on to 10.
            weather->cursor = 9;
            ASSERT_TRUE(weather->EmitParticle());
            const Kit::Particle& p = *weather->particles[9];
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << seed);
            EXPECT_FALSE(p.dead);
            EXPECT_EQ(0.0f, p.alpha);
            EXPECT_FLOAT_EQ(x + c.dx, p.startX);
            EXPECT_FLOAT_EQ(y, p.startY);
            EXPECT_EQ(p.startX, p.x);
            EXPECT_GE(p.lifetime, c.lifeMin);
            EXPECT_LE(p.lifetime, c.lifeMax);
            const float speed = std::hypot(p.startVx, p.startVy);
            EXPECT_GE(speed, c.speedMin - 0.01f);
            EXPECT_LE(speed, c.speedMax + 0.01f);
            EXPECT_EQ(c.fadeIn, p.fadeInSpeed);
            EXPECT_EQ(c.fadeOut, p.fadeOutSpeed);
            EXPECT_NEAR(c.wobble * kPi / 180.0f, p.wobbleAmplitude, 1e-5f);
            EXPECT_EQ(c.sway, p.swayAmplitude);
            EXPECT_TRUE(p.diesWhenShrunk);
            EXPECT_LT(p.scaleSpeed, 0.0f);
            const float direction = DirectionDegrees(p);
            switch (c.kind) {
            case Kit::WEATHER_RAIN: {
                EXPECT_EQ(weather->rainImage, p.image);
                // A drop falls more steeply the further right it starts, so the expected angle is
                // worked out from the random x. The start angle is the same direction in radians
                // with its sign turned, which lines the picture up with the fall.
                const float a = 90.0f - ((1024.0f - x) + 10.0f) / 1024.0f * 12.5f;
                EXPECT_NEAR(a, direction, 1e-3f);
                EXPECT_NEAR(-a * kPi / 180.0f, p.startAngle, 1e-5f);
                // The length of the acceleration gets its sign from the dot product with the
                // velocity. A result of -150 therefore means that the drop is slowed against its
                // direction of flight.
                EXPECT_NEAR(-150.0f, std::hypot(p.ax, p.ay) * (p.ax * p.startVx + p.ay * p.startVy > 0 ? 1 : -1),
                            1e-3f);
                // Drops that start lower are smaller. At y = -50 the reduction is 0 and the scale
                // lies between 0.95 and 1; at y = 668 it is 0.5, for 0.45 to 0.5.
                const float s = (y + 50.0f) / 718.0f * 0.5f;
                EXPECT_GE(p.startScale, 0.95f - s - 1e-5f);
                EXPECT_LE(p.startScale, 1.0f - s + 1e-5f);
                // Faster drops shrink faster: 420 pixels per second gives -1.5 a second and 210
                // gives -0.75. Snow and sand follow the same rule with their own top speeds.
                EXPECT_NEAR(speed / 420.0f * -1.5f, p.scaleSpeed, 1e-4f);
                EXPECT_EQ(0.0f, p.wobbleFrequency);
                EXPECT_EQ(0.0f, p.swayFrequency);
                break;
            }
            case Kit::WEATHER_SNOW:
                EXPECT_EQ(weather->snowImage, p.image);
                EXPECT_GE(direction, 45.0f - 1e-3f);
                EXPECT_LE(direction, 135.0f + 1e-3f);
                EXPECT_NEAR(-45.0f * kPi / 180.0f, p.startAngle, 1e-5f);
                EXPECT_GE(p.startScale, 0.85f);
                EXPECT_LE(p.startScale, 1.0f);
                EXPECT_NEAR(speed / 75.0f * -0.4f, p.scaleSpeed, 1e-4f);
                EXPECT_EQ(3.0f, p.wobbleFrequency);
                EXPECT_EQ(3.0f, p.swayFrequency);
                EXPECT_EQ(0.0f, p.ax);
                EXPECT_EQ(0.0f, p.ay);
                break;
            // The table holds three kinds, so this branch is sand. Its grains fly to the right
            // within 25 degrees, which is why they start 100 pixels to the left of the random x.
            default:
                EXPECT_EQ(weather->sandImage, p.image);
                EXPECT_GE(direction, -25.0f - 1e-3f);
                EXPECT_LE(direction, 25.0f + 1e-3f);
                EXPECT_NEAR(-45.0f * kPi / 180.0f, p.startAngle, 1e-5f);
                EXPECT_GE(p.startScale, 0.75f);
                EXPECT_LE(p.startScale, 0.95f);
                EXPECT_NEAR(speed / 300.0f * -0.2f, p.scaleSpeed, 1e-4f);
                EXPECT_EQ(0.0f, p.ax); // the grains keep their speed and their line
                EXPECT_EQ(0.0f, p.ay);
                break;
            }
        }
    }
}

TEST_F(Weather, ARaindropAtTheLeftEdgeLeansFurthest)
{
    weather->Init(Kit::WEATHER_RAIN, 0, 10000, 1000, 2000);
    Kit::Particle* p = weather->particles[0];
    // The position is passed in directly, so no random place is involved. At x = 0 the lean is
    // 1034 / 1024 * 12.5, about 12.6 degrees from straight down; at x = 1014 it is about 0.24.
    weather->EmitRaindrop(p, 0.0f, 100.0f);
    EXPECT_NEAR(90.0f - 1034.0f / 1024.0f * 12.5f, DirectionDegrees(*p), 1e-3f);
    weather->EmitRaindrop(p, 1014.0f, 100.0f);
    EXPECT_NEAR(90.0f - 20.0f / 1024.0f * 12.5f, DirectionDegrees(*p), 1e-3f);
}

TEST_F(Weather, TheParticlesAreMadeOnceAndEmissionAllocatesNothing)
{
    std::vector<Kit::Particle*> made(weather->particles, weather->particles + Kit::Weather::kParticleCount);
    for (Kit::Particle* p : made)
        EXPECT_FALSE(p->IsActive());
    weather->Init(Kit::WEATHER_RAIN, 0, 3000, 10, 20);
    // The period, with its sound, is started before the count is taken, so the comparison covers
    // emitting, moving and ending particles and not the start.
    weather->Update(0);
    const uint64_t before = AllocationCount();
    for (int t = 0; t < 3000; t += 10)
        weather->Update(10);
    EXPECT_EQ(before, AllocationCount());
    EXPECT_GT(Alive(), 500);
    // Equal pointers show that the pool still holds the very objects made by the constructor,
    // after thousands of drops have passed through them.
    EXPECT_EQ(made, std::vector<Kit::Particle*>(weather->particles, weather->particles + Kit::Weather::kParticleCount));
}

TEST_F(Weather, DrawingARainPeriodShowsItsDropsAndRestoresTheContext)
{
    weather->Init(Kit::WEATHER_RAIN, 0, 10000, 1000, 2000);
    weather->Update(0);
    for (int t = 0; t < 1000; t += 10)
        weather->Update(10);
    auto screen = Solid(1024, 768, 0xFF000000);
    Kit::Graphics g(screen.get());
    g.SetColor(Kit::Color(9, 8, 7, 6));
    weather->Draw(&g);
    // Rain's tint is black and leaves a black screen black, so any lit pixel belongs to a drop.
    // The scan stops at row 718, where the panel begins, and looks at every second pixel to save
    // time.
    int lit = 0;
    for (int y = 0; y < 718; y += 2)
        for (int x = 0; x < 1024; x += 2)
            lit += (Pixel(*screen, x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(lit, 100) << "the drops show";
    EXPECT_EQ(Kit::Color(9, 8, 7, 6), g.GetColor());
    EXPECT_FALSE(g.GetColorizeImages());
}

} // namespace
