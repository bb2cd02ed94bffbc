// The application's particle library and device.
#include "pyro/ApplicationParticles.h"

namespace PyroParticles {
namespace {

IPyroParticleLibrary* gLibrary = nullptr;
CGraphics_DuzEze* gDevice = nullptr;

} // namespace

void SetApplicationParticles(IPyroParticleLibrary* library, CGraphics_DuzEze* device)
{
    gLibrary = library;
    gDevice = device;
}

IPyroParticleLibrary* GetApplicationParticleLibrary() { return gLibrary; }
CGraphics_DuzEze* GetApplicationParticleDevice() { return gDevice; }

} // namespace PyroParticles
