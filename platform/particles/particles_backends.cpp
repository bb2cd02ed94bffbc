// The table of the particle library's backends.
#include "platform/particles/ParticleBackends.h"

namespace PyroParticles {
namespace {

const ParticleBackend kParticleBackends[] = {
    {"engine", &CreateEngineLibrary},
    {"scripted", &CreateScriptedLibrary},
};

} // namespace

std::span<const ParticleBackend> ParticleBackends() { return kParticleBackends; }

} // namespace PyroParticles
