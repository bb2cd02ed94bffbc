// Runs of additive, nearest-sampled textured triangles: scalar and AVX2 forms.
#include "duzeze/appframework/raster/AdditiveTexturedRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIT_QUAD_AVX2 1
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
    return reinterpret_cast<uint32_t*>(setup.pixels + static_cast<int64_t>(row) * setup.pitch);
}

} // namespace
} // namespace detail

void AddTexturedRunsScalar(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count)
{
    const TriangleTextureInfo& tex = *setup.texture;
    const uint32_t width = static_cast<uint32_t>(tex.width);
    const uint32_t texels = static_cast<uint32_t>(tex.pixelCount);
    for (int32_t i = 0; i < count; ++i) {
        const detail::PairScanRow<2>& r = runs[i];
        uint32_t* const line = detail::RowPixels(setup, r.row);
        uint32_t u = static_cast<uint32_t>(r.qLeft[0]), v = static_cast<uint32_t>(r.qLeft[1]);
        uint32_t du = static_cast<uint32_t>(r.dqLeft[0]), dv = static_cast<uint32_t>(r.dqLeft[1]);
        for (int32_t x = r.first; x < r.end; ++x, u += du, v += dv) {
            if (x == r.split) {
                u = static_cast<uint32_t>(r.qRight[0]);
                v = static_cast<uint32_t>(r.qRight[1]);
                du = static_cast<uint32_t>(r.dqRight[0]);
                dv = static_cast<uint32_t>(r.dqRight[1]);
            }
            const uint32_t index = (v >> 16) * width + (u >> 16);
            const uint32_t sample = index < texels ? tex.pixels[index] : 0u;
            uint64_t alpha = 255;
            if (setup.textureAlpha) {
                alpha = sample >> 24;
                if (alpha <= 8) continue;
            }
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

#if KIT_QUAD_AVX2

namespace detail {
namespace {

// floor(x / 255^3) for every x up to 255^4: (x * kMagic) >> 52 (kMagic = ceil(2^52 / 255^3), whose
// excess times 255^4 stays below 2^52).
constexpr int64_t kMagic = 271605921;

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
    return DivideBy255Cubed(_mm256_mullo_epi32(_mm256_mullo_epi16(channel, alpha), factor));
}

} // namespace
} // namespace detail

KIT_AVX2 void AddTexturedRunsAvx2(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count)
{
    const TriangleTextureInfo& tex = *setup.texture;
    const int* const texels = reinterpret_cast<const int*>(tex.pixels);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i width = _mm256_set1_epi32(tex.width);
    const __m256i lastTexel = _mm256_set1_epi32(tex.pixelCount - 1);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i factorRed = _mm256_set1_epi32(static_cast<int>(setup.factorRed));
    const __m256i factorGreen = _mm256_set1_epi32(static_cast<int>(setup.factorGreen));
    const __m256i factorBlue = _mm256_set1_epi32(static_cast<int>(setup.factorBlue));
    const __m256i top = _mm256_set1_epi32(setup.opaqueTop ? static_cast<int>(0xFF000000u) : 0);
    const __m256i zero = _mm256_setzero_si256();
    for (int32_t i = 0; i < count; ++i) {
        const detail::PairScanRow<2>& r = runs[i];
        uint32_t* const line = detail::RowPixels(setup, r.row);
        const __m256i split = _mm256_set1_epi32(r.split);
        const __m256i first = _mm256_set1_epi32(r.first);
        const __m256i end = _mm256_set1_epi32(r.end);
        const __m256i duLeft = _mm256_set1_epi32(r.dqLeft[0]), dvLeft = _mm256_set1_epi32(r.dqLeft[1]);
        const __m256i duRight = _mm256_set1_epi32(r.dqRight[0]), dvRight = _mm256_set1_epi32(r.dqRight[1]);
        const __m256i uLeft = _mm256_set1_epi32(r.qLeft[0]), vLeft = _mm256_set1_epi32(r.qLeft[1]);
        const __m256i uRight = _mm256_set1_epi32(r.qRight[0]), vRight = _mm256_set1_epi32(r.qRight[1]);
        for (int32_t x = r.first; x < r.end; x += 8) {
            const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(x), lane);
            const __m256i valid = _mm256_cmpgt_epi32(end, columns);
            const __m256i left = _mm256_cmpgt_epi32(split, columns);
            // Stepping per column wraps like the product of the column count and the step.
            const __m256i fromFirst = _mm256_sub_epi32(columns, first);
            const __m256i fromSplit = _mm256_sub_epi32(columns, split);
            const __m256i u = _mm256_blendv_epi8(_mm256_add_epi32(uRight, _mm256_mullo_epi32(fromSplit, duRight)),
                                                 _mm256_add_epi32(uLeft, _mm256_mullo_epi32(fromFirst, duLeft)), left);
            const __m256i v = _mm256_blendv_epi8(_mm256_add_epi32(vRight, _mm256_mullo_epi32(fromSplit, dvRight)),
                                                 _mm256_add_epi32(vLeft, _mm256_mullo_epi32(fromFirst, dvLeft)), left);
            const __m256i index =
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), width), _mm256_srli_epi32(u, 16));
            const __m256i inside = _mm256_cmpeq_epi32(_mm256_min_epu32(index, lastTexel), index);
            const __m256i sample =
                _mm256_mask_i32gather_epi32(zero, texels, index, _mm256_and_si256(valid, inside), 4);
            __m256i alpha = _mm256_set1_epi32(255);
            __m256i write = valid;
            if (setup.textureAlpha) {
                alpha = _mm256_srli_epi32(sample, 24);
                write = _mm256_and_si256(valid, _mm256_cmpgt_epi32(alpha, eight));
            }
            const __m256i red = detail::Channel(_mm256_and_si256(_mm256_srli_epi32(sample, 16), byteMask), alpha,
                                                factorRed);
            const __m256i green = detail::Channel(_mm256_and_si256(_mm256_srli_epi32(sample, 8), byteMask), alpha,
                                                  factorGreen);
            const __m256i blue = detail::Channel(_mm256_and_si256(sample, byteMask), alpha, factorBlue);
            const __m256i add =
                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)), blue);
            int* const at = reinterpret_cast<int*>(line + x);
            const __m256i d = _mm256_maskload_epi32(at, valid);
            const __m256i sum = _mm256_or_si256(_mm256_adds_epu8(d, add), top);
            _mm256_maskstore_epi32(at, valid, _mm256_blendv_epi8(d, sum, write));
        }
    }
}

#else

void AddTexturedRunsAvx2(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count)
{
    AddTexturedRunsScalar(setup, rows, count);
}

#endif

} // namespace Kit
