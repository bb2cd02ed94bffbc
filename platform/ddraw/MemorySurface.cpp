// Surfaces in memory: locking, blits with nearest stretching and source colour key, flipping, and
// presenting the primary.
#include "platform/ddraw/MemorySurface.h"

#include "platform/ddraw/IDirectDrawClipper.h"
#include "platform/ddraw/IDirectDrawPalette.h"
#include "platform/ddraw/PixelLayout.h"
#include "platform/sys/SystemInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plat {

namespace {

// Rows are padded past their pixels so that code mixing up pitch and width shows.
int PaddedPitch(int width, int bytesPerPixel)
{
    const int row = width * bytesPerPixel;
    // Rounds the row up to a multiple of 16 and adds 16 more, so every row has 16 to 31 bytes of
    // padding. For 100 pixels of 2 bytes, 200 becomes 208 and the pitch is 224.
    return ((row + 15) & ~15) + 16;
}

// The right and bottom edges are exclusive, so a rectangle ending exactly at width or height still
// fits. Emptiness is not tested here; callers check IsEmpty first.
bool Contains(int width, int height, const DDRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// An inverted rectangle counts as empty too, so code past this check can rely on a positive width
// and height.
bool IsEmpty(const DDRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// DDSCAPS2_UNCLEARED is a request to this constructor only. It is stripped from mCaps2 so that
// GetSurfaceDesc does not report it.
MemorySurface::MemorySurface(std::shared_ptr<detail::DeviceShared> device, int width, int height,
                             const DDPixelFormat& format, uint32_t caps, uint32_t caps2)
    : mDevice(std::move(device)), mWidth(width), mHeight(height), mFormat(format), mCaps(caps),
      mCaps2(caps2 & ~DDSCAPS2_UNCLEARED)
{
    const int bytes = std::max(int(format.rgbBitCount / 8), 1);
    mPitch = PaddedPitch(width, bytes);
    const size_t size = size_t(mPitch) * size_t(height);
    if (caps2 & DDSCAPS2_UNCLEARED) {
        // Every pixel is written by the creator at once: clearing them first would only double the
        // writes to fresh memory. The row padding is cleared, so that no byte of the surface holds
        // whatever the memory held before.
        mPixels.resize(size);
        const size_t row = size_t(width) * size_t(bytes);
        for (int y = 0; y < height; ++y)
            std::memset(mPixels.data() + size_t(y) * size_t(mPitch) + row, 0, size_t(mPitch) - row);
    } else {
        mPixels.assign(size, 0);
    }
    // Padding is counted as well. The amount is kept in mVideoBytes so that the destructor gives
    // back what was added here.
    if (mCaps & DDSCAPS_VIDEOMEMORY) {
        mVideoBytes = uint32_t(mPixels.size());
        std::lock_guard<std::mutex> lock(mDevice->lock);
        mDevice->videoMemoryUsed += mVideoBytes;
    }
}

// The presenter is shut down first, while the pixels still exist. Only a surface that has a
// presenter clears primaryExists, so destroying any other surface leaves the flag alone.
MemorySurface::~MemorySurface()
{
    if (mPresenter) {
        mPresenter->Shutdown();
        mPresenter.reset();
        std::lock_guard<std::mutex> lock(mDevice->lock);
        mDevice->primaryExists = false;
    }
    if (mVideoBytes) {
        std::lock_guard<std::mutex> lock(mDevice->lock);
        // The subtraction is capped at the current total, so the unsigned counter cannot wrap
        // below zero.
        mDevice->videoMemoryUsed -= std::min(mVideoBytes, mDevice->videoMemoryUsed);
    }
    if (mClipper) mClipper->Release();
    if (mPalette) mPalette->Release();
    if (mBackBuffer) static_cast<IDirectDrawSurface*>(mBackBuffer)->Release();
}

// Makes this surface the one shown in the window and remembers the calling thread, because
// PresentPending presents from that thread only. If Init fails the presenter is dropped again and
// the surface goes on as an ordinary one in memory.
bool MemorySurface::MakePrimary(Window* window, bool windowed)
{
    mPresenter = CreatePresenter();
    mPresentThread = std::this_thread::get_id();
    if (!mPresenter->Init(window, mWidth, mHeight, windowed)) {
        mPresenter.reset();
        return false;
    }
    return true;
}

// Takes over the caller's reference: nothing is added here, yet the destructor releases the back
// buffer once.
void MemorySurface::AttachBackBuffer(MemorySurface* backBuffer)
{
    mBackBuffer = backBuffer;
}

HRESULT MemorySurface::QueryInterface(InterfaceId iid, void** object)
{
    // The result is nulled before the id is compared, so an unknown interface leaves a null
    // pointer behind. The casts matter because the class has two interface bases, and a void
    // pointer must hold the address of exactly the one asked for.
    if (!object) return DDERR_INVALIDPARAMS;
    *object = nullptr;
    if (iid == IID_IDirectDrawSurface)
        *object = static_cast<IDirectDrawSurface*>(this);
    else if (iid == IID_IDirectDrawSurface7)
        *object = static_cast<IDirectDrawSurface7*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return DD_OK;
}

uint32_t MemorySurface::AddRef()
{
    return ++mRefs;
}

uint32_t MemorySurface::Release()
{
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    const uint32_t left = --mRefs;
    if (left == 0) delete this;
    return left;
}

// Fills the fields that both description versions share. It overwrites flags, so a caller that
// adds bits of its own, as LockInto does, must do so afterwards.
template <typename Desc> void MemorySurface::FillDesc(Desc& desc) const
{
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.width = uint32_t(mWidth);
    desc.height = uint32_t(mHeight);
    desc.pitch = mPitch;
    desc.pixelFormat = mFormat;
    desc.caps.caps = mCaps;
    desc.backBufferCount = mBackBuffer ? 1 : 0;
    if (mHasSourceKey) {
        desc.flags |= DDSD_CKSRCBLT;
        desc.srcBltKey = mSourceKey;
    }
}

HRESULT MemorySurface::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    // The caller has to set size beforehand. A mismatch means a structure of another layout, which
    // must not be written to.
    if (!desc || desc->size != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    FillDesc(*desc);
    // The description alone gives no access to the pixels; the pointer is handed out by Lock.
    desc->surface = nullptr;
    return DD_OK;
}

HRESULT MemorySurface::GetSurfaceDesc(DDSURFACEDESC2* desc)
{
    if (!desc || desc->size != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    FillDesc(*desc);
    desc->caps.caps2 = mCaps2;
    desc->surface = nullptr;
    return DD_OK;
}

// Common body of both Lock versions. Arguments are checked before the lock is taken, so a refused
// call leaves the surface unlocked. Even a lock on a small rectangle blocks the whole surface for
// other locks, blits and flips.
template <typename Desc> HRESULT MemorySurface::LockInto(const DDRect* rect, Desc* desc, uint32_t flags)
{
    if (!desc || desc->size != sizeof(Desc)) return DDERR_INVALIDPARAMS;
    DDRect area{0, 0, mWidth, mHeight};
    if (rect) {
        if (IsEmpty(*rect) || !Contains(mWidth, mHeight, *rect)) return DDERR_INVALIDRECT;
        area = *rect;
    }
    bool expected = false;
    // Test and set are one atomic step: if two threads lock at once, one gets the surface and the
    // other DDERR_SURFACEBUSY.
    if (!mLocked.compare_exchange_strong(expected, true)) return DDERR_SURFACEBUSY;
    FillDesc(*desc);
    desc->flags |= DDSD_LPSURFACE;
    const int bytes = std::max(int(mFormat.rgbBitCount / 8), 1);
    // Points at the top left pixel of the locked area, while width, height and pitch still
    // describe the whole surface. With pitch 224 and 2-byte pixels, an area at left 10, top 2
    // starts at byte 448 + 20 = 468.
    desc->surface = mPixels.data() + size_t(area.top) * size_t(mPitch) + size_t(area.left) * size_t(bytes);
    // Remembered for Unlock, which gets no usable rectangle: a read-only lock then causes no
    // present, a writing one marks just this area.
    mLockWrites = !(flags & DDLOCK_READONLY);
    mLockRect = area;
    return DD_OK;
}

HRESULT MemorySurface::Lock(const DDRect* rect, DDSURFACEDESC* desc, uint32_t flags, void*)
{
    return LockInto(rect, desc, flags);
}

HRESULT MemorySurface::Lock(const DDRect* rect, DDSURFACEDESC2* desc, uint32_t flags, void*)
{
    return LockInto(rect, desc, flags);
}

HRESULT MemorySurface::Unlock(void*)
{
    if (!mLocked.load()) return DDERR_NOTLOCKED;
    // Both values are read before the lock is given up, because another thread may lock at once
    // afterwards and overwrite them.
    const bool wrote = mLockWrites;
    const DDRect area = mLockRect;
    mLocked.store(false);
    if (wrote && mPresenter)
        return MarkChanged(area.left, area.top, area.right - area.left, area.bottom - area.top);
    return DD_OK;
}

HRESULT MemorySurface::SetClipper(IDirectDrawClipper* clipper)
{
    // The new clipper is referenced before the old one is released. Setting the same clipper again
    // could otherwise destroy it in between. Null removes the clipper, after which BltFrom refuses
    // rectangles that reach past the surface.
    if (clipper) clipper->AddRef();
    if (mClipper) mClipper->Release();
    mClipper = clipper;
    return DD_OK;
}

HRESULT MemorySurface::SetColorKey(uint32_t flags, const DDColorKey* key)
{
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    // Removing the key only clears this flag; the old value stays in mSourceKey and is not used
    // while the flag is false.
    mHasSourceKey = key != nullptr;
    if (key) mSourceKey = *key;
    return DD_OK;
}

HRESULT MemorySurface::SetPalette(IDirectDrawPalette* palette)
{
    // Same order as in SetClipper, for the same reason.
    if (palette) palette->AddRef();
    if (mPalette) mPalette->Release();
    mPalette = palette;
    return DD_OK;
}

HRESULT MemorySurface::Blt(const DDRect* destRect, IDirectDrawSurface* source, const DDRect* sourceRect,
                           uint32_t flags, const DDBLTFX* fx)
{
    // A null source is let through, since a colour fill needs none; BltFrom refuses it for a copy.
    MemorySurface* src = source ? dynamic_cast<MemorySurface*>(source) : nullptr;
    if (source && !src) {
        // Another object standing for a surface of this layer answers for it.
        void* object = nullptr;
        if (Failed(source->QueryInterface(IID_IDirectDrawSurface, &object)) || !object)
            return DDERR_INVALIDOBJECT;
        auto* inner = static_cast<IDirectDrawSurface*>(object);
        src = dynamic_cast<MemorySurface*>(inner);
        const HRESULT hr = src ? BltFrom(destRect, src, sourceRect, flags, fx) : DDERR_INVALIDOBJECT;
        // QueryInterface added a reference, which is held until the blit is over so that src stays
        // alive while it is read.
        inner->Release();
        return hr;
    }
    return BltFrom(destRect, src, sourceRect, flags, fx);
}

HRESULT MemorySurface::Blt(const DDRect* destRect, IDirectDrawSurface7* source, const DDRect* sourceRect,
                           uint32_t flags, const DDBLTFX* fx)
{
    MemorySurface* src = source ? dynamic_cast<MemorySurface*>(source) : nullptr;
    if (source && !src) return DDERR_INVALIDOBJECT;
    return BltFrom(destRect, src, sourceRect, flags, fx);
}

// Does the work of both Blt versions: checks, cutting to the surface, then either a fill or a row
// by row copy. Source and destination must have the same pixel format, as values are moved without
// conversion.
HRESULT MemorySurface::BltFrom(const DDRect* destRect, MemorySurface* src, const DDRect* sourceRect,
                               uint32_t flags, const DDBLTFX* fx)
{
    if (mLocked.load() || (src && src->mLocked.load())) return DDERR_SURFACEBUSY;
    const DDRect dest = destRect ? *destRect : DDRect{0, 0, mWidth, mHeight};
    if (IsEmpty(dest)) return DDERR_INVALIDRECT;
    // Without a clipper the rectangle must lie on the surface; with one it is cut to it.
    if (!mClipper && !Contains(mWidth, mHeight, dest)) return DDERR_INVALIDRECT;
    const DDRect clipped{std::max(dest.left, 0), std::max(dest.top, 0), std::min(dest.right, mWidth),
                         std::min(dest.bottom, mHeight)};
    // With a clipper, a rectangle wholly off the surface is a success that draws nothing and marks
    // nothing as changed.
    if (IsEmpty(clipped)) return DD_OK;
    const PixelLayout layout(int(mFormat.rgbBitCount), mFormat.redMask, mFormat.greenMask, mFormat.blueMask);

    // Handled before the source is looked at, so a fill works with a null source and ignores any
    // that is given.
    if (flags & DDBLT_COLORFILL) {
        if (!fx) return DDERR_INVALIDPARAMS;
        for (int y = clipped.top; y < clipped.bottom; ++y) {
            uint8_t* row = mPixels.data() + size_t(y) * size_t(mPitch);
            if (layout.BytesPerPixel() == 4) {
                uint32_t* words = reinterpret_cast<uint32_t*>(row);
                std::fill(words + clipped.left, words + clipped.right, fx->fillColor);
                continue;
            }
            for (int x = clipped.left; x < clipped.right; ++x)
                layout.Write(row, x, fx->fillColor);
        }
        return mPresenter ? MarkChanged(clipped.left, clipped.top, clipped.right - clipped.left,
                                        clipped.bottom - clipped.top)
                          : DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    const DDRect from = sourceRect ? *sourceRect : DDRect{0, 0, src->mWidth, src->mHeight};
    if (IsEmpty(from) || !Contains(src->mWidth, src->mHeight, from)) return DDERR_INVALIDRECT;
    if (src->mFormat.rgbBitCount != mFormat.rgbBitCount || src->mFormat.redMask != mFormat.redMask ||
        src->mFormat.greenMask != mFormat.greenMask || src->mFormat.blueMask != mFormat.blueMask)
        return DDERR_INVALIDPIXELFORMAT;

    // Asking for a keyed blit from a source without a key gives a plain copy, which may then take
    // the fast row path.
    const bool keyed = (flags & DDBLT_KEYSRC) && src->mHasSourceKey;
    // The key is compared on colour bits only, so the unused byte of a 32-bit pixel cannot spoil a
    // match. If the layout reports no colour bits, the whole value is compared.
    const uint32_t colorMask = layout.ColorMask() ? layout.ColorMask() : 0xFFFFFFFFu;
    const uint32_t keyLow = src->mSourceKey.low & colorMask;
    // The upper bound is raised to the lower one if it is smaller. A key with low 0x001F and high
    // 0 thus matches exactly 0x001F instead of nothing.
    const uint32_t keyHigh = std::max(src->mSourceKey.high & colorMask, keyLow);
    // A blit within one surface reads from a copy.
    std::vector<uint8_t, PixelAllocator<uint8_t>> copy;
    const uint8_t* srcPixels = src->mPixels.data();
    if (src == this) {
        copy = mPixels;
        srcPixels = copy.data();
    }
    // The sizes are 64-bit so that the products in the scaling below cannot overflow, and they are
    // taken from the uncut rectangle so that clipping does not change the scale.
    const int64_t dw = dest.right - dest.left;
    const int64_t dh = dest.bottom - dest.top;
    const int64_t sw = from.right - from.left;
    const int64_t sh = from.bottom - from.top;
    const bool unscaled = dw == sw && dh == sh && !keyed;
    const size_t bytes = size_t(std::max(layout.BytesPerPixel(), 1));
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        // Counts from the uncut top edge, so cutting does not shift the picture: with dest.top -2
        // and 4 rows onto 4, visible row 0 reads source row 2. Division rounds down, so the result
        // stays inside the source: for 3 rows onto 6, row 5 gives 15 / 6 = 2.
        const int sy = from.top + int((int64_t(y - dest.top) * sh) / dh);
        const uint8_t* srow = srcPixels + size_t(sy) * size_t(src->mPitch);
        uint8_t* drow = mPixels.data() + size_t(y) * size_t(mPitch);
        if (unscaled) {
            // Same size, no key: whole rows are copied.
            const int sx = from.left + (clipped.left - dest.left);
            std::memcpy(drow + size_t(clipped.left) * bytes, srow + size_t(sx) * bytes,
                        size_t(clipped.right - clipped.left) * bytes);
            continue;
        }
        for (int x = clipped.left; x < clipped.right; ++x) {
            const int sx = from.left + int((int64_t(x - dest.left) * sw) / dw);
            const uint32_t v = layout.Read(srow, sx);
            if (keyed) {
                const uint32_t k = v & colorMask;
                // Both ends of the key range are inclusive. A matching pixel is skipped, leaving
                // what the destination already held.
                if (k >= keyLow && k <= keyHigh) continue;
            }
            layout.Write(drow, x, v);
        }
    }
    if (mPresenter)
        return MarkChanged(clipped.left, clipped.top, clipped.right - clipped.left,
                           clipped.bottom - clipped.top);
    return DD_OK;
}

HRESULT MemorySurface::GetBackBuffer(uint32_t caps, MemorySurface** surface)
{
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!(caps & DDSCAPS_BACKBUFFER) || !mBackBuffer) return DDERR_NOTFOUND;
    // The caller receives a reference of its own and has to release it.
    mBackBuffer->AddRef();
    *surface = mBackBuffer;
    return DD_OK;
}

HRESULT MemorySurface::GetAttachedSurface(const DDSurfaceCaps* caps, IDirectDrawSurface** surface)
{
    if (!caps || !surface) return DDERR_INVALIDPARAMS;
    // Fetched through a pointer of the class type, so that the assignment below converts it to the
    // right interface base. It stays null when there is no back buffer.
    MemorySurface* back = nullptr;
    const HRESULT hr = GetBackBuffer(caps->caps, &back);
    *surface = back;
    return hr;
}

HRESULT MemorySurface::GetAttachedSurface(const DDSurfaceCaps2* caps, IDirectDrawSurface7** surface)
{
    if (!caps || !surface) return DDERR_INVALIDPARAMS;
    MemorySurface* back = nullptr;
    const HRESULT hr = GetBackBuffer(caps->caps, &back);
    *surface = back;
    return hr;
}

// Exchanges the two pixel buffers without copying, so the previous front picture becomes the back
// buffer's content. Neither surface may be locked, because a pointer handed out by Lock would then
// belong to the other surface. The whole area counts as changed.
HRESULT MemorySurface::FlipChain()
{
    if (!mBackBuffer) return DDERR_NOTFLIPPABLE;
    if (mLocked.load() || mBackBuffer->mLocked.load()) return DDERR_SURFACEBUSY;
    mPixels.swap(mBackBuffer->mPixels);
    return mPresenter ? MarkChanged(0, 0, mWidth, mHeight) : DD_OK;
}

HRESULT MemorySurface::Flip(IDirectDrawSurface*, uint32_t)
{
    return FlipChain();
}
HRESULT MemorySurface::Flip(IDirectDrawSurface7*, uint32_t)
{
    return FlipChain();
}

namespace {

// Computed in 64 bits and signed, since AddChangedArea subtracts areas and gets a negative result
// when rectangles overlap.
int64_t AreaOf(const DDRect& r)
{
    return int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
}

// The smallest rectangle around both, which may cover pixels that are in neither. An empty
// argument would still stretch it to its corner, so callers keep those out.
DDRect UnionOf(const DDRect& a, const DDRect& b)
{
    return DDRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

// Shared edges count as inside, so a duplicate rectangle is inside its twin.
bool Inside(const DDRect& inner, const DDRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// Keeps two records of what is waiting to be shown: mDirtyRect, one box around everything, and
// mDirtyAreas, a short list of separate parts. The caller must hold mDirtyLock.
void MemorySurface::AddChangedArea(const DDRect& area)
{
    // An empty area still asks for a present (of nothing).
    if (IsEmpty(area)) {
        // A box that is already pending is kept; the empty one is stored only when nothing else
        // waits.
        if (!mDirty) mDirtyRect = area;
        mDirty = true;
        return;
    }
    // A pending empty box is replaced rather than joined, otherwise its corner would enlarge the
    // result.
    mDirtyRect = mDirty && !IsEmpty(mDirtyRect) ? UnionOf(mDirtyRect, area) : area;
    mDirty = true;
    for (const DDRect& known : mDirtyAreas)
        if (Inside(area, known)) return;
    // Known areas that the new one covers are dropped, which may also make room for it in the
    // list.
    std::erase_if(mDirtyAreas, [&](const DDRect& known) { return Inside(known, area); });
    if (mDirtyAreas.size() < size_t(PresentFrame::kMaxAreas)) {
        mDirtyAreas.push_back(area);
        return;
    }
    // Too many: the new one joins the known one whose union with it adds the least area, and the
    // union takes in any other that it covers.
    size_t best = 0;
    int64_t least = INT64_MAX;
    for (size_t i = 0; i < mDirtyAreas.size(); ++i) {
        // The pixels a union would send needlessly. For a new area 0,0-10,10, joining 10,0-20,10
        // costs 200 - 100 - 100 = 0 and joining 0,20-10,30 costs 300 - 200 = 100, so the first is
        // chosen.
        const int64_t added = AreaOf(UnionOf(mDirtyAreas[i], area)) - AreaOf(mDirtyAreas[i]) - AreaOf(area);
        if (added < least) {
            least = added;
            best = i;
        }
    }
    const DDRect joined = UnionOf(mDirtyAreas[best], area);
    // The chosen area lies inside the union and is erased with the others, so at least one place
    // is free and the list stays within kMaxAreas. PresentPending relies on that limit when it
    // copies the list into the frame.
    std::erase_if(mDirtyAreas, [&](const DDRect& known) { return Inside(known, joined); });
    mDirtyAreas.push_back(joined);
}

HRESULT MemorySurface::MarkChanged(int x, int y, int width, int height)
{
    {
        // The lock ends with this block, because PresentPending takes the same mutex and would
        // deadlock if it were still held.
        std::lock_guard<std::mutex> lock(mDirtyLock);
        AddChangedArea(DDRect{x, y, x + width, y + height});
    }
    // On another thread, or while presents are held, the change is only recorded and the call
    // succeeds. A later PresentPending on the presenting thread shows it.
    if (std::this_thread::get_id() != mPresentThread || mHoldPresents.load()) return DD_OK;
    return PresentPending();
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Lets the compiler emit AVX2 in the marked functions alone, whatever the rest is built for. They
// may therefore run only after ProcessorHasAvx2 has said yes.
#define PLAT_AVX2 __attribute__((target("avx2")))

// Whether the 128 bytes at a and b differ, four blocks of 32 at once.
PLAT_AVX2 inline __m256i Block(const uint8_t* p, int k)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
}

PLAT_AVX2 inline bool Differ128(const uint8_t* a, const uint8_t* b)
{
    const __m256i d = _mm256_or_si256(
        _mm256_or_si256(_mm256_xor_si256(Block(a, 0), Block(b, 0)), _mm256_xor_si256(Block(a, 1), Block(b, 1))),
        _mm256_or_si256(_mm256_xor_si256(Block(a, 2), Block(b, 2)), _mm256_xor_si256(Block(a, 3), Block(b, 3))));
    // XOR leaves a set bit wherever the inputs differ and OR gathers them all, so testz gives 1
    // only when all 128 bytes are equal.
    return _mm256_testz_si256(d, d) == 0;
}

// Bytes [0, to) of a and b compared 32 at a time from the front: the first block that differs, or
// `to` (rounded down to whole blocks) when none does before it. Equal rows, the common case, are
// walked 128 bytes a step.
PLAT_AVX2 size_t FirstDifferentBlock(const uint8_t* a, const uint8_t* b, size_t to)
{
    size_t i = 0;
    // Stops at the first 128-byte step with a difference, or with too little left; the loop below
    // then narrows it to 32. With `to` 300 and a difference at byte 200, this stops at 128 and the
    // next loop at 192.
    while (i + 128 <= to && !Differ128(a + i, b + i))
        i += 128;
    for (; i + 32 <= to; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // Each equal byte sets one mask bit, so -1, all 32 bits set, means the blocks are the
        // same.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)) != -1) break;
    }
    return i;
}

// The same from the back: the end of the last block (of 32, counted from `to`) that differs, or
// `from` plus the bytes left over when none does after it.
PLAT_AVX2 size_t LastDifferentBlockEnd(const uint8_t* a, const uint8_t* b, size_t from, size_t to)
{
    // Blocks are counted back from `to`, so they need not line up with those of the forward
    // search. With `from` 192, `to` 300 and a difference at byte 200, the steps are 300, 268, 236
    // and 204, where fewer than 32 bytes remain.
    size_t i = to;
    while (i >= from + 128 && !Differ128(a + i - 128, b + i - 128))
        i -= 128;
    for (; i >= from + 32; i -= 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i - 32));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i - 32));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)) != -1) break;
    }
    return i;
}
#endif

