// The DirectDraw-like device as the seventh interface version sees it: surfaces, palettes, the
// adapter's identity and video memory.
#pragma once

#include "platform/ddraw/DDrawTypes.h"

namespace plat {

class IDirectDrawPalette;
class IDirectDrawSurface7;

class IDirectDraw7
{
public:
    virtual HRESULT QueryInterface(InterfaceId iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual HRESULT SetCooperativeLevel(Window* window, uint32_t flags) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer) = 0;
    // DDPCAPS_8BIT (| DDPCAPS_ALLOW256 | DDPCAPS_ALPHA) with 256 entries.
    virtual HRESULT CreatePalette(uint32_t flags, const DDPaletteEntry* entries, IDirectDrawPalette** palette,
                                  void* outer) = 0;
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, uint32_t flags) = 0;
    // Bytes of video memory in all and still free for surfaces of the given capabilities.
    virtual HRESULT GetAvailableVidMem(const DDSurfaceCaps2* caps, uint32_t* total, uint32_t* free) = 0;

protected:
    virtual ~IDirectDraw7() = default;
};

} // namespace plat
