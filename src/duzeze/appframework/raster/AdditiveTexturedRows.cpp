// Runs of additive, nearest-sampled textured triangles: scalar and AVX2 forms.
#include "duzeze/appframework/raster/AdditiveTexturedRows.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIT_QUAD_AVX2 1
// Compiles one function for AVX2 while the rest of the file keeps the build's own target. Every
// helper that uses the intrinsics carries it too, and the caller must know that the processor has
// AVX2 before entering any of them.
#define KIT_AVX2 __attribute__((target("avx2")))
#endif

namespace Kit {

namespace detail {
namespace {

constexpr uint64_t kDivisor = 255ull * 255ull * 255ull;

inline uint32_t AddSaturated(uint32_t d, uint32_t s)
{
    const uint32_t v = d + s;
    return v > 255u ? 255u : v;
}

inline uint32_t* RowPixels(const AdditiveTexturedSetup& setup, int32_t row)
{
    // The row is widened to 64 bits first; multiplied as 32-bit values, a large row times the
    // pitch would wrap.
    return reinterpret_cast<uint32_t*>(setup.pixels + static_cast<int64_t>(row) * setup.pitch);
}

} // namespace
} // namespace detail

// Draws each row's two spans one after the other, a pixel at a time. The AVX2 form visits a column
// once and prefers triangle 0 there, so the two agree only while a row's spans share no column;
// here a shared column would be added to twice.
void AddTexturedRunsScalar(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count)
{
    const TriangleTextureInfo& tex = *setup.texture;
    const uint32_t width = static_cast<uint32_t>(tex.width);
    const uint32_t texels = static_cast<uint32_t>(tex.pixelCount);
    for (int32_t i = 0; i < count; ++i) {
        const detail::PairScanRow<2>& r = runs[i];
        uint32_t* const line = detail::RowPixels(setup, r.row);
        for (int t = 0; t < 2; ++t) {
            // Unsigned, so that stepping past 32 bits wraps instead of being undefined.
            uint32_t u = static_cast<uint32_t>(r.q[t][0]), v = static_cast<uint32_t>(r.q[t][1]);
            const uint32_t du = static_cast<uint32_t>(setup.steps.dq[t][0]);
            const uint32_t dv = static_cast<uint32_t>(setup.steps.dq[t][1]);
            // The attributes step in the loop header, so the skip of faint texels below still
            // advances u and v.
            for (int32_t x = r.first[t]; x < r.end[t]; ++x, u += du, v += dv) {
                // Only the finished index is checked, not u against the width: in a texture 4
                // wide, u = 4.0 and v = 1.0 give index 8, the first texel of row 2. A negative
                // coordinate turns into a large whole part, up to 65535.
                const uint32_t index = (v >> 16) * width + (u >> 16);
                // A read past the texels counts as 0. With texture alpha the pixel is then
                // skipped; without it nothing is added, but the pixel is still written and can get
                // its opaque top byte.
                const uint32_t sample = index < texels ? tex.pixels[index] : 0u;
                uint64_t alpha = 255;
                if (setup.textureAlpha) {
                    alpha = sample >> 24;
                    if (alpha <= 8) continue;
                }
                // The 64-bit alpha widens the products. Channel 200, alpha 128 and factor 65025
                // give 1664640000 / 16581375 = 100, truncated.
                const uint32_t add[3] = {
                    static_cast<uint32_t>((((sample >> 16) & 0xFFu) * alpha * setup.factorRed) / detail::kDivisor),
                    static_cast<uint32_t>((((sample >> 8) & 0xFFu) * alpha * setup.factorGreen) / detail::kDivisor),
                    static_cast<uint32_t>(((sample & 0xFFu) * alpha * setup.factorBlue) / detail::kDivisor)};
                uint32_t* const p = line + x;
                const uint32_t d = *p;
                const uint32_t top = setup.opaqueTop ? 0xFF000000u : (d & 0xFF000000u);
                *p = top | (detail::AddSaturated((d >> 16) & 0xFFu, add[0]) << 16) |
                     (detail::AddSaturated((d >> 8) & 0xFFu, add[1]) << 8) | detail::AddSaturated(d & 0xFFu, add[2]);
            }
        }
    }
}

#if KIT_QUAD_AVX2

namespace detail {
namespace {

// floor(x / 255^3) for every x up to 255^4: (x * kMagic) >> 52 (kMagic = ceil(2^52 / 255^3), whose
// excess times 255^4 stays below 2^52).
constexpr int64_t kMagic = 271605921;

// The 32 x 32 multiply reads only the low half of each 64-bit lane, so even and odd lanes are
// divided apart. The odd quotient is needed in the upper half: shifting by 20 is shifting down by
// 52 and back up by 32, and the blend drops the fraction bits left below it.
KIT_AVX2 inline __m256i DivideBy255Cubed(__m256i x)
{
    const __m256i magic = _mm256_set1_epi64x(kMagic);
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 52);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 20);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// channel x alpha x factor / 255^3 for one channel (0-255 in each 32-bit lane).
KIT_AVX2 inline __m256i Channel(__m256i channel, __m256i alpha, __m256i factor)
{
    // Channel x alpha is at most 65025 and fits the low 16 bits, so the 16-bit multiply gives all
    // of it. Times a factor of at most 65025 it stays below 2^32, to be read as unsigned from
    // there on.
    return DivideBy255Cubed(_mm256_mullo_epi32(_mm256_mullo_epi16(channel, alpha), factor));
}

// Lanes x to x + 7 inside [first, end).
KIT_AVX2 inline __m256i Inside(__m256i columns, int32_t first, int32_t end)
{
    // With columns 8 to 15, first 10 and end 13, lanes 2, 3 and 4 are set. An empty span sets
    // none.
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(first), columns),
                               _mm256_cmpgt_epi32(_mm256_set1_epi32(end), columns));
}