// The first and one past the last byte where rows a and b differ, in whole pixels; false when equal.
bool ChangedSpan(const uint8_t* a, const uint8_t* b, size_t bytes, size_t pixelBytes, size_t& begin, size_t& end)
{
    begin = 0;
    end = bytes;
#if defined(__x86_64__) || defined(__i386__)
    // The vector search only narrows the range; the byte loops below find the exact ends and also
    // cover the bytes left over. Without AVX2 they do all the work.
    if (ProcessorHasAvx2()) {
        begin = FirstDifferentBlock(a, b, bytes);
        end = LastDifferentBlockEnd(a, b, begin, bytes);
    }
#endif
    while (begin < end && a[begin] == b[begin])
        ++begin;
    if (begin == end) return false;
    // Needs no lower bound: the bytes at begin are known to differ, so the loop stops there at the
    // latest.
    while (a[end - 1] == b[end - 1])
        --end;
    // Widens the range outwards to whole pixels, for which both rows must start on a pixel and
    // bytes must be a multiple of pixelBytes. With 4-byte pixels and only byte 201 different, 201
    // to 202 becomes 200 to 204.
    begin -= begin % pixelBytes;
    end += (pixelBytes - end % pixelBytes) % pixelBytes;
    return true;
}

} // namespace

HRESULT MemorySurface::CopyChangesFrom(MemorySurface* source, const DDRect& area)
{
    return CopyChangesFrom(source, &area, 1);
}

