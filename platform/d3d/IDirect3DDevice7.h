// A 3-D drawing device: states, scenes and primitives of transformed vertices drawn into its
// render target.
#pragma once

#include "platform/d3d/D3DTypes.h"

namespace plat {

class IDirectDrawSurface7;

class IDirect3DDevice7
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    // Offers every texture format to the callback until it answers D3DENUMRET_CANCEL.
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    // Fills the viewport (or the given rectangles inside it) with the colour; any time.
    virtual HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil) = 0;
    // A new render target (one reference taken); the viewport becomes the whole surface.
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* target, uint32_t flags) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) = 0;
    // The texture of a stage (one reference taken); null draws untextured.
    virtual HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) = 0;
    // Draws inside a scene; vertices are D3DTLVERTEX records (format D3DFVF_TLVERTEX only).
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t vertexFormat, const void* vertices,
                                  uint32_t count, uint32_t flags) = 0;

protected:
    virtual ~IDirect3DDevice7() = default;
};

} // namespace plat
