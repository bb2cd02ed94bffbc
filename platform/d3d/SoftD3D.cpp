// The software 3-D device's switch, configuration, call log and identity, its 3-D side of the
// DirectDraw device and the eighth interface version's adapter identity.
#include "platform/d3d/SoftD3D.h"

#include "platform/d3d/IDirect3D7.h"
#include "platform/d3d/IDirect3D8.h"
#include "platform/d3d/SoftD3DDevice.h"
#include "platform/ddraw/IDirectDraw7.h"
#include "platform/ddraw/MemorySurface.h"
#include "platform/sys/SystemInfo.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {

namespace detail {

// -1: follow QUORVALE_3D; 0 or 1: set by a test.
std::atomic<int> gSoftD3DSwitch{-1};

// Serialises taking an injected failure with resetting the configuration. The mutex is a
// function-local static, so it exists at first use whatever the order of static initialisation.
std::mutex& ConfigLock()
{
    static std::mutex lock;
    return lock;
}

// Builds a fresh configuration; it serves both the first use in ConfigStorage and every reset.
// Whatever is not set here keeps the member's own default: no injected failures, sound blending,
// logging off.
SoftD3DConfig DefaultSoftD3DConfig()
{
    SoftD3DConfig c;
    c.caps.dwMinTextureWidth = 1;
    c.caps.dwMinTextureHeight = 1;
    c.caps.dwMaxTextureWidth = 1024;
    c.caps.dwMaxTextureHeight = 1024;
    c.caps.dwMaxTextureAspectRatio = 8;
    c.caps.dpcTriCaps.dwTextureCaps = 0x1 | 0x4; // perspective, alpha; no alpha palette
    c.textureFormats = {SoftD3DFormatA8R8G8B8(), SoftD3DFormatR5G6B5(), SoftD3DFormatA4R4G4B4()};
    c.description = "Quorvale software 3-D device";
    c.guid.data1 = 0x51F0D3D7u;
    c.guid.data2 = 0x0007;
    c.guid.data3 = 0x2026;
    const uint8_t tail[8] = {0x51, 0x75, 0x6F, 0x72, 0x76, 0x61, 0x6C, 0x65};
    std::memcpy(c.guid.data4, tail, 8);
    return c;
}

SoftD3DConfig& ConfigStorage()
{
    static SoftD3DConfig config = DefaultSoftD3DConfig();
    return config;
}

std::vector<SoftD3DCall>& LogStorage()
{
    static std::vector<SoftD3DCall> log;
    return log;
}

std::string& SystemDirectory()
{
    static std::string path = "/usr/lib";
    return path;
}

// The 3-D side of one DirectDraw device.
class SoftDirect3D : public IDirect3D7
{
public:
    // The reference taken here keeps the owner alive as long as this object; the destructor gives
    // it back.
    explicit SoftDirect3D(IDirectDraw7* owner) : mOwner(owner) { mOwner->AddRef(); }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        // The count is copied first, because the member may not be read once the object has
        // deleted itself.
        const uint32_t left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    // The output is nulled before anything can fail, so a caller never sees a stale pointer. The
    // injected failure is taken before the id and target are checked, so even a call with a wrong
    // id uses it up.
    HRESULT CreateDevice(DeviceId id, IDirectDrawSurface7* target, IDirect3DDevice7** device) override
    {
        if (!device) return DDERR_INVALIDPARAMS;
        *device = nullptr;
        const HRESULT injected = TakeInjectedFailure("CreateDevice");
        if (Failed(injected)) return injected;
        if (id != IID_IDirect3DHALDevice || !target) return DDERR_INVALIDPARAMS;
        if (!SoftD3DDevice::IsRenderTargetFormat(target)) return DDERR_INVALIDPIXELFORMAT;
        *device = new SoftD3DDevice(target);
        return DD_OK;
    }

private:
    ~SoftDirect3D() override { mOwner->Release(); }
    std::atomic<uint32_t> mRefs{1};
    IDirectDraw7* mOwner;
};

class SoftDirect3D8 : public IDirect3D8
{
public:
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        const uint32_t left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    // Here the arguments are checked first, so a bad call leaves an injected failure waiting for
    // the next valid one. Just the two names and the identifier are written; the version and
    // vendor fields keep what the caller had in them.
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        if (!identifier || adapter != D3DADAPTER_DEFAULT) return DDERR_INVALIDPARAMS;
        const HRESULT injected = TakeInjectedFailure("GetAdapterIdentifier");
        if (Failed(injected)) return injected;
        std::string driver, description;
        DDGuid guid;
        GetSoftD3DIdentity(driver, description, guid);
        // snprintf cuts a longer path to 511 characters and still ends it with a zero.
        std::snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", driver.c_str());
        std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", description.c_str());
        identifier->DeviceIdentifier = guid;
        return DD_OK;
    }

private:
    ~SoftDirect3D8() override = default;
    std::atomic<uint32_t> mRefs{1};
};

} // namespace detail

