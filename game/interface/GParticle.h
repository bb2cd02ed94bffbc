// A particle that falls under gravity (acceleration (0, 1000) from its start values) until its y
// reaches its floor line, where it dies and tells its listener. It fades in but never fades out by
// age; its sway moves it across its direction of motion.
#pragma once

#include "game/interface/Particle.h"

namespace Kit {

class GParticle : public Particle
{
public:
    GParticle();

    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;
    // The plain start values, with alpha 1 and the acceleration (0, 1000).
    void RestoreStartValues() override;

    float floorY = 0.0f; // the owner sets it (the blast game: 800)
};

} // namespace Kit
