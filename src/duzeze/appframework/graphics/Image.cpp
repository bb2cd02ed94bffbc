/*
 * Gives images their identity, their cel grid and default answers to the drawing operations. Most
 * drawing operations are empty here, but outlines and spans are broken down into FillRect calls,
 * so a derived class that overrides only FillRect gets both. Content stamps come from one counter
 * shared by all images, and a single shared hook hears when an image in a kept frame is about to
 * change or go away. Questions about time are passed on to the animation record.
 */
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <atomic>

namespace Kit {

namespace {

// Atomic, so images made on different threads still get different stamps. Relaxed order is enough
// because only the uniqueness of the number matters, not its order against other memory.
std::atomic<uint64_t> gNextContentStamp{1};
void (*gFrameRecordHook)(Image*, bool) = nullptr;

} // namespace

Image::Image() : mContentStamp(gNextContentStamp.fetch_add(1, std::memory_order_relaxed)) {}

// The copy gets its own stamp and a deep copy of the animation, since each image deletes its own
// record. The frame flags and the file path start at their defaults.
Image::Image(const Image& other)
    : mContentStamp(gNextContentStamp.fetch_add(1, std::memory_order_relaxed)), mWidth(other.mWidth), mHeight(other.mHeight), mNumRows(other.mNumRows), mNumCols(other.mNumCols),
      mRowMajor(other.mRowMajor), mAnimInfo(other.mAnimInfo ? KIT_NEW ImageAnimInfo(*other.mAnimInfo) : nullptr)
{
}

Image::~Image()
{
    // If a derived destructor has already made this call, the flag is clear and the hook is not
    // called a second time.
    LeavingFrameRecord();
    delete mAnimInfo;
}

void Image::LeavingFrameRecord()
{
    // The hook runs while the flag is still set; clearing it afterwards makes a repeated call do
    // nothing.
    if (mInFrameRecord && gFrameRecordHook) gFrameRecordHook(this, true);
    mInFrameRecord = false;
}

void Image::ContentChanging()
{
    // The hook comes first, while the old content and the old stamp are still in place, so a kept
    // frame can still be drawn with them.
    if ((mInFrameRecord || mKeepsFrames) && gFrameRecordHook) gFrameRecordHook(this, false);
    mContentStamp = gNextContentStamp.fetch_add(1, std::memory_order_relaxed);
}

void Image::SetFrameRecordHook(void (*hook)(Image*, bool))
{
    gFrameRecordHook = hook;
}

bool Image::FillPolygon3D(const Point*, int32_t, const Rect*, const Color&, DrawMode, int32_t, int32_t)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, DrawMode) {}

void Image::DrawRect(const Rect& r, const Color& color, DrawMode mode)
{
    FillRect(Rect(r.mX, r.mY, r.mWidth + 1, 1), color, mode);
    FillRect(Rect(r.mX, r.mY + r.mHeight, r.mWidth + 1, 1), color, mode);
    // The sides leave out the top and bottom rows, so no corner is blended twice. A rectangle 10
    // by 5 at (0, 0) fills 11 pixels in rows 0 and 5, and the sides fill rows 1 to 4.
    FillRect(Rect(r.mX, r.mY + 1, 1, r.mHeight - 1), color, mode);
    FillRect(Rect(r.mX + r.mWidth, r.mY + 1, 1, r.mHeight - 1), color, mode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, DrawMode) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, DrawMode) {}

void Image::FillSpans(const Span* spans, int32_t count, const Color& color, DrawMode mode)
{
    for (int32_t i = 0; i < count; ++i)
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, mode);
}

void Image::FillSpansCoverage(const Span*, int32_t, const Color&, int32_t, const uint8_t*, int32_t, int32_t,
                              int32_t, int32_t)
{
}

void Image::Blit(Image*, int32_t, int32_t, const Rect&, const Color&, DrawMode) {}

void Image::BlitAtFloat(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, DrawMode, double, float,
                        float)
{
}

void Image::StretchBlit(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode, bool) {}

void Image::BlitTransformed(Image*, float, float, const Matrix3&, const Rect&, const Color&, DrawMode,
                            const Rect&, bool)
{
}

void Image::DrawTexturedTriangles(Image*, const TriVertex*, int32_t, const Rect&, const Color&, DrawMode,
                                  float, float, bool)
{
}

void Image::BlitMirrored(Image*, int32_t, int32_t, const Rect&, const Color&, DrawMode) {}

void Image::StretchBlitMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, DrawMode, bool)
{
}

int32_t Image::GetCelWidth() const
{
    // Pixels left over by the division belong to no cel: a width of 100 in 3 columns gives cels 33
    // wide.
    return mNumCols != 0 ? mWidth / mNumCols : 0;
}

int32_t Image::GetCelHeight() const
{
    return mNumRows != 0 ? mHeight / mNumRows : 0;
}

Rect Image::GetCelRect(int32_t n) const
{
    int32_t cw = GetCelWidth();
    int32_t ch = GetCelHeight();
    // At least one column, to keep the division below valid. With 4 columns of 32 by 32 cels, n =
    // 6 is column 2 of row 1, at (64, 32). n is not checked against the number of cels.
    int32_t cols = mNumCols != 0 ? mNumCols : 1;
    return Rect((n % cols) * cw, (n / cols) * ch, cw, ch);
}

void Image::CopyCelLayout(const Image& other)
{
    mNumRows = other.mNumRows;
    mNumCols = other.mNumCols;
    // Copied before the old record is deleted, so passing the image itself as the source works.
    ImageAnimInfo* copy = other.mAnimInfo ? KIT_NEW ImageAnimInfo(*other.mAnimInfo) : nullptr;
    delete mAnimInfo;
    mAnimInfo = copy;
}

Graphics* Image::CreateGraphics()
{
    return KIT_NEW Graphics(this);
}

int32_t Image::GetAnimCel(int32_t t) const
{
    return mAnimInfo ? mAnimInfo->GetCel(t) : 0;
}

void Image::SetAnimSequence(int32_t n)
{
    if (!mAnimInfo) return;
    // A sequence that would start past the last cel falls back to 0: with 4 frames each and 12
    // cels, n = 2 starts at 8 and is kept, while n = 3 starts at 12 and is not. The product is 64
    // bits wide so a large n cannot overflow it.
    mAnimInfo->mCurrentSequence = (int64_t(n) * mAnimInfo->mFramesPerSequence < mAnimInfo->mNumCels) ? n : 0;
}

} // namespace Kit
