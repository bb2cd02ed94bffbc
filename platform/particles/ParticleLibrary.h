// The particle engine's entry points: the library object, made for a version number and bound to
// the graphics device through which its effects draw.
#pragma once

#include <cstdint>

namespace PyroParticles {

// The drawing side that the game hands to the library (the game's adaptor implements it).
class IPyroGraphicsDevice
{
public:
    virtual ~IPyroGraphicsDevice() = default;
};

// The library: bound to one device between Init and Done. Effects and emitters come with the
// in-level effects; nothing is drawn yet.
class IPyroParticleLibrary
{
public:
    virtual ~IPyroParticleLibrary() = default;
    // Binds the library to its device (replacing an earlier one).
    virtual void Init(IPyroGraphicsDevice* device) = 0;
    // Unbinds the device.
    virtual void Done() = 0;
    virtual IPyroGraphicsDevice* GetDevice() const = 0;
    virtual uint32_t GetVersion() const = 0;
};

// The library for the interface version the caller was built for; null for an unknown version.
IPyroParticleLibrary* CreateParticleLibrary(uint32_t version);
// Frees a library made by CreateParticleLibrary (null is allowed).
void DestroyParticleLibrary(IPyroParticleLibrary* library);

// What the calls above have done in this process, for tests.
struct ParticleLibraryCounts
{
    int created = 0;
    int destroyed = 0;
};
ParticleLibraryCounts GetParticleLibraryCounts();

} // namespace PyroParticles
