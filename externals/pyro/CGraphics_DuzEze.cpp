// The particle device.
#include "pyro/CGraphics_DuzEze.h"

namespace PyroParticles {

CGraphics_DuzEze::~CGraphics_DuzEze() = default;

} // namespace PyroParticles
