/*
 * Holds an image's content in whichever form exists and converts on demand: the ARGB array, a
 * 256-word palette with indices, a premultiplied copy in the display's layout, or a texture.
 * GetPixels is the hub, building the array from another form when it is missing. Code that writes
 * pixels follows up with MarkPixelsChanged, which raises the change count and frees the native
 * copy and run lengths; RescanAlpha then refreshes the alpha flags. Native copy, row spans and run
 * lengths are built on first use, and DropCpuPixels gives up the array once another form can stand
 * in.
 */
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "duzeze/appframework/graphics/AppServices.h"

#include "platform/sys/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Kit {

namespace {

// The largest pixel count an image may hold (4 GiB of pixels would not fit the 32-bit sizes the
// image formats use anyway).
constexpr uint64_t kMaxPixels = 0x3FFFFFFFull;

// An empty or negative size is valid and counts 0 pixels. Too large a size returns false and also
// sets 0: 40000 x 40000 is 1,600,000,000, above the limit of 1,073,741,823.
bool CheckedPixelCount(int32_t width, int32_t height, size_t& count)
{
    if (width <= 0 || height <= 0) {
        count = 0;
        return true;
    }
    // Widened before multiplying, since the product of two 32-bit sides can overflow 32 bits.
    uint64_t n = uint64_t(width) * uint64_t(height);
    if (n > kMaxPixels) {
        count = 0;
        return false;
    }
    count = size_t(n);
    return true;
}

template <typename T> T* Allocate(size_t count)
{
    // At least one element is requested, so a null result means failure and not an empty image.
    return static_cast<T*>(plat::AllocatePixels((count ? count : 1) * sizeof(T)));
}

template <typename T> T* Duplicate(const T* src, size_t count)
{
    // A form the source lacks stays absent in the copy.
    if (!src) return nullptr;
    T* copy = Allocate<T>(count);
    if (copy && count) std::memcpy(copy, src, count * sizeof(T));
    return copy;
}

template <typename T> void Free(T*& p)
{
    plat::FreePixels(p);
    // Nulling matters as much as freeing, because the rest of the class tells which forms exist by
    // testing these pointers.
    p = nullptr;
}

// Writes the run-length bytes of one row from its per-pixel classes.
void BuildRunRow(const uint8_t* classes, uint8_t* out, int32_t width)
{
    uint32_t count = 0;
    // Runs right to left so that each byte tells how many pixels of the same class start there:
    // classes 0 0 0 1 1 give 3 2 1 2 1. Lengths above 255 are stored as 255, so a run of 300
    // begins with 46 such bytes.
    for (int32_t i = width - 1; i >= 0; --i) {
        if (i == width - 1 || classes[i] != classes[i + 1])
            count = 1;
        else
            ++count;
        out[i] = uint8_t(count > 255 ? 255 : count);
    }
}

// Multiplying by alpha + 1 and shifting by 8 keeps a channel exact at alpha 255 and makes it 0 at
// alpha 0. With 8-bit channels, red 255 at alpha 128 becomes 255 * 129 >> 8 = 128. Alpha stays in
// the top byte whatever the layout.
uint32_t Premultiply(uint32_t p, const NativeDisplay& d)
{
    uint32_t a = p >> 24;
    uint32_t r = ((((p & 0x00FF0000u) * (a + 1)) >> 8) >> (24 - d.mRedBits) << d.mRedShift) & d.mRedMask;
    uint32_t g =
        ((((p & 0x0000FF00u) * (a + 1)) >> 8) >> (16 - d.mGreenBits) << d.mGreenShift) & d.mGreenMask;
    uint32_t b = ((((p & 0x000000FFu) * (a + 1)) >> 8) >> (8 - d.mBlueBits) << d.mBlueShift) & d.mBlueMask;
    return r | g | b | (a << 24);
}

// Reverses Premultiply with some loss: for 8-bit red at shift 16, the stored 128 at alpha 128
// comes back as 254, not 255. Colour under alpha 0 is gone for good.
uint32_t UnpremultiplyChannel(uint32_t p, uint32_t a, uint32_t mask, int32_t shift, int32_t bits)
{
    return (((((p & mask) << 8) / (a + 1)) & mask) << 8) >> (shift + bits);
}

uint32_t Unpremultiply(uint32_t p, const NativeDisplay& d)
{
    uint32_t a = p >> 24;
    uint32_t r = UnpremultiplyChannel(p, a, d.mRedMask, d.mRedShift, d.mRedBits);
    uint32_t g = UnpremultiplyChannel(p, a, d.mGreenMask, d.mGreenShift, d.mGreenBits);
    uint32_t b = UnpremultiplyChannel(p, a, d.mBlueMask, d.mBlueShift, d.mBlueBits);
    return (a << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(GetAppServices()) {}

MemoryImage::MemoryImage(AppServices* app) : mApp(app ? app : GetAppServices())
{
    mApp->AddMemoryImage(this);
}

// Copies the pixel forms into blocks of its own and registers separately with the application.
// Texture data and row spans are not taken over; they start empty.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mBitsChangedCount(other.mBitsChangedCount), mTextureFlags(other.mTextureFlags),
      mForcedMode(other.mForcedMode), mHasTrans(other.mHasTrans), mHasAlpha(other.mHasAlpha),
      mBlitHint(other.mBlitHint), mPurgeBits(other.mPurgeBits), mWantPal(other.mWantPal),
      mBitsChanged(other.mBitsChanged), mApp(other.mApp), mNativeIsPalette(other.mNativeIsPalette)
{
    MemoryImage& source = const_cast<MemoryImage&>(other);
    size_t count = PixelCount();
    bool borrowed = false;
    if (!source.mBits && !source.mColorTable) {
        // Expand the source for the copy, and give it back its pixel-less form afterwards.
        source.GetPixels();
        // Remembers that the array was made just for this copy, so that it alone is freed at the
        // end. Without a colour table GetPixels leaves the source's other forms in place.
        borrowed = source.mBits != nullptr;
    }
    if (source.mBits) {
        mBits = Allocate<uint32_t>(count + 1);
        if (mBits) {
            mBits[count] = kGuardWord;
            if (count) std::memcpy(mBits, source.mBits, count * sizeof(uint32_t));
        }
    }
    mColorTable = Duplicate(source.mColorTable, 256);
    mColorIndices = source.mColorTable ? Duplicate(source.mColorIndices, count) : nullptr;
    // The native block has 256 words in palette form and one per pixel otherwise; the wrong count
    // would read past its end or copy too little.
    mNativeAlphaData = Duplicate(source.mNativeAlphaData, mNativeIsPalette ? 256 : count);
    mRLAlphaData = Duplicate(source.mRLAlphaData, count);
    mRLAdditiveData = Duplicate(source.mRLAdditiveData, count);
    if (borrowed) Free(source.mBits);
    mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    LeavingFrameRecord();
    mApp->RemoveMemoryImage(this);
    Free(mBits);
    Free(mNativeAlphaData);
    Free(mRLAlphaData);
    Free(mRLAdditiveData);
    Free(mColorIndices);
    Free(mColorTable);
}

size_t MemoryImage::PixelCount() const
{
    size_t count;
    // The result can be ignored because a size too large also sets count to 0.
    CheckedPixelCount(mWidth, mHeight, count);
    return count;
}

// Returns an uncleared block with the guard word set, and leaves mBits alone. Failure is reported
// through ShowFatalError and returned as null.
uint32_t* MemoryImage::AllocateBits()
{
    size_t count;
    if (!CheckedPixelCount(mWidth, mHeight, count)) {
        mApp->ShowFatalError("Image too large: " + std::to_string(mWidth) + " x " + std::to_string(mHeight));
        return nullptr;
    }
    uint32_t* bits = Allocate<uint32_t>(count + 1);
    if (!bits) {
        mApp->ShowFatalError("Out of memory for an image of " + std::to_string(mWidth) + " x " +
                             std::to_string(mHeight));
        return nullptr;
    }
    bits[count] = kGuardWord;
    return bits;
}

void MemoryImage::FreePalette()
{
    Free(mColorIndices);
    Free(mColorTable);
}

void MemoryImage::FreeNative()
{
    Free(mNativeAlphaData);
    mNativeIsPalette = false;
    mAlphaRowSpans.clear();
    // The spans are recognised by the address of the native copy, and a later allocation may get
    // the same address, so the key must go with the block.
    mAlphaRowSpansOf = nullptr;
}

uint32_t* MemoryImage::GetPixels()
{
    if (mBits) return mBits;
    uint32_t* bits = AllocateBits();
    if (!bits) return nullptr;
    size_t count = PixelCount();
    // The palette goes once it is expanded, because callers may write to the array and the two
    // would then disagree. The native copy goes too, since it may be a premultiplied palette that
    // needs the indices.
    if (mColorTable && mColorIndices) {
        for (size_t i = 0; i < count; ++i)
            bits[i] = mColorTable[mColorIndices[i]];
        mBits = bits;
        FreePalette();
        FreeNative();
        return mBits;
    }
    mBits = bits;
    // A per-pixel native copy is used ahead of the texture. It is kept, as it still matches the
    // pixels.
    if (mNativeAlphaData && !mNativeIsPalette) {
        const NativeDisplay& d = mApp->GetNativeDisplay();
        for (size_t i = 0; i < count; ++i)
            mBits[i] = Unpremultiply(mNativeAlphaData[i], d);
        return mBits;
    }
    // Cleared before the texture is read and again if the read fails, so a failed read leaves
    // zeros and no partial content.
    if (count) std::memset(mBits, 0, count * sizeof(uint32_t));
    if (mTextureData && !mApp->ReadTexturePixels(*this) && count)
        std::memset(mBits, 0, count * sizeof(uint32_t));
    return mBits;
}

uint32_t* MemoryImage::GetPixelsForOverwrite()
{
    // If some form exists its content must be carried over, so the uncleared array is handed out
    // just for a blank image.
    if (mBits || mColorTable || mNativeAlphaData || mTextureData) return GetPixels();
    mBits = AllocateBits();
    return mBits;
}

void MemoryImage::SetPixels(const uint32_t* bits, int32_t width, int32_t height, bool rescan)
{
    ContentChanging();
    if (bits && bits == mBits) return;
    // Readers such as GetAlphaRunLengths prefer the palette to the array, so an old one would hide
    // the new pixels.
    FreePalette();
    size_t count;
    if (!CheckedPixelCount(width, height, count)) {
        mApp->ShowFatalError("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    // The existing array is reused when the size is unchanged; pointers to it then stay valid.
    if (width != mWidth || height != mHeight || !mBits) {
        Free(mBits);
        mWidth = width;
        mHeight = height;
        mBits = AllocateBits();
        if (!mBits) return;
    }
    if (count && bits)
        std::memcpy(mBits, bits, count * sizeof(uint32_t));
    else if (count)
        std::memset(mBits, 0, count * sizeof(uint32_t));
    mBits[count] = kGuardWord;
    MarkPixelsChanged();
    // Must follow MarkPixelsChanged, because RescanAlpha does nothing unless mBitsChanged is set.
    if (rescan) RescanAlpha();
}

void MemoryImage::AdoptPixels(uint32_t* bits, int32_t width, int32_t height, bool rescan)
{
    if (!bits) {
        SetPixels(nullptr, width, height, rescan);
        return;
    }
    ContentChanging();
    if (bits == mBits) return;
    FreePalette();
    size_t count;
    if (!CheckedPixelCount(width, height, count)) {
        // The block belongs to this image from the call on, so it is released here even when the
        // size is refused.
        plat::FreePixels(bits);
        mApp->ShowFatalError("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    Free(mBits);
    mWidth = width;
    mHeight = height;
    mBits = bits;
    // Uses the spare word the caller allotted; a block of exactly width x height words would be
    // overrun.
    mBits[count] = kGuardWord;
    MarkPixelsChanged();
    if (rescan) RescanAlpha();
}

void MemoryImage::CreateBlank(int32_t width, int32_t height)
{
    ContentChanging();
    Free(mBits);
    mWidth = width;
    mHeight = height;
    mHasTrans = true;
    mHasAlpha = true;
    MarkPixelsChanged();
}

void MemoryImage::ClearPixels()
{
    ContentChanging();
    // Goes through GetPixels so that a palettised image gives up its palette first; clearing then
    // acts on the form later reads use.
    uint32_t* bits = GetPixels();
    if (!bits) return;
    size_t count = PixelCount();
    if (count) std::memset(bits, 0, count * sizeof(uint32_t));
    MarkPixelsChanged();
}

void MemoryImage::MarkPixelsChanged()
{
    ContentChanging();
    mBitsChanged = true;
    // The row spans are not freed here; they compare this count with the one they were made at and
    // are rebuilt when it differs.
    ++mBitsChangedCount;
    FreeNative();
    Free(mRLAlphaData);
    Free(mRLAdditiveData);
}

void MemoryImage::RescanAlpha()
{
    // Scans once per change, and not at all once ForceAlphaFlags has fixed the flags.
    if (!mBitsChanged || mForcedMode) return;
    mHasTrans = false;
    mHasAlpha = false;
    if (mBits) {
        size_t count = PixelCount();
        for (size_t i = 0; i < count; ++i) {
            uint32_t a = mBits[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else if (mColorTable) {
        // The colours live in the table, so reading its 256 entries replaces a walk over the
        // pixels.
        for (int i = 0; i < 256; ++i) {
            uint32_t a = mColorTable[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else {
        mHasTrans = true;
        mHasAlpha = false;
    }
    mBitsChanged = false;
}

void MemoryImage::ForceAlphaFlags(bool hasTrans, bool hasAlpha)
{
    ContentChanging();
    mForcedMode = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetBlitHint(bool hint)
{
    ContentChanging();
    mBlitHint = hint;
}

uint32_t* MemoryImage::GetNativePremultipliedPixels(const NativeDisplay& display)
{
    if (mNativeAlphaData) return mNativeAlphaData;
    RescanAlpha();
    // A palettised image needs just its 256 colours premultiplied. Callers must check
    // mNativeIsPalette and go through mColorIndices before treating the result as pixels.
    if (mColorTable && mColorIndices) {
        uint32_t* native = Allocate<uint32_t>(256);
        if (!native) return nullptr;
        for (int i = 0; i < 256; ++i)
            native[i] = Premultiply(mColorTable[i], display);
        mNativeAlphaData = native;
        mNativeIsPalette = true;
        return mNativeAlphaData;
    }
    uint32_t* bits = GetPixels();
    if (!bits) return nullptr;
    size_t count = PixelCount();
    uint32_t* native = Allocate<uint32_t>(count);
    if (!native) return nullptr;
    for (size_t i = 0; i < count; ++i)
        native[i] = Premultiply(bits[i], display);
    mNativeAlphaData = native;
    mNativeIsPalette = false;
    return mNativeAlphaData;
}

namespace {

// The spans of `height` rows of `width` pixels, alphaOf(at) giving the alpha of pixel `at`
// (counted from the first pixel of the first row).
template <typename AlphaOf>
void FindAlphaRowSpans(std::vector<MemoryImage::AlphaRowSpan>& spans, int32_t width, size_t height,
                       AlphaOf&& alphaOf)
{
    spans.assign(height, MemoryImage::AlphaRowSpan());
    // Each bound is searched from its own end, so that a clear or an opaque row is read once.
    for (size_t y = 0; y < height; ++y) {
        const size_t at = y * size_t(width);
        auto alpha = [&](int32_t x) { return alphaOf(at + size_t(x)); };
        // [begin, end) of the pixels whose alpha is not `other`; left as it is when there are none.
        auto bounds = [&](uint32_t other, int32_t& begin, int32_t& end) {
            int32_t x = 0;
            while (x < width && alpha(x) == other)
                ++x;
            if (x == width) return;
            begin = x;
            x = width - 1;
            // Needs no lower bound: the forward search has found a pixel that differs, and this
            // one stops there at the latest.
            while (alpha(x) == other)
                --x;
            end = x + 1;
        };
        MemoryImage::AlphaRowSpan& span = spans[y];
        bounds(0, span.drawnBegin, span.drawnEnd);
        bounds(255, span.seeThroughBegin, span.seeThroughEnd);
    }
}

} // namespace

const MemoryImage::AlphaRowSpan* MemoryImage::GetNativeAlphaRowSpans(const NativeDisplay& display)
{
    const uint32_t* native = GetNativePremultipliedPixels(display);
    if (!native) return nullptr;
    const size_t height = mHeight > 0 ? size_t(mHeight) : 0;
    // Spans are reused while the copy's address, the change count and the height all match.
    if (mAlphaRowSpansOf == native && mAlphaRowSpansCount == mBitsChangedCount && mAlphaRowSpans.size() == height)
        return mAlphaRowSpans.data();
    const uint8_t* indices = mNativeIsPalette ? mColorIndices : nullptr;
    if (mNativeIsPalette && !indices) return nullptr;
    FindAlphaRowSpans(mAlphaRowSpans, mWidth, height,
                      [&](size_t at) { return (indices ? native[indices[at]] : native[at]) >> 24; });
    mAlphaRowSpansOf = native;
    mAlphaRowSpansCount = mBitsChangedCount;
    return mAlphaRowSpans.data();
}

const MemoryImage::AlphaRowSpan* MemoryImage::GetAlphaRowSpans()
{
    // The form the filtered stretch reads: the palette when there is one, else the pixel array.
    const bool palette = mColorTable && mColorIndices;
    // GetPixels is called just when there is no palette, since it would expand the palette and
    // free it.
    const uint32_t* bits = palette ? nullptr : GetPixels();
    if (!palette && !bits) return nullptr;
    const void* of = palette ? static_cast<const void*>(mColorIndices) : static_cast<const void*>(bits);
    const size_t height = mHeight > 0 ? size_t(mHeight) : 0;
    // The addresses are part of the key because GetPixels can turn a palette into an array without
    // raising the change count.
    if (mOwnRowSpansOf == of && mOwnRowSpansTable == mColorTable && mOwnRowSpansCount == mBitsChangedCount &&
        mOwnRowSpans.size() == height)
        return mOwnRowSpans.data();
    const uint32_t* table = mColorTable;
    const uint8_t* indices = mColorIndices;
    FindAlphaRowSpans(mOwnRowSpans, mWidth, height,
                      [&](size_t at) { return (palette ? table[indices[at]] : bits[at]) >> 24; });
    mOwnRowSpansOf = of;
    mOwnRowSpansTable = palette ? mColorTable : nullptr;
    mOwnRowSpansCount = mBitsChangedCount;
    return mOwnRowSpans.data();
}

uint8_t* MemoryImage::GetAlphaRunLengths()
{
    if (mRLAlphaData) return mRLAlphaData;
    RescanAlpha();
    const uint32_t* words;
    const uint8_t* indices = nullptr;
    if (mColorTable && mColorIndices) {
        words = mColorTable;
        indices = mColorIndices;
    } else if (mNativeAlphaData && !mNativeIsPalette) {
        words = mNativeAlphaData;
    } else {
        words = GetPixels();
        if (!words) return nullptr;
    }
    size_t count = PixelCount();
    uint8_t* runs = Allocate<uint8_t>(count);
    if (!runs) return nullptr;
    uint8_t* classes = Allocate<uint8_t>(size_t(mWidth > 0 ? mWidth : 1));
    if (!classes) {
        plat::FreePixels(runs);
        return nullptr;
    }
    for (int32_t y = 0; y < mHeight && count; ++y) {
        size_t row = size_t(y) * size_t(mWidth);
        for (int32_t x = 0; x < mWidth; ++x) {
            uint32_t a = (indices ? words[indices[row + x]] : words[row + x]) >> 24;
            // Three classes: 0 clear, 1 opaque, 2 partly transparent. Alphas 0 0 255 128 become 0
            // 0 1 2, and the run lengths 2 1 1 1.
            classes[x] = uint8_t(a == 0 ? 0 : a == 255 ? 1 : 2);
        }
        BuildRunRow(classes, runs + row, mWidth);
    }
    plat::FreePixels(classes);
    // Stored after the last row is done, so a failed allocation leaves no half-filled table
    // behind.
    mRLAlphaData = runs;
    return mRLAlphaData;
}

uint8_t* MemoryImage::GetAdditiveRunLengths(const NativeDisplay& display)
{
    if (mRLAdditiveData) return mRLAdditiveData;
    const uint32_t* native = GetNativePremultipliedPixels(display);
    if (!native) return nullptr;
    bool palette = mNativeIsPalette && mColorIndices;
    size_t count = PixelCount();
    uint8_t* runs = Allocate<uint8_t>(count);
    if (!runs) return nullptr;
    uint8_t* classes = Allocate<uint8_t>(size_t(mWidth > 0 ? mWidth : 1));
    if (!classes) {
        plat::FreePixels(runs);
        return nullptr;
    }
    for (int32_t y = 0; y < mHeight && count; ++y) {
        size_t row = size_t(y) * size_t(mWidth);
        for (int32_t x = 0; x < mWidth; ++x) {
            uint32_t p = palette ? native[mColorIndices[row + x]] : native[row + x];
            // Adding black changes nothing, so pixels split into black and not black. The test
            // uses premultiplied colour, where a fully transparent pixel is black as well.
            classes[x] = uint8_t((p & 0x00FFFFFFu) != 0 ? 1 : 0);
        }
        BuildRunRow(classes, runs + row, mWidth);
    }
    plat::FreePixels(classes);
    mRLAdditiveData = runs;
    return mRLAdditiveData;
}

void MemoryImage::FreeNativeCaches()
{
    // After DropCpuPixels the native copy can be the sole form in memory, so the pixels are
    // restored from it before it is freed.
    if (!mBits && !mColorIndices) GetPixels();
    FreeNative();
    Free(mRLAdditiveData);
}

void MemoryImage::FreeSoftwareCaches()
{
    FreeNativeCaches();
    Free(mRLAlphaData);
}

void MemoryImage::FreeTextureData()
{
    mApp->Remove3DData(this);
}

void MemoryImage::FreeAllCaches()
{
    FreeSoftwareCaches();
    FreeTextureData();
}

void MemoryImage::DropCpuPixels()
{
    // Remembered even when nothing can be dropped yet, so that ApplyStorageOptions tries again.
    mPurgeBits = true;
    if (!mApp->Is3DAccelerated()) {
        if (!mBits && !mColorIndices) return;
        // The native copy is made before the array goes, and if that fails the array stays.
        if (!GetNativePremultipliedPixels(mApp->GetNativeDisplay())) return;
        Free(mBits);
        // A palettised image's native copy is only its palette: the indices must stay.
        if (mTextureData && !mNativeIsPalette) FreePalette();
        return;
    }
    // With acceleration the texture is what GetPixels reads back from; without one the memory
    // forms must stay.
    if (!mTextureData) return;
    Free(mBits);
    FreePalette();
}

void MemoryImage::ApplyStorageOptions()
{
    // Done before the drop, so that DropCpuPixels already sees the palette form and keeps the
    // indices where they are needed.
    if (mWantPal) Palettise();
    if (mPurgeBits) DropCpuPixels();
}

bool MemoryImage::ClampToImage(Rect& rect) const
{
    // The caller's rectangle is changed even when the result is false: on a 100 x 50 image, 20 x
    // 20 at (90, 40) becomes 10 x 10.
    rect = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    return rect.mWidth > 0 && rect.mHeight > 0;
}

} // namespace Kit
