// The 3-D renderer: device set-up on the display's draw surface, failure recording, scenes, draw
// modes, texture filters and the untextured primitives.
#include "duzeze/appframework/display/D3DInterface.h"

#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/display/DirectXErrorString.h"
#include "duzeze/appframework/display/DisplayHost.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/d3d/IDirect3D7.h"
#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/ddraw/IDirectDraw7.h"
#include "platform/ddraw/IDirectDrawSurface.h"
#include "platform/ddraw/IDirectDrawSurface7.h"
#include "platform/win/Window.h"

#include <mutex>

namespace Kit {

// Sets up a Direct3D 7 device on the display's draw surface and draws untextured lines, rectangles
// and polygons with it. InitFromDisplay fetches the surface and goes on to CreateDevice, which
// fills the texture limits from the device's capabilities. Each primitive first calls BeginDraw,
// which opens a scene with known states if none is open, then sets the draw mode and sends
// vertices already in screen coordinates. EndScene closes the scene and Cleanup gives everything
// back. The limits, the filter flag and the error text are globals, so all renderer objects share
// them.
int32_t gTextureMinWidth = 64;
int32_t gTextureMinHeight = 64;
int32_t gTextureMaxWidth = 64;
int32_t gTextureMaxHeight = 64;
int32_t gTextureMaxAspect = 1;
uint32_t gTextureFormatsSupported = 0;
bool gTextureFilterLinear = false;
std::string gD3DErrorText;
bool gD3DBeginSceneFailed = false;

namespace detail {

template <typename T> void ReleaseD3D(T*& p)
{
    // Clearing the pointer lets Cleanup run again, as it does from the destructor, without a
    // second Release.
    if (p) p->Release();
    p = nullptr;
}

plat::D3DTLVERTEX MakeVertex(float x, float y, uint32_t color, float u = 0.0f, float v = 0.0f)
{
    plat::D3DTLVERTEX vertex;
    vertex.sx = x;
    vertex.sy = y;
    // Depth 0 and rhw 1 mark the vertex as already transformed, so sx and sy are plain pixels.
    vertex.sz = 0.0f;
    vertex.rhw = 1.0f;
    vertex.color = color;
    vertex.specular = 0;
    vertex.tu = u;
    vertex.tv = v;
    return vertex;
}

} // namespace detail

uint32_t PackColor(const Color& color)
{
    // Alpha needs no mask, since the shift by 24 drops its higher bits. Alpha 255, red 16, green
    // 32, blue 48 give 0xFF102030.
    return uint32_t(color.mAlpha) << 24 | uint32_t(color.mRed & 255) << 16 | uint32_t(color.mGreen & 255) << 8 |
           uint32_t(color.mBlue & 255);
}

void PixelFormatForTexture(TextureFormat format, plat::DDPixelFormat& out)
{
    // Starts from a default value, so fields a case leaves alone, such as the alpha mask of
    // R5G6B5, do not keep what the caller had there.
    out = plat::DDPixelFormat();
    switch (format) {
    case TextureFormat::A8R8G8B8:
        out.flags = plat::DDPF_RGB | plat::DDPF_ALPHAPIXELS;
        out.rgbBitCount = 32;
        out.redMask = 0x00FF0000;
        out.greenMask = 0x0000FF00;
        out.blueMask = 0x000000FF;
        out.alphaMask = 0xFF000000;
        break;
    case TextureFormat::A4R4G4B4:
        out.flags = plat::DDPF_RGB | plat::DDPF_ALPHAPIXELS;
        out.rgbBitCount = 16;
        out.redMask = 0x0F00;
        out.greenMask = 0x00F0;
        out.blueMask = 0x000F;
        out.alphaMask = 0xF000;
        break;
    case TextureFormat::R5G6B5:
        out.flags = plat::DDPF_RGB;
        out.rgbBitCount = 16;
        out.redMask = 0xF800;
        out.greenMask = 0x07E0;
        out.blueMask = 0x001F;
        break;
    case TextureFormat::Palette8:
        out.flags = plat::DDPF_RGB | plat::DDPF_PALETTEINDEXED8;
        out.rgbBitCount = 8;
        break;
    default:
        break;
    }
}

TextureFormat TextureFormatFromPixelFormat(const plat::DDPixelFormat& format)
{
    for (TextureFormat candidate : {TextureFormat::A8R8G8B8, TextureFormat::A4R4G4B4, TextureFormat::R5G6B5}) {
        plat::DDPixelFormat f;
        PixelFormatForTexture(candidate, f);
        if (format.flags == f.flags && format.rgbBitCount == f.rgbBitCount && format.redMask == f.redMask &&
            format.greenMask == f.greenMask && format.blueMask == f.blueMask && format.alphaMask == f.alphaMask)
            return candidate;
    }
    // The palette format is matched by flags and bit count alone, so masks the driver leaves in it
    // do not matter.
    if (format.flags == (plat::DDPF_RGB | plat::DDPF_PALETTEINDEXED8) && format.rgbBitCount == 8)
        return TextureFormat::Palette8;
    return TextureFormat::None;
}

plat::HRESULT OnTextureFormat(plat::DDPixelFormat* format, void*)
{
    if (format) gTextureFormatsSupported |= uint32_t(TextureFormatFromPixelFormat(*format));
    return plat::D3DENUMRET_OK;
}

void ApplyTextureFilter(plat::IDirect3DDevice7* device, bool linear)
{
    // Skips three device calls when nothing changes. Code that sets these filters directly must
    // also update the flag, as BeginDraw does.
    if (linear == gTextureFilterLinear) return;
    const uint32_t value = linear ? 2 : 1;
    const char* step = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    D3DInterface::CheckResult(device->SetTextureStageState(0, plat::D3DTSS_MINFILTER, value), step);
    D3DInterface::CheckResult(device->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, value), step);
    D3DInterface::CheckResult(device->SetTextureStageState(0, plat::D3DTSS_MIPFILTER, value), step);
    gTextureFilterLinear = linear;
}

