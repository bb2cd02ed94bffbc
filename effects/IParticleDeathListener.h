// Told when a particle has reached its end.
#pragma once

namespace Kit {

class Particle;

class IParticleDeathListener
{
public:
    virtual ~IParticleDeathListener() = default;
    virtual void OnParticleDeath(Particle* particle) = 0;
};

} // namespace Kit
