// The 3-D side of the DirectDraw-like device: makes drawing devices on its surfaces.
#pragma once

#include "platform/d3d/D3DTypes.h"

namespace plat {

class IDirect3DDevice7;
class IDirectDrawSurface7;

class IDirect3D7
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // A device drawing into the surface: a 32-bit X8R8G8B8 or a 16-bit 565 or 555 surface of
    // this DirectDraw device; anything else fails.
    virtual HRESULT CreateDevice(DeviceId id, IDirectDrawSurface7* target, IDirect3DDevice7** device) = 0;

protected:
    virtual ~IDirect3D7() = default;
};

} // namespace plat