void DrawPolygonInRect(plat::IDirect3DDevice7* device, const Rect& rect, const ClipVertexList& polygon)
{
    // The cuts pass the polygon back and forth between two lists: left into b, top into a, right
    // into b, bottom into a. The target is emptied before each reuse, and the result ends in a.
    ClipVertexList a(polygon);
    ClipVertexList b;
    const float left = float(rect.mX), right = float(rect.mX + rect.mWidth);
    const float top = float(rect.mY), bottom = float(rect.mY + rect.mHeight);
    ClipPolygonAtLeast(kComponentX, left, a, b);
    a.Clear();
    ClipPolygonAtLeast(kComponentY, top, b, a);
    b.Clear();
    ClipPolygonBelow(kComponentX, right, a, b);
    a.Clear();
    ClipPolygonBelow(kComponentY, bottom, b, a);
    // Fewer than three corners means nothing of the polygon lies inside the rectangle.
    if (a.Count() > 2)
        D3DInterface::CheckResult(device->DrawPrimitive(plat::D3DPT_TRIANGLEFAN, plat::D3DFVF_TLVERTEX, a.Data(),
                                                        uint32_t(a.Count()), 0),
                                  "DrawPrimitive (Tri) 2");
}

D3DInterface::D3DInterface()
{
    // These are globals, so constructing a renderer puts the limits back to 64 by 64 and square
    // until CreateDevice reads the real ones.
    gTextureMinWidth = 64;
    gTextureMinHeight = 64;
    gTextureMaxWidth = 64;
    gTextureMaxHeight = 64;
    gTextureMaxAspect = 1;
}

D3DInterface::~D3DInterface()
{
    Cleanup();
}

bool D3DInterface::CheckResult(plat::HRESULT result, const std::string& step)
{
    // Success leaves an earlier message in place, so drawing code may ignore the return value and
    // the last failure can still be read until the text is cleared.
    if (!plat::Failed(result)) return false;
    gD3DErrorText = step + ": " + GetDirectXErrorString(result);
    if (DisplayHost* host = GetDefaultDisplayHost()) host->ConfigWriteString("Test3D\\RuntimeError", gD3DErrorText);
    return true;
}

bool D3DInterface::InitFromDisplay(DDInterface* display)
{
    gD3DErrorText.clear();
    mDisplay = display;
    mDD = display->mDD7;
    mWindow = display->mWindow;
    void* object = nullptr;
    // A missing draw surface becomes an error code, so it is reported the same way as a failed
    // query. The query adds a reference, which Cleanup releases.
    const plat::HRESULT hr = display->mDrawSurface
                                 ? display->mDrawSurface->QueryInterface(plat::IID_IDirectDrawSurface7, &object)
                                 : plat::DDERR_INVALIDOBJECT;
    if (CheckResult(hr, "Query DrawSurface")) return false;
    mDrawSurface = static_cast<plat::IDirectDrawSurface7*>(object);
    return CreateDevice();
}

