// MemoryImage: blits at integer positions (normal and additive) and at float positions.
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <vector>

namespace Kit {

namespace {

// Reads source rows either straight from the pixel array or through the palette into a buffer.
class SourceRows
{
public:
    // A source in palette form is read in place and GetPixels is not called for it; both the table
    // and the indices must exist for that route.
    explicit SourceRows(MemoryImage& src)
    {
        if (src.mColorTable && src.mColorIndices) {
            mPalette = src.mColorTable;
            mIndices = src.mColorIndices;
        } else {
            mBits = src.GetPixels();
        }
        mStride = size_t(src.mWidth);
    }
    // False when the source gave neither a pixel array nor a palette. Check it before Row, which
    // would otherwise go on to expand through a null palette.
    bool Valid() const { return mBits || mPalette; }
    // n words of row y from column x; stays valid until the next call.
    const uint32_t* Row(int32_t x, int32_t y, int32_t n)
    {
        // Widened before multiplying so that large images do not overflow 32 bits. Nothing is
        // checked here: x, y and n must already lie inside the source, which ClampBlit ensures for
        // both blits.
        size_t at = size_t(y) * mStride + size_t(x);
        if (mBits) return mBits + at;
        if (mBuffer.size() < size_t(n)) mBuffer.resize(size_t(n));
        detail::ExpandPaletteRow(mBuffer.data(), mPalette, mIndices + at, n);
        return mBuffer.data();
    }

private:
    const uint32_t* mBits = nullptr;
    const uint32_t* mPalette = nullptr;
    const uint8_t* mIndices = nullptr;
    size_t mStride = 0;
    std::vector<uint32_t> mBuffer;
};

// Clamps a blit of srcRect at (x, y) to both images; false when nothing is left.
bool ClampBlit(const Image& dst, const Image& src, int32_t& x, int32_t& y, Rect& srcRect)
{
    // Cutting the source rectangle's left or top edge moves the destination by the same amount, so
    // the remaining pixels keep their places. With srcRect (0, 0, 10, 10) and x = -3, left becomes
    // 0 and right 7, so columns 3 to 9 are drawn at x = 0.
    Rect s = srcRect.Intersection(Rect(0, 0, src.mWidth, src.mHeight));
    int64_t dx = int64_t(x) + (s.mX - srcRect.mX);
    int64_t dy = int64_t(y) + (s.mY - srcRect.mY);
    // Edges are kept in 64 bits because a position near the int32 limit plus a width would wrap.
    int64_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
    int64_t right = std::min<int64_t>(dx + s.mWidth, dst.mWidth);
    int64_t bottom = std::min<int64_t>(dy + s.mHeight, dst.mHeight);
    if (right <= left || bottom <= top) return false;
    srcRect = Rect(int32_t(s.mX + (left - dx)), int32_t(s.mY + (top - dy)), int32_t(right - left),
                   int32_t(bottom - top));
    x = int32_t(left);
    y = int32_t(top);
    return true;
}

} // namespace

// Image kinds other than MemoryImage are still marked as drawn, but nothing is copied from them. A
// mode other than the two tested draws nothing.
void MemoryImage::Blit(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color, DrawMode mode)
{
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source) return;
    if (mode == DRAWMODE_NORMAL)
        BlitNormal(source, x, y, src, color);
    else if (mode == DRAWMODE_ADDITIVE)
        BlitAdditive(source, x, y, src, color);
}

// Has no sampling of its own: BlitRotated does the work, with zeros for its last three arguments,
// so a change there also changes this call.
void MemoryImage::BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip,
                              const Color& color, DrawMode mode)
{
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    BlitRotated(image, x, y, src, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitNormal(MemoryImage* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    uint32_t* bits = GetPixels();
    if (!bits) return;
    Rect r = srcRect;
    bool white = color.IsWhite();
    // The run-length route takes no colour and is used only for a destination without alpha or
    // transparency, so any tint falls back to the blending rows.
    bool opaqueDest = !mHasAlpha && !mHasTrans && white;
    if (ClampBlit(*this, *src, x, y, r)) {
        const uint8_t* runs = opaqueDest ? src->GetAlphaRunLengths() : nullptr;
        SourceRows rows(*src);
        // On the opaque route a null run table means that nothing is drawn.
        if (rows.Valid() && (runs || !opaqueDest)) {
            for (int32_t j = 0; j < r.mHeight; ++j) {
                uint32_t* d = bits + size_t(y + j) * size_t(mWidth) + size_t(x);
                const uint32_t* s = rows.Row(r.mX, r.mY + j, r.mWidth);
                // The run table holds one byte per source pixel in source-width rows, so it is
                // offset by the clipped source position, not the destination's.
                if (opaqueDest)
                    detail::BlitRowOpaqueDest(d, s, runs + size_t(r.mY + j) * size_t(src->mWidth) + r.mX,
                                              r.mWidth);
                else if (white)
                    detail::BlitRowPlain(d, s, r.mWidth);
                else
                    detail::BlitRowColor(d, s, r.mWidth, uint32_t(color.mRed), uint32_t(color.mGreen),
                                         uint32_t(color.mBlue), uint32_t(color.mAlpha));
            }
        }
    }
    // Reached even when clipping left nothing to draw; only missing destination pixels return
    // earlier.
    MarkPixelsChanged();
}

void MemoryImage::BlitAdditive(MemoryImage* src, int32_t x, int32_t y, const Rect& srcRect,
                               const Color& color)
{
    uint32_t* bits = GetPixels();
    if (!bits) return;
    Rect r = srcRect;
    if (ClampBlit(*this, *src, x, y, r)) {
        const uint8_t* table = mApp->GetSaturatingAddTable();
        // Tested once per blit, as the answer is the same for every row.
        const bool standard = detail::IsStandardSaturatingTable(table);
        bool white = color.IsWhite();
        bool partial = src->mHasAlpha;
        uint32_t cA = uint32_t(color.mAlpha);
        // Alpha is folded into the tint once, before the rows: red 200 at alpha 128 gives 200 *
        // 128 / 255 = 100.
        uint32_t cR = white ? 255 : uint32_t(color.mRed) * cA / 255;
        uint32_t cG = white ? 255 : uint32_t(color.mGreen) * cA / 255;
        uint32_t cB = white ? 255 : uint32_t(color.mBlue) * cA / 255;
        SourceRows rows(*src);
        if (rows.Valid())
            for (int32_t j = 0; j < r.mHeight; ++j)
                detail::BlitRowAdd(bits + size_t(y + j) * size_t(mWidth) + size_t(x),
                                   rows.Row(r.mX, r.mY + j, r.mWidth), r.mWidth, table, standard, white,
                                   partial, cR, cG, cB);
    }
    MarkPixelsChanged();
}

} // namespace Kit
