// Scan conversion of one triangle in 16.16 fixed point: the rows and columns of the pixel centres it
// covers (top-left rule) and its attributes stepped across every span. The software rasteriser and the
// software 3-D device both walk triangles with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

namespace plat::raster {

// Wrapping 32-bit arithmetic on signed values (the fixed-point steps wrap by design).
constexpr int32_t Wrap32(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
constexpr int32_t Add32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The smallest whole number not below the 16.16 value a.
constexpr int32_t Ceil16(int32_t a)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) + 0xFFFF) >> 16);
}

// 2^48 / d, truncated toward zero (d is never 0 where this is used).
constexpr int64_t Reciprocal48(int32_t d)
{
    return (int64_t{1} << 48) / d;
}

// (a x b) >> n: the product's low 64 bits, shifted arithmetically, low 32 bits kept. Sets wrapped when
// the exact result does not fit in 32 bits.
inline int32_t MulShift(int64_t a, int64_t b, int n, bool* wrapped = nullptr)
{
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product)) {
        product = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
        if (wrapped) *wrapped = true;
    }
    const int64_t shifted = product >> n;
    if (wrapped && shifted != static_cast<int32_t>(shifted)) *wrapped = true;
    return Wrap32(shifted);
}

// A triangle corner inside the frame: position and up to six interpolated 16.16 attributes.
struct ScanVertex
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t q[6] = {};
};

// The rows of one triangle, one at a time: Begin sets the triangle up, then Next gives the span of each
// row from FirstRow() to EndRow() - 1 in turn. ScanTriangle walks a triangle with it; a caller may walk
// several triangles row by row together and get the same spans.
//
// Coverage: rows r with ceil(top y) <= r < ceil(bottom y); on row r the columns from ceil(left edge)
// to ceil(right edge), exclusive, the edges taken at y = r. Attributes are measured from the long edge.
// Should an edge's slope not fit in 16.16 (a sliver under one pixel tall that is very wide), its spans
// are kept inside the triangle's bounding box.
template <int N>
class TriangleRows
{
public:
    static constexpr int kAttributes = N > 0 ? N : 1;

    // False when the triangle covers no row (then Next must not be called).
    bool Begin(const ScanVertex* a, const ScanVertex* b, const ScanVertex* c)
    {
        const ScanVertex* top = a;
        const ScanVertex* mid = b;
        const ScanVertex* bot = c;
        if (top->y > mid->y) std::swap(top, mid);
        if (mid->y > bot->y) std::swap(mid, bot);
        if (top->y > mid->y) std::swap(top, mid);

        mRow = Ceil16(top->y);
        mMidRow = Ceil16(mid->y);
        mEndRow = Ceil16(bot->y);
        if (mRow == mEndRow) return false;

        mWrapped = false;
        const int64_t longRecip = Reciprocal48(Sub32(bot->y, top->y));
        mDxLong = MulShift(Sub32(bot->x, top->x), longRecip, 32, &mWrapped);
        for (int k = 0; k < N; ++k) mDqLong[k] = MulShift(Sub32(bot->q[k], top->q[k]), longRecip, 32);

        const int32_t midDy = Sub32(mid->y, top->y);
        const int32_t xAtMid = Add32(top->x, MulShift(midDy, mDxLong, 16, &mWrapped));
        if (xAtMid == mid->x) return false;
        mLongOnLeft = xAtMid < mid->x;

        const int64_t rowRecip = Reciprocal48(Sub32(mid->x, xAtMid));
        for (int k = 0; k < N; ++k) {
            const int64_t onLong =
                static_cast<int64_t>(top->q[k]) + ((static_cast<int64_t>(midDy) * mDqLong[k]) >> 16);
            const int64_t diff = static_cast<int64_t>(mid->q[k]) - onLong;
            mDqdx[k] = MulShift(diff, rowRecip, 32);
        }

        const int32_t preStep = Sub32(static_cast<int32_t>(static_cast<uint32_t>(mRow) << 16), top->y);
        mXLong = Add32(top->x, MulShift(mDxLong, preStep, 16));
        for (int k = 0; k < N; ++k) mQLong[k] = Add32(top->q[k], MulShift(mDqLong[k], preStep, 16));

        mDxUpper = mXUpper = mDxLower = mXLower = 0;
        if (mMidRow > mRow) {
            mDxUpper = MulShift(Sub32(mid->x, top->x), Reciprocal48(midDy), 32, &mWrapped);
            mXUpper = Add32(top->x, MulShift(mDxUpper, preStep, 16));
        }
        if (mEndRow > mMidRow) {
            mDxLower = MulShift(Sub32(bot->x, mid->x), Reciprocal48(Sub32(bot->y, mid->y)), 32, &mWrapped);
            const int32_t midPreStep = Sub32(static_cast<int32_t>(static_cast<uint32_t>(mMidRow) << 16), mid->y);
            mXLower = Add32(mid->x, MulShift(mDxLower, midPreStep, 16));
        }

        // Only used when a slope wrapped: the columns of the triangle's bounding box.
        mMinColumn = Ceil16(std::min({a->x, b->x, c->x}));
        mEndColumn = Ceil16(std::max({a->x, b->x, c->x}));
        return true;
    }

