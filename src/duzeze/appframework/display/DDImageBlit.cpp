// Blits onto the surfaces of display images: the hint, copy, DirectDraw, blend and additive routes,
// and the mirrored blend and additive routes.
#include "duzeze/appframework/display/DDImage.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/SaturationTable.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kit {

namespace {

// Draws rectangles of source images onto a locked 16- or 32-bit surface by copying, alpha blending
// or adding. The public methods refresh the source's alpha flags, lock the surface, have Layout
// describe it and hand rows of source words to a routine chosen by depth and layout. Per-pixel
// templates serve both depths, and row-kernel forms serve 32-bit 8-8-8 surfaces. Most routes read
// premultiplied words in the display's format that keep alpha in the top byte, while the hint
// route reads plain ARGB. Nothing here clips, so rectangles must already lie inside both the
// source and the surface.
template <typename P> P* Row(const detail::SurfaceLayout& l, int32_t y)
{
    return reinterpret_cast<P*>(l.bits + size_t(y) * size_t(l.pitch));
}

// Copies a 16-bit pixel into both halves of a word and masks it, so green sits alone in the upper
// half with red and blue in the lower. The gaps of at least five bits let one multiplication by up
// to 32 scale all three channels without overlap.
uint32_t Spread(uint32_t x, uint32_t k)
{
    return ((x & 0xFFFFu) | (x << 16)) & k;
}
// Undoes Spread by laying the upper half over the lower: 0x07E0F81F becomes 0xFFFF. Stray bits
// must be masked off before the call.
uint32_t Fold(uint32_t y)
{
    return ((y >> 16) | y) & 0xFFFFu;
}

// The source words of a blit: native words (through the table of a palettised source), run
// lengths and ARGB words.
struct SourceWords
{
    const uint32_t* words = nullptr;
    const uint8_t* indices = nullptr;
    int32_t width = 0;
    // With indices present, words is a colour table and the pixel's byte selects the entry;
    // otherwise words holds the pixels themselves.
    uint32_t At(int32_t x, int32_t y) const
    {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        return indices ? words[indices[i]] : words[i];
    }
};

SourceWords NativeWords(MemoryImage* src, const NativeDisplay& display)
{
    SourceWords s;
    s.words = src->GetNativePremultipliedPixels(display);
    // The palette flag is read after the words are fetched, so it is matched with the array just
    // returned. That array may be null, which the callers test.
    s.indices = src->mNativeIsPalette ? src->mColorIndices : nullptr;
    s.width = src->mWidth;
    return s;
}

SourceWords ArgbWords(MemoryImage* src)
{
    SourceWords s;
    s.width = src->mWidth;
    // The palette is read directly only when there is no full pixel array; otherwise GetPixels
    // supplies the words.
    if (src->mColorTable && src->mColorIndices && !src->mBits) {
        s.words = src->mColorTable;
        s.indices = src->mColorIndices;
    } else {
        s.words = src->GetPixels();
    }
    return s;
}

// How a blend writes one destination pixel for a native word p with its alpha.
struct BlendRule
{
    bool white = true;
    bool sixteen = false;
    uint32_t spread = 0; // 0x07E0F81F or 0x03E07C1F for 5-6-5 and 5-5-5, else 0
    bool grey = false;
    uint32_t mask[3] = {0, 0, 0};
    uint32_t tint[3] = {0, 0, 0}; // r', g', b'
    uint32_t alpha = 255;         // the colour's

