// The particle library's backends, chosen by name (never by probing).
#pragma once

#include "platform/particles/ParticleLibrary.h"

#include <span>

namespace PyroParticles {

struct ParticleBackend
{
    const char* name;
    IPyroParticleLibrary* (*create)(uint32_t version);
};

// "engine": the program's own engine, windowed and headless alike. "scripted": answers from a table a
// test gives and records every call (ScriptedParticles.h).
std::span<const ParticleBackend> ParticleBackends();

IPyroParticleLibrary* CreateEngineLibrary(uint32_t version);
IPyroParticleLibrary* CreateScriptedLibrary(uint32_t version);

} // namespace PyroParticles
