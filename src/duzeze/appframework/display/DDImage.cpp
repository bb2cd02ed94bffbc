// Images of the display: the surface's life, converting pixels into the surface and back, the
// colour key, locking and the cache overrides.
#include "duzeze/appframework/display/DDImage.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "platform/sys/PixelMemory.h"
#include "duzeze/appframework/display/DisplayHost.h"
#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/SaturationTable.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Kit {

// Keeps an image's pixels in two places, the ARGB array mBits and a DirectDraw surface in the
// display's format, and moves them between the two on demand. CreateSurface converts mBits and
// sets the colour key; GetPixels locks the surface and converts back when mBits is null. Changes
// to the memory pixels go through MarkPixelsChanged, which drops a surface made here or rewrites
// an adopted one. Locks nest through mLockCount, and mLockedDesc describes the surface only while
// that count is above zero. The constructor registers the image with the display and the
// destructor removes it, so the display must outlive the image.
DDImage::DDImage(DDInterface* display) : MemoryImage(display->mApp ? display->mApp->GetImageServices() : nullptr), mDisplay(display)
{
    mDisplay->AddImage(this);
}

DDImage::~DDImage()
{
    // The frame record goes before the surface is released and before the image leaves the
    // display, so both still stand while it shuts down.
    LeavingFrameRecord();
    mFrameRecord.reset();
    if (mSurface) mSurface->Release();
    mSurface = nullptr;
    mDisplay->RemoveImage(this);
}

// Compares against the display's current draw surface, so the answer can change when either
// pointer is replaced or the display switches 3-D on or off. LockSurface and UnlockSurface refuse
// while it is true.
bool DDImage::IsScreen3D() const
{
    return mDisplay->mIs3D && mSurface && mSurface == mDisplay->mDrawSurface;
}

bool DDImage::IsScreen3D(const Image* image)
{
    // The cast yields null for a null pointer and for an image of another class; both count as not
    // being the screen.
    const auto* dd = dynamic_cast<const DDImage*>(image);
    return dd && dd->IsScreen3D();
}

plat::IDirectDrawSurface* DDImage::GetSurface()
{
    // The surface is made on first use. It stays null for an image with partial alpha, so callers
    // test the result.
    if (!mSurface) CreateSurface();
    return mSurface;
}

void DDImage::ReleaseSurface()
{
    if (!mSurface) return;
    // The read-back must come before the release: with no pixel array, colour table or texture
    // data, the surface holds the only copy of the image.
    if (!mBits && !mColorTable && !mTextureData) GetPixels();
    mSurface->Release();
    mSurface = nullptr;
}

void DDImage::AdoptSurface(plat::IDirectDrawSurface* surface)
{
    mAdopted = true;
    // The new reference is taken before the old one is dropped, so adopting the surface already
    // held cannot destroy it in between.
    if (surface) surface->AddRef();
    if (mSurface) mSurface->Release();
    mSurface = surface;
    if (surface) {
        plat::DDSURFACEDESC desc;
        desc.flags = plat::DDSD_HEIGHT | plat::DDSD_WIDTH;
        // When the description cannot be read, the image keeps its former width and height.
        if (!plat::Failed(surface->GetSurfaceDesc(&desc))) {
            mWidth = int32_t(desc.width);
            mHeight = int32_t(desc.height);
        }
    }
    mNoDirectAccess = false;
}

void DDImage::SetUseVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemory) return;
    mVideoMemory = videoMemory;
    // The pixels are fetched before the surface goes, and the next GetSurface makes one in the
    // other kind of memory from them.
    GetPixels();
    if (mSurface) {
        mSurface->Release();
        mSurface = nullptr;
    }
}