    // The run class of a pixel: 0 skip, 1 write without blending, 2 blend.
    int Class(uint32_t A) const
    {
        if (A == 0) return 0;
        // An opaque pixel can be written without reading the destination only if the colour's
        // alpha is full as well. With a colour alpha of 128, a source alpha of 255 still has to be
        // blended.
        if (A == 255 && (white || alpha == 255)) return 1;
        return 2;
    }
    // For pixels of class 1. The tint is scaled by 256 rather than 255, so a channel of 255 with
    // tint 128 gives 255 * 128 >> 8 = 127.
    uint32_t Copy(uint32_t p) const
    {
        if (white) return sixteen ? (p & 0xFFFFu) : p;
        // Here the tint drops to 5 bits to fit the gaps: tint 128 becomes 16, and a 5-bit channel
        // of 31 gives 31 * 16 >> 5 = 15.
        if (grey && spread) return Fold(((Spread(p, spread) * (tint[0] >> 3)) >> 5) & spread);
        // Red and blue share one multiplication and green has its own, which leaves eight free
        // bits above each channel for the product.
        if (grey && !sixteen)
            return (((p & 0xFF00FFu) * tint[0]) >> 8 & 0xFF00FFu) +
                   (((p & 0xFF00u) * tint[0]) >> 8 & 0xFF00u);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out += ((p & mask[c]) * tint[c]) >> 8 & mask[c];
        return out;
    }
    // The source is premultiplied, so only the destination is scaled by what the alpha leaves
    // over. If no channel of p exceeds A, the sum cannot carry into the next one: destination 255
    // with A and p at 128 gives 127 + 128 = 255.
    uint32_t Blend(uint32_t d, uint32_t p) const
    {
        const uint32_t A = p >> 24;
        if (white) {
            if (sixteen) {
                if (spread)
                    return (Fold(((Spread(d, spread) * ((256 - A) >> 3)) >> 5) & spread) + p) & 0xFFFFu;
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c)
                    out += ((d & mask[c]) * (256 - A)) >> 8 & mask[c];
                return (out + p) & 0xFFFFu;
            }
            return (((d & 0xFF00FFu) * (256 - A)) >> 8 & 0xFF00FFu) + p +
                   (((d & 0xFF00u) * (256 - A)) >> 8 & 0xFF00u);
        }
        // The two alphas combine for the destination's share: 128 and 128 give 64, so the
        // destination keeps 192/256. The source needs just the tint, which already contains the
        // colour's alpha.
        const uint32_t a2 = (A * alpha) / 255;
        if (grey && spread)
            return Fold(((Spread(d, spread) * ((256 - a2) >> 3) + Spread(p, spread) * (tint[0] >> 3)) >> 5) &
                        spread);
        if (grey && !sixteen)
            return ((((d & 0xFF00FFu) * (256 - a2) + (p & 0xFF00FFu) * tint[0]) >> 8) & 0xFF00FFu) +
                   ((((d & 0xFF00u) * (256 - a2) + (p & 0xFF00u) * tint[0]) >> 8) & 0xFF00u);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out += (((d & mask[c]) * (256 - a2) + (p & mask[c]) * tint[c]) >> 8) & mask[c];
        return sixteen ? (out & 0xFFFFu) : out;
    }
};

BlendRule MakeBlendRule(const detail::SurfaceLayout& l, const Color& color)
{
    BlendRule r;
    r.white = color == Color(255, 255, 255, 255);
    r.sixteen = l.bitsPerPixel == 16;
    // The green mask alone tells 5-6-5 from 5-5-5. Any other 16-bit layout gets 0 and falls to the
    // channel-by-channel loops.
    r.spread = !r.sixteen ? 0 : l.mask[1] == 0x7E0 ? 0x07E0F81Fu : l.mask[1] == 0x3E0 ? 0x03E07C1Fu : 0;
    for (int c = 0; c < 3; ++c)
        r.mask[c] = l.mask[c];
    r.alpha = uint32_t(color.mAlpha);
    // The colour's alpha is multiplied in once here: red 255 with alpha 128 gives a tint of 128.
    r.tint[0] = uint32_t(color.mRed) * r.alpha / 255;
    r.tint[1] = uint32_t(color.mGreen) * r.alpha / 255;
    r.tint[2] = uint32_t(color.mBlue) * r.alpha / 255;
    // Grey is judged after that multiplication, so slightly different colours can share the faster
    // path: 200 and 201 with alpha 100 both give 78.
    r.grey = r.tint[0] == r.tint[1] && r.tint[1] == r.tint[2];
    return r;
}