bool D3DInterface::CreateDevice()
{
    void* object = nullptr;
    const plat::HRESULT qi = mDD ? mDD->QueryInterface(plat::IID_IDirect3D7, &object) : plat::DDERR_INVALIDOBJECT;
    if (CheckResult(qi, "QueryInterface IID_IDirect3D7")) return false;
    mD3D = static_cast<plat::IDirect3D7*>(object);
    // After a failure here the objects obtained so far stay in the members, and Cleanup releases
    // them.
    if (CheckResult(mD3D->CreateDevice(plat::IID_IDirect3DHALDevice, mDrawSurface, &mDevice),
                    "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    plat::D3DDEVICEDESC7 caps;
    if (CheckResult(mDevice->GetCaps(&caps), "")) return false;
    gTextureMinWidth = int32_t(caps.dwMinTextureWidth);
    gTextureMinHeight = int32_t(caps.dwMinTextureHeight);
    gTextureMaxWidth = int32_t(caps.dwMaxTextureWidth);
    gTextureMaxHeight = int32_t(caps.dwMaxTextureHeight);
    gTextureMaxAspect = int32_t(caps.dwMaxTextureAspectRatio);
    gTextureFilterLinear = false;
    // A maximum width of zero is taken as no usable size information, so all the limits fall back
    // to 64 and square.
    if (caps.dwMaxTextureWidth == 0) {
        gTextureMinWidth = gTextureMinHeight = gTextureMaxWidth = gTextureMaxHeight = 64;
        gTextureMaxAspect = 1;
    }
    // The capabilities are unsigned, so a huge value such as 0x80000000 turns negative in the
    // conversion. It becomes 1024, just as 2048 does.
    if (gTextureMaxWidth > 1024 || gTextureMaxWidth < 0) gTextureMaxWidth = 1024;
    if (gTextureMaxHeight > 1024 || gTextureMaxHeight < 0) gTextureMaxHeight = 1024;
    if (gTextureMinWidth < 1) gTextureMinWidth = 1;
    if (gTextureMinHeight < 1) gTextureMinHeight = 1;
    // Minima beyond what any texture may be are taken as the largest side.
    if (gTextureMinWidth > 1024) gTextureMinWidth = 1024;
    if (gTextureMinHeight > 1024) gTextureMinHeight = 1024;
    // Zero means the device states no aspect limit, and 0x10000 exceeds any ratio possible with
    // sides of at most 1024.
    if (gTextureMaxAspect == 0) gTextureMaxAspect = 0x10000;
    // An aspect too large to double against (or read as negative) is as good as none.
    if (gTextureMaxAspect < 0 || gTextureMaxAspect > 0x10000) gTextureMaxAspect = 0x10000;
    // Must be cleared before the enumeration, because the callback only adds bits.
    gTextureFormatsSupported = 0;
    mDevice->EnumTextureFormats(&OnTextureFormat, nullptr);
    // Palette textures count as supported only if their palettes can carry alpha, even when the
    // device lists the format.
    if (!(caps.dpcTriCaps.dwTextureCaps & plat::D3DPTEXTURECAPS_ALPHAPALETTE))
        gTextureFormatsSupported &= ~uint32_t(TextureFormat::Palette8);
    // The viewport comes before Clear, which fills the viewport when it is given no rectangles.
    SetViewportFromWindow();
    mDevice->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    return true;
}

void D3DInterface::SetViewportFromWindow()
{
    int width = 0, height = 0;
    if (mWindow) mWindow->GetClientSize(width, height);
    // Without a window, or with a negative client size, the viewport becomes 0 by 0 rather than a
    // huge unsigned size.
    mViewport = plat::D3DVIEWPORT7{0, 0, uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)), 0.0f, 1.0f};
    if (mDevice) mDevice->SetViewport(&mViewport);
}

bool D3DInterface::BeginDraw()
{
    // Tested before the open scene, so drawing stops at once on minimising, even in the middle of
    // a frame.
    if (mDisplay && mDisplay->mApp && mDisplay->mApp->mMinimised) return false;
    if (mSceneOpen) return true;
    // The render target is set again for every scene. A failure leaves the scene closed, so the
    // next draw call tries again.
    if (!mDevice || !mDrawSurface || plat::Failed(mDevice->SetRenderTarget(mDrawSurface, 0))) {
        gD3DBeginSceneFailed = true;
        return false;
    }
    gD3DBeginSceneFailed = false;
    mDevice->BeginScene();
    mDevice->SetRenderState(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_SRCBLEND, plat::D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_DESTBLEND, plat::D3DBLEND_INVSRCALPHA);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_LIGHTING, 0);
    mDevice->SetTextureStageState(0, plat::D3DTSS_MINFILTER, plat::D3DTFN_POINT);
    mDevice->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, plat::D3DTFG_POINT);
    mDevice->SetTextureStageState(0, plat::D3DTSS_MIPFILTER, plat::D3DTFP_NONE);
    mDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, plat::D3DTSS_ADDRESSU, plat::D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, plat::D3DTSS_ADDRESSV, plat::D3DTADDRESS_CLAMP);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_DITHERENABLE, 0);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_SPECULARENABLE, 0);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_ZWRITEENABLE, 0);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_ZENABLE, 0);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_CULLMODE, plat::D3DCULL_NONE);
    mSceneOpen = true;
    // Point filtering was just set above, so the flag has to agree. Were it still true from the
    // last scene, ApplyTextureFilter would skip a linear request and the image would be drawn with
    // point filtering.
    gTextureFilterLinear = false;
    return true;
}

