// A particle steered towards a target point. It dies when it passes the target once it has come
// within its arrival radius, or when it has faded out on its last 100 pixels (its alpha is never
// above distance / 100 there). It may carry a particle effect that moves, updates and draws with
// it and that it owns.
#pragma once

#include "game/interface/Particle.h"

namespace Kit {

class TargetParticle : public Particle
{
public:
    TargetParticle() = default;
    // Deletes the carried item.
    ~TargetParticle() override;

    // The effect (when carried) at the drawn position, then the image's cel row over it.
    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;
    void Reset() override;
    // The plain start values, with alpha 1 and the previous distance 100000000.
    void RestoreStartValues() override;
    // Hands the carried item over (the caller owns it from then on); null when none.
    IMoveItem* DetachCarried();

    IMoveItem* carried = nullptr; // owned; an effect with x and y fields moves with the particle
    float targetX = 0.0f, targetY = 0.0f;
    float attraction = 0.0f;       // pixels per second squared towards the target
    float damping = 1.0f;          // velocity factor per update
    float previousDistance = 100000000.0f;
    float arrivalRadius = 50.0f;
};

} // namespace Kit