// Blends the source rectangle run by run; mirrored writes each row from its right end.
template <typename P>
void BlendRows(const detail::SurfaceLayout& l, MemoryImage* src, const NativeDisplay& display, int32_t x,
               int32_t y, const Rect& sr, const BlendRule& rule, bool mirrored)
{
    const SourceWords words = NativeWords(src, display);
    const uint8_t* runs = src->GetAlphaRunLengths();
    if (!words.words || !runs) return;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        P* row = Row<P>(l, y + j);
        const int32_t sy = sr.mY + j;
        int32_t i = 0;
        while (i < sr.mWidth) {
            const int32_t sx = sr.mX + i;
            int32_t run = runs[size_t(sy) * size_t(src->mWidth) + size_t(sx)];
            // At least 1 keeps the loop moving even if a stored run is 0, and the upper limit
            // stops a run at the rectangle's edge: a run of 10 with 4 columns left counts as 4.
            run = std::max(1, std::min(run, sr.mWidth - i));
            // The first pixel decides for the whole run, so a run must not mix clear, opaque and
            // partly clear pixels.
            const int cls = rule.Class(words.At(sx, sy) >> 24);
            for (int32_t k = 0; k < run; ++k) {
                const uint32_t p = words.At(sx + k, sy);
                // Mirrored rows still read the source from left to right and write backwards: with
                // x 100 and width 8, the first source column lands on 107 and the last on 100.
                P& d = row[mirrored ? x + sr.mWidth - 1 - (i + k) : x + i + k];
                if (cls == 1)
                    d = P(rule.Copy(p));
                else if (cls == 2)
                    d = P(rule.Blend(uint32_t(d), p));
            }
            i += run;
        }
    }
}

template <typename P>
void AddRows(const detail::SurfaceLayout& l, MemoryImage* src, const NativeDisplay& display, int32_t x,
             int32_t y, const Rect& sr, const Color& color, bool mirrored)
{
    const SourceWords words = NativeWords(src, display);
    const uint8_t* runs = src->GetAdditiveRunLengths(display);
    if (!words.words || !runs) return;
    const bool white = color == Color(255, 255, 255, 255);
    uint32_t k[3];
    // The colour's alpha serves as a strength here, folded into the three factors; the source's
    // own alpha is not consulted.
    k[0] = uint32_t(color.mRed) * uint32_t(color.mAlpha) / 255;
    k[1] = uint32_t(color.mGreen) * uint32_t(color.mAlpha) / 255;
    k[2] = uint32_t(color.mBlue) * uint32_t(color.mAlpha) / 255;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        P* row = Row<P>(l, y + j);
        const int32_t sy = sr.mY + j;
        int32_t i = 0;
        while (i < sr.mWidth) {
            const int32_t sx = sr.mX + i;
            int32_t run = runs[size_t(sy) * size_t(src->mWidth) + size_t(sx)];
            run = std::max(1, std::min(run, sr.mWidth - i));
            // Adding black changes nothing, so a run that starts with a colourless word is skipped
            // as a whole.
            if ((words.At(sx, sy) & 0x00FFFFFFu) != 0)
                for (int32_t n = 0; n < run; ++n) {
                    const uint32_t p = words.At(sx + n, sy);
                    P& d = row[mirrored ? x + sr.mWidth - 1 - (i + n) : x + i + n];
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t m = l.mask[c];
                        const int32_t s = l.shift[c];
                        // The index is the unclamped sum of both channels, and the table does the
                        // limiting: 200 and 100 give index 300, which an 8-bit table brings to
                        // 255. With factor 128 the source adds 100 * 128 >> 8 = 50, so the index
                        // is 250.
                        const uint32_t index =
                            white ? ((uint32_t(d) & m) + (p & m)) >> s
                                  : ((uint32_t(d) & m) >> s) + ((((p & m) >> s) * k[c]) >> 8);
                        out |= uint32_t((*l.table[c])[index]) << s;
                    }
                    d = P(out);
                }
            i += run;
        }
    }
}

template <typename P>
void CopyRows(const detail::SurfaceLayout& l, MemoryImage* src, const NativeDisplay& display, int32_t x,
              int32_t y, const Rect& sr)
{
    const SourceWords words = NativeWords(src, display);
    if (!words.words) return;
    const bool keyed = src->mHasTrans;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        P* row = Row<P>(l, y + j);
        for (int32_t i = 0; i < sr.mWidth; ++i) {
            const uint32_t p = words.At(sr.mX + i, sr.mY + j);
            // The test looks at the alpha in the word's top byte, which is there for 16-bit
            // surfaces too; the cast then keeps just the low half.
            if (!keyed || (p >> 24) != 0) row[x + i] = P(p);
        }
    }
}