    // The row Next gives next, and the row after the last.
    int32_t Row() const { return mRow; }
    int32_t EndRow() const { return mEndRow; }
    // Whether a slope wrapped (spans then kept inside the bounding box).
    bool Wrapped() const { return mWrapped; }
    // The attributes' per-column steps.
    const int32_t* Steps() const { return mDqdx; }

    // The span of the current row, then moves to the next row: its first column and its column count
    // (0 or less for an empty row, when q is left as it was), q the attributes at the first column.
    int32_t Next(int32_t& first, int32_t* q)
    {
        const int32_t xShort = mRow < mMidRow ? mXUpper : mXLower;
        const int32_t left = mLongOnLeft ? mXLong : xShort;
        const int32_t right = mLongOnLeft ? xShort : mXLong;
        first = Ceil16(left);
        int32_t end = Ceil16(right);
        if (mWrapped) {
            first = std::max(first, mMinColumn);
            end = std::min(end, mEndColumn);
        }
        const int32_t count = end - first;
        if (count > 0) {
            const int64_t dist = (static_cast<int64_t>(first) << 16) - mXLong;
            for (int k = 0; k < N; ++k) q[k] = Add32(mQLong[k], MulShift(mDqdx[k], dist, 16));
        }
        mXLong = Add32(mXLong, mDxLong);
        for (int k = 0; k < N; ++k) mQLong[k] = Add32(mQLong[k], mDqLong[k]);
        if (mRow < mMidRow)
            mXUpper = Add32(mXUpper, mDxUpper);
        else
            mXLower = Add32(mXLower, mDxLower);
        ++mRow;
        return count;
    }

private:
    int32_t mRow = 0, mMidRow = 0, mEndRow = 0;
    bool mWrapped = false;
    bool mLongOnLeft = false;
    int32_t mDxLong = 0, mXLong = 0;
    int32_t mDxUpper = 0, mXUpper = 0, mDxLower = 0, mXLower = 0;
    int32_t mMinColumn = 0, mEndColumn = 0;
    int32_t mDqLong[kAttributes] = {};
    int32_t mQLong[kAttributes] = {};
    int32_t mDqdx[kAttributes] = {};
};

// Walks the triangle row by row (see TriangleRows) and calls span(row, column, count, q, dq) for every
// row whose span holds at least one pixel: q are the N attributes at the first pixel, dq their
// per-pixel steps.
template <int N, class SpanFn>
void ScanTriangle(const ScanVertex* a, const ScanVertex* b, const ScanVertex* c, SpanFn&& span)
{
    TriangleRows<N> rows;
    if (!rows.Begin(a, b, c)) return;
    int32_t q[TriangleRows<N>::kAttributes] = {};
    while (rows.Row() < rows.EndRow()) {
        const int32_t r = rows.Row();
        int32_t first = 0;
        const int32_t count = rows.Next(first, q);
        if (count > 0) span(r, first, count, static_cast<const int32_t*>(q), rows.Steps());
    }
}

} // namespace plat::raster
