// The application's particle library and device, for the effects that play particle files.
#pragma once

#include "platform/particles/ParticleLibrary.h"

#include <cstddef>
#include <string>

namespace PyroParticles {

class CGraphics_DuzEze;

// Set by the game application when it makes the two, cleared (nulls) when it destroys them.
void SetApplicationParticles(IPyroParticleLibrary* library, CGraphics_DuzEze* device);
IPyroParticleLibrary* GetApplicationParticleLibrary();
CGraphics_DuzEze* GetApplicationParticleDevice();

// The most bytes an effect file may hold.
inline constexpr size_t kMaxEffectFileBytes = size_t(1) << 20;

// The game's reader of effect files (for IPyroParticleLibrary::SetFileReader): the file through the
// pak layer (the archive first, then the folder), at most kMaxEffectFileBytes of it. A file it
// refuses gets the reason: "it is a FIFO, not a regular file", "it holds more than 1048576 bytes,
// the most such a file may hold"; a missing file none.
bool ReadEffectFile(const std::string& path, std::string& bytes, std::string& reason);

} // namespace PyroParticles
