// Scan conversion of two triangles row by row together: on each row the spans of both, with each
// triangle's attributes exactly as ScanTriangle gives them.
#pragma once

#include "platform/raster/ScanTriangle.h"

#include <algorithm>
#include <cstdint>

namespace Kit::detail {

// One row of the pair: the first triangle's span from first[0] to end[0] (exclusive), with the
// attributes q[0] at first[0], and the second's from first[1] to end[1] with q[1]. The spans never
// share a pixel; an empty span has first == end at the other span's first column. (No member
// initialisers: callers keep arrays of these.)
template <int N>
struct PairScanRow
{
    int32_t row;
    int32_t first[2];
    int32_t end[2];
    int32_t q[2][N];
};

// The per-column steps of the attributes: dq[0] of the first triangle, dq[1] of the second.
template <int N>
struct PairScanSteps
{
    int32_t dq[2][N];
};

// Walks the triangles (a[0], a[1], a[2]) and (b[0], b[1], b[2]) from the top row of either to the
// bottom row of either. Calls steps(s) once when either covers a row, then run(r) for every row where
// either has a span: once with both spans, or, where the spans would share a pixel (which the two
// triangles then both write), once with each. Every pixel and attribute is the one ScanTriangle gives
// for its triangle; only the order of the rows differs.
template <int N, class StepsFn, class RunFn>
void ScanTrianglePair(const plat::raster::ScanVertex* a, const plat::raster::ScanVertex* b, StepsFn&& steps,
                      RunFn&& run)
{
    plat::raster::TriangleRows<N> tri[2];
    const bool have[2] = {tri[0].Begin(&a[0], &a[1], &a[2]), tri[1].Begin(&b[0], &b[1], &b[2])};
    if (!have[0] && !have[1]) return;
    PairScanSteps<N> s{};
    for (int t = 0; t < 2; ++t)
        if (have[t])
            for (int k = 0; k < N; ++k) s.dq[t][k] = tri[t].Steps()[k];
    steps(static_cast<const PairScanSteps<N>&>(s));
    const int32_t top = !have[0] ? tri[1].Row() : !have[1] ? tri[0].Row() : std::min(tri[0].Row(), tri[1].Row());
    const int32_t bottom =
        !have[0] ? tri[1].EndRow() : !have[1] ? tri[0].EndRow() : std::max(tri[0].EndRow(), tri[1].EndRow());
    PairScanRow<N> out{};
    for (int32_t r = top; r < bottom; ++r) {
        out.row = r;
        int32_t count[2] = {0, 0};
        for (int t = 0; t < 2; ++t)
            if (have[t] && tri[t].Row() == r && r < tri[t].EndRow()) count[t] = tri[t].Next(out.first[t], out.q[t]);
        const bool some0 = count[0] > 0, some1 = count[1] > 0;
        if (!some0 && !some1) continue;
        const int32_t end0 = out.first[0] + count[0], end1 = out.first[1] + count[1];
        if (some0 && some1 && out.first[0] < end1 && out.first[1] < end0) {
            // A shared pixel: each span alone, the first triangle's first.
            const int32_t first1 = out.first[1];
            out.end[0] = end0;
            out.first[1] = out.end[1] = out.first[0];
            run(static_cast<const PairScanRow<N>&>(out));
            out.first[0] = out.end[0] = out.first[1] = first1;
            out.end[1] = end1;
            run(static_cast<const PairScanRow<N>&>(out));
            continue;
        }
        if (!some0) out.first[0] = out.first[1];
        if (!some1) out.first[1] = out.first[0];
        out.end[0] = some0 ? end0 : out.first[0];
        out.end[1] = some1 ? end1 : out.first[1];
        run(static_cast<const PairScanRow<N>&>(out));
    }
}

} // namespace Kit::detail