// The attribute of a span at column x (stepping per column wraps like the product of the columns
// and the step), plus the lanes' own steps.
KIT_AVX2 inline __m256i At(int32_t q, int32_t dq, int32_t first, int32_t x, __m256i laneSteps)
{
    // x can lie before first, because blocks start at the leftmost of both spans. With first 10
    // and x 8 the base is q - 2 x dq, and lane 2 arrives at q again; the lanes before it are
    // masked out by the caller.
    const uint32_t base =
        static_cast<uint32_t>(q) + static_cast<uint32_t>(x - first) * static_cast<uint32_t>(dq);
    return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(base)), laneSteps);
}

// What texels add: the channels in the low three bytes, and 0xFF in the top byte where the pixel is
// written (not for texels of alpha 8 or less when the texture's alpha counts).
struct TexelAdder
{
    // Without texture alpha the shift count of 64 clears every lane, and the maximum with 255 then
    // makes each alpha 255. With it, the shift by 24 isolates the alpha and the maximum with 0
    // changes nothing. Entry needs no branch this way.
    KIT_AVX2 explicit TexelAdder(const AdditiveTexturedSetup& setup)
        : factorRed(_mm256_set1_epi32(static_cast<int>(setup.factorRed))),
          factorGreen(_mm256_set1_epi32(static_cast<int>(setup.factorGreen))),
          factorBlue(_mm256_set1_epi32(static_cast<int>(setup.factorBlue))),
          alphaShift(_mm_set1_epi64x(setup.textureAlpha ? 24 : 64)),
          alphaLeast(_mm256_set1_epi32(setup.textureAlpha ? 0 : 255))
    {
    }
    KIT_AVX2 __m256i Entry(__m256i sample) const
    {
        const __m256i byteMask = _mm256_set1_epi32(0xFF);
        // The texel's alpha where it counts, else 255.
        const __m256i alpha = _mm256_max_epu32(_mm256_srl_epi32(sample, alphaShift), alphaLeast);
        const __m256i write = _mm256_cmpgt_epi32(alpha, _mm256_set1_epi32(8));
        const __m256i red = Channel(_mm256_and_si256(_mm256_srli_epi32(sample, 16), byteMask), alpha, factorRed);
        const __m256i green = Channel(_mm256_and_si256(_mm256_srli_epi32(sample, 8), byteMask), alpha, factorGreen);
        const __m256i blue = Channel(_mm256_and_si256(sample, byteMask), alpha, factorBlue);
        const __m256i add =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)), blue);
        // The top byte tells a written texel that adds no colour (0xFF000000) from a skipped one
        // (0).
        return _mm256_or_si256(_mm256_and_si256(add, write),
                               _mm256_and_si256(write, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
    }
    __m256i factorRed, factorGreen, factorBlue;
    __m128i alphaShift;
    __m256i alphaLeast;
};

} // namespace
} // namespace detail

