// A particle drawn to a target point; it carries a moving item along and tells its death
// listener when it reaches the target.
#pragma once

#include "effects/Particle.h"

namespace Kit {

class TargetParticle : public Particle
{
public:
    // The longest flight: a particle still flying then arrives at once.
    static constexpr float kMaxFlightSeconds = 4.0f;
    // Within this distance of the target it has arrived.
    static constexpr float kArrivalDistance = 6.0f;

    TargetParticle() = default;
    ~TargetParticle() override;

    void Reset() override;
    void Update(int elapsedMs) override;
    void Draw(Graphics* g) override;
    // Hands the carried item over (the caller owns it from then on).
    IMoveItem* DetachCarried();

    float targetX = 0.0f, targetY = 0.0f;
    float acceleration = 0.0f;
    float attraction = 0.0f;
    float damping = 1.0f; // velocity factor per 10 ms
    IMoveItem* carried = nullptr; // owned while carried

private:
    void MoveCarried();
};

} // namespace Kit