void DDImage::SetColorKeyFromFirstPixel()
{
    if (!CreateSurface()) return;
    if (mNoDirectAccess || !mHasTrans || !mKeyOnFirstPixel || !mDisplay->mPrimarySurface) return;
    plat::DDSURFACEDESC primary;
    primary.flags = plat::DDSD_PIXELFORMAT | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
    if (plat::Failed(mDisplay->mPrimarySurface->GetSurfaceDesc(&primary))) return;
    // The primary surface's depth decides how many bytes of the first pixel make up the key.
    const uint32_t bits = primary.pixelFormat.rgbBitCount;
    if (bits != 16 && bits != 24 && bits != 32) return;
    if (!LockSurface()) return;
    plat::DDColorKey key;
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, mLockedDesc.surface, 2);
        // Equal low and high ends make the key range a single value.
        key.low = key.high = v;
    } else {
        uint32_t v;
        std::memcpy(&v, mLockedDesc.surface, 4);
        key.low = key.high = v;
    }
    mSurface->SetColorKey(plat::DDCKEY_SRCBLT, &key);
    UnlockSurface();
}

bool DDImage::LockSurface()
{
    if (IsScreen3D()) return false;
    // Only the outermost lock reaches DirectDraw. Inner calls just raise the count and keep using
    // the mLockedDesc filled here; a failed lock leaves the count unchanged, so it must not be
    // paired with an unlock.
    if (mLockCount == 0) {
        mLockedDesc = plat::DDSURFACEDESC();
        plat::IDirectDrawSurface* surface = GetSurface();
        if (!surface) return false;
        if (plat::Failed(surface->Lock(nullptr, &mLockedDesc, plat::DDLOCK_WAIT, nullptr))) return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (IsScreen3D()) return false;
    // The surface is unlocked when the count falls from 1 to 0. An extra call at zero does nothing
    // and still returns true.
    if (mLockCount > 0 && --mLockCount == 0 && mSurface) mSurface->Unlock(nullptr);
    return true;
}

void DDImage::FreeCpuSideData()
{
    // Without a surface the memory copy is the only one: dropping it would lose the image.
    if (!mSurface) return;
    plat::FreePixels(mBits);
    mBits = nullptr;
    FreeNative();
    plat::FreePixels(mRLAlphaData);
    mRLAlphaData = nullptr;
    plat::FreePixels(mRLAdditiveData);
    mRLAdditiveData = nullptr;
    plat::FreePixels(mColorTable);
    mColorTable = nullptr;
    plat::FreePixels(mColorIndices);
    mColorIndices = nullptr;
}

bool detail::SurfaceLayout::RowKernels() const
{
    // The row routines work on packed words, so red, green and blue must sit exactly in bits
    // 16-23, 8-15 and 0-7.
    if (bitsPerPixel != 32 || mask[0] != 0xFF0000u || mask[1] != 0xFF00u || mask[2] != 0xFFu) return false;
    // Two 8-bit channels add up to 0 through 510, hence 511 entries, and the largest result has to
    // be 255.
    for (const SaturationTable* t : table)
        if (!t || t->Size() != 511 || t->Top() != 255) return false;
    return true;
}

bool DDImage::Layout(detail::SurfaceLayout& l) const
{
    // Needs a locked surface. Address, pitch, size and masks come from the lock, while channel
    // widths, shifts and saturation tables come from the display, so the two must describe the
    // same format.
    l.bits = static_cast<uint8_t*>(mLockedDesc.surface);
    l.pitch = mLockedDesc.pitch;
    l.bitsPerPixel = int32_t(mLockedDesc.pixelFormat.rgbBitCount);
    l.width = int32_t(mLockedDesc.width);
    l.height = int32_t(mLockedDesc.height);
    l.mask[0] = mLockedDesc.pixelFormat.redMask;
    l.mask[1] = mLockedDesc.pixelFormat.greenMask;
    l.mask[2] = mLockedDesc.pixelFormat.blueMask;
    for (int c = 0; c < 3; ++c)
        l.halfMask[c] = l.mask[c] >> 1;
    const DDInterface& d = *mDisplay;
    l.bits_[0] = d.mRedBits;
    l.bits_[1] = d.mGreenBits;
    l.bits_[2] = d.mBlueBits;
    l.shift[0] = d.mRedShift;
    l.shift[1] = d.mGreenShift;
    l.shift[2] = d.mBlueShift;
    l.table[0] = d.mRedAddTable.get();
    l.table[1] = d.mGreenAddTable.get();
    l.table[2] = d.mBlueAddTable.get();
    l.rgbOrder = gDisplayRgbOrder.load();
    // Callers draw nothing on false, which covers a null address, a depth other than 16 or 32 bits
    // and a display without all three tables.
    return l.bits && (l.bitsPerPixel == 16 || l.bitsPerPixel == 32) && l.table[0] && l.table[1] && l.table[2];
}

PixelFormatTag DDImage::TriangleFormatOf(const plat::DDSURFACEDESC& desc)
{
    const plat::DDPixelFormat& f = desc.pixelFormat;
    // Any 32-bit surface is reported as 8-8-8 without a look at its masks; 16-bit ones must match
    // the 5-6-5 or 5-5-5 masks exactly.
    if (f.rgbBitCount == 32) return PIXELFORMAT_888;
    if (f.rgbBitCount == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F)
        return PIXELFORMAT_565;
    if (f.rgbBitCount == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F)
        return PIXELFORMAT_555;
    return 0;
}

namespace {

// An ARGB word in the display's layout, keeping each channel's top bits.
uint32_t ConvertPixel(uint32_t p, const DDInterface& d, const plat::DDPixelFormat& f)
{
    // Each channel is shifted down to its top bits, moved to its place and masked, which also
    // removes the alpha and neighbouring channels. In 5-6-5, 0xFFFF8040 gives red 0xF800, green
    // 0x0400 and blue 0x0008, together 0xFC08.
    return (((p >> (24 - d.mRedBits)) << d.mRedShift) & f.redMask) |
           (((p >> (16 - d.mGreenBits)) << d.mGreenShift) & f.greenMask) |
           (((p >> (8 - d.mBlueBits)) << d.mBlueShift) & f.blueMask);
}

} // namespace

bool DDImage::CreateSurface()
{
    if (mSurface) return true;
    // The alpha flags must be current before the test: a colour key can only say drawn or not
    // drawn, so an image with partial alpha gets no surface.
    RescanAlpha();
    if (mHasAlpha) return false;
    mWantSurface = true;
    // WritePixelsToSurface reads mBits alone, so a palettised image asks for its full pixels
    // first.
    if (mColorTable) GetPixels();
    plat::DDSURFACEDESC2 desc;
    desc.flags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH;
    desc.width = uint32_t(mWidth);
    desc.height = uint32_t(mHeight);
    desc.caps.caps = mVideoMemory ? plat::DDSCAPS_VIDEOMEMORY : plat::DDSCAPS_SYSTEMMEMORY;
    // With a pixel array every pixel is written below, so the surface is made uncleared.
    const bool uncleared = mBits != nullptr;
    if (uncleared) desc.caps.caps2 |= plat::DDSCAPS2_UNCLEARED;
    // Held until return, so creating, filling and unlocking the surface happen under the display's
    // lock.
    std::lock_guard<CriticalSection> lock(mDisplay->mCritSect);
    if (plat::Failed(mDisplay->CreateSurface(&desc, &mSurface))) return false;
    // mSurface is already set here, so the GetSurface call inside LockSurface returns it instead
    // of coming back to this method.
    if (!LockSurface()) return false;
    const bool ok = WritePixelsToSurface();
    // A format the writer does not know leaves the pixels unwritten: cleared then, as any new surface.
    if (!ok && uncleared)
        std::memset(mLockedDesc.surface, 0, size_t(mLockedDesc.pitch) * size_t(mHeight));
    UnlockSurface();
    return ok;
}

bool DDImage::WritePixelsToSurface()
{
    const plat::DDPixelFormat& f = mLockedDesc.pixelFormat;
    const DDInterface& d = *mDisplay;
    auto* dest = static_cast<uint8_t*>(mLockedDesc.surface);
    const size_t count = PixelCount();
    uint32_t key = 0;
    if (f.rgbBitCount == 16) {
        std::vector<uint16_t> converted(count);
        bool haveCandidate = false;
        uint16_t candidate = 0;
        for (size_t i = 0; i < count && mBits; ++i) {
            converted[i] = uint16_t(ConvertPixel(mBits[i], d, f));
            // The first pixel that is not opaque offers its converted colour as the key, which
            // often saves the search below.
            if (!haveCandidate && (mBits[i] >> 24) < 255) {
                candidate = converted[i];
                haveCandidate = true;
            }
        }
        key = candidate;
        if (mBits && mHasTrans) {
            if (mKeyOnFirstPixel) {
                key = count ? converted[0] : 0;
            } else {
                bool collides = false;
                // The candidate fails if an opaque pixel converts to the same word, as that pixel
                // would vanish too. In 5-6-5, opaque 0xFFFF0000 and clear 0x00FF0000 both become
                // 0xF800, so another key is needed.
                for (size_t i = 0; i < count && !collides; ++i)
                    collides = (mBits[i] >> 24) == 255 && converted[i] == candidate;
                if (collides) {
                    // Marks the words in use by pixels that are not fully clear, then takes the
                    // lowest free one. Should all 65536 be taken, the candidate stays the key.
                    std::vector<bool> used(65536, false);
                    for (size_t i = 0; i < count; ++i)
                        if ((mBits[i] >> 24) != 0) used[converted[i]] = true;
                    for (uint32_t v = 0; v < 65536; ++v)
                        if (!used[v]) {
                            key = v;
                            break;
                        }
                }
                // Clear pixels may carry different colours, but the surface knows one key, so they
                // are all given that value.
                for (size_t i = 0; i < count; ++i)
                    if ((mBits[i] >> 24) < 255) converted[i] = uint16_t(key);
            }
        }
        // Rows are copied one at a time because the surface's pitch can be larger than the width
        // in bytes.
        if (mBits)
            for (int32_t y = 0; y < mHeight; ++y)
                std::memcpy(dest + size_t(y) * size_t(mLockedDesc.pitch),
                            &converted[size_t(y) * size_t(mWidth)], size_t(mWidth) * 2);
    } else if (f.rgbBitCount == 32) {
        auto row = [&](int32_t y) {
            return reinterpret_cast<uint32_t*>(dest + size_t(y) * size_t(mLockedDesc.pitch));
        };
        if (!mBits || !mHasTrans || mKeyOnFirstPixel) {
            if (mBits) {
                for (int32_t y = 0; y < mHeight; ++y)
                    for (int32_t x = 0; x < mWidth; ++x)
                        row(y)[x] = ConvertPixel(mBits[size_t(y) * size_t(mWidth) + size_t(x)], d, f);
                if (mHasTrans && count) key = ConvertPixel(mBits[0], d, f);
            }
        } else {
            // The same search as for 16 bits, but on the low 24 bits of the ARGB words; the table
            // of used colours therefore has 16777216 entries and is built only after a collision.
            for (size_t i = 0; i < count; ++i)
                if ((mBits[i] >> 24) < 255) {
                    key = mBits[i];
                    break;
                }
            key &= 0x00FFFFFFu;
            bool collides = false;
            for (size_t i = 0; i < count && !collides; ++i)
                collides = (mBits[i] >> 24) == 255 && (mBits[i] & 0x00FFFFFFu) == key;
            if (collides) {
                std::vector<bool> used(size_t(1) << 24, false);
                for (size_t i = 0; i < count; ++i)
                    if ((mBits[i] >> 24) != 0) used[mBits[i] & 0x00FFFFFFu] = true;
                for (uint32_t v = 0; v < (1u << 24); ++v)
                    if (!used[v]) {
                        key = v;
                        break;
                    }
            }
            for (int32_t y = 0; y < mHeight; ++y)
                for (int32_t x = 0; x < mWidth; ++x) {
                    const uint32_t p = mBits[size_t(y) * size_t(mWidth) + size_t(x)];
                    row(y)[x] = (p >> 24) < 255 ? key : ConvertPixel(p, d, f);
                }
        }
    } else {
        return false;
    }
    if (mHasTrans && (f.rgbBitCount == 16 || mBits)) {
        plat::DDColorKey colorKey;
        colorKey.low = colorKey.high = key;
        mSurface->SetColorKey(plat::DDCKEY_SRCBLT, &colorKey);
    }
    return true;
}

void DDImage::ReadPixelsFromSurface(uint32_t* pixels)
{
    const plat::DDPixelFormat& f = mLockedDesc.pixelFormat;
    const DDInterface& d = *mDisplay;
    const auto* src = static_cast<const uint8_t*>(mLockedDesc.surface);
    for (int32_t y = 0; y < mHeight; ++y) {
        const uint8_t* row = src + size_t(y) * size_t(mLockedDesc.pitch);
        for (int32_t x = 0; x < mWidth; ++x) {
            uint32_t q;
            if (f.rgbBitCount == 16) {
                uint16_t v;
                std::memcpy(&v, row + size_t(x) * 2, 2);
                q = v;
            } else if (f.rgbBitCount == 32) {
                std::memcpy(&q, row + size_t(x) * 4, 4);
            } else {
                return;
            }
            // The channel's bits return to the top of a byte and the lost low bits read as zero:
            // 5-bit red 31 comes back as 0xF8, not 0xFF.
            const uint32_t r = ((q >> d.mRedShift) << (8 - d.mRedBits)) & 0xFF;
            const uint32_t g = ((q >> d.mGreenShift) << (8 - d.mGreenBits)) & 0xFF;
            const uint32_t b = ((q >> d.mBlueShift) << (8 - d.mBlueBits)) & 0xFF;
            // Alpha is set to 255 throughout, so pixels that matched the colour key come back
            // opaque.
            pixels[size_t(y) * size_t(mWidth) + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

bool DDImage::BeginKeptFrame()
{
    // The lock must already be held, because Layout below reads mLockedDesc.
    if (!mFrameRecord || IsScreen3D() || mDisplay->mIs3D || mPerPixelRoutines || mSoftwareOnly || mNoDirectAccess ||
        mLockCount == 0)
        return false;
    detail::SurfaceLayout l;
    if (!Layout(l) || !l.RowKernels()) return false;
    return mFrameRecord->Begin();
}

uint32_t* DDImage::GetPixels()
{
    // A reader of the screen sees the frame drawn so far.
    if (mFrameRecord && mFrameRecord->IsRecording()) mFrameRecord->ScreenTouched();
    // An existing array is returned without a look at the surface, and after a read-back both
    // copies stay.
    if (mBits) return mBits;
    if (!mSurface) return MemoryImage::GetPixels();
    // Callers must expect null: from a surface that may not be locked, from a failed lock and from
    // failed memory.
    if (mNoDirectAccess) return nullptr;
    if (!LockSurface()) return nullptr;
    const size_t count = PixelCount();
    // One word more than the pixels is allocated for the guard word that ends the array.
    auto* pixels = static_cast<uint32_t*>(std::malloc((count + 1) * sizeof(uint32_t)));
    if (!pixels) {
        UnlockSurface();
        return nullptr;
    }
    pixels[count] = kGuardWord;
    // A surface of 16 or 32 bits gives every pixel; any other layout leaves them blank.
    const uint32_t surfaceBits = mLockedDesc.pixelFormat.rgbBitCount;
    if (surfaceBits != 16 && surfaceBits != 32) std::memset(pixels, 0, count * sizeof(uint32_t));
    ReadPixelsFromSurface(pixels);
    UnlockSurface();
    mBits = pixels;
    return mBits;
}

uint32_t* DDImage::GetPixelsForOverwrite()
{
    // The pixels of a surface are read back as GetPixels does.
    if (mBits || mSurface) return GetPixels();
    return MemoryImage::GetPixelsForOverwrite();
}

void DDImage::CreateBlank(int32_t width, int32_t height)
{
    // The old array has the old size, so it goes before the new size is set. With mBits null,
    // MarkPixelsChanged drops a surface made here and leaves an adopted one's contents alone.
    plat::FreePixels(mBits);
    mBits = nullptr;
    mWidth = width;
    mHeight = height;
    MarkPixelsChanged();
}

void DDImage::MarkPixelsChanged()
{
    ContentChanging();
    MemoryImage::MarkPixelsChanged();
    if (!mSurface) return;
    // A surface made here is merely a copy of the memory pixels, so it is dropped and made again
    // when next asked for.
    if (!mAdopted) {
        mSurface->Release();
        mSurface = nullptr;
        return;
    }
    // A surface handed in (the screen, a cursor area) is what the display shows: dropping it would
    // cut the image off the display, so memory changes are written into it instead.
    if (mBits && !mNoDirectAccess && mLockCount == 0 && LockSurface()) {
        const plat::DDPixelFormat& f = mLockedDesc.pixelFormat;
        auto* dest = static_cast<uint8_t*>(mLockedDesc.surface);
        // The loops stop at the smaller of the image and the surface, so neither is overrun when
        // their sizes differ.
        for (int32_t y = 0; y < mHeight && y < int32_t(mLockedDesc.height); ++y)
            for (int32_t x = 0; x < mWidth && x < int32_t(mLockedDesc.width); ++x) {
                const uint32_t v = ConvertPixel(mBits[size_t(y) * size_t(mWidth) + size_t(x)], *mDisplay, f);
                uint8_t* at = dest + size_t(y) * size_t(mLockedDesc.pitch);
                if (f.rgbBitCount == 16) {
                    const uint16_t w = uint16_t(v);
                    std::memcpy(at + size_t(x) * 2, &w, 2);
                } else if (f.rgbBitCount == 32) {
                    std::memcpy(at + size_t(x) * 4, &v, 4);
                }
            }
        UnlockSurface();
    }
}

void DDImage::RescanAlpha()
{
    // With a surface present the earlier flags stay. Pixels read back from it are all opaque and
    // would no longer show which ones were transparent.
    if (!mSurface) MemoryImage::RescanAlpha();
}

void DDImage::ApplyStorageOptions()
{
    MemoryImage::ApplyStorageOptions();
    if (mWantSurface) CreateSurface();
}

void DDImage::DropCpuPixels()
{
    // An adopted surface is not given up by this or by the cache-freeing methods below.
    if (mAdopted) return;
    mPurgeBits = true;
    RescanAlpha();
    if (!mApp->Is3DAccelerated()) {
        // Without 3-D the surface takes over as the only copy, so the array and palette are freed
        // only once CreateSurface has succeeded.
        if (mWantSurface && CreateSurface()) {
            plat::FreePixels(mBits);
            mBits = nullptr;
            plat::FreePixels(mColorIndices);
            mColorIndices = nullptr;
            plat::FreePixels(mColorTable);
            mColorTable = nullptr;
            return;
        }
    } else if (mSurface) {
        // With 3-D the pixels move the other way, into memory, before the surface is released and
        // the base class decides what to drop.
        GetPixels();
        ReleaseSurface();
    }
    MemoryImage::DropCpuPixels();
}

void DDImage::FreeNativeCaches()
{
    if (mAdopted) return;
    MemoryImage::FreeNativeCaches();
    // Comes after the base class has freed its caches; ReleaseSurface then checks what memory copy
    // is left and reads the surface back if there is none.
    ReleaseSurface();
}

void DDImage::FreeAllCaches()
{
    if (mAdopted) return;
    MemoryImage::FreeAllCaches();
    ReleaseSurface();
}

bool DDImage::Palettise()
{
    const bool done = MemoryImage::Palettise();
    // The surface goes only after a successful conversion; on failure the image keeps it.
    if (done) ReleaseSurface();
    return done;
}

} // namespace Kit