// Blends every pixel straight from its ARGB word.
void HintRows(const detail::SurfaceLayout& l, MemoryImage* src, int32_t x, int32_t y, const Rect& sr)
{
    const SourceWords words = ArgbWords(src);
    if (!words.words) return;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        for (int32_t i = 0; i < sr.mWidth; ++i) {
            const uint32_t q = words.At(sr.mX + i, sr.mY + j);
            const uint32_t Aq = q >> 24;
            // A clear pixel is skipped before the surface is read or written.
            if (Aq == 0) continue;
            if (l.bitsPerPixel == 16) {
                uint16_t& dd = Row<uint16_t>(l, y + j)[x + i];
                const uint32_t d = dd;
                if (l.rgbOrder && (l.mask[1] == 0x7E0 || l.mask[1] == 0x3E0)) {
                    const bool six = l.mask[1] == 0x7E0;
                    const uint32_t K = six ? 0x07E0F81Fu : 0x03E07C1Fu;
                    // Builds the pixel in the spread form directly from the 8-bit channels, green
                    // in the upper half and the others in the lower, ready to be combined with the
                    // spread destination.
                    const uint32_t Q =
                        six ? ((q & 0xFC00u) << 11) + ((q >> 8) & 0xF800u) + ((q >> 3) & 0x1Fu)
                            : ((q & 0xF800u) << 10) + ((q >> 9) & 0x7C00u) + ((q >> 3) & 0x1Fu);
                    const uint32_t sd = Spread(d, K);
                    // Moves the destination towards the source by alpha in 32nds. The unsigned
                    // difference may wrap, but the wrong bits fall outside K. Opaque counts as
                    // 31/32, so a channel of 31 over 0 ends at 30, and an alpha below 8 has no
                    // effect.
                    dd = uint16_t(Fold(((((Q - sd) * (q >> 27)) >> 5) + sd) & K));
                } else {
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t cv = (q >> (16 - 8 * c)) & 0xFFu;
                        const uint32_t m = l.mask[c];
                        // The product of channel, alpha and mask stays within 32 bits because a
                        // 16-bit mask is small enough: 255 * 255 * 0xF800 is just below 2^32.
                        out += ((((cv * Aq * m) >> 8) + (d & m) * (256 - Aq) + l.halfMask[c]) >> 8) & m;
                    }
                    dd = uint16_t(out);
                }
            } else {
                uint32_t& d = Row<uint32_t>(l, y + j)[x + i];
                if (!l.rgbOrder) {
                    uint32_t out = 0;
                    for (int c = 0; c < 3; ++c) {
                        const uint32_t cv = (q >> (16 - 8 * c)) & 0xFFu;
                        const uint32_t m = l.mask[c];
                        // Here channel times alpha is shifted down before the mask is multiplied
                        // in, since 255 * 255 * 0xFF0000 would overflow 32 bits. With 8-bit
                        // channels, the half mask adds about half a step for rounding.
                        out += ((((cv * Aq) >> 8) * m + (d & m) * (256 - Aq) + l.halfMask[c]) >> 8) & m;
                    }
                    d = out;
                } else {
                    // Red and blue move together and green on its own, with wrapped differences
                    // masked away as above. The division is by 256, so opaque 255 over 0 gives
                    // 254.
                    d = ((((((q & 0xFF00FFu) - (d & 0xFF00FFu)) * Aq) >> 8) + (d & 0xFF00FFu)) & 0xFF00FFu) |
                        ((((((q & 0xFF00u) - (d & 0xFF00u)) * Aq) >> 8) + (d & 0xFF00u)) & 0xFF00u);
                }
            }
        }
    }
}