// The switch wins when it is 0 or 1. At -1 the variable is read anew on each call, and just the
// exact text "1" counts as on.
bool IsSoftD3DEnabled()
{
    const int set = detail::gSoftD3DSwitch.load();
    if (set >= 0) return set == 1;
    const char* value = std::getenv("QUORVALE_3D");
    return value && std::strcmp(value, "1") == 0;
}

void SetSoftD3DEnabled(bool enabled)
{
    detail::gSoftD3DSwitch = enabled ? 1 : 0;
}

void ResetSoftD3DEnabled()
{
    detail::gSoftD3DSwitch = -1;
}

SoftD3DConfig& GetSoftD3DConfig()
{
    return detail::ConfigStorage();
}

// The storage is assigned in place, so references handed out by GetSoftD3DConfig stay valid and
// now show the defaults. Failures still waiting are dropped with the old map.
void ResetSoftD3DConfig()
{
    std::lock_guard<std::mutex> lock(detail::ConfigLock());
    detail::ConfigStorage() = detail::DefaultSoftD3DConfig();
    detail::LogStorage().clear();
}

HRESULT TakeInjectedFailure(const char* operation)
{
    std::lock_guard<std::mutex> lock(detail::ConfigLock());
    auto& fail = detail::ConfigStorage().failNext;
    const auto it = fail.find(operation);
    if (it == fail.end()) return DD_OK;
    // The code is copied out before the erase, which invalidates the iterator. Erasing is what
    // makes the failure happen once.
    const HRESULT hr = it->second;
    fail.erase(it);
    return hr;
}

DDPixelFormat SoftD3DFormatA8R8G8B8()
{
    DDPixelFormat f;
    f.flags = DDPF_RGB | DDPF_ALPHAPIXELS;
    f.rgbBitCount = 32;
    f.redMask = 0x00FF0000;
    f.greenMask = 0x0000FF00;
    f.blueMask = 0x000000FF;
    f.alphaMask = 0xFF000000;
    return f;
}

DDPixelFormat SoftD3DFormatA4R4G4B4()
{
    DDPixelFormat f;
    f.flags = DDPF_RGB | DDPF_ALPHAPIXELS;
    f.rgbBitCount = 16;
    f.redMask = 0x0F00;
    f.greenMask = 0x00F0;
    f.blueMask = 0x000F;
    f.alphaMask = 0xF000;
    return f;
}

DDPixelFormat SoftD3DFormatR5G6B5()
{
    DDPixelFormat f;
    f.flags = DDPF_RGB;
    f.rgbBitCount = 16;
    f.redMask = 0xF800;
    f.greenMask = 0x07E0;
    f.blueMask = 0x001F;
    return f;
}

// No colour masks are set: TexelKindOf recognises this format by its depth and palette flag.
DDPixelFormat SoftD3DFormatPalette8()
{
    DDPixelFormat f;
    f.flags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    f.rgbBitCount = 8;
    return f;
}

// This is the live log, not a copy; a later call or a clear changes what the reference shows.
std::vector<SoftD3DCall>& GetSoftD3DLog()
{
    return detail::LogStorage();
}

void ClearSoftD3DLog()
{
    detail::LogStorage().clear();
}

// The record is taken by value and moved into the log, so a long vertex list handed over with
// std::move is not copied again.
void LogSoftD3DCall(SoftD3DCall call)
{
    if (!detail::ConfigStorage().logCalls) return;
    detail::LogStorage().push_back(std::move(call));
}

IDirect3D7* CreateSoftDirect3D(IDirectDraw7* owner)
{
    return owner ? new detail::SoftDirect3D(owner) : nullptr;
}

IDirect3D8* Direct3DCreate8(uint32_t sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION_8) return nullptr;
    return new detail::SoftDirect3D8();
}

void GetSoftD3DIdentity(std::string& driver, std::string& description, DDGuid& guid)
{
    const SoftD3DConfig& c = GetSoftD3DConfig();
    // The path is looked up at each query and not stored, so the configured driver stays empty.
    driver = c.driver.empty() ? GetExecutablePath() : c.driver;
    description = c.description;
    guid = c.guid;
}

std::string GetSystemDirectoryPath()
{
    return detail::SystemDirectory();
}

void SetSystemDirectoryPath(const std::string& path)
{
    detail::SystemDirectory() = path;
}

} // namespace plat
