// Scan conversion of two triangles row by row together: on each row the spans of both, as one run of
// columns where they meet, each with its own triangle's attributes exactly as ScanTriangle gives them.
#pragma once

#include "platform/raster/ScanTriangle.h"

#include <algorithm>
#include <cstdint>

namespace Kit::detail {

// A run of columns on one row: from `first` to `split` (exclusive) a span of one triangle, with the
// attributes qLeft at `first` stepping by dqLeft per column; from `split` to `end` a span of the other,
// with qRight at `split` stepping by dqRight. first <= split <= end; either part may be empty.
template <int N>
struct PairScanRow
{
    int32_t row = 0;
    int32_t first = 0;
    int32_t split = 0;
    int32_t end = 0;
    int32_t qLeft[N] = {};
    int32_t dqLeft[N] = {};
    int32_t qRight[N] = {};
    int32_t dqRight[N] = {};
};

// Walks the triangles (a[0], a[1], a[2]) and (b[0], b[1], b[2]) from the top row of either to the
// bottom row of either and calls run(r) for each run: one per row where the two spans meet end to
// start, else one per non-empty span (the first triangle's first). Every pixel and attribute is the
// one ScanTriangle gives for its triangle; only the order of the rows differs.
template <int N, class RunFn>
void ScanTrianglePair(const plat::raster::ScanVertex* a, const plat::raster::ScanVertex* b, RunFn&& run)
{
    plat::raster::TriangleRows<N> first, second;
    const bool haveFirst = first.Begin(&a[0], &a[1], &a[2]);
    const bool haveSecond = second.Begin(&b[0], &b[1], &b[2]);
    if (!haveFirst && !haveSecond) return;
    const int32_t top = !haveFirst ? second.Row() : !haveSecond ? first.Row() : std::min(first.Row(), second.Row());
    const int32_t bottom =
        !haveFirst ? second.EndRow() : !haveSecond ? first.EndRow() : std::max(first.EndRow(), second.EndRow());
    PairScanRow<N> out;
    int32_t q1[N], q2[N];
    auto single = [&](int32_t column, int32_t count, const int32_t* q, const int32_t* dq) {
        out.first = column;
        out.split = out.end = column + count;
        for (int k = 0; k < N; ++k) {
            out.qLeft[k] = q[k];
            out.dqLeft[k] = dq[k];
        }
        run(static_cast<const PairScanRow<N>&>(out));
    };
    for (int32_t r = top; r < bottom; ++r) {
        out.row = r;
        int32_t f1 = 0, c1 = 0, f2 = 0, c2 = 0;
        if (haveFirst && first.Row() == r && r < first.EndRow()) c1 = first.Next(f1, q1);
        if (haveSecond && second.Row() == r && r < second.EndRow()) c2 = second.Next(f2, q2);
        if (c1 > 0 && c2 > 0 && (f1 + c1 == f2 || f2 + c2 == f1)) {
            const bool firstOnLeft = f1 + c1 == f2;
            const int32_t* qL = firstOnLeft ? q1 : q2;
            const int32_t* qR = firstOnLeft ? q2 : q1;
            const int32_t* dL = firstOnLeft ? first.Steps() : second.Steps();
            const int32_t* dR = firstOnLeft ? second.Steps() : first.Steps();
            out.first = firstOnLeft ? f1 : f2;
            out.split = firstOnLeft ? f2 : f1;
            out.end = firstOnLeft ? f2 + c2 : f1 + c1;
            for (int k = 0; k < N; ++k) {
                out.qLeft[k] = qL[k];
                out.dqLeft[k] = dL[k];
                out.qRight[k] = qR[k];
                out.dqRight[k] = dR[k];
            }
            run(static_cast<const PairScanRow<N>&>(out));
            continue;
        }
        if (c1 > 0) single(f1, c1, q1, first.Steps());
        if (c2 > 0) single(f2, c2, q2, second.Steps());
    }
}

} // namespace Kit::detail
