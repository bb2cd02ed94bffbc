/*
 * Runs rain, snow or sand over the play area in periods separated by random pauses, using a fixed
 * pool of particles. Init sets the first delay; Update counts it down, starts a period, emits
 * particles until its time is up, waits for the last ones to die and then stops, which draws the
 * next pause. The intensity follows the period and sets how strongly Draw tints the screen. A
 * period that has begun ends by itself, so the owner has only to call Init once and then Update
 * and Draw.
 */
#include "game/other/weather/Weather.h"

#include "game/NPlayer.h"
#include "game/interface/Particle.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <cmath>

namespace Kit {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
// The area the weather covers: the screen above the panel.
constexpr int32_t kAreaWidth = 1024;
constexpr int32_t kAreaHeight = 718;

// Start relies on this filter: after it, the default branch of its switch can only mean sand.
bool IsWeatherKind(WeatherKind k)
{
    return k == WEATHER_RAIN || k == WEATHER_SNOW || k == WEATHER_SAND;
}

} // namespace

Weather::Weather()
{
    // The pool is allocated once and its particles are reused, so emitting needs no new memory.
    // Each one is killed at once so that it counts as free.
    particles = new Particle*[kParticleCount];
    for (int32_t i = 0; i < kParticleCount; ++i) {
        particles[i] = new Particle();
        particles[i]->Kill();
    }
}

Weather::~Weather()
{
    for (int32_t i = 0; i < kParticleCount; ++i)
        delete particles[i];
    delete[] particles;
}

void Weather::Init(WeatherKind weatherKind, int32_t latency, int32_t duration, int32_t pauseMin, int32_t pauseMax)
{
    Reset();
    rainImage = LookupImage("IMG_SH_RAINDROP", true);
    snowImage = LookupImage("IMG_SH_SNOWFLAKE", true);
    sandImage = LookupImage("IMG_SH_SAND", true);
    kind = weatherKind;
    latencyMs = latency;
    durationMs = duration;
    pauseMinMs = pauseMin;
    pauseMaxMs = pauseMax;
    countdown = latency;
}

// Clears the running period but leaves the kind, the timings and the countdown alone, so Start and
// Stop can both use it.
void Weather::Reset()
{
    intensity = 0.0f;
    active = false;
    periodTime = 0;
    emittedTime = 0;
    for (int32_t i = 0; i < kParticleCount; ++i)
        particles[i]->Kill();
    cursor = 0;
}

void Weather::Start(WeatherKind weatherKind)
{
    // A longest pause of 0 switches the weather off for good: Update keeps calling, and each call
    // ends here.
    if (pauseMaxMs == 0 || !IsWeatherKind(weatherKind)) return;
    switch (weatherKind) {
    case WEATHER_RAIN:
        minInterval = 1;
        NPlayer::Instance()->StartLoopSound("SND_RAIN", true);
        break;
    case WEATHER_SNOW:
        minInterval = 6;
        break;
    default:
        minInterval = 20;
        NPlayer::Instance()->StartLoopSound("SND_SANDSTORM", true);
        break;
    }
    periodLength = durationMs;
    // Emission begins at one particle per 30 ms and speeds up by 1 ms with each step, down to
    // minInterval: 29 steps for rain, 24 for snow and 10 for sand.
    interval = 30;
    kind = weatherKind;
    Reset();
    // Has to follow Reset, which clears the flag.
    active = true;
}

void Weather::Stop()
{
    Reset();
    active = false;
    if (kind == WEATHER_RAIN) NPlayer::Instance()->StopLoopSound("SND_RAIN");
    else if (kind == WEATHER_SAND) NPlayer::Instance()->StopLoopSound("SND_SANDSTORM");
    // Drawn anew after each period, so the pauses differ in length between the two limits.
    countdown = RandomInt(pauseMinMs, pauseMaxMs);
}

