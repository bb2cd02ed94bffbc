/*
 * Pulls a particle to a fixed point by recomputing a steering acceleration on each update and
 * damping the velocity. Update compares the distance before the move with the one stored by the
 * previous update, which is how it notices that the target has been passed. Draw adds the sway to
 * the position without storing it, so the sway never feeds back into the steering.
 */
#include "game/interface/TargetParticle.h"

#include "effects/NPyroEffect.h"

#include "tavro/FPoint.h"
#include "tavro/FastMath.h"

#include <algorithm>

namespace Kit {

namespace {
constexpr float kStartDistance = 100000000.0f;
constexpr float kFadeDistance = 100.0f;
} // namespace

TargetParticle::~TargetParticle()
{
    delete carried;
}

IMoveItem* TargetParticle::DetachCarried()
{
    IMoveItem* item = carried;
    // Clearing the pointer keeps the destructor from deleting an item that now belongs to the
    // caller.
    carried = nullptr;
    return item;
}

void TargetParticle::Reset()
{
    Particle::Reset();
}

void TargetParticle::RestoreStartValues()
{
    Particle::RestoreStartValues();
    alpha = 1.0f;
    // The huge start value keeps the passing test in Update from firing before a real distance has
    // been stored.
    previousDistance = kStartDistance;
}

void TargetParticle::Update(int elapsedMs)
{
    if (dead) return;
    const float dt = float(elapsedMs) / 1000.0f;
    const float t = float(age) / 1000.0f;
    if (wobbleFrequency != 0.0f) wobble = FastSin(wobbleFrequency * t) * wobbleAmplitude;
    if (swayFrequency != 0.0f) swayOffset = FastSin(swayFrequency * t) * swayAmplitude;
    const FPoint target(targetX, targetY);
    const FPoint position(x, y);
    const float distance = PointDistanceFast(target, position);
    angle += angularVelocity * dt;
    const FPoint pull = FPoint::Normalize(target - position) * attraction;
    ax = pull.x;
    ay = pull.y;
    // Damping applies per update, not per second, so the update rate affects the speed. Within
    // three radii (150 pixels at the default 50) it applies twice: 0.9 becomes 0.81.
    vx *= damping;
    vy *= damping;
    if (distance < arrivalRadius * 3.0f) {
        vx *= damping;
        vy *= damping;
    }
    vx += ax * dt;
    vy += ay * dt;
    x += vx * dt;
    y += vy * dt;
    if (carried) carried->Update(elapsedMs);
    scale += scaleSpeed * dt;
    if (previousDistance < arrivalRadius && distance > previousDistance) {
        Die();
        return;
    }
    if (distance <= kFadeDistance) {
        // Taking the minimum keeps alpha from rising again if the particle drifts outwards: after
        // 0.4 at 40 pixels, 60 pixels still gives 0.4.
        alpha = std::min(alpha, distance / kFadeDistance);
        if (alpha <= 0.0f) {
            Die();
            return;
        }
    } else {
        FadeIn(dt);
    }
    age += elapsedMs;
    previousDistance = distance;
}

void TargetParticle::Draw(Graphics* g)
{
    if (dead || (!image && !carried) || !(alpha > 0.0f) || !(scale > 0.0f)) return;
    float drawX = x, drawY = y;
    CrossSwayPosition(drawX, drawY);
    if (carried) {
        if (auto* effect = dynamic_cast<NPyroEffect*>(carried)) {
            effect->x = drawX;
            effect->y = drawY;
        }
        carried->Draw(g);
    }
    if (image) DrawSprite(g, image, celRow, wobble + angle, scale, DrawAlpha(), drawX, drawY);
}

} // namespace Kit