// n source words of row y from column x, read through the palette into a buffer when the source
// has one, reversed for mirrored blits; valid until the next call.
class SourceRow
{
public:
    explicit SourceRow(const SourceWords& words) : mWords(words) {}
    const uint32_t* Get(int32_t x, int32_t y, int32_t n, bool reversed)
    {
        const size_t at = size_t(y) * size_t(mWords.width) + size_t(x);
        // Plain forward rows are returned in place without copying, so the source's array must
        // stay alive while the row is used.
        if (!mWords.indices && !reversed) return mWords.words + at;
        // The buffer only grows, so one allocation normally serves a whole blit of equal rows.
        if (mBuffer.size() < size_t(n)) mBuffer.resize(size_t(n));
        if (mWords.indices)
            detail::ExpandPaletteRow(mBuffer.data(), mWords.words, mWords.indices + at, n);
        else
            std::memcpy(mBuffer.data(), mWords.words + at, size_t(n) * sizeof(uint32_t));
        // x names the leftmost source column even for mirrored rows; the row is fetched forwards
        // and turned round afterwards.
        if (reversed) std::reverse(mBuffer.begin(), mBuffer.begin() + n);
        return mBuffer.data();
    }

private:
    SourceWords mWords;
    std::vector<uint32_t> mBuffer;
};

// The row-kernel forms of the copy, blend and additive routes on 32-bit 8-8-8 surfaces; each gives
// the per-pixel routine's pixels.
void CopyRowsFast(const detail::SurfaceLayout& l, MemoryImage* src, const NativeDisplay& display, int32_t x,
                  int32_t y, const Rect& sr)
{
    const SourceWords words = NativeWords(src, display);
    if (!words.words) return;
    SourceRow rows(words);
    const bool keyed = src->mHasTrans;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        uint32_t* row = Row<uint32_t>(l, y + j) + x;
        const uint32_t* from = rows.Get(sr.mX, sr.mY + j, sr.mWidth, false);
        // A keyed source must leave the surface untouched under its clear words, which a plain
        // memory copy would overwrite.
        if (keyed)
            detail::SurfaceCopyKeyedRow(row, from, sr.mWidth);
        else
            std::memcpy(row, from, size_t(sr.mWidth) * sizeof(uint32_t));
    }
}

void BlendRowsFast(const detail::SurfaceLayout& l, MemoryImage* src, const NativeDisplay& display, int32_t x,
                   int32_t y, const Rect& sr, const Color& color, bool mirrored)
{
    const SourceWords words = NativeWords(src, display);
    if (!words.words) return;
    SourceRow rows(words);
    const bool white = color == Color(255, 255, 255, 255);
    const uint32_t alpha = uint32_t(color.mAlpha);
    const uint32_t tR = uint32_t(color.mRed) * alpha / 255, tG = uint32_t(color.mGreen) * alpha / 255,
                   tB = uint32_t(color.mBlue) * alpha / 255;
    // A plain blend copies an opaque word and leaves the surface under a clear one (the blend of
    // either gives exactly that), so a row whose drawn columns are all opaque is copied, one whose
    // drawn columns are all clear is skipped, and the others are blended from their first to their
    // last drawn column.
    const MemoryImage::AlphaRowSpan* spans = white && !mirrored ? src->GetNativeAlphaRowSpans(display) : nullptr;
    const int32_t first = sr.mX, end = sr.mX + sr.mWidth;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        uint32_t* row = Row<uint32_t>(l, y + j) + x;
        if (spans) {
            const MemoryImage::AlphaRowSpan& span = spans[sr.mY + j];
            // Span limits are source columns and are cut to the drawn rectangle. For columns 10 to
            // 20 with drawn columns 12 to 18, six pixels are blended, starting two to the right of
            // the row's start.
            const int32_t lo = std::max(first, span.drawnBegin), hi = std::min(end, span.drawnEnd);
            if (lo >= hi) continue;
            // The see-through columns lie wholly outside the rectangle, so every word drawn from
            // this row is opaque.
            if (span.seeThroughEnd <= first || span.seeThroughBegin >= end)
                std::memcpy(row, rows.Get(first, sr.mY + j, sr.mWidth, false), size_t(sr.mWidth) * sizeof(uint32_t));
            else
                detail::SurfaceBlendRow(row + (lo - first), rows.Get(lo, sr.mY + j, hi - lo, false), hi - lo);
            continue;
        }
        const uint32_t* from = rows.Get(sr.mX, sr.mY + j, sr.mWidth, mirrored);
        if (white)
            detail::SurfaceBlendRow(row, from, sr.mWidth);
        else
            detail::SurfaceBlendRowColor(row, from, sr.mWidth, tR, tG, tB, alpha);
    }
}