void Weather::Update(int32_t elapsedMs)
{
    if (!active) {
        if (intensity > 0.0f) intensity -= float(elapsedMs) / 1000.0f;
        // A switched-off weather keeps asking to start: the countdown stays at 0 rather than running
        // down without end.
        if (countdown > 0) countdown -= elapsedMs;
        if (countdown <= 0) Start(kind);
        return;
    }
    if (periodTime < periodLength) {
        periodTime += elapsedMs;
        // Rises to full in half a second, while the fade at the end takes a whole one. The value
        // is not clamped and can pass 1 or 0 by one step.
        if (intensity < 1.0f) intensity += 2.0f * float(elapsedMs) / 1000.0f;
        int32_t backlog = periodTime - emittedTime;
        bool ok = true;
        // A first update of 100 ms emits three particles: the backlog goes from 100 to 70, 41 and
        // 13 as the interval shrinks from 30 to 29, 28 and 27. The remaining 13 ms count towards
        // the next update.
        while (backlog > interval) {
            emittedTime += interval;
            backlog -= interval;
            // Once the pool is full, no more attempts are made in this update, but the time is
            // still used up, so the missed particles do not burst out later.
            if (ok) ok = EmitParticle();
            if (interval > minInterval) {
                interval -= 1;
                if (interval < minInterval) interval = minInterval;
            }
        }
    } else {
        if (intensity > 0.0f) intensity -= float(elapsedMs) / 1000.0f;
        // The period ends only when the last particle has died, so none vanishes in mid-flight
        // when Stop resets the pool.
        bool allDead = true;
        for (int32_t i = 0; i < kParticleCount && allDead; ++i)
            allDead = !particles[i]->IsActive();
        if (allDead) {
            Stop();
            return;
        }
    }
    for (int32_t i = 0; i < kParticleCount; ++i)
        particles[i]->Update(elapsedMs);
}

void Weather::Draw(Graphics* g)
{
    if (intensity > 0.0f && (kind == WEATHER_RAIN || kind == WEATHER_SNOW)) {
        const Color savedColor = g->GetColor();
        // Rounded to the nearest whole alpha: an intensity of 1 gives 40 and 0.5 gives 20. Rain
        // darkens the picture with black, snow brightens it additively, and sand has no tint.
        const int32_t a = int32_t(intensity * 40.0f + 0.5f);
        if (kind == WEATHER_RAIN) {
            g->SetColor(Color(0, 0, 0, a));
        } else {
            g->SetDrawMode(DRAWMODE_ADDITIVE);
            g->SetColor(Color(255, 255, 255, a));
        }
        g->FillRect(0, 0, kAreaWidth, kAreaHeight);
        g->SetDrawMode(DRAWMODE_NORMAL);
        g->SetColor(savedColor);
    }
    if (active) {
        const Color savedColor = g->GetColor();
        const bool savedColorize = g->GetColorizeImages();
        g->SetColor(Color::White);
        g->SetColorizeImages(true);
        for (int32_t i = 0; i < kParticleCount; ++i)
            particles[i]->Draw(g);
        g->SetColorizeImages(savedColorize);
        g->SetColor(savedColor);
    }
}

// Searches onward from where the last search ended, so recently used particles are tried last.
// After one full turn without a free one it returns null with the cursor back where it began.
Particle* Weather::FindFreeParticle()
{
    const int32_t begin = cursor;
    do {
        Particle* p = particles[cursor];
        cursor = (cursor + 1) % kParticleCount;
        if (!p->IsActive()) return p;
    } while (cursor != begin);
    return nullptr;
}

bool Weather::EmitParticle()
{
    Particle* p = FindFreeParticle();
    if (!p) return false;
    const float x = RandomFloat(-10.0f, 1014.0f);
    const float y = RandomFloat(-50.0f, 668.0f);
    switch (kind) {
    case WEATHER_RAIN: EmitRaindrop(p, x, y); return true;
    case WEATHER_SNOW: EmitSnowflake(p, x, y); return true;
    // Grains drift to the right, so they start 100 further left, between -110 and 914.
    case WEATHER_SAND: EmitSandGrain(p, x - 100.0f, y); return true;
    default: return false;
    }
}

