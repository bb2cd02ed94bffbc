// Result codes, states, flags and records of the software 3-D device, numbered as the display
// code expects.
#pragma once

#include "platform/ddraw/DDrawTypes.h"

#include <cstdint>

namespace plat {

// Direct3D's own codes share the DirectDraw facility.
constexpr HRESULT D3DERR_INVALIDCURRENTVIEWPORT = MakeDDResult(755);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(756);
constexpr HRESULT D3DERR_TEXTURE_BADSIZE = MakeDDResult(758);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDResult(780);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(781);
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2048);

// Which device CreateDevice is asked for; only the hardware device exists.
enum class DeviceId
{
    HAL,
    RGB,
    Ref,
};
constexpr DeviceId IID_IDirect3DHALDevice = DeviceId::HAL;
constexpr DeviceId IID_IDirect3DRGBDevice = DeviceId::RGB;

// A transformed and lit vertex: screen position, depth, reciprocal w, two colours and one
// texture coordinate pair.
struct D3DTLVERTEX
{
    float sx = 0.0f;
    float sy = 0.0f;
    float sz = 0.0f;
    float rhw = 1.0f;
    uint32_t color = 0;    // diffuse, ARGB
    uint32_t specular = 0; // ARGB
    float tu = 0.0f;
    float tv = 0.0f;
};
static_assert(sizeof(D3DTLVERTEX) == 32, "a transformed vertex is 32 bytes");

// Vertex format bits.
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Primitive types.
enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

constexpr uint32_t D3DDP_WAIT = 0x1;

// Render states.
enum D3DRENDERSTATETYPE : uint32_t
{
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_LIGHTING = 137,
};

enum D3DBLEND : uint32_t
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
};

constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

// Texture stage states.
enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    D3DTSS_COLOROP = 1,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};

constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTFG_POINT = 1;
constexpr uint32_t D3DTFG_LINEAR = 2;
constexpr uint32_t D3DTFN_POINT = 1;
constexpr uint32_t D3DTFN_LINEAR = 2;
constexpr uint32_t D3DTFP_NONE = 1;
constexpr uint32_t D3DTFP_POINT = 2;
constexpr uint32_t D3DTFP_LINEAR = 3;

constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;

// Answers of a texture-format callback.
constexpr HRESULT D3DENUMRET_CANCEL = 0;
constexpr HRESULT D3DENUMRET_OK = 1;

// The alpha-palette bit of the triangle texture capabilities.
constexpr uint32_t D3DPTEXTURECAPS_ALPHAPALETTE = 0x80;

// A rectangle by two corners (Clear).
struct D3DRECT
{
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

struct D3DVIEWPORT7
{
    uint32_t dwX = 0;
    uint32_t dwY = 0;
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
    float dvMinZ = 0.0f;
    float dvMaxZ = 1.0f;
};

// What the device can do with primitives (only the texture capabilities matter here).
struct D3DPRIMCAPS
{
    uint32_t dwSize = sizeof(D3DPRIMCAPS);
    uint32_t dwMiscCaps = 0;
    uint32_t dwRasterCaps = 0;
    uint32_t dwZCmpCaps = 0;
    uint32_t dwSrcBlendCaps = 0;
    uint32_t dwDestBlendCaps = 0;
    uint32_t dwAlphaCmpCaps = 0;
    uint32_t dwShadeCaps = 0;
    uint32_t dwTextureCaps = 0;
    uint32_t dwTextureFilterCaps = 0;
    uint32_t dwTextureBlendCaps = 0;
    uint32_t dwTextureAddressCaps = 0;
    uint32_t dwStippleWidth = 0;
    uint32_t dwStippleHeight = 0;
};

// The device's capabilities.
struct D3DDEVICEDESC7
{
    uint32_t dwDevCaps = 0;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    uint32_t dwDeviceRenderBitDepth = 0;
    uint32_t dwDeviceZBufferBitDepth = 0;
    uint32_t dwMinTextureWidth = 0;
    uint32_t dwMinTextureHeight = 0;
    uint32_t dwMaxTextureWidth = 0;
    uint32_t dwMaxTextureHeight = 0;
    uint32_t dwMaxTextureRepeat = 0;
    uint32_t dwMaxTextureAspectRatio = 0;
    uint32_t dwMaxAnisotropy = 0;
    uint32_t wMaxTextureBlendStages = 0;
    uint32_t wMaxSimultaneousTextures = 0;
};

// The adapter's identity as the eighth interface version gives it.
struct D3DADAPTER_IDENTIFIER8
{
    char Driver[512] = {};
    char Description[512] = {};
    uint32_t DriverVersionLow = 0;
    uint32_t DriverVersionHigh = 0;
    uint32_t VendorId = 0;
    uint32_t DeviceId = 0;
    uint32_t SubSysId = 0;
    uint32_t Revision = 0;
    DDGuid DeviceIdentifier;
    uint32_t WHQLLevel = 0;
};

constexpr uint32_t D3DADAPTER_DEFAULT = 0;
constexpr uint32_t D3DENUM_NO_WHQL_LEVEL = 0x2;
constexpr uint32_t D3D_SDK_VERSION_8 = 220;

// The callback of EnumTextureFormats: D3DENUMRET_OK goes on, D3DENUMRET_CANCEL stops.
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPixelFormat* format, void* context);

} // namespace plat
