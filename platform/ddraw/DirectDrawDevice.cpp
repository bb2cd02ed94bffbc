// The device of the DirectDraw-like layer and its entry points.
#include "platform/ddraw/DirectDrawDevice.h"

#include "platform/d3d/IDirect3D7.h"
#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/IDirectDrawClipper.h"
#include "platform/ddraw/IDirectDrawPalette.h"
#include "platform/sys/Headless.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <cstring>

namespace plat {

namespace detail {

// Makes the layer's devices and everything a device hands out: surfaces, palettes and clippers.
// Each of these starts with one reference that belongs to the caller and deletes itself when
// Release brings the count to zero. SetCooperativeLevel comes first, because SetDisplayMode and
// the making of a primary both depend on the recorded level; both CreateSurface versions then end
// in MakeSurface, which reads level, window and mode. The device passes one shared block to its
// surfaces, and its lock guards the primary flag and the video-memory account. The free functions
// at the end find the MemorySurface behind an interface and pass presenting and copying on to it.
class Clipper : public IDirectDrawClipper
{
public:
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const uint32_t left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT SetHWnd(uint32_t, Window* window) override
    {
        if (!window) return DDERR_NOHWND;
        mWindow = window;
        return DD_OK;
    }

private:
    // Private, so an object can only be ended through Release, not by a caller's delete or by
    // living on the stack.
    ~Clipper() override = default;
    std::atomic<uint32_t> mRefs{1};
    Window* mWindow = nullptr;
};

class Palette : public IDirectDrawPalette
{
public:
    // Copies all 256 entries, so the caller's array must hold that many and may be freed
    // afterwards.
    explicit Palette(const DDPaletteEntry* entries) { std::memcpy(mEntries, entries, sizeof(mEntries)); }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        const uint32_t left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetEntries(uint32_t, uint32_t base, uint32_t count, DDPaletteEntry* entries) override
    {
        // Written as a subtraction so that a huge count cannot wrap the sum: base 250 with count 6
        // passes, count 7 is refused. Base 256 with count 0 passes and copies nothing.
        if (!entries || base > 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
        std::memcpy(entries, mEntries + base, count * sizeof(DDPaletteEntry));
        return DD_OK;
    }

private:
    ~Palette() override = default;
    std::atomic<uint32_t> mRefs{1};
    DDPaletteEntry mEntries[256];
};

} // namespace detail

DDPixelFormat PixelFormatOfDepth(uint32_t bitsPerPixel)
{
    DDPixelFormat f;
    f.flags = DDPF_RGB;
    f.rgbBitCount = bitsPerPixel;
    switch (bitsPerPixel) {
    case 16:
        f.redMask = 0xF800;
        f.greenMask = 0x07E0;
        f.blueMask = 0x001F;
        break;
    case 24:
    // Shares the 24-bit masks: the three colours fill the low 24 bits and the fourth byte belongs
    // to no mask.
    case 32:
        f.redMask = 0x00FF0000;
        f.greenMask = 0x0000FF00;
        f.blueMask = 0x000000FF;
        break;
    // Every depth other than 16, 24 and 32 lands here, not just 8, so callers must check the depth
    // themselves; rgbBitCount keeps whatever was passed.
    default:
        f.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        break;
    }
    return f;
}

DirectDrawDevice::DirectDrawDevice() : mShared(std::make_shared<detail::DeviceShared>())
{
    // The desktop is read once, here; later sizes, formats and the refresh rate come from this
    // copy, even if the desktop changes meanwhile.
    mDesktop = GetDesktopMode();
    mShared->videoMemoryTotal = mDesktop.videoMemory;
}

DirectDrawDevice::~DirectDrawDevice() = default;

// The two interface versions are separate bases at different addresses in one object, so each
// pointer needs its own cast before it is stored as void*. The 3-D branch returns early and skips
// the AddRef below, since what it hands out comes from CreateSoftDirect3D and is not this device.
HRESULT DirectDrawDevice::QueryInterface(InterfaceId iid, void** object)
{
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (iid == IID_IDirectDraw)
        *object = static_cast<IDirectDraw*>(this);
    else if (iid == IID_IDirectDraw7)
        *object = static_cast<IDirectDraw7*>(this);
    else if (iid == IID_IDirect3D7) {
        // The software 3-D device is offered only when it is switched on.
        if (!IsSoftD3DEnabled()) return E_NOINTERFACE;
        const HRESULT injected = TakeInjectedFailure("QueryInterface IID_IDirect3D7");
        // Leaves before the 3-D object is made, with *object already null.
        if (Failed(injected)) return injected;
        *object = CreateSoftDirect3D(static_cast<IDirectDraw7*>(this));
        return DD_OK;
    } else
        return E_NOINTERFACE;
    AddRef();
    return DD_OK;
}

// One count serves both interface versions: a reference taken through one may be released through
// the other.
uint32_t DirectDrawDevice::AddRef()
{
    return ++mRefs;
}

uint32_t DirectDrawDevice::Release()
{
    const uint32_t left = --mRefs;
    if (left == 0) delete this;
    return left;
}

HRESULT DirectDrawDevice::SetCooperativeLevel(Window* window, uint32_t flags)
{
    const bool exclusive = flags & DDSCL_EXCLUSIVE;
    // Exclusive and full screen must be given together or not at all; either one alone is refused.
    // The checks all come before the assignments, so a refused call leaves the earlier window and
    // level in force.
    if (exclusive != bool(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
    if (exclusive && !window) return DDERR_NOHWND;
    if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    mWindow = window;
    mLevel = flags;
    // Leaving exclusive mode forgets the display mode, so a later return to it starts from the
    // desktop's size and depth until SetDisplayMode is called again.
    if (!exclusive) mModeSet = false;
    return DD_OK;
}

HRESULT DirectDrawDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    if (!(mLevel & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return DDERR_INVALIDMODE;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return DDERR_UNSUPPORTEDMODE;
    // The mode is only recorded: surfaces already made keep their size and format, and the next
    // primary or ScreenFormat call picks it up.
    mModeSet = true;
    mModeWidth = width;
    mModeHeight = height;
    mModeBits = bitsPerPixel;
    return DD_OK;
}

HRESULT DirectDrawDevice::RestoreDisplayMode()
{
    // The recorded numbers stay but are not read while this is false.
    mModeSet = false;
    return DD_OK;
}

HRESULT DirectDrawDevice::CreateClipper(uint32_t, IDirectDrawClipper** clipper, void* outer)
{
    if (!clipper || outer) return DDERR_INVALIDPARAMS;
    *clipper = new detail::Clipper();
    return DD_OK;
}

HRESULT DirectDrawDevice::FlipToGDISurface()
{
    return DD_OK;
}

// An unknown rate (zero or below on the desktop) stores 0 and also returns DDERR_UNSUPPORTED, so
// the output is written in both cases.
HRESULT DirectDrawDevice::GetMonitorFrequency(uint32_t* frequency)
{
    if (!frequency) return DDERR_INVALIDPARAMS;
    *frequency = uint32_t(mDesktop.refreshRate > 0 ? mDesktop.refreshRate : 0);
    return mDesktop.refreshRate > 0 ? DD_OK : DDERR_UNSUPPORTED;
}

HRESULT DirectDrawDevice::CreatePalette(uint32_t flags, const DDPaletteEntry* entries,
                                        IDirectDrawPalette** palette, void* outer)
{
    // Only 8-bit palettes are made, and `entries` must point to 256 of them, as the constructor
    // copies the full table.
    if (!palette || !entries || outer || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
    *palette = nullptr;
    const HRESULT injected = TakeInjectedFailure("CreatePalette");
    if (Failed(injected)) return injected;
    *palette = new detail::Palette(entries);
    return DD_OK;
}

HRESULT DirectDrawDevice::GetDeviceIdentifier(DDDEVICEIDENTIFIER2* identifier, uint32_t)
{
    if (!identifier) return DDERR_INVALIDPARAMS;
    *identifier = DDDEVICEIDENTIFIER2();
    const HRESULT injected = TakeInjectedFailure("GetDeviceIdentifier");
    if (Failed(injected)) return injected;
    std::string driver, description;
    GetSoftD3DIdentity(driver, description, identifier->guidDeviceIdentifier);
    // snprintf cuts a name too long for its field and still ends it with a zero.
    std::snprintf(identifier->szDriver, sizeof(identifier->szDriver), "%s", driver.c_str());
    std::snprintf(identifier->szDescription, sizeof(identifier->szDescription), "%s", description.c_str());
    return DD_OK;
}

namespace {
// The override is global, not per device, so it has a lock of its own instead of a device's.
std::mutex gVideoMemoryOverrideLock;
bool gVideoMemoryOverridden = false;
VideoMemorySize gVideoMemoryOverride;
} // namespace

void SetVideoMemoryOverride(const VideoMemorySize* size)
{
    std::lock_guard<std::mutex> lock(gVideoMemoryOverrideLock);
    gVideoMemoryOverridden = size != nullptr;
    // The size is copied, so the caller's struct need not outlive the call.
    if (size) gVideoMemoryOverride = *size;
}

// `caps` must be given but its contents do not affect the answer; `total` and `free` may each be
// null when not wanted.
HRESULT DirectDrawDevice::GetAvailableVidMem(const DDSurfaceCaps2* caps, uint32_t* total, uint32_t* free)
{
    if (!caps) return DDERR_INVALIDPARAMS;
    const HRESULT injected = TakeInjectedFailure("GetAvailableVidMem");
    if (Failed(injected)) return injected;
    {
        // This scope ends before the device's lock is taken, so the two locks are never held
        // together here.
        std::lock_guard<std::mutex> lock(gVideoMemoryOverrideLock);
        if (gVideoMemoryOverridden) {
            if (total) *total = gVideoMemoryOverride.total;
            if (free) *free = gVideoMemoryOverride.free;
            return DD_OK;
        }
    }
    std::lock_guard<std::mutex> lock(mShared->lock);
    if (total) *total = mShared->videoMemoryTotal;
    // The min keeps the unsigned result from wrapping: with a total of 100 and 120 in use, free is
    // 0 instead of a number near 4 billion.
    if (free)
        *free = mShared->videoMemoryTotal - std::min(mShared->videoMemoryUsed, mShared->videoMemoryTotal);
    return DD_OK;
}

DDPixelFormat DirectDrawDevice::ScreenFormat() const
{
    if ((mLevel & DDSCL_EXCLUSIVE) && mModeSet) return PixelFormatOfDepth(mModeBits);
    return PixelFormatOfDepth(uint32_t(mDesktop.bitsPerPixel));
}

// A primary takes its size and format from the screen or window; any other surface takes its size
// from the description, and its format too if one is given. On failure *surface stays null.
HRESULT DirectDrawDevice::MakeSurface(uint32_t descFlags, uint32_t width, uint32_t height,
                                      uint32_t backBuffers, const DDPixelFormat& format, uint32_t caps,
                                      uint32_t caps2, MemorySurface** surface)
{
    *surface = nullptr;
    // Without DDSD_CAPS the caps field counts as unset, whatever it holds.
    if (!(descFlags & DDSD_CAPS)) caps = DDSCAPS_OFFSCREENPLAIN;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (mLevel == 0) return DDERR_NOCOOPERATIVELEVELSET;
        if (descFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        {
            std::lock_guard<std::mutex> lock(mShared->lock);
            if (mShared->primaryExists) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        }
        const bool exclusive = mLevel & DDSCL_EXCLUSIVE;
        const bool flipping = (caps & DDSCAPS_FLIP) || (descFlags & DDSD_BACKBUFFERCOUNT);
        // A flipping primary needs exclusive mode, DDSCAPS_COMPLEX and exactly one back buffer.
        // Two back buffers in exclusive mode give DDERR_INVALIDCAPS; any flipping request in a
        // window gives DDERR_NOEXCLUSIVEMODE.
        if (flipping && (!exclusive || !(caps & DDSCAPS_COMPLEX) || backBuffers != 1))
            return exclusive ? DDERR_INVALIDCAPS : DDERR_NOEXCLUSIVEMODE;
        int w = mDesktop.width;
        int h = mDesktop.height;
        if (exclusive && mModeSet) {
            w = int(mModeWidth);
            h = int(mModeHeight);
        } else if (!exclusive && mWindow) {
            // Windowed, the primary stands for the window's client area.
            int cw = 0, ch = 0;
            mWindow->GetClientSize(cw, ch);
            // An empty client area would make a surface without pixels, so the desktop's size is
            // kept then.
            if (cw > 0 && ch > 0) {
                w = cw;
                h = ch;
            }
        }
        const DDPixelFormat screen = ScreenFormat();
        auto* primary = new MemorySurface(mShared, w, h, screen, caps | DDSCAPS_FRONTBUFFER, caps2);
        // The shared flag is set only after this succeeds, so a failed attempt does not mark a
        // primary as existing.
        if (!primary->MakePrimary(mWindow, !exclusive)) {
            static_cast<IDirectDrawSurface*>(primary)->Release();
            return DDERR_GENERIC;
        }
        {
            std::lock_guard<std::mutex> lock(mShared->lock);
            mShared->primaryExists = true;
        }
        if (flipping) {
            // The back buffer matches the primary's size and format and keeps its other caps, with
            // the primary and front-buffer bits swapped for the back-buffer one. Only the primary
            // is returned to the caller.
            auto* back = new MemorySurface(
                mShared, w, h, screen,
                (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER, caps2);
            primary->AttachBackBuffer(back);
        }
        *surface = primary;
        return DD_OK;
    }
    if (!(descFlags & DDSD_WIDTH) || !(descFlags & DDSD_HEIGHT) || width == 0 || height == 0)
        return DDERR_INVALIDPARAMS;
    if (width > 16384 || height > 16384) return DDERR_INVALIDPARAMS;
    const DDPixelFormat chosen = (descFlags & DDSD_PIXELFORMAT) ? format : ScreenFormat();
    if (chosen.rgbBitCount != 8 && chosen.rgbBitCount != 16 && chosen.rgbBitCount != 24 &&
        chosen.rgbBitCount != 32)
        return DDERR_INVALIDPIXELFORMAT;
    if (caps & DDSCAPS_VIDEOMEMORY) {
        const int bytes = int(chosen.rgbBitCount / 8);
        // Each row is counted with 32 extra bytes: 640x480 at 16 bits needs (1280 + 32) * 480 =
        // 629760 bytes. This block only compares the need with what is free; it does not add it to
        // the account.
        const uint64_t need = uint64_t((int64_t(width) * bytes + 32)) * height;
        std::lock_guard<std::mutex> lock(mShared->lock);
        if (need > uint64_t(mShared->videoMemoryTotal -
                            std::min(mShared->videoMemoryUsed, mShared->videoMemoryTotal)))
            return DDERR_OUTOFVIDEOMEMORY;
    } else if (!(caps & DDSCAPS_SYSTEMMEMORY)) {
        // Surfaces that name no memory kind go to system memory, and so skip the budget test
        // above.
        caps |= DDSCAPS_SYSTEMMEMORY;
    }
    *surface = new MemorySurface(mShared, int(width), int(height), chosen, caps, caps2);
    return DD_OK;
}

HRESULT DirectDrawDevice::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer)
{
    // The size field tells the description versions apart, so a struct of the other version is
    // refused before its fields are read.
    if (!desc || !surface || outer || desc->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    MemorySurface* made = nullptr;
    const HRESULT hr = MakeSurface(desc->flags, desc->width, desc->height, desc->backBufferCount,
                                   desc->pixelFormat, desc->caps.caps, 0, &made);
    if (made) *surface = made;
    return hr;
}

HRESULT DirectDrawDevice::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer)
{
    if (!desc || !surface || outer || desc->size != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    MemorySurface* made = nullptr;
    // Differs from the first version only in passing on caps2, which is 0 there.
    const HRESULT hr = MakeSurface(desc->flags, desc->width, desc->height, desc->backBufferCount,
                                   desc->pixelFormat, desc->caps.caps, desc->caps.caps2, &made);
    if (made) *surface = made;
    return hr;
}

HRESULT DirectDrawCreateEx(const DDGuid* guid, void** object, InterfaceId iid, void* outer)
{
    if (!object || outer) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (guid) return DDERR_INVALIDPARAMS;
    // `object` is untyped, so the caller will use the result as whatever it asked for; only the
    // interface stored below may be asked for.
    if (iid != IID_IDirectDraw7) return DDERR_INVALIDPARAMS;
    *object = static_cast<IDirectDraw7*>(new DirectDrawDevice());
    return DD_OK;
}

HRESULT DirectDrawCreate(const DDGuid* guid, IDirectDraw** object, void* outer)
{
    if (!object || outer) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (guid) return DDERR_INVALIDPARAMS;
    *object = new DirectDrawDevice();
    return DD_OK;
}

HRESULT PresentPendingArea(IDirectDrawSurface* primary)
{
    // A null pointer or another kind of surface has nothing waiting and counts as success.
    auto* surface = primary ? dynamic_cast<MemorySurface*>(primary) : nullptr;
    return surface ? surface->PresentPending() : DD_OK;
}

void HoldPresents(IDirectDrawSurface* primary, bool hold)
{
    if (auto* surface = primary ? dynamic_cast<MemorySurface*>(primary) : nullptr) surface->HoldPresents(hold);
}

HRESULT BltChangedArea(IDirectDrawSurface* target, IDirectDrawSurface* source, const DDRect* area)
{
    if (!target || !source) return DDERR_INVALIDPARAMS;
    auto* to = dynamic_cast<MemorySurface*>(target);
    auto* from = dynamic_cast<MemorySurface*>(source);
    DDSURFACEDESC desc;
    // A surface copied onto itself, or one that is not a MemorySurface, goes straight to the plain
    // Blt below.
    if (to && from && to != from && !Failed(target->GetSurfaceDesc(&desc))) {
        const DDRect whole{0, 0, int(desc.width), int(desc.height)};
        const HRESULT hr = to->CopyChangesFrom(from, area ? *area : whole);
        // These two codes mean the surfaces or the area do not suit comparing, so Blt takes over;
        // any other result, failures included, is final.
        if (hr != DDERR_INVALIDPIXELFORMAT && hr != DDERR_INVALIDRECT) return hr;
    }
    DDBLTFX fx;
    return target->Blt(area, source, area, DDBLT_WAIT, &fx);
}

bool BltChangedAreas(IDirectDrawSurface* target, IDirectDrawSurface* source, const DDRect* areas, int count,
                     HRESULT& result)
{
    auto* to = target ? dynamic_cast<MemorySurface*>(target) : nullptr;
    auto* from = source ? dynamic_cast<MemorySurface*>(source) : nullptr;
    // Returns before `result` is written, so it holds nothing new when these checks fail.
    if (!to || !from || to == from || count < 1) return false;
    result = to->CopyChangesFrom(from, areas, count);
    // True means only that the copy was attempted here: other failures also return true, with the
    // code in `result`, so callers must check both. DDERR_INVALIDPARAMS counts as not comparable
    // here, unlike in BltChangedArea.
    return result != DDERR_INVALIDPIXELFORMAT && result != DDERR_INVALIDRECT && result != DDERR_INVALIDPARAMS;
}

Presenter* GetSurfacePresenter(IDirectDrawSurface* primary)
{
    auto* surface = primary ? dynamic_cast<MemorySurface*>(primary) : nullptr;
    return surface ? surface->GetPresenter() : nullptr;
}

} // namespace plat