void D3DInterface::ApplyDrawMode(DrawMode mode, const Color&, Image*)
{
    // Mode 0 blends and any other mode adds; the colour and image play no part. Source 200 at
    // alpha 128 contributes about 100, so over a destination of 50 blending gives about 125 and
    // adding gives 150.
    mDevice->SetRenderState(plat::D3DRENDERSTATE_SRCBLEND, plat::D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(plat::D3DRENDERSTATE_DESTBLEND,
                            mode == 0 ? plat::D3DBLEND_INVSRCALPHA : plat::D3DBLEND_ONE);
}

void D3DInterface::EndScene()
{
    if (!mSceneOpen) return;
    if (mDevice) mDevice->EndScene();
    mSceneOpen = false;
    // Reached only when a scene was open, so the error text lasts no longer than the scene it
    // arose in. The copy in the settings stays.
    gD3DErrorText.clear();
}

void D3DInterface::Cleanup()
{
    EndScene();
    // The set holds plain pointers, so every image still in it must be alive here. The tables go
    // while the device still exists, and the cast gives delete the real type so that the
    // destructor runs.
    for (MemoryImage* image : mTexturedImages) {
        delete static_cast<TexturePieceTable*>(image->mTextureData);
        image->mTextureData = nullptr;
    }
    mTexturedImages.clear();
    // Released in the reverse of the order in which they were obtained: device, Direct3D object,
    // surface.
    detail::ReleaseD3D(mDevice);
    detail::ReleaseD3D(mD3D);
    detail::ReleaseD3D(mDrawSurface);
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    if (!BeginDraw()) return;
    ApplyDrawMode(mode, color, nullptr);
    const uint32_t c = PackColor(color);
    // Direct3D leaves out the last pixel of a line, so a short second segment runs half a pixel
    // past the end. A line to (20, 10) continues to (20.5, 10.5).
    const plat::D3DTLVERTEX v[3] = {detail::MakeVertex(float(x1), float(y1), c),
                                    detail::MakeVertex(float(x2), float(y2), c),
                                    detail::MakeVertex(float(x2 + 0.5), float(y2 + 0.5), c)};
    CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
    CheckResult(mDevice->DrawPrimitive(plat::D3DPT_LINESTRIP, plat::D3DFVF_TLVERTEX, v, 3, 0), "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, DrawMode mode)
{
    if (!BeginDraw()) return;
    ApplyDrawMode(mode, color, nullptr);
    // Pixel centres lie on whole coordinates here, so edges are moved back by half a pixel. A
    // rectangle at 10 with width 5 spans 9.5 to 14.5 and covers pixels 10 to 14.
    const float x = float(rect.mX) - 0.5f, y = float(rect.mY) - 0.5f;
    const float w = float(rect.mWidth), h = float(rect.mHeight);
    const uint32_t c = PackColor(color);
    // Strip order, left top, left bottom, right top, right bottom; another order would fold the
    // two triangles over each other.
    const plat::D3DTLVERTEX v[4] = {detail::MakeVertex(x, y, c), detail::MakeVertex(x, y + h, c),
                                    detail::MakeVertex(x + w, y, c), detail::MakeVertex(x + w, y + h, c)};
    CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
    CheckResult(mDevice->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DFVF_TLVERTEX, v, 4, 0),
                "DrawPrimitive (Rect)");
}

void D3DInterface::FillPolygon(const Point* points, int32_t count, const Rect* clip, const Color& color,
                               DrawMode mode, int32_t tx, int32_t ty)
{
    // Tested before BeginDraw, so a polygon with no area to fill does not open a scene.
    if (count < 3 || !points) return;
    if (!BeginDraw()) return;
    ApplyDrawMode(mode, color, nullptr);
    CheckResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
    const uint32_t c = PackColor(color);
    ClipVertexList list;
    // The offset is added in 64 bits, so large coordinates cannot overflow. The points are drawn
    // as a fan around the first one, which suits convex outlines; a concave one may be filled
    // outside its edges.
    for (int32_t i = 0; i < count; ++i)
        list.Add(detail::MakeVertex(float(int64_t(points[i].mX) + tx), float(int64_t(points[i].mY) + ty), c));
    if (clip) {
        DrawPolygonInRect(mDevice, *clip, list);
        return;
    }
    CheckResult(mDevice->DrawPrimitive(plat::D3DPT_TRIANGLEFAN, plat::D3DFVF_TLVERTEX, list.Data(),
                                       uint32_t(list.Count()), 0),
                "DrawPrimitive (FillPoly)");
}

} // namespace Kit