// Covers both spans of a row in one pass of 8-column blocks. Lane masks choose the triangle, guard
// the texel reads and limit the stores, so pixels outside the spans are not touched.
KIT_AVX2 void AddTexturedRunsAvx2(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count)
{
    const TriangleTextureInfo& tex = *setup.texture;
    const detail::TexelAdder adder(setup);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // What each texel adds, worked out once for all of them where that is less work than per pixel:
    // fewer texels than 8 for each block of 8 columns to draw.
    // The rows' pixels are asked for at once, so that their reads from memory overlap.
    int32_t blocks = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t lo = std::min(runs[i].first[0], runs[i].first[1]), hi = std::max(runs[i].end[0], runs[i].end[1]);
        const uint32_t* const line = detail::RowPixels(setup, runs[i].row);
        _mm_prefetch(reinterpret_cast<const char*>(line + lo), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(line + hi - 1), _MM_HINT_T0);
        // Rounded up as the drawing loop does: 10 columns make 2 blocks.
        blocks += (hi - lo + 7) >> 3;
    }
    constexpr int32_t kTable = 256;
    alignas(32) int32_t table[kTable];
    const bool tabled = tex.pixelCount <= kTable && tex.pixelCount <= blocks * 8;
    if (tabled) {
        for (int32_t t = 0; t < tex.pixelCount; t += 8) {
            // Keeps the last group from reading past the texture: with 10 texels and t = 8, only
            // lanes 0 and 1 load. The store still fills 8 entries, which fits because the table's
            // size is a multiple of 8.
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(tex.pixelCount - t), lane);
            const __m256i texels = _mm256_maskload_epi32(reinterpret_cast<const int*>(tex.pixels) + t, mask);
            _mm256_store_si256(reinterpret_cast<__m256i*>(table + t), adder.Entry(texels));
        }
    }
    const int* const source = tabled ? table : reinterpret_cast<const int*>(tex.pixels);
    const __m256i outside = adder.Entry(_mm256_setzero_si256()); // what a read past the texels gives
    const auto& dq = setup.steps.dq;
    const __m256i laneU0 = _mm256_mullo_epi32(lane, _mm256_set1_epi32(dq[0][0]));
    const __m256i laneV0 = _mm256_mullo_epi32(lane, _mm256_set1_epi32(dq[0][1]));
    const __m256i laneU1 = _mm256_mullo_epi32(lane, _mm256_set1_epi32(dq[1][0]));
    const __m256i laneV1 = _mm256_mullo_epi32(lane, _mm256_set1_epi32(dq[1][1]));
    const __m256i width = _mm256_set1_epi32(tex.width);
    // Relies on at least one texel: with none, this would be the largest unsigned value and every
    // index would pass the test below.
    const __m256i lastTexel = _mm256_set1_epi32(tex.pixelCount - 1);
    const __m256i channels = _mm256_set1_epi32(0xFFFFFF);
    const __m256i top = _mm256_set1_epi32(setup.opaqueTop ? static_cast<int>(0xFF000000u) : 0);
    const __m256i zero = _mm256_setzero_si256();
    for (int32_t i = 0; i < count; ++i) {
        const detail::PairScanRow<2>& r = runs[i];
        uint32_t* const line = detail::RowPixels(setup, r.row);
        const int32_t lo = std::min(r.first[0], r.first[1]), hi = std::max(r.end[0], r.end[1]);
        for (int32_t x = lo; x < hi; x += 8) {
            const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(x), lane);
            const __m256i in0 = detail::Inside(columns, r.first[0], r.end[0]);
            const __m256i valid = _mm256_or_si256(in0, detail::Inside(columns, r.first[1], r.end[1]));
            // Lanes in triangle 0's span take its coordinates, all others triangle 1's; those in
            // neither span are dropped by valid.
            const __m256i u = _mm256_blendv_epi8(detail::At(r.q[1][0], dq[1][0], r.first[1], x, laneU1),
                                                 detail::At(r.q[0][0], dq[0][0], r.first[0], x, laneU0), in0);
            const __m256i v = _mm256_blendv_epi8(detail::At(r.q[1][1], dq[1][1], r.first[1], x, laneV1),
                                                 detail::At(r.q[0][1], dq[0][1], r.first[0], x, laneV0), in0);
            const __m256i index =
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width), _mm256_srli_epi32(u, 16));
            // AVX2 compares only signed integers, so index <= lastTexel is tested unsigned as
            // min(index, lastTexel) == index.
            const __m256i read = _mm256_and_si256(valid, _mm256_cmpeq_epi32(_mm256_min_epu32(index, lastTexel), index));
            // Lanes not read keep the gather's first operand. The table path therefore needs the
            // finished entry for a zero texel there, while the other path takes a plain zero and
            // converts it along with the rest.
            const __m256i entry =
                tabled ? _mm256_mask_i32gather_epi32(outside, source, index, read, 4)
                       : adder.Entry(_mm256_mask_i32gather_epi32(zero, source, index, read, 4));
            int* const at = reinterpret_cast<int*>(line + x);
            const __m256i d = _mm256_maskload_epi32(at, valid);
            // The entry's top byte is cleared before the saturating add, so the pixel's own top
            // byte survives; it becomes 0xFF only where the texel is written and the top is
            // opaque. Skipped texels add 0 and store the pixel back unchanged.
            const __m256i sum =
                _mm256_or_si256(_mm256_adds_epu8(d, _mm256_and_si256(entry, channels)), _mm256_and_si256(entry, top));
            _mm256_maskstore_epi32(at, valid, sum);
        }
    }
}

#else

// On other processors the same name runs the scalar form, so callers link everywhere.
void AddTexturedRunsAvx2(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count)
{
    AddTexturedRunsScalar(setup, runs, count);
}

#endif

} // namespace Kit
