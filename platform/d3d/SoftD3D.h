// The software 3-D device of the DirectDraw-like layer: whether it is offered, the identity of the
// adapter, the configuration tests give it (caps, texture formats, injected failures, a faulty
// blend) and the log of the calls it received.
#pragma once

#include "platform/d3d/D3DTypes.h"

#include <map>
#include <string>
#include <vector>

namespace plat {

class IDirect3D7;
class IDirect3D8;
class IDirectDraw7;

// True when DirectDraw devices offer the 3-D device: QUORVALE_3D=1, or the tests' switch.
bool IsSoftD3DEnabled();
// Overrides QUORVALE_3D for the process (tests); ResetSoftD3DEnabled goes back to the variable.
void SetSoftD3DEnabled(bool enabled);
void ResetSoftD3DEnabled();

// What the device reports and how it misbehaves, for tests. Reset gives the defaults below.
struct SoftD3DConfig
{
    // Texture sides 1 to 1024, aspect 8, no alpha palettes.
    D3DDEVICEDESC7 caps;
    // Offered in this order: A8R8G8B8, R5G6B5, A4R4G4B4.
    std::vector<DDPixelFormat> textureFormats;
    // The adapter's identity; an empty driver is the running executable's path.
    std::string description;
    std::string driver;
    DDGuid guid;
    // The next call of the named operation fails with the code, once ("CreateDevice",
    // "DrawPrimitive", "SetTexture", "BeginScene", "GetCaps", "EnumTextureFormats",
    // "SetRenderTarget", "Clear", "CreatePalette", "QueryInterface IID_IDirect3D7",
    // "GetAdapterIdentifier", "GetDeviceIdentifier", "GetAvailableVidMem").
    std::map<std::string, HRESULT> failNext;
    // Blending ignores the blend factors (the source replaces), as a broken card would.
    bool faultyBlend = false;
    // Accepts any render target depth (tests of code that reads odd targets back).
    bool anyTargetDepth = false;
    // Record the calls in the log.
    bool logCalls = false;
};

SoftD3DConfig& GetSoftD3DConfig();
// Back to the defaults; also clears the log.
void ResetSoftD3DConfig();
// The injected failure of the operation (removed), or DD_OK.
HRESULT TakeInjectedFailure(const char* operation);

// A pixel format of the offered kinds.
DDPixelFormat SoftD3DFormatA8R8G8B8();
DDPixelFormat SoftD3DFormatA4R4G4B4();
DDPixelFormat SoftD3DFormatR5G6B5();
DDPixelFormat SoftD3DFormatPalette8();

// One call the device received.
struct SoftD3DCall
{
    std::string op;         // "SetRenderState", "SetTextureStageState", "SetTexture", "DrawPrimitive",
                            // "BeginScene", "EndScene", "Clear", "SetRenderTarget", "SetViewport"
    uint32_t a = 0;         // state / primitive type / stage
    uint32_t b = 0;         // value / vertex format
    uint32_t c = 0;         // vertex count
    const void* object = nullptr; // texture or target surface
    HRESULT result = 0;
    std::vector<D3DTLVERTEX> vertices;
};

std::vector<SoftD3DCall>& GetSoftD3DLog();
void ClearSoftD3DLog();
// Appends to the log when logging is on.
void LogSoftD3DCall(SoftD3DCall call);

// The 3-D side of a DirectDraw device (one reference to the device held).
IDirect3D7* CreateSoftDirect3D(IDirectDraw7* owner);

// "d3d8.dll"'s entry point: the eighth interface version for SDK version 220, else null.
IDirect3D8* Direct3DCreate8(uint32_t sdkVersion);
using Direct3DCreate8Proc = IDirect3D8* (*)(uint32_t);

// The adapter's identity shared by both interface versions.
void GetSoftD3DIdentity(std::string& driver, std::string& description, DDGuid& guid);

// The system folder ("/usr/lib" unless set), and the desktop's width, height and depth as the
// desktop's device context reports them.
std::string GetSystemDirectoryPath();
void SetSystemDirectoryPath(const std::string& path);

} // namespace plat