// Compares the given areas row by row with a surface of the same size and format, copies only the
// span that differs, and hands the changed parts to the presenter. Each row is written right after
// it is compared, so overlapping areas do not report the same change twice.
HRESULT MemorySurface::CopyChangesFrom(MemorySurface* source, const DDRect* areas, int count)
{
    if (!source || source == this || !areas || count < 1) return DDERR_INVALIDPARAMS;
    if (mLocked.load() || source->mLocked.load()) return DDERR_SURFACEBUSY;
    if (source->mWidth != mWidth || source->mHeight != mHeight || source->mFormat.rgbBitCount != mFormat.rgbBitCount ||
        source->mFormat.redMask != mFormat.redMask || source->mFormat.greenMask != mFormat.greenMask ||
        source->mFormat.blueMask != mFormat.blueMask)
        return DDERR_INVALIDPIXELFORMAT;
    // All areas are checked before the first byte is copied, so a bad one leaves the surface
    // untouched.
    for (int i = 0; i < count; ++i)
        if (IsEmpty(areas[i]) || !Contains(mWidth, mHeight, areas[i])) return DDERR_INVALIDRECT;
    const size_t bytes = size_t(std::max(int(mFormat.rgbBitCount / 8), 1));
    // Changed rows a few rows apart are shown as one part while their sides stay near the part's:
    // each part costs its own transfer, and a part much wider than its rows would send (and, full
    // screen, scale) pixels that did not change.
    constexpr int kJoinGap = 8;
    constexpr int kJoinSlack = 64;
    // Collected without holding mDirtyLock, so other threads can record changes while the rows are
    // compared.
    std::vector<DDRect> parts;
    for (int i = 0; i < count; ++i) {
        const DDRect& area = areas[i];
        const size_t rowBytes = size_t(area.right - area.left) * bytes;
        DDRect open{0, 0, 0, 0};
        bool isOpen = false;
        for (int y = area.top; y < area.bottom; ++y) {
            uint8_t* to = mPixels.data() + size_t(y) * size_t(mPitch) + size_t(area.left) * bytes;
            const uint8_t* from =
                source->mPixels.data() + size_t(y) * size_t(source->mPitch) + size_t(area.left) * bytes;
            size_t begin = 0, end = 0;
            if (!ChangedSpan(to, from, rowBytes, bytes, begin, end)) continue;
            std::memcpy(to + begin, from + begin, end - begin);
            // The span is counted in bytes from the area's left edge, so it is turned into pixels
            // and moved by area.left.
            const DDRect row{area.left + int(begin / bytes), y, area.left + int(end / bytes), y + 1};
            // The difference is the number of unchanged rows in between. If the part ends at 10, a
            // change in row 18 joins it and one in row 19 starts a new part. The sides are
            // compared with the part as grown so far, not with its last row.
            if (isOpen && y - open.bottom <= kJoinGap && std::abs(row.left - open.left) <= kJoinSlack &&
                std::abs(row.right - open.right) <= kJoinSlack) {
                open = UnionOf(open, row);
            } else {
                if (isOpen) parts.push_back(open);
                open = row;
                isOpen = true;
            }
        }
        // The last part of an area has no later row to close it, and parts do not continue into
        // the next area.
        if (isOpen) parts.push_back(open);
    }
    if (!mPresenter) return DD_OK;
    {
        std::lock_guard<std::mutex> lock(mDirtyLock);
        // With nothing changed, an empty area is recorded so that a present still takes place.
        if (parts.empty()) AddChangedArea(DDRect{areas[0].left, areas[0].top, areas[0].left, areas[0].top});
        for (const DDRect& part : parts)
            AddChangedArea(part);
    }
    if (std::this_thread::get_id() != mPresentThread || mHoldPresents.load()) return DD_OK;
    return PresentPending();
}

