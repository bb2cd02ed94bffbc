/*
 * Flies a particle to its target, pulling the velocity towards it and damping it in each update,
 * then snaps onto the target and dies there. A carried item is updated along with it, and if it is
 * an NPyroEffect its position follows too.
 */
#include "effects/TargetParticle.h"

#include "effects/NPyroEffect.h"

#include <cmath>

namespace Kit {

TargetParticle::~TargetParticle() { delete carried; }

void TargetParticle::Reset()
{
    Particle::Reset();
    MoveCarried();
}

IMoveItem* TargetParticle::DetachCarried()
{
    IMoveItem* item = carried;
    // Cleared so that the destructor does not delete what the caller now owns.
    carried = nullptr;
    return item;
}

void TargetParticle::MoveCarried()
{
    if (auto* effect = dynamic_cast<NPyroEffect*>(carried)) {
        effect->x = x;
        effect->y = y;
    }
}

void TargetParticle::Update(int elapsedMs)
{
    if (!active) return;
    const float dt = float(elapsedMs) / 1000.0f;
    float dx = targetX - x;
    float dy = targetY - y;
    float distance = std::sqrt(dx * dx + dy * dy);
    // On the target there is no direction, and the division would be by zero.
    if (distance > 0.0f) {
        vx += (attraction + acceleration) * dx / distance * dt;
        vy += (attraction + acceleration) * dy / distance * dt;
    }
    // Scales the damping to the elapsed time: 0.9 over 20 ms gives 0.9 squared, 0.81.
    const float factor = std::pow(damping, float(elapsedMs) / 10.0f);
    vx *= factor;
    vy *= factor;
    // A step that would pass the target ends on it.
    const float step = std::sqrt(vx * vx + vy * vy) * dt;
    Particle::Update(elapsedMs);
    if (step >= distance) {
        x = targetX;
        y = targetY;
    }
    if (carried) carried->Update(elapsedMs);
    MoveCarried();
    dx = targetX - x;
    dy = targetY - y;
    distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= kArrivalDistance || ageSeconds >= kMaxFlightSeconds) {
        x = targetX;
        y = targetY;
        MoveCarried();
        Die();
    }
}

void TargetParticle::Draw(Graphics* g)
{
    if (!active) return;
    Particle::Draw(g);
    if (carried) carried->Draw(g);
}

} // namespace Kit
