/*
 * Moves a particle in time steps, with velocity changed before position, and ends it at the floor
 * line; wobble and sway are kept apart from angle and position and join them only in Draw.
 */
#include "game/interface/GParticle.h"

#include "tavro/FastMath.h"

namespace Kit {

namespace {
constexpr float kGravity = 1000.0f;
}

GParticle::GParticle()
{
    ay = kGravity;
}

void GParticle::RestoreStartValues()
{
    Particle::RestoreStartValues();
    alpha = 1.0f;
    ax = 0.0f;
    ay = kGravity;
}

void GParticle::Update(int elapsedMs)
{
    if (dead) return;
    const float dt = float(elapsedMs) / 1000.0f;
    const float t = float(age) / 1000.0f;
    if (wobbleFrequency != 0.0f) wobble = FastSin(wobbleFrequency * t) * wobbleAmplitude;
    if (swayFrequency != 0.0f) swayOffset = FastSin(swayFrequency * t) * swayAmplitude;
    angle += angularVelocity * dt;
    // Starting at rest, a 10 ms step adds 10 to vy and then 0.1 to y.
    vx += ax * dt;
    vy += ay * dt;
    x += vx * dt;
    y += vy * dt;
    scale += scaleSpeed * dt;
    if (y >= floorY) {
        Die();
        return;
    }
    FadeIn(dt);
    age += elapsedMs;
}

void GParticle::Draw(Graphics* g)
{
    if (dead || !image || !(alpha > 0.0f) || !(scale > 0.0f)) return;
    float drawX = x, drawY = y;
    CrossSwayPosition(drawX, drawY);
    DrawSprite(g, image, celRow, wobble + angle, scale, DrawAlpha(), drawX, drawY);
}

} // namespace Kit
