// Result codes, flags and records of the DirectDraw-like layer, numbered as the display code expects.
#pragma once

#include <cstdint>

namespace plat {

class Window;

// A call's result: 0 on success, negative on failure (the high bit set).
using HRESULT = int32_t;

inline bool Failed(HRESULT hr)
{
    return hr < 0;
}

constexpr HRESULT DD_OK = 0;
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DDERR_UNSUPPORTED = HRESULT(0x80004001u);
constexpr HRESULT DDERR_GENERIC = HRESULT(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = HRESULT(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;

// DirectDraw's own codes: 0x88760000 plus a number.
constexpr HRESULT MakeDDResult(uint32_t code)
{
    return HRESULT(0x88760000u + code);
}
constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = MakeDDResult(40);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDDResult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDDResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDDResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDDResult(150);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDDResult(212);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
constexpr HRESULT DDERR_NOTFOUND = MakeDDResult(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDDResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDDResult(450);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDDResult(590);
constexpr HRESULT DDERR_NOHWND = MakeDDResult(569);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDDResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDDResult(584);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDDResult(564);
constexpr HRESULT DDERR_NOMONITORINFORMATION = MakeDDResult(696);

// Which interface QueryInterface is asked for.
enum class InterfaceId
{
    DirectDraw,
    DirectDraw7,
    DirectDrawSurface,
    DirectDrawSurface7,
    Direct3D7,
};
constexpr InterfaceId IID_IDirectDraw = InterfaceId::DirectDraw;
constexpr InterfaceId IID_IDirectDraw7 = InterfaceId::DirectDraw7;
constexpr InterfaceId IID_IDirectDrawSurface = InterfaceId::DirectDrawSurface;
constexpr InterfaceId IID_IDirectDrawSurface7 = InterfaceId::DirectDrawSurface7;
constexpr InterfaceId IID_IDirect3D7 = InterfaceId::Direct3D7;

// Cooperative levels.
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

// Which fields of a surface description are valid.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t DDSD_LPSURFACE = 0x800;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
constexpr uint32_t DDSD_CKSRCBLT = 0x10000;

// Surface capabilities.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr uint32_t DDSCAPS2_TEXTUREMANAGE = 0x10;
constexpr uint32_t DDSCAPS2_D3DTEXTUREMANAGE = 0x20000;
// This layer's own: the creator writes every pixel before any is read, so the new surface's pixels
// are not cleared first (the padding at the end of each row, which nothing writes, is).
constexpr uint32_t DDSCAPS2_UNCLEARED = 0x40000000;

// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr uint32_t DDPF_RGB = 0x40;

// Lock, blit, flip and colour-key flags.
constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDLOCK_READONLY = 0x10;
constexpr uint32_t DDLOCK_WRITEONLY = 0x20;
constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_DDFX = 0x800;
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;
constexpr uint32_t DDBLTFX_ARITHSTRETCHY = 0x1;
constexpr uint32_t DDFLIP_WAIT = 0x1;
constexpr uint32_t DDCKEY_SRCBLT = 0x8;
constexpr uint32_t DDPCAPS_8BIT = 0x4;
constexpr uint32_t DDPCAPS_ALLOW256 = 0x40;
constexpr uint32_t DDPCAPS_ALPHA = 0x400;

// A rectangle by its edges: right and bottom are one past the last pixel.
struct DDRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A 16-byte identifier.
struct DDGuid
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

struct DDPixelFormat
{
    uint32_t size = sizeof(DDPixelFormat);
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

struct DDColorKey
{
    uint32_t low = 0;
    uint32_t high = 0;
};

struct DDSurfaceCaps
{
    uint32_t caps = 0;
};

struct DDSurfaceCaps2
{
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t caps4 = 0;
};

// The surface description of the first interface version.
struct DDSURFACEDESC
{
    uint32_t size = sizeof(DDSURFACEDESC);
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;
    uint32_t backBufferCount = 0;
    uint32_t mipMapCount = 0;
    uint32_t alphaBitDepth = 0;
    uint32_t reserved = 0;
    void* surface = nullptr;
    DDColorKey destOverlayKey;
    DDColorKey destBltKey;
    DDColorKey srcOverlayKey;
    DDColorKey srcBltKey;
    DDPixelFormat pixelFormat;
    DDSurfaceCaps caps;
};

// The surface description of the seventh interface version.
struct DDSURFACEDESC2
{
    uint32_t size = sizeof(DDSURFACEDESC2);
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;
    uint32_t backBufferCount = 0;
    uint32_t mipMapCount = 0;
    uint32_t alphaBitDepth = 0;
    uint32_t reserved = 0;
    void* surface = nullptr;
    DDColorKey destOverlayKey;
    DDColorKey destBltKey;
    DDColorKey srcOverlayKey;
    DDColorKey srcBltKey;
    DDPixelFormat pixelFormat;
    DDSurfaceCaps2 caps;
    uint32_t textureStage = 0;
};

// Extra blit parameters.
struct DDBLTFX
{
    uint32_t size = sizeof(DDBLTFX);
    uint32_t ddFx = 0;
    uint32_t rop = 0;
    uint32_t fillColor = 0;
    DDColorKey destColorKey;
    DDColorKey srcColorKey;
};

// The adapter's identity.
struct DDDEVICEIDENTIFIER2
{
    char szDriver[512] = {};
    char szDescription[512] = {};
    uint32_t driverVersionLow = 0;
    uint32_t driverVersionHigh = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    DDGuid guidDeviceIdentifier;
    uint32_t whqlLevel = 0;
};

// One palette entry.
struct DDPaletteEntry
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

} // namespace plat
