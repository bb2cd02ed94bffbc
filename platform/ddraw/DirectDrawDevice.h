// The device of the DirectDraw-like layer, one object seen through both interface versions:
// cooperative level, display mode, surfaces, clippers, palettes and the adapter's identity.
#pragma once

#include "platform/ddraw/IDirectDraw.h"
#include "platform/ddraw/IDirectDraw7.h"
#include "platform/ddraw/MemorySurface.h"

#include <atomic>
#include <memory>

namespace plat {

class DirectDrawDevice : public IDirectDraw, public IDirectDraw7
{
public:
    DirectDrawDevice();

    HRESULT QueryInterface(InterfaceId iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT SetCooperativeLevel(Window* window, uint32_t flags) override;

    // First version.
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** clipper, void* outer) override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer) override;
    HRESULT FlipToGDISurface() override;
    HRESULT GetMonitorFrequency(uint32_t* frequency) override;

    // Seventh version.
    HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer) override;
    HRESULT CreatePalette(uint32_t flags, const DDPaletteEntry* entries, IDirectDrawPalette** palette,
                          void* outer) override;
    HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, uint32_t flags) override;
    HRESULT GetAvailableVidMem(const DDSurfaceCaps2* caps, uint32_t* total, uint32_t* free) override;

private:
    ~DirectDrawDevice() override;
    // The surface of a description (both versions reduce to these fields).
    HRESULT MakeSurface(uint32_t descFlags, uint32_t width, uint32_t height, uint32_t backBuffers,
                        const DDPixelFormat& format, uint32_t caps, uint32_t caps2, MemorySurface** surface);
    // The pixel format of the screen: the display mode's in full screen, else the desktop's.
    DDPixelFormat ScreenFormat() const;

    std::atomic<uint32_t> mRefs{1};
    std::shared_ptr<detail::DeviceShared> mShared;
    DesktopMode mDesktop;
    Window* mWindow = nullptr;
    uint32_t mLevel = 0;
    bool mModeSet = false;
    uint32_t mModeWidth = 0;
    uint32_t mModeHeight = 0;
    uint32_t mModeBits = 0;
};

// The pixel format of a depth: 16 is 5-6-5, 32 X8R8G8B8, 24 R8G8B8, 8 palettised.
DDPixelFormat PixelFormatOfDepth(uint32_t bitsPerPixel);

} // namespace plat