void AddRowsFast(const detail::SurfaceLayout& l, MemoryImage* src, const NativeDisplay& display, int32_t x,
                 int32_t y, const Rect& sr, const Color& color, bool mirrored)
{
    const SourceWords words = NativeWords(src, display);
    if (!words.words) return;
    SourceRow rows(words);
    const bool white = color == Color(255, 255, 255, 255);
    const uint32_t kR = uint32_t(color.mRed) * uint32_t(color.mAlpha) / 255;
    const uint32_t kG = uint32_t(color.mGreen) * uint32_t(color.mAlpha) / 255;
    const uint32_t kB = uint32_t(color.mBlue) * uint32_t(color.mAlpha) / 255;
    for (int32_t j = 0; j < sr.mHeight; ++j) {
        uint32_t* row = Row<uint32_t>(l, y + j) + x;
        // Whole rows are added without consulting run lengths, as black words add nothing.
        detail::SurfaceAddRow(row, rows.Get(sr.mX, sr.mY + j, sr.mWidth, mirrored), sr.mWidth, white, kR, kG, kB);
    }
}

} // namespace

void DDImage::BltFromSurface(DDImage* source, const Rect& destRect, const Rect& sourceRect)
{
    plat::IDirectDrawSurface* dest = GetSurface();
    plat::IDirectDrawSurface* from = source->GetSurface();
    if (!dest || !from) return;
    // DirectDraw does not blit to a locked surface, so a lock held by a caller is lifted for the
    // call. mLockCount is left alone, which keeps the caller's later unlock in balance.
    if (mLockCount > 0) dest->Unlock(nullptr);
    plat::DDBLTFX fx;
    // DirectDraw rectangles hold edges instead of sizes, with right and bottom exclusive: position
    // 10, 20 and size 30 by 40 become 10, 20, 40, 60.
    const plat::DDRect d{destRect.mX, destRect.mY, destRect.mX + destRect.mWidth,
                         destRect.mY + destRect.mHeight};
    const plat::DDRect s{sourceRect.mX, sourceRect.mY, sourceRect.mX + sourceRect.mWidth,
                         sourceRect.mY + sourceRect.mHeight};
    // The source key applied here is the one set when the source's surface was filled.
    dest->Blt(&d, from, &s, plat::DDBLT_WAIT | (source->mHasTrans ? plat::DDBLT_KEYSRC : 0), &fx);
    // The new lock refills mLockedDesc and may return another address, so pointers or layouts
    // taken before this call must not be used after it.
    if (mLockCount > 0) dest->Lock(nullptr, &mLockedDesc, plat::DDLOCK_WAIT, nullptr);
}

namespace {

// The alpha-blended rows of a blit onto a locked surface: the row routines where the layout has
// them, else the per-pixel routines of its depth.
void BlendOntoSurface(DDImage& dest, const detail::SurfaceLayout& l, MemoryImage* source, int32_t x, int32_t y,
                      const Rect& src, const Color& color, bool mirrored)
{
    // The rule serves the per-pixel routines; the row form works out its factors from the colour
    // itself.
    const BlendRule rule = MakeBlendRule(l, color);
    if (l.RowKernels() && !dest.mPerPixelRoutines)
        BlendRowsFast(l, source, *dest.mDisplay, x, y, src, color, mirrored);
    else if (l.bitsPerPixel == 16)
        BlendRows<uint16_t>(l, source, *dest.mDisplay, x, y, src, rule, mirrored);
    else
        BlendRows<uint32_t>(l, source, *dest.mDisplay, x, y, src, rule, mirrored);
}

} // namespace