// Hands all recorded changes to the presenter in one frame. It does nothing off the presenting
// thread or without a presenter, and it does not look at mHoldPresents, so a direct call presents
// even while presents are held.
HRESULT MemorySurface::PresentPending()
{
    if (!mPresenter || std::this_thread::get_id() != mPresentThread) return DD_OK;
    DDRect area;
    PresentFrame frame;
    {
        std::lock_guard<std::mutex> lock(mDirtyLock);
        if (!mDirty) return DD_OK;
        // The record is taken and cleared under one lock. A change marked by another thread during
        // the present below is therefore kept for the next one.
        area = mDirtyRect;
        mDirty = false;
        frame.areaCount = int(mDirtyAreas.size());
        for (int i = 0; i < frame.areaCount; ++i) {
            const DDRect& r = mDirtyAreas[size_t(i)];
            frame.areas[i] = FrameArea{r.left, r.top, r.right - r.left, r.bottom - r.top};
        }
        mDirtyAreas.clear();
    }
    // The frame points into the surface's own buffer; no copy of the pixels is made here.
    frame.pixels = mPixels.data();
    frame.width = mWidth;
    frame.height = mHeight;
    frame.pitch = mPitch;
    frame.bitsPerPixel = int(mFormat.rgbBitCount);
    frame.redMask = mFormat.redMask;
    frame.greenMask = mFormat.greenMask;
    frame.blueMask = mFormat.blueMask;
    frame.dirtyX = area.left;
    frame.dirtyY = area.top;
    frame.dirtyWidth = area.right - area.left;
    frame.dirtyHeight = area.bottom - area.top;
    return mPresenter->Present(frame) ? DD_OK : DDERR_SURFACELOST;
}

} // namespace plat
