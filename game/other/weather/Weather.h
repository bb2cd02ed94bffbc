// The rain, snow or sand of a level: after a delay a period starts in which particles are emitted
// ever faster over the whole screen and the screen is tinted; then the emission stops, the last
// particles finish, and after a random pause the next period begins.
#pragma once

#include <cstdint>

namespace Kit {

class Graphics;
class Image;
class Particle;

enum WeatherKind : int32_t
{
    WEATHER_NONE = 0,
    WEATHER_RAIN = 1,
    WEATHER_SNOW = 2,
    WEATHER_SAND = 3,
};

class Weather
{
public:
    static constexpr int32_t kParticleCount = 2048;

    // Makes the particles once, all dead.
    Weather();
    virtual ~Weather();
    Weather(const Weather&) = delete;
    Weather& operator=(const Weather&) = delete;

    virtual void Draw(Graphics* g);
    virtual void Update(int32_t elapsedMs);

    // Prepares the level's weather: the kind (none when outside rain to sand) and its timing in ms.
    // A longest pause of 0 switches the weather off. The first period starts after the latency.
    void Init(WeatherKind weatherKind, int32_t latency, int32_t duration, int32_t pauseMin, int32_t pauseMax);
    // No tint, no period running, every particle dead.
    void Reset();
    // Starts a period of the kind, with its looping sound; nothing when the weather is off or the
    // kind is not rain, snow or sand.
    void Start(WeatherKind weatherKind);
    // Ends the period, stops its sound and draws the pause until the next one.
    void Stop();
    // One particle of the running kind at a random place; false when every particle is alive or
    // the kind emits nothing.
    bool EmitParticle();
    // The next dead particle from the cursor on (the cursor moves past it); null when none is dead.
    Particle* FindFreeParticle();
    void EmitRaindrop(Particle* p, float x, float y);
    void EmitSnowflake(Particle* p, float x, float y);
    void EmitSandGrain(Particle* p, float x, float y);

    Particle** particles = nullptr; // owned, kParticleCount of them
    Image* rainImage = nullptr;     // not owned
    Image* snowImage = nullptr;
    Image* sandImage = nullptr;
    int32_t emittedTime = 0;        // period time up to which particles have been emitted
    int32_t minInterval = 30;       // shortest emission interval of the running kind
    int32_t interval = 30;          // current time between two emissions
    int32_t periodTime = 0;         // time since the period started
    int32_t periodLength = 0;       // the emitting part of a period
    bool active = false;
    int32_t cursor = 0;             // where the search for a free particle starts
    WeatherKind kind = WEATHER_NONE;
    int32_t latencyMs = 0;
    int32_t pauseMinMs = 0;
    int32_t pauseMaxMs = 0;
    int32_t durationMs = 0;
    int32_t countdown = 0;          // time left until the next period starts
    float intensity = 0.0f;         // strength of the screen tint, about 0 to 1
};

} // namespace Kit
