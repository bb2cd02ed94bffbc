// A particle that falls under its own gravity and ends when its y reaches its floor.
#pragma once

#include "effects/Particle.h"

namespace Kit {

class GParticle : public Particle
{
public:
    GParticle() = default;
    void Update(int elapsedMs) override;

    float gravity = 600.0f; // pixels per second squared
    float floor = 800.0f;
};

} // namespace Kit
