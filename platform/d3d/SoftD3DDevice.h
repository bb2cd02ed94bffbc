// The software 3-D device: render and texture-stage states, scenes, and primitives of
// transformed vertices rasterised into the render target's memory (pixel centres at integer
// coordinates, top-left fill rule, blending in 8 bits per channel).
#pragma once

#include "platform/d3d/IDirect3DDevice7.h"

#include <atomic>

namespace plat {

class IDirectDrawSurface7;

class SoftD3DDevice : public IDirect3DDevice7
{
public:
    // A device on the target (one reference taken); the viewport is the whole target.
    explicit SoftD3DDevice(IDirectDrawSurface7* target);
    // True for a 32-bit X8R8G8B8 or a 16-bit 565 or 555 surface of this layer.
    static bool IsRenderTargetFormat(IDirectDrawSurface7* target);

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetCaps(D3DDEVICEDESC7* desc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override;
    HRESULT SetViewport(const D3DVIEWPORT7* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
    HRESULT Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HRESULT SetRenderTarget(IDirectDrawSurface7* target, uint32_t flags) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) override;
    HRESULT SetTexture(uint32_t stage, IDirectDrawSurface7* texture) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t vertexFormat, const void* vertices, uint32_t count,
                          uint32_t flags) override;

private:
    ~SoftD3DDevice() override;

    std::atomic<uint32_t> mRefs{1};
    IDirectDrawSurface7* mTarget = nullptr;  // one reference owned
    IDirectDrawSurface7* mTexture = nullptr; // one reference owned
    D3DVIEWPORT7 mViewport;
    bool mInScene = false;
    bool mBlendEnabled = false;
    uint32_t mSrcBlend = D3DBLEND_ONE;
    uint32_t mDestBlend = D3DBLEND_ZERO;
    uint32_t mCullMode = D3DCULL_CCW;
    uint32_t mLighting = 1;
    uint32_t mDither = 0;
    uint32_t mSpecular = 0;
    uint32_t mZWrite = 1;
    uint32_t mZEnable = 0;
    uint32_t mMinFilter = D3DTFN_POINT;
    uint32_t mMagFilter = D3DTFG_POINT;
    uint32_t mMipFilter = D3DTFP_NONE;
    uint32_t mColorOp = D3DTOP_MODULATE;
    uint32_t mAlphaOp = D3DTOP_SELECTARG1;
    uint32_t mAddressU = D3DTADDRESS_CLAMP;
    uint32_t mAddressV = D3DTADDRESS_CLAMP;
};

} // namespace plat
