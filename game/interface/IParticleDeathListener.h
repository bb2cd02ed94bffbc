// Told when a particle dies on its own (by its alpha, its scale, its floor or at its target); a
// particle that is killed tells nobody.
#pragma once

namespace Kit {

class Particle;

class IParticleDeathListener
{
public:
    virtual ~IParticleDeathListener() = default;
    // Called from inside the particle's own update, so the listener may add items to other
    // containers at once.
    virtual void OnParticleDeath(Particle* particle) = 0;
};

} // namespace Kit
