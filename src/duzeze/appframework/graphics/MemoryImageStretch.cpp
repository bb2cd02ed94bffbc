// MemoryImage: stretched drawing, nearest-pixel and filtered, and the clipping of stretches.
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/PixelMath.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kit {

using detail::TruncInt;

namespace {

bool ClipStretch(const Rect& src, const Rect& clip, const Rect& dest, DRect& outSrc, Rect& outDest,
                 bool mirrored)
{
    if (dest.mWidth <= 0 || dest.mHeight <= 0) return false;
    outDest = dest.Intersection(clip);
    double sx = double(src.mWidth) / dest.mWidth;
    double sy = double(src.mHeight) / dest.mHeight;
    if (mirrored)
        outSrc.mX = ((double(dest.mWidth) - outDest.mWidth) - (double(outDest.mX) - dest.mX)) * sx + src.mX;
    else
        outSrc.mX = (double(outDest.mX) - dest.mX) * sx + src.mX;
    outSrc.mY = (double(outDest.mY) - dest.mY) * sy + src.mY;
    outSrc.mWidth = (double(outDest.mWidth) - dest.mWidth) * sx + src.mWidth;
    outSrc.mHeight = (double(outDest.mHeight) - dest.mHeight) * sy + src.mHeight;
    return outSrc.mWidth > 0 && outSrc.mHeight > 0;
}

// One accumulator entry: blue, green, red, alpha.
struct Acc
{
    uint32_t c[4];
};

inline void AddPixel(Acc& e, uint32_t p, uint32_t w)
{
    e.c[0] += (p & 0xFF) * w;
    e.c[1] += ((p >> 8) & 0xFF) * w;
    e.c[2] += ((p >> 16) & 0xFF) * w;
    e.c[3] += (p >> 24) * w;
}

// The vertical plan of the smooth stretch: for every destination row 1..height, the source rows
// (0..sh-1) summed into it and their weights (in 256ths), through addRow(to, from, weight). Box
// filtering when shrinking, linear between two rows when growing.
template <typename AddRow>
void PlanVerticalTaps(const Rect& d, const DRect& s, int32_t sy0, int32_t sh, AddRow&& addRow)
{
    const size_t rows2 = size_t(d.mHeight) + 4;
    if (d.mHeight <= s.mHeight) {
        double scale = d.mHeight / s.mHeight;
        double offset = (sy0 - s.mY) * scale + 1.0;
        for (int32_t r = 0; r < sh; ++r) {
            double top = r * scale + offset;
            double bottom = top + scale;
            int32_t T = TruncInt(std::floor(top)), B = TruncInt(std::floor(bottom));
            if (T < 0 || size_t(T) >= rows2) continue;
            if (T == B) {
                addRow(size_t(T), size_t(r), uint32_t(TruncInt(256 * scale)));
            } else {
                addRow(size_t(T), size_t(r), uint32_t(TruncInt((B - top) * 256)));
                if (B >= 0 && size_t(B) < rows2) addRow(size_t(B), size_t(r), uint32_t(TruncInt((bottom - B) * 256)));
            }
        }
    } else {
        double step = d.mHeight == 1 ? s.mHeight / d.mHeight : (s.mHeight - 1) / (d.mHeight - 1);
        double frac = s.mY - std::trunc(s.mY);
        for (int32_t k = 1; k <= d.mHeight; ++k) {
            double pos = (k - 1) * step + frac;
            int32_t p = std::clamp(TruncInt(pos), 0, sh - 1);
            uint32_t a = uint32_t(TruncInt((1 - (pos - TruncInt(pos))) * 256));
            uint32_t b = 256 - a;
            int32_t p1 = p == sh - 1 ? p : p + 1;
            addRow(size_t(k), size_t(p), a);
            addRow(size_t(k), size_t(p1), b);
        }
    }
}

// The filtered stretch one destination row at a time, for the vector kernels: the same 32-bit sums
// as the two whole passes of the reference (wrapping sums do not depend on their order), without
// its full-size buffers. Each source row's horizontal pass is made once and kept in a few slots.
// False (nothing drawn) when a weight does not fit the kernels; the caller then runs the reference.
bool StretchSmoothRows(MemoryImage::StretchRowTarget& target, const Rect& d, const DRect& s, int32_t sx0,
                       int32_t sy0, int32_t sw, int32_t sh, const uint32_t* sbits, const uint32_t* palette,
                       const uint8_t* indices, int32_t srcW)
{
    const size_t stride = size_t(d.mWidth) + 4;
    const size_t words = stride * 4;
    const bool narrow = d.mWidth <= s.mWidth;

    // Horizontal plan, as the reference computes it.
    std::vector<int32_t> entry, left, right;
    std::vector<uint32_t> wl, wr, pairs;
    if (narrow) {
        double scale = d.mWidth / s.mWidth;
        double offset = (sx0 - s.mX) * scale + 1.0;
        entry.resize(size_t(sw));
        wl.resize(size_t(sw));
        wr.resize(size_t(sw));
        for (int32_t c = 0; c < sw; ++c) {
            double l = c * scale + offset;
            double r = l + scale;
            int32_t L = TruncInt(l), R = TruncInt(r);
            entry[size_t(c)] = (L < 0 || size_t(L) + 1 >= stride) ? -1 : L;
            if (L == R) {
                wl[size_t(c)] = uint32_t(TruncInt(257 * scale));
                wr[size_t(c)] = 0;
            } else {
                wl[size_t(c)] = uint32_t(TruncInt((R - l) * 257));
                wr[size_t(c)] = uint32_t(TruncInt((r - R) * 257));
            }
        }
    } else {
        double step = d.mWidth == 1 ? s.mWidth / d.mWidth : (s.mWidth - 1) / (d.mWidth - 1);
        left.resize(size_t(d.mWidth));
        right.resize(size_t(d.mWidth));
        pairs.resize(size_t(d.mWidth));
        for (int32_t k = 1; k <= d.mWidth; ++k) {
            double pos = (k - 1) * step + s.mX;
            int32_t p = TruncInt(pos);
            int64_t wa = TruncInt((1 - (pos - p)) * 257), wb = 257 - wa;
            if (wa < -32768 || wa > 32767 || wb < -32768 || wb > 32767) return false;
            pairs[size_t(k - 1)] = (uint32_t(wa) & 0xFFFFu) | (uint32_t(wb) << 16);
            left[size_t(k - 1)] = std::clamp(p, 0, srcW - 1);
            right[size_t(k - 1)] = std::clamp(p + 1, 0, srcW - 1);
        }
    }

    // Vertical plan: the source rows (and weights) summed into each destination row.
    struct Tap
    {
        int32_t from;
        uint32_t w;
    };
    std::vector<std::vector<Tap>> taps(size_t(d.mHeight) + 1);
    auto addRow = [&](size_t to, size_t from, uint32_t w) {
        if (to >= 1 && to <= size_t(d.mHeight)) taps[to].push_back({int32_t(from), w});
    };
    PlanVerticalTaps(d, s, sy0, sh, addRow);

    // Horizontal passes of source rows, kept in slots chosen by row number.
    constexpr int32_t kSlots = 8;
    thread_local std::vector<uint32_t> cache, sum, expanded;
    cache.resize(words * kSlots);
    int32_t slotRow[kSlots];
    std::fill(slotRow, slotRow + kSlots, -1);
    auto horizontal = [&](int32_t r) -> const uint32_t* {
        const int32_t slot = r % kSlots;
        uint32_t* acc = cache.data() + size_t(slot) * words;
        if (slotRow[slot] == r) return acc;
        slotRow[slot] = r;
        const uint32_t* row;
        const size_t rowStart = size_t(sy0 + r) * size_t(srcW);
        if (sbits) {
            row = sbits + rowStart;
        } else {
            expanded.resize(size_t(srcW));
            detail::ExpandPaletteRow(expanded.data(), palette, indices + rowStart, srcW);
            row = expanded.data();
        }
        if (!narrow) {
            detail::StretchWidenRow(acc + 4, row, left.data(), right.data(), pairs.data(), d.mWidth);
            return acc;
        }
        std::fill(acc, acc + words, 0u);
        Acc* e = reinterpret_cast<Acc*>(acc);
        for (int32_t c = 0; c < sw; ++c) {
            int32_t L = entry[size_t(c)];
            if (L < 0) continue;
            uint32_t p = row[sx0 + c];
            AddPixel(e[L], p, wl[size_t(c)]);
            if (wr[size_t(c)]) AddPixel(e[L + 1], p, wr[size_t(c)]);
        }
        return acc;
    };

    for (int32_t j = 0; j < d.mHeight; ++j) {
        const std::vector<Tap>& list = taps[size_t(j) + 1];
        if (list.empty()) continue;
        uint32_t* drow = target.Row(j);
        // A few rows in distinct slots are summed by the write itself; more are summed first.
        bool direct = list.size() <= 4;
        for (size_t a = 0; direct && a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b)
                if (list[a].from != list[b].from && list[a].from % kSlots == list[b].from % kSlots) direct = false;
        if (direct) {
            const uint32_t* rows[4];
            uint32_t weights[4];
            for (size_t k = 0; k < list.size(); ++k) {
                rows[k] = horizontal(list[k].from) + 4;
                weights[k] = list[k].w;
            }
            detail::StretchSmoothWriteRow(drow, rows, weights, int32_t(list.size()), d.mWidth);
        } else {
            sum.assign(words, 0u);
            for (const Tap& t : list)
                detail::MulAddRow(sum.data(), horizontal(t.from), words, t.w);
            const uint32_t* rows[1] = {sum.data() + 4};
            const uint32_t one = 1;
            detail::StretchSmoothWriteRow(drow, rows, &one, 1, d.mWidth);
        }
        target.Done(j);
    }
    if (words * kSlots * sizeof(uint32_t) > (size_t(16) << 20)) {
        std::vector<uint32_t>().swap(cache);
        std::vector<uint32_t>().swap(sum);
    }
    return true;
}

// The filtered stretch when it enlarges both ways, one destination row at a time without the
// 32-bit accumulators: each destination row sums its two source rows column by column (16-bit
// sums), then each pixel weighs its two neighbouring columns. The weights are the reference's, and
// its sums are whole numbers that never wrap here, so the pixels are the reference's. False
// (nothing drawn) when a weight or a pair of columns does not fit this form; the caller then takes
// another route.
// With the source's row spans, each row is worked out only where it can be drawn: a pixel whose
// four source pixels all have alpha 0 gets alpha 0, which leaves the destination as it is, so the
// pixels left and right of the columns of the two rows' drawn spans are skipped (and rows with
// none at all), with the same result.
// The enlarging stretch's plan: for each destination column its left source column (from
// `first`) and the two weights, for each destination row its two source rows (from sy0) and their
// weights; false when a weight does not fit the kernels.
bool MakeEnlargedPlan(const Rect& d, const DRect& s, int32_t sy0, int32_t sh, int32_t srcW, std::vector<int32_t>& left,
                      std::vector<uint32_t>& pairs, std::vector<int32_t>& rowFrom, std::vector<uint32_t>& rowWeight,
                      int32_t& first, int32_t& count, int32_t& inImage)
{
    // Horizontal plan, as the reference computes it: the left column of each pixel (the right one
    // is the next) and the two weights.
    left.resize(size_t(d.mWidth));
    pairs.resize(size_t(d.mWidth));
    const double step = d.mWidth == 1 ? s.mWidth / d.mWidth : (s.mWidth - 1) / (d.mWidth - 1);
    first = srcW;
    int32_t last = -1;
    for (int32_t k = 1; k <= d.mWidth; ++k) {
        const double pos = (k - 1) * step + s.mX;
        const int32_t p = TruncInt(pos);
        int32_t wa = TruncInt((1 - (pos - p)) * 257);
        if (wa < 0 || wa > 257) return false;
        const int32_t l = std::clamp(p, 0, srcW - 1), r = std::clamp(p + 1, 0, srcW - 1);
        if (r == l) {
            wa = 257; // both samples are the same pixel
        } else if (r != l + 1) {
            return false;
        }
        left[size_t(k - 1)] = l;
        pairs[size_t(k - 1)] = uint32_t(wa) | (uint32_t(257 - wa) << 16);
        first = std::min(first, l);
        last = std::max(last, l);
    }
    // Columns first .. last + 1 (the one past the image, read only under weight 0, stays 0).
    count = last - first + 2;
    inImage = std::min(count, srcW - first);
    for (int32_t& l : left)
        l -= first;

    // Vertical plan: two source rows (numbered from sy0) and their weights for every destination row.
    rowFrom.assign(size_t(d.mHeight) * 2, -1);
    rowWeight.assign(size_t(d.mHeight) * 2, 0);
    bool fits = true;
    PlanVerticalTaps(d, s, sy0, sh, [&](size_t to, size_t from, uint32_t w) {
        if (to < 1 || to > size_t(d.mHeight)) return;
        const size_t at = (to - 1) * 2 + (rowFrom[(to - 1) * 2] < 0 ? 0 : 1);
        if (rowFrom[at] >= 0 || w > 256) fits = false;
        rowFrom[at] = int32_t(from);
        rowWeight[at] = w;
    });
    for (size_t j = 0; fits && j < size_t(d.mHeight); ++j)
        fits = rowFrom[j * 2] >= 0 && rowFrom[j * 2 + 1] >= 0 && rowWeight[j * 2] + rowWeight[j * 2 + 1] <= 257;
    return fits;
}

bool StretchSmoothEnlarged(MemoryImage::StretchRowTarget& target, const Rect& d, const DRect& s, int32_t sy0,
                           int32_t sh, const uint32_t* sbits, const uint32_t* palette, const uint8_t* indices,
                           int32_t srcW, const MemoryImage::AlphaRowSpan* spans)
{
    // The plan depends on the stretch's geometry alone: a stretch drawn again in parts (a kept
    // frame's damaged tiles) works it out once.
    struct Plan
    {
        Rect d;
        double sx = 0, sy = 0, sw = 0, sh = 0;
        int32_t sy0 = 0, rows = 0, srcW = 0;
        bool made = false, fits = false;
        int32_t first = 0, count = 0, inImage = 0;
        std::vector<int32_t> left, rowFrom;
        std::vector<uint32_t> pairs, rowWeight;
    };
    thread_local Plan plan;
    const bool same = plan.made && plan.d == d && plan.sx == s.mX && plan.sy == s.mY && plan.sw == s.mWidth &&
                      plan.sh == s.mHeight && plan.sy0 == sy0 && plan.rows == sh && plan.srcW == srcW;
    if (!same) {
        plan.made = false;
        plan.fits = MakeEnlargedPlan(d, s, sy0, sh, srcW, plan.left, plan.pairs, plan.rowFrom, plan.rowWeight,
                                     plan.first, plan.count, plan.inImage);
        plan.d = d;
        plan.sx = s.mX;
        plan.sy = s.mY;
        plan.sw = s.mWidth;
        plan.sh = s.mHeight;
        plan.sy0 = sy0;
        plan.rows = sh;
        plan.srcW = srcW;
        plan.made = true;
    }
    if (!plan.fits) return false;
    const std::vector<int32_t>& left = plan.left;
    const std::vector<uint32_t>& pairs = plan.pairs;
    const std::vector<int32_t>& rowFrom = plan.rowFrom;
    const std::vector<uint32_t>& rowWeight = plan.rowWeight;
    const int32_t first = plan.first, count = plan.count, inImage = plan.inImage;

    thread_local std::vector<uint16_t> columns;
    thread_local std::vector<uint32_t> samples, top, bottom;
    columns.assign(size_t(count) * 4 + 4, 0);
    samples.resize(size_t(d.mWidth));
    auto sourceRow = [&](int32_t r, std::vector<uint32_t>& expanded) -> const uint32_t* {
        const size_t at = size_t(sy0 + r) * size_t(srcW) + size_t(first);
        if (sbits) return sbits + at;
        expanded.resize(size_t(inImage));
        detail::ExpandPaletteRow(expanded.data(), palette, indices + at, inImage);
        return expanded.data();
    };
    // Only the rows and columns the target keeps: each destination pixel is worked out from its
    // own plan entries alone, so the kept ones come out as in the whole stretch.
    const int32_t keptLeft = std::max(target.firstColumn, 0), keptRight = std::min(target.endColumn, d.mWidth);
    const bool allColumns = keptLeft == 0 && keptRight == d.mWidth;
    if (keptLeft >= keptRight) return true;
    for (int32_t j = std::max(target.firstRow, 0); j < std::min(target.endRow, d.mHeight); ++j) {
        const size_t at = size_t(j) * 2;
        // The destination pixels [i0, i1) that read a column of the drawn spans, and the columns
        // [c0, c1) they read (numbered from `first`, as left is).
        int32_t i0 = keptLeft, i1 = keptRight, c0 = 0, c1 = inImage;
        if (!allColumns) {
            c0 = left[size_t(i0)];
            c1 = std::min(inImage, left[size_t(i1) - 1] + 2);
        }
        if (spans) {
            int32_t begin = srcW, end = 0;
            for (const int32_t r : {rowFrom[at], rowFrom[at + 1]}) {
                const MemoryImage::AlphaRowSpan& span = spans[sy0 + r];
                if (span.drawnBegin >= span.drawnEnd) continue;
                begin = std::min(begin, span.drawnBegin);
                end = std::max(end, span.drawnEnd);
            }
            begin -= first;
            end -= first;
            // Pixel i reads columns left[i] and left[i] + 1; left never decreases along the row.
            i0 = std::max(i0, int32_t(std::lower_bound(left.begin(), left.end(), begin - 1) - left.begin()));
            i1 = std::min(i1, int32_t(std::lower_bound(left.begin(), left.end(), end) - left.begin()));
            if (begin >= end || i0 >= i1) continue;
            c0 = left[size_t(i0)];
            c1 = std::min(inImage, left[size_t(i1) - 1] + 2);
        }
        if (c1 > c0) {
            const uint32_t* upper = sourceRow(rowFrom[at], top);
            const uint32_t* lower = sourceRow(rowFrom[at + 1], bottom);
            detail::StretchColumnsRow(columns.data() + size_t(c0) * 4, upper + c0, lower + c0, rowWeight[at],
                                      rowWeight[at + 1], c1 - c0);
        }
        detail::StretchSampleRow(samples.data() + i0, columns.data(), left.data() + i0, pairs.data() + i0, i1 - i0);
        target.Samples(j, i0, samples.data() + i0, i1 - i0);
    }
    return true;
}

} // namespace

void MemoryImage::StretchRowTarget::Samples(int32_t j, int32_t x, const uint32_t* samples, int32_t n)
{
    detail::StretchSampleBlendRow(Row(j) + x, samples, n);
    Done(j);
}

bool MemoryImage::ClipStretchRects(const Rect& src, const Rect& clip, const Rect& dest, DRect& outSrc,
                                   Rect& outDest)
{
    return ClipStretch(src, clip, dest, outSrc, outDest, false);
}

bool MemoryImage::ClipStretchRectsMirrored(const Rect& src, const Rect& clip, const Rect& dest, DRect& outSrc,
                                           Rect& outDest)
{
    return ClipStretch(src, clip, dest, outSrc, outDest, true);
}

void MemoryImage::StretchBlit(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                              const Color& color, DrawMode mode, bool fast)
{
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    // Nothing outside this image is ever drawn, whatever clip the caller passes.
    Rect safeClip = clip.Intersection(Rect(0, 0, mWidth, mHeight));
    DRect area;
    Rect d;
    if (!ClipStretchRects(src, safeClip, dest, area, d)) return;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (fast)
        StretchBlitFast(source, d, area, color, mode);
    else
        StretchBlitSmooth(source, d, area, color, mode);
}

void MemoryImage::StretchBlitFast(MemoryImage* src, const Rect& d, const DRect& s, const Color& color,
                                  DrawMode)
{
    uint32_t* bits = src && color.IsWhite() ? GetPixels() : nullptr;
    const uint32_t* sbits = bits ? src->GetPixels() : nullptr;
    if (bits && sbits && d.mWidth > 0 && d.mHeight > 0 && src->mWidth > 0 && src->mHeight > 0) {
        double stepX = s.mWidth / d.mWidth;
        double stepY = s.mHeight / d.mHeight;
        int32_t maxX = src->mWidth - 1, maxY = src->mHeight - 1;
        // Every row steps through the same source columns.
        std::vector<int32_t> columns(size_t(d.mWidth));
        double sx = s.mX;
        for (int32_t i = 0; i < d.mWidth; ++i, sx += stepX)
            columns[size_t(i)] = std::clamp(TruncInt(sx), 0, maxX);
        double sy = s.mY;
        if (detail::GetVectorLevel() == 0) {
            for (int32_t j = 0; j < d.mHeight; ++j, sy += stepY) {
                int32_t row = std::clamp(TruncInt(sy), 0, maxY);
                const uint32_t* srow = sbits + size_t(row) * size_t(src->mWidth);
                uint32_t* drow = bits + size_t(d.mY + j) * size_t(mWidth) + size_t(d.mX);
                for (int32_t i = 0; i < d.mWidth; ++i)
                    drow[i] = detail::StretchBlendPixel(drow[i], srow[columns[size_t(i)]]);
            }
        } else {
            // The samples of a source row are gathered once and blended as a row (the stretch's
            // pixel rule is the plain blit's); an enlarged image reuses them for several rows.
            std::vector<uint32_t> samples(size_t(d.mWidth));
            int32_t gathered = -1;
            for (int32_t j = 0; j < d.mHeight; ++j, sy += stepY) {
                int32_t row = std::clamp(TruncInt(sy), 0, maxY);
                if (row != gathered) {
                    detail::GatherRow(samples.data(), sbits + size_t(row) * size_t(src->mWidth), columns.data(),
                                      d.mWidth);
                    gathered = row;
                }
                detail::BlitRowPlain(bits + size_t(d.mY + j) * size_t(mWidth) + size_t(d.mX), samples.data(),
                                     d.mWidth);
            }
        }
    }
    MarkPixelsChanged();
}

void MemoryImage::StretchBlitSmooth(MemoryImage* src, const Rect& d, const DRect& s, const Color&, DrawMode)
{
    uint32_t* bits = GetPixels();
    if (!bits) return;
    // The rows of this image's own pixels.
    struct OwnRows : StretchRowTarget
    {
        uint32_t* first;
        size_t stride;
        uint32_t* Row(int32_t j) override { return first + size_t(j) * stride; }
    } own;
    own.first = bits + size_t(d.mY) * size_t(mWidth) + size_t(d.mX);
    own.stride = size_t(mWidth);
    if (StretchSmoothOnto(src, d, s, own)) MarkPixelsChanged();
}

bool MemoryImage::StretchSmoothOnto(MemoryImage* src, const Rect& d, const DRect& s, StretchRowTarget& target)
{
    if (!src || d.mWidth <= 0 || d.mHeight <= 0) return false;
    int32_t srcW = src->mWidth, srcH = src->mHeight;
    int32_t sx0 = TruncInt(std::floor(s.mX));
    int32_t sy0 = TruncInt(std::floor(s.mY));
    int32_t sw = TruncInt(std::ceil(s.mX - sx0 + s.mWidth));
    int32_t sh = TruncInt(std::ceil(s.mY - sy0 + s.mHeight));
    if (sx0 < 0) {
        sw += sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        sh += sy0;
        sy0 = 0;
    }
    sw = std::min(sw, srcW - sx0);
    sh = std::min(sh, srcH - sy0);
    if (sw <= 0 || sh <= 0) return false;

    // Source pixels: the array, or the palette form read in place.
    const uint32_t* sbits = nullptr;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;
    if (src->mColorTable && src->mColorIndices) {
        palette = src->mColorTable;
        indices = src->mColorIndices;
    } else {
        sbits = src->GetPixels();
        if (!sbits) return false;
    }
    auto pixel = [&](int32_t x, int32_t y) -> uint32_t {
        size_t at = size_t(y) * size_t(srcW) + size_t(x);
        return sbits ? sbits[at] : palette[indices[at]];
    };

    // Enlarged both ways (as the comics pages are): the vector route without accumulators.
    if (detail::GetVectorLevel() >= 1 && d.mWidth > s.mWidth && d.mHeight > s.mHeight &&
        StretchSmoothEnlarged(target, d, s, sy0, sh, sbits, palette, indices, srcW, src->GetAlphaRowSpans()))
        return true;
    if (detail::GetVectorLevel() == 2 &&
        StretchSmoothRows(target, d, s, sx0, sy0, sw, sh, sbits, palette, indices, srcW))
        return true;

    const size_t stride = size_t(d.mWidth) + 4;
    // The accumulation buffers are kept per thread between calls (fresh pages cost more than the
    // stretch itself); they start zeroed every time, as new buffers would.
    thread_local std::vector<Acc> first, second;
    const size_t firstSize = stride * size_t(sh), secondSize = stride * (size_t(d.mHeight) + 4);
    first.assign(firstSize, Acc{{0, 0, 0, 0}});
    second.assign(secondSize, Acc{{0, 0, 0, 0}});

    // Horizontal pass. Each entry is four accumulators (blue, green, red, alpha).
    if (d.mWidth <= s.mWidth) {
        double scale = d.mWidth / s.mWidth;
        double offset = (sx0 - s.mX) * scale + 1.0;
        std::vector<int32_t> entry(static_cast<size_t>(sw));
        std::vector<uint32_t> wl(static_cast<size_t>(sw)), wr(static_cast<size_t>(sw));
        for (int32_t c = 0; c < sw; ++c) {
            double left = c * scale + offset;
            double right = left + scale;
            int32_t L = TruncInt(left), R = TruncInt(right);
            entry[size_t(c)] = (L < 0 || size_t(L) + 1 >= stride) ? -1 : L;
            if (L == R) {
                wl[size_t(c)] = uint32_t(TruncInt(257 * scale));
                wr[size_t(c)] = 0;
            } else {
                wl[size_t(c)] = uint32_t(TruncInt((R - left) * 257));
                wr[size_t(c)] = uint32_t(TruncInt((right - R) * 257));
            }
        }
        for (int32_t r = 0; r < sh; ++r) {
            Acc* row = &first[size_t(r) * stride];
            for (int32_t c = 0; c < sw; ++c) {
                int32_t L = entry[size_t(c)];
                if (L < 0) continue;
                uint32_t p = pixel(sx0 + c, sy0 + r);
                AddPixel(row[L], p, wl[size_t(c)]);
                if (wr[size_t(c)]) AddPixel(row[L + 1], p, wr[size_t(c)]);
            }
        }
    } else {
        double step = d.mWidth == 1 ? s.mWidth / d.mWidth : (s.mWidth - 1) / (d.mWidth - 1);
        std::vector<int32_t> p0(static_cast<size_t>(d.mWidth) + 1), p1(static_cast<size_t>(d.mWidth) + 1);
        std::vector<uint32_t> wa(static_cast<size_t>(d.mWidth) + 1), wb(static_cast<size_t>(d.mWidth) + 1);
        for (int32_t k = 1; k <= d.mWidth; ++k) {
            double pos = (k - 1) * step + s.mX;
            int32_t p = TruncInt(pos);
            wa[size_t(k)] = uint32_t(TruncInt((1 - (pos - p)) * 257));
            wb[size_t(k)] = 257 - wa[size_t(k)];
            p0[size_t(k)] = std::clamp(p, 0, srcW - 1);
            // The right-hand sample of the last column weighs 0; never read past the image for it.
            p1[size_t(k)] = std::clamp(p + 1, 0, srcW - 1);
        }
        for (int32_t r = 0; r < sh; ++r) {
            Acc* row = &first[size_t(r) * stride];
            for (int32_t k = 1; k <= d.mWidth; ++k) {
                AddPixel(row[k], pixel(p0[size_t(k)], sy0 + r), wa[size_t(k)]);
                AddPixel(row[k], pixel(p1[size_t(k)], sy0 + r), wb[size_t(k)]);
            }
        }
    }

    // Vertical pass.
    auto addRow = [&](size_t to, size_t from, uint32_t w) {
        detail::MulAddRow(second[to * stride].c, first[from * stride].c, stride * 4, w);
    };
    PlanVerticalTaps(d, s, sy0, sh, addRow);

    // Write.
    for (int32_t j = 0; j < d.mHeight; ++j) {
        uint32_t* drow = target.Row(j);
        const Acc* e = &second[size_t(j + 1) * stride + 1];
        for (int32_t i = 0; i < d.mWidth; ++i) {
            uint32_t B = e[i].c[0] >> 16, G = e[i].c[1] >> 16, R = e[i].c[2] >> 16, A = e[i].c[3] >> 16;
            if (A == 0) continue;
            uint32_t D = drow[i];
            uint32_t dA = D >> 24;
            uint32_t na = ((255 - dA) * A) / 255 + dA;
            uint32_t blue = ((((D & 0xFFu) * (256 - A)) >> 8) & 0xFFu) + ((B * A) >> 8);
            uint32_t green = ((((D & 0xFF00u) * (256 - A)) >> 8) & 0xFF00u) + (((G * A) >> 8) << 8);
            uint32_t red = ((((D & 0x00FF0000u) * (256 - A)) >> 8) & 0x00FF0000u) + (((R * A) >> 8) << 16);
            drow[i] = (na << 24) | red | green | blue;
        }
        target.Done(j);
    }
    if ((firstSize + secondSize) * sizeof(Acc) > (size_t(64) << 20)) {
        std::vector<Acc>().swap(first);
        std::vector<Acc>().swap(second);
    }
    return true;
}

} // namespace Kit
