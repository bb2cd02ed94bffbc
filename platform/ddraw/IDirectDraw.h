// The DirectDraw-like device as the first interface version sees it: cooperative level, display
// mode, clipper, surfaces, monitor frequency.
#pragma once

#include "platform/ddraw/DDrawTypes.h"

namespace plat {

class IDirectDrawClipper;
class IDirectDrawSurface;

class IDirectDraw
{
public:
    // IID_IDirectDraw7 gives the seventh version of the same object; IID_IDirect3D7 answers
    // E_NOINTERFACE while no 3-D device is built in.
    virtual HRESULT QueryInterface(InterfaceId iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    // DDSCL_NORMAL (windowed) or DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN.
    virtual HRESULT SetCooperativeLevel(Window* window, uint32_t flags) = 0;
    // Full screen only: 16 (5-6-5), 32 (X8R8G8B8), 8 and 24 bits are accepted.
    virtual HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** clipper, void* outer) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    // The desktop's refresh rate in Hz; fails when it is not known.
    virtual HRESULT GetMonitorFrequency(uint32_t* frequency) = 0;

protected:
    virtual ~IDirectDraw() = default;
};

} // namespace plat
