// Nearest-pixel stretches onto the surfaces of display images, plain and mirrored.
#include "duzeze/appframework/display/DDImage.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/SaturationTable.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <vector>

namespace Kit {

namespace {

struct StretchChannels
{
    uint32_t m[3];
    int32_t sh[3];
    const SaturationTable* t[3];
    // Each component times alpha / 255, rounded down: 200 at alpha 128 gives 100.
    uint32_t k[3]; // premultiplied colour components
    uint32_t alpha;
};

struct NormalWhite
{
    // The source word is premultiplied and already in the surface's channel positions, with alpha
    // in the top byte, so it is added whole. Its channels must not exceed what its alpha allows,
    // or the sum would carry into the next channel. At alpha 255 the destination keeps 1/256,
    // which rounds to 0.
    uint32_t operator()(uint32_t D, uint32_t s, const StretchChannels& c, bool& write) const
    {
        const uint32_t a = s >> 24;
        write = a != 0;
        return (((D & c.m[0]) * (256 - a)) >> 8 & c.m[0]) + (((D & c.m[1]) * (256 - a)) >> 8 & c.m[1]) +
               (((D & c.m[2]) * (256 - a)) >> 8 & c.m[2]) + s;
    }
};

struct NormalColoured
{
    uint32_t operator()(uint32_t D, uint32_t s, const StretchChannels& c, bool& write) const
    {
        // Two half alphas combine to 128 * 128 / 255 = 64. If the product rounds down to 0, the
        // pixel is left alone.
        const uint32_t a = ((s >> 24) * c.alpha) / 255;
        write = a != 0;
        uint32_t out = 0;
        // Both shares are added before the shift, so they are rounded once together, and the mask
        // then drops the fraction bits.
        for (int i = 0; i < 3; ++i)
            out += (((D & c.m[i]) * (256 - a) + (s & c.m[i]) * c.k[i]) >> 8) & c.m[i];
        return out;
    }
};

struct AdditiveWhite
{
    uint32_t operator()(uint32_t D, uint32_t s, const StretchChannels& c, bool& write) const
    {
        // The whole word is tested and alpha is not used in the sum, since premultiplying has
        // already scaled the channels by it.
        write = s != 0;
        uint32_t out = 0;
        // The sum can need one bit more than the channel has, such as 31 + 31 = 62 for 5 bits, so
        // the table must accept indexes up to twice the maximum.
        for (int i = 0; i < 3; ++i)
            out |= uint32_t((*c.t[i])[((D & c.m[i]) + (s & c.m[i])) >> c.sh[i]]) << c.sh[i];
        return out;
    }
};

struct AdditiveColoured
{
    uint32_t operator()(uint32_t D, uint32_t s, const StretchChannels& c, bool& write) const
    {
        write = s != 0;
        uint32_t out = 0;
        // The channel is shifted down before it is scaled, so a 5-bit 31 with a factor of 255 adds
        // 31 * 255 >> 8 = 30.
        for (int i = 0; i < 3; ++i)
            out |=
                uint32_t((*c.t[i])[((D & c.m[i]) >> c.sh[i]) + ((((s & c.m[i]) >> c.sh[i]) * c.k[i]) >> 8)])
                << c.sh[i];
        return out;
    }
};

// Steps through the source in 16.16 fixed point and takes the pixel under each truncated position.
// Nothing is clipped here: d must lie inside the surface, s inside the source, and d must have a
// positive width and height. Source coordinates must stay below 32768 to fit the fixed-point
// range.
template <typename P, typename Rule>
void StretchRows(uint8_t* bits, int32_t pitch, const Rect& d, const DRect& s, const uint32_t* words,
                 const uint8_t* indices, int32_t stride, const StretchChannels& ch, bool mirrored,
                 const Rule& rule)
{
    const int32_t rowPixels = pitch / int32_t(sizeof(P));
    int32_t v = int32_t(s.mY * 65536);
    // Rounding the step down keeps the last column inside: 100 source pixels over 300 give 21845,
    // and 299 * 21845 >> 16 = 99.
    const int32_t du = int32_t(s.mWidth * 65536 / d.mWidth);
    const int32_t dv = int32_t(s.mHeight * 65536 / d.mHeight);
    // A mirrored row starts at its right end and is written leftwards, while the source is still
    // read left to right.
    P* row =
        reinterpret_cast<P*>(bits) + ptrdiff_t(d.mY) * rowPixels + (mirrored ? d.mX + d.mWidth - 1 : d.mX);
    for (int32_t j = 0; j < d.mHeight; ++j) {
        int32_t u = int32_t(s.mX * 65536);
        const ptrdiff_t srcRow = ptrdiff_t(v >> 16) * stride;
        P* dest = row;
        for (int32_t i = 0; i < d.mWidth; ++i) {
            const ptrdiff_t at = srcRow + (u >> 16);
            // With index bytes, words is the colour table and the byte picks the entry; otherwise
            // words holds the pixels themselves.
            const uint32_t word = indices ? words[indices[at]] : words[at];
            bool write = false;
            const uint32_t out = rule(uint32_t(*dest), word, ch, write);
            // The rule has already computed a value, but a fully transparent pixel must leave the
            // surface as it was.
            if (write) *dest = P(out);
            dest += mirrored ? -1 : 1;
            u += du;
        }
        row += rowPixels;
        v += dv;
    }
}

template <typename P>
void StretchMember(uint8_t* bits, int32_t pitch, const Rect& d, const DRect& s, const uint32_t* words,
                   const uint8_t* indices, int32_t stride, const StretchChannels& ch, bool mirrored,
                   DrawMode mode, bool white)
{
    if (mode == 0) {
        if (white)
            StretchRows<P>(bits, pitch, d, s, words, indices, stride, ch, mirrored, NormalWhite{});
        else
            StretchRows<P>(bits, pitch, d, s, words, indices, stride, ch, mirrored, NormalColoured{});
    } else {
        if (white)
            StretchRows<P>(bits, pitch, d, s, words, indices, stride, ch, mirrored, AdditiveWhite{});
        else
            StretchRows<P>(bits, pitch, d, s, words, indices, stride, ch, mirrored, AdditiveColoured{});
    }
}

} // namespace

// Draws with hard pixel edges in the display's own pixel format. The source must not be null, as
// it is used at once.
void DDImage::StretchOnSurface(MemoryImage* source, const Rect& dest, const DRect& srcArea,
                               const Color& color, DrawMode mode, bool mirrored)
{
    source->RescanAlpha();
    const uint32_t* words = source->GetNativePremultipliedPixels(*mDisplay);
    // Returning here is possible without an unlock because the words are obtained before the
    // surface is locked.
    if (!words) return;
    const uint8_t* indices = source->mNativeIsPalette ? source->mColorIndices : nullptr;
    if (!LockSurface()) return;
    detail::SurfaceLayout l;
    // An empty destination is skipped because the steps in StretchRows divide by its width and
    // height.
    if (Layout(l) && dest.mWidth > 0 && dest.mHeight > 0) {
        StretchChannels ch;
        for (int c = 0; c < 3; ++c) {
            ch.m[c] = l.mask[c];
            ch.sh[c] = l.shift[c];
            ch.t[c] = l.table[c];
        }
        ch.alpha = uint32_t(color.mAlpha);
        ch.k[0] = uint32_t(color.mRed) * ch.alpha / 255;
        ch.k[1] = uint32_t(color.mGreen) * ch.alpha / 255;
        ch.k[2] = uint32_t(color.mBlue) * ch.alpha / 255;
        // Alpha is part of the comparison, so the white rules, which ignore the colour, run only
        // when it would change nothing.
        const bool white = color == Color(255, 255, 255, 255);
        if (l.bitsPerPixel == 16)
            StretchMember<uint16_t>(l.bits, l.pitch, dest, srcArea, words, indices, source->mWidth, ch,
                                    mirrored, mode, white);
        else
            StretchMember<uint32_t>(l.bits, l.pitch, dest, srcArea, words, indices, source->mWidth, ch,
                                    mirrored, mode, white);
    }
    UnlockSurface();
    FreeCpuSideData();
}

// A false result means that nothing was drawn and no lock is held; the checks that can refuse all
// come before the first row.
bool DDImage::SmoothStretchOnSurface(MemoryImage* source, const Rect& dest, const DRect& srcArea, const Rect& kept)
{
    // The lock is tried last, so when an earlier condition refuses there is nothing to release.
    if (mPerPixelRoutines || mNoDirectAccess || !GetSurface() || !LockSurface()) return false;
    detail::SurfaceLayout l;
    if (!Layout(l) || !l.RowKernels()) {
        UnlockSurface();
        return false;
    }
    // Each row is stretched over clear pixels, made premultiplied (the display's words in the 8-8-8
    // layout the row kernels need) and blended onto its screen row, as a blit of the whole
    // stretched image would.
    struct ScreenRows : StretchRowTarget
    {
        const detail::SurfaceLayout* layout;
        Rect area;
        // One buffer serves all rows, so a row has to be passed to Done before the next one is
        // requested.
        std::vector<uint32_t> row;
        uint32_t* Row(int32_t) override
        {
            // Clearing is needed because the buffer still holds the previous row, and pixels that
            // are not written must stay transparent.
            std::fill(row.begin(), row.end(), 0u);
            return row.data();
        }
        void Done(int32_t j) override
        {
            // Rows outside the kept range are dropped before any work is done; j counts from the
            // top of the destination, not of the screen.
            if (j < firstRow || j >= endRow) return;
            // The blend takes premultiplied pixels, so this must come first. The whole width is
            // converted, though only the kept columns are blended.
            detail::SurfacePremultiplyRow(row.data(), area.mWidth);
            auto* screen = reinterpret_cast<uint32_t*>(layout->bits + size_t(area.mY + j) * size_t(layout->pitch));
            detail::SurfaceBlendRow(screen + area.mX + firstColumn, row.data() + firstColumn, endColumn - firstColumn);
        }
        // Finished samples go onto the screen row at once, with the same result as the three steps
        // (the route that gives them gives only the kept rows and columns).
        void Samples(int32_t j, int32_t x, const uint32_t* samples, int32_t n) override
        {
            auto* screen = reinterpret_cast<uint32_t*>(layout->bits + size_t(area.mY + j) * size_t(layout->pitch));
            detail::SurfaceStretchBlendRow(screen + area.mX + x, samples, n);
        }
    } rows;
    rows.layout = &l;
    rows.area = dest;
    rows.row.resize(size_t(dest.mWidth));
    // The kept rectangle is turned into rows and columns relative to dest and cut to its size:
    // with dest at 50, 100 high, and kept at 70, 40 high, rows 20 to 59 remain.
    rows.firstRow = std::max(kept.mY - dest.mY, 0);
    rows.endRow = std::min(kept.mY + kept.mHeight - dest.mY, dest.mHeight);
    rows.firstColumn = std::max(kept.mX - dest.mX, 0);
    rows.endColumn = std::min(kept.mX + kept.mWidth - dest.mX, dest.mWidth);
    // The lock must last through this call, since the row target writes straight to the surface's
    // memory while the stretch runs.
    StretchSmoothOnto(source, dest, srcArea, rows);
    UnlockSurface();
    return true;
}

} // namespace Kit
