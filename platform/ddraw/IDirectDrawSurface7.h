// A surface of the DirectDraw-like layer as the seventh interface version sees it.
#pragma once

#include "platform/ddraw/DDrawTypes.h"

namespace plat {

class IDirectDrawClipper;
class IDirectDrawPalette;

class IDirectDrawSurface7
{
public:
    // The other interface versions of the same surface (one reference added).
    virtual HRESULT QueryInterface(InterfaceId iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    // Copies the source rectangle into the destination rectangle (null: the whole surface),
    // stretching by the nearest pixel; with DDBLT_KEYSRC pixels equal to the source's colour key
    // are left out, with DDBLT_COLORFILL the rectangle is filled with fx->fillColor. Fails while
    // either surface is locked, and for rectangles outside a surface without a clipper.
    virtual HRESULT Blt(const DDRect* destRect, IDirectDrawSurface7* source, const DDRect* sourceRect,
                        uint32_t flags, const DDBLTFX* fx) = 0;
    // Shows the back buffer of a flipping primary.
    virtual HRESULT Flip(IDirectDrawSurface7* target, uint32_t flags) = 0;
    virtual HRESULT GetAttachedSurface(const DDSurfaceCaps2* caps, IDirectDrawSurface7** surface) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    // Direct access: the description gets the bits pointer, pitch, size and pixel format.
    virtual HRESULT Lock(const DDRect* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) = 0;
    virtual HRESULT Unlock(void* rect) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    // DDCKEY_SRCBLT: the key that DDBLT_KEYSRC leaves out; a null key removes it.
    virtual HRESULT SetColorKey(uint32_t flags, const DDColorKey* key) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;

protected:
    virtual ~IDirectDrawSurface7() = default;
};

} // namespace plat
