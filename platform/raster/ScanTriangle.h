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

// Walks the triangle row by row and calls span(row, column, count, q, dq) for every row whose span
// holds at least one pixel: q are the N attributes at the first pixel, dq their per-pixel steps.
//
// Coverage: rows r with ceil(top y) <= r < ceil(bottom y); on row r the columns from ceil(left edge)
// to ceil(right edge), exclusive, the edges taken at y = r. Attributes are measured from the long edge.
// Should an edge's slope not fit in 16.16 (a sliver under one pixel tall that is very wide), its spans
// are kept inside the triangle's bounding box.
template <int N, class SpanFn>
void ScanTriangle(const ScanVertex* a, const ScanVertex* b, const ScanVertex* c, SpanFn&& span)
{
    const ScanVertex* top = a;
    const ScanVertex* mid = b;
    const ScanVertex* bot = c;
    if (top->y > mid->y) std::swap(top, mid);
    if (mid->y > bot->y) std::swap(mid, bot);
    if (top->y > mid->y) std::swap(top, mid);

    const int32_t topRow = Ceil16(top->y);
    const int32_t midRow = Ceil16(mid->y);
    const int32_t bottomRow = Ceil16(bot->y);
    if (topRow == bottomRow) return;

    bool wrapped = false;
    const int64_t longRecip = Reciprocal48(Sub32(bot->y, top->y));
    const int32_t dxLong = MulShift(Sub32(bot->x, top->x), longRecip, 32, &wrapped);
    int32_t dqLong[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) dqLong[k] = MulShift(Sub32(bot->q[k], top->q[k]), longRecip, 32);

    const int32_t midDy = Sub32(mid->y, top->y);
    const int32_t xAtMid = Add32(top->x, MulShift(midDy, dxLong, 16, &wrapped));
    if (xAtMid == mid->x) return;
    const bool longOnLeft = xAtMid < mid->x;

    const int64_t rowRecip = Reciprocal48(Sub32(mid->x, xAtMid));
    int32_t dqdx[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) {
        const int64_t onLong = static_cast<int64_t>(top->q[k]) + ((static_cast<int64_t>(midDy) * dqLong[k]) >> 16);
        const int64_t diff = static_cast<int64_t>(mid->q[k]) - onLong;
        dqdx[k] = MulShift(diff, rowRecip, 32);
    }

    const int32_t preStep = Sub32(static_cast<int32_t>(static_cast<uint32_t>(topRow) << 16), top->y);
    int32_t xLong = Add32(top->x, MulShift(dxLong, preStep, 16));
    int32_t qLong[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k) qLong[k] = Add32(top->q[k], MulShift(dqLong[k], preStep, 16));

    const bool upper = midRow > topRow;
    const bool lower = bottomRow > midRow;
    int32_t dxUpper = 0, xUpper = 0, dxLower = 0, xLower = 0;
    if (upper) {
        dxUpper = MulShift(Sub32(mid->x, top->x), Reciprocal48(midDy), 32, &wrapped);
        xUpper = Add32(top->x, MulShift(dxUpper, preStep, 16));
    }
    if (lower) {
        dxLower = MulShift(Sub32(bot->x, mid->x), Reciprocal48(Sub32(bot->y, mid->y)), 32, &wrapped);
        const int32_t midPreStep = Sub32(static_cast<int32_t>(static_cast<uint32_t>(midRow) << 16), mid->y);
        xLower = Add32(mid->x, MulShift(dxLower, midPreStep, 16));
    }

    // Only used when a slope wrapped: the columns of the triangle's bounding box.
    const int32_t minColumn = Ceil16(std::min({a->x, b->x, c->x}));
    const int32_t endColumn = Ceil16(std::max({a->x, b->x, c->x}));

    int32_t q[N > 0 ? N : 1];
    auto row = [&](int32_t r, int32_t xShort) {
        const int32_t left = longOnLeft ? xLong : xShort;
        const int32_t right = longOnLeft ? xShort : xLong;
        int32_t first = Ceil16(left);
        int32_t end = Ceil16(right);
        if (wrapped) {
            first = std::max(first, minColumn);
            end = std::min(end, endColumn);
        }
        const int32_t count = end - first;
        if (count > 0) {
            const int64_t dist = (static_cast<int64_t>(first) << 16) - xLong;
            for (int k = 0; k < N; ++k) q[k] = Add32(qLong[k], MulShift(dqdx[k], dist, 16));
            span(r, first, count, static_cast<const int32_t*>(q), static_cast<const int32_t*>(dqdx));
        }
        xLong = Add32(xLong, dxLong);
        for (int k = 0; k < N; ++k) qLong[k] = Add32(qLong[k], dqLong[k]);
    };

    if (upper) {
        for (int32_t r = topRow; r < midRow; ++r) {
            row(r, xUpper);
            xUpper = Add32(xUpper, dxUpper);
        }
    }
    if (!lower) return;
    for (int32_t r = midRow; r < bottomRow; ++r) {
        row(r, xLower);
        xLower = Add32(xLower, dxLower);
    }
}

} // namespace plat::raster
