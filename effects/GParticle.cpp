/*
 * Adds gravity to vy, 30 per 50 ms at the default 600, before the base update.
 */
#include "effects/GParticle.h"

namespace Kit {

void GParticle::Update(int elapsedMs)
{
    if (!active) return;
    vy += gravity * float(elapsedMs) / 1000.0f;
    Particle::Update(elapsedMs);
    if (y >= floor) Die();
}

} // namespace Kit
