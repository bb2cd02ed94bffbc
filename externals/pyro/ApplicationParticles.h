// The application's particle library and device, for the effects that play particle files.
#pragma once

#include "platform/particles/ParticleLibrary.h"

namespace PyroParticles {

class CGraphics_DuzEze;

// Set by the game application when it makes the two, cleared (nulls) when it destroys them.
void SetApplicationParticles(IPyroParticleLibrary* library, CGraphics_DuzEze* device);
IPyroParticleLibrary* GetApplicationParticleLibrary();
CGraphics_DuzEze* GetApplicationParticleDevice();

} // namespace PyroParticles