void Weather::EmitRaindrop(Particle* p, float x, float y)
{
    p->startX = x;
    p->startY = y;
    p->lifetime = RandomInt(1000, 1500);
    const float speed = RandomFloat(35.0f, 70.0f) * 6.0f;
    // The fall leans to the right, more so towards the left edge: about 77 degrees at x = -10 and
    // nearly 90 at x = 1014.
    const float a = (90.0f - ((1024.0f - x) + 10.0f) / 1024.0f * 12.5f) * kDegToRad;
    p->startVx = std::cos(a) * speed;
    p->startVy = std::sin(a) * speed;
    // Points against the velocity, so the drop slows down as it falls.
    p->ax = std::cos(a) * -150.0f;
    p->ay = std::sin(a) * -150.0f;
    p->startAngle = -a;
    // Drops that start lower are smaller: s is 0 at y = -50 and 0.5 at y = 668, so the scale falls
    // from about 1 to about 0.5.
    const float s = (y + 50.0f) / 718.0f * 0.5f;
    p->startScale = RandomFloat(0.95f - s, 1.0f - s);
    // Faster drops shrink faster: -1.5 at the top speed of 420 and -0.75 at the lowest, 210.
    p->scaleSpeed = speed / 420.0f * -1.5f;
    p->fadeInSpeed = 8.0f;
    p->fadeOutSpeed = 2.0f;
    p->wobbleAmplitude = 0.0f;
    p->wobbleFrequency = 0.0f;
    p->swayAmplitude = 0.0f;
    p->swayFrequency = 0.0f;
    p->diesWhenShrunk = true;
    p->image = rainImage;
    p->Reset();
}

void Weather::EmitSnowflake(Particle* p, float x, float y)
{
    p->startX = x;
    p->startY = y;
    p->lifetime = RandomInt(5000, 6000);
    const float speed = RandomFloat(7.0f, 15.0f) * 5.0f;
    // Between 45 and 135 degrees, so a flake always sinks but may drift to either side.
    const float a = RandomFloat(45.0f, 135.0f) * kDegToRad;
    p->startVx = std::cos(a) * speed;
    p->startVy = std::sin(a) * speed;
    p->ax = 0.0f;
    p->ay = 0.0f;
    p->startAngle = -45.0f * kDegToRad;
    p->startScale = RandomFloat(0.85f, 1.0f);
    p->scaleSpeed = speed / 75.0f * -0.4f;
    p->fadeInSpeed = 8.0f;
    p->fadeOutSpeed = 2.0f;
    p->wobbleAmplitude = 45.0f * kDegToRad;
    p->wobbleFrequency = 3.0f;
    p->swayAmplitude = 6.0f;
    p->swayFrequency = 3.0f;
    p->diesWhenShrunk = true;
    p->image = snowImage;
    p->Reset();
}

void Weather::EmitSandGrain(Particle* p, float x, float y)
{
    p->startX = x;
    p->startY = y;
    p->lifetime = RandomInt(5000, 6000);
    const float speed = RandomFloat(7.0f, 15.0f) * 20.0f;
    // Within 25 degrees of level, so the cosine stays positive and each grain blows to the right,
    // slightly up or down. At 140 to 300 it is about four times as fast as snow.
    const float a = RandomFloat(-25.0f, 25.0f) * kDegToRad;
    p->startVx = std::cos(a) * speed;
    p->startVy = std::sin(a) * speed;
    p->ax = 0.0f;
    p->ay = 0.0f;
    p->startAngle = -45.0f * kDegToRad;
    p->startScale = RandomFloat(0.75f, 0.95f);
    p->scaleSpeed = speed / 300.0f * -0.2f;
    p->fadeInSpeed = 4.0f;
    p->fadeOutSpeed = 4.0f;
    p->wobbleAmplitude = 45.0f * kDegToRad;
    p->wobbleFrequency = 3.0f;
    p->swayAmplitude = 6.0f;
    p->swayFrequency = 3.0f;
    p->diesWhenShrunk = true;
    p->image = sandImage;
    p->Reset();
}

} // namespace Kit