void DDImage::BlitOnSurface(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color)
{
    if (image) image->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source) return;
    // The choice of route below depends on mHasAlpha, so the flags are brought up to date first.
    source->RescanAlpha();
    auto* ddSource = dynamic_cast<DDImage*>(image);
    const bool white = color == Color(255, 255, 255, 255);
    const bool sourceHasSurface = ddSource && ddSource->mSurface;
    // HintRows has no tint, so the hint counts only for plain white; it also requires direct
    // access and a source that has no surface.
    if (source->mBlitHint && !sourceHasSurface && !mNoDirectAccess && white) {
        if (!GetSurface() || !LockSurface()) return;
        detail::SurfaceLayout l;
        if (Layout(l)) HintRows(l, source, x, y, src);
        UnlockSurface();
        return;
    }
    if (!source->mHasAlpha && white) {
        // DirectDraw does the copy when the source has a surface, except from video memory to a
        // system-memory image, which goes through the locked copy below. This route needs no lock,
        // so it also works with mNoDirectAccess set.
        if (sourceHasSurface && !(!mVideoMemory && ddSource->mVideoMemory)) {
            BltFromSurface(ddSource, Rect(x, y, src.mWidth, src.mHeight), src);
            return;
        }
        // Locks nest, so this also works inside a lock held by the caller, and the matching unlock
        // below leaves that outer one in place.
        if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
        detail::SurfaceLayout l;
        if (Layout(l)) {
            if (l.RowKernels() && !mPerPixelRoutines)
                CopyRowsFast(l, source, *mDisplay, x, y, src);
            else if (l.bitsPerPixel == 16)
                CopyRows<uint16_t>(l, source, *mDisplay, x, y, src);
            else
                CopyRows<uint32_t>(l, source, *mDisplay, x, y, src);
        }
        UnlockSurface();
        return;
    }
    // Reached by sources with partial alpha and by any colour other than opaque white.
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        BlendOntoSurface(*this, l, source, x, y, src, color, false);
    }
    UnlockSurface();
}

void DDImage::BlitMirroredOnSurface(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color)
{
    if (image) image->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source) return;
    source->RescanAlpha();
    // Mirrored blits have no copy or DirectDraw route: opaque sources go through the blend as
    // well, which writes their pixels unchanged when the colour is white.
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        BlendOntoSurface(*this, l, source, x, y, src, color, true);
    }
    UnlockSurface();
}

namespace {

void AdditiveBlit(DDImage& dest, Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                  bool mirrored, detail::SurfaceLayout& l, bool laidOut)
{
    // The cast is not tested here, so callers must have made sure that the image is a MemoryImage.
    auto* source = dynamic_cast<MemoryImage*>(image);
    source->RescanAlpha();
    if (!laidOut) return;
    if (l.RowKernels() && !dest.mPerPixelRoutines)
        AddRowsFast(l, source, *dest.mDisplay, x, y, src, color, mirrored);
    else if (l.bitsPerPixel == 16)
        AddRows<uint16_t>(l, source, *dest.mDisplay, x, y, src, color, mirrored);
    else
        AddRows<uint32_t>(l, source, *dest.mDisplay, x, y, src, color, mirrored);
}

} // namespace

void DDImage::BlitOnSurfaceAdditive(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color)
{
    if (image) image->mDrawn = true;
    if (!dynamic_cast<MemoryImage*>(image)) return;
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    // The result is passed on instead of returning at once, so the source's alpha is rescanned and
    // the surface unlocked even when the layout cannot be drawn on.
    const bool ok = Layout(l);
    AdditiveBlit(*this, image, x, y, src, color, false, l, ok);
    UnlockSurface();
}

void DDImage::BlitMirroredOnSurfaceAdditive(Image* image, int32_t x, int32_t y, const Rect& src,
                                            const Color& color)
{
    if (image) image->mDrawn = true;
    if (!dynamic_cast<MemoryImage*>(image)) return;
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    const bool ok = Layout(l);
    // Differs from the plain additive blit in the mirrored flag alone, which reverses each row as
    // it is written.
    AdditiveBlit(*this, image, x, y, src, color, true, l, ok);
    UnlockSurface();
}

} // namespace Kit
