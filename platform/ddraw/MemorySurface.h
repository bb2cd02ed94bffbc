// A surface of the DirectDraw-like layer: pixels in memory (rows padded, so the pitch is wider
// than a row), seen through both interface versions; a primary also owns the presenter.
#pragma once

#include "platform/ddraw/IDirectDrawSurface.h"
#include "platform/ddraw/IDirectDrawSurface7.h"
#include "platform/ddraw/Presenter.h"
#include "platform/sys/PixelMemory.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace detail {
// What the surfaces of one device share with it: the video memory in use and the primary.
struct DeviceShared
{
    std::mutex lock;
    uint32_t videoMemoryTotal = 0;
    uint32_t videoMemoryUsed = 0;
    bool primaryExists = false;
};
} // namespace detail

class MemorySurface : public IDirectDrawSurface, public IDirectDrawSurface7
{
public:
    // A surface of width x height in the format; video-memory surfaces count against the device.
    MemorySurface(std::shared_ptr<detail::DeviceShared> device, int width, int height,
                  const DDPixelFormat& format, uint32_t caps, uint32_t caps2);

    // Makes this the primary: a presenter for the window, made and used on this thread.
    bool MakePrimary(Window* window, bool windowed);
    void AttachBackBuffer(MemorySurface* backBuffer);
    HRESULT PresentPending();
    // While held, changes wait for PresentPending even on the presenting thread.
    void HoldPresents(bool hold) { mHoldPresents.store(hold); }
    // Copies `area` of a surface of the same size and format onto the same place of this one, rows
    // and columns that hold the same pixels left alone, and counts only the changed parts for the
    // next present (a primary presents at once, also when nothing changed).
    HRESULT CopyChangesFrom(MemorySurface* source, const DDRect& area);
    // The same over several areas (they may overlap), presented together.
    HRESULT CopyChangesFrom(MemorySurface* source, const DDRect* areas, int count);
    Presenter* GetPresenter() { return mPresenter.get(); }
    uint32_t GetCaps() const { return mCaps; }
    // The palette set with SetPalette (no reference added); null when none.
    IDirectDrawPalette* GetPaletteObject() const { return mPalette; }

    // First version.
    HRESULT QueryInterface(InterfaceId iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Blt(const DDRect* destRect, IDirectDrawSurface* source, const DDRect* sourceRect, uint32_t flags,
                const DDBLTFX* fx) override;
    HRESULT Flip(IDirectDrawSurface* target, uint32_t flags) override;
    HRESULT GetAttachedSurface(const DDSurfaceCaps* caps, IDirectDrawSurface** surface) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
    HRESULT Lock(const DDRect* rect, DDSURFACEDESC* desc, uint32_t flags, void* event) override;
    HRESULT Unlock(void* rect) override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetColorKey(uint32_t flags, const DDColorKey* key) override;
    HRESULT SetPalette(IDirectDrawPalette* palette) override;

    // Seventh version.
    HRESULT Blt(const DDRect* destRect, IDirectDrawSurface7* source, const DDRect* sourceRect, uint32_t flags,
                const DDBLTFX* fx) override;
    HRESULT Flip(IDirectDrawSurface7* target, uint32_t flags) override;
    HRESULT GetAttachedSurface(const DDSurfaceCaps2* caps, IDirectDrawSurface7** surface) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
    HRESULT Lock(const DDRect* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) override;

private:
    ~MemorySurface() override;

    template <typename Desc> void FillDesc(Desc& desc) const;
    template <typename Desc> HRESULT LockInto(const DDRect* rect, Desc* desc, uint32_t flags);
    HRESULT BltFrom(const DDRect* destRect, MemorySurface* source, const DDRect* sourceRect, uint32_t flags,
                    const DDBLTFX* fx);
    HRESULT FlipChain();
    HRESULT GetBackBuffer(uint32_t caps, MemorySurface** surface);
    // Adds the area to what the next present shows, and presents when on the presenting thread.
    HRESULT MarkChanged(int x, int y, int width, int height);
    // Adds the area to what the next present shows (mDirtyLock held).
    void AddChangedArea(const DDRect& area);

    std::atomic<uint32_t> mRefs{1};
    std::shared_ptr<detail::DeviceShared> mDevice;
    int mWidth;
    int mHeight;
    int mPitch;
    DDPixelFormat mFormat;
    uint32_t mCaps;
    uint32_t mCaps2;
    uint32_t mVideoBytes = 0;
    std::vector<uint8_t, PixelAllocator<uint8_t>> mPixels;
    std::atomic<bool> mLocked{false};
    bool mLockWrites = false;
    DDRect mLockRect;
    bool mHasSourceKey = false;
    DDColorKey mSourceKey;
    IDirectDrawClipper* mClipper = nullptr;
    IDirectDrawPalette* mPalette = nullptr;
    MemorySurface* mBackBuffer = nullptr; // one reference owned

    // Primary only.
    std::unique_ptr<Presenter> mPresenter;
    std::thread::id mPresentThread;
    std::atomic<bool> mHoldPresents{false};
    std::mutex mDirtyLock;
    bool mDirty = false;
    DDRect mDirtyRect; // the union of mDirtyAreas
    std::vector<DDRect> mDirtyAreas;
};

} // namespace plat
