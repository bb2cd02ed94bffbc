// Rows of alpha-blended, nearest-sampled textured triangles in AVX2, eight pixels at a time.
#include "duzeze/appframework/raster/BlendTexturedRows.h"

#if KIT_BLEND_TEXTURED_ROWS_AVX2

#include <immintrin.h>

#define KIT_AVX2 __attribute__((target("avx2")))

namespace Kit {

namespace {

// Each colour channel of x times its own lane's factor k (0-255, in both 16-bit halves), >> 8; the
// alpha byte is dropped. Red and blue are worked as one pair, green alone, as the scalar scale does.
KIT_AVX2 inline __m256i ScaleChannels(__m256i x, __m256i k)
{
    const __m256i redBlue = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, _mm256_set1_epi32(0xFF00FF)), k), 8);
    const __m256i green = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(x, 8), _mm256_set1_epi32(0xFF)), k);
    return _mm256_or_si256(redBlue, _mm256_and_si256(green, _mm256_set1_epi32(0xFF00)));
}

// The 0x888 blend: the texel scaled by its alpha plus the pixel scaled by 255 - alpha, top byte 0xFF.
struct Blend888
{
    KIT_AVX2 static __m256i Mix(__m256i dst, __m256i sample, __m256i alpha)
    {
        const __m256i k = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
        const __m256i inverse = _mm256_sub_epi32(_mm256_set1_epi32(0xFF00FF), k);
        return _mm256_or_si256(_mm256_add_epi32(ScaleChannels(sample, k), ScaleChannels(dst, inverse)),
                               _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
    }
};

// The 0x8888 blend over a destination with straight alpha (alpha 9 to 239): with da the pixel's alpha
// and ia = 256 - alpha, the new alpha is outA = 256 - ia x (256 - da) / 256 (stored less one), and each
// channel (ia x (D x da / 256) + (S x alpha & 0xFF00)) / outA, every quotient truncated. The sums stay
// below 2^16, so single-precision division gives the truncated quotients exactly.
struct Blend8888
{
    KIT_AVX2 static __m256i Channel(__m256i dst, __m256i sample, int shift, __m256i alpha, __m256i da,
                                    __m256i ia, __m256 outA)
    {
        const __m256i byte = _mm256_set1_epi32(0xFF);
        const __m256i d = _mm256_and_si256(_mm256_srli_epi32(dst, shift), byte);
        const __m256i s = _mm256_and_si256(_mm256_srli_epi32(sample, shift), byte);
        const __m256i under = _mm256_mullo_epi16(ia, _mm256_srli_epi32(_mm256_mullo_epi16(d, da), 8));
        const __m256i over = _mm256_and_si256(_mm256_mullo_epi16(s, alpha), _mm256_set1_epi32(0xFF00));
        const __m256 sum = _mm256_cvtepi32_ps(_mm256_add_epi32(under, over));
        const __m256i quotient = _mm256_cvttps_epi32(_mm256_div_ps(sum, outA));
        return _mm256_slli_epi32(_mm256_and_si256(quotient, byte), shift);
    }
    KIT_AVX2 static __m256i Mix(__m256i dst, __m256i sample, __m256i alpha)
    {
        const __m256i full = _mm256_set1_epi32(256);
        const __m256i da = _mm256_srli_epi32(dst, 24);
        const __m256i ia = _mm256_sub_epi32(full, alpha);
        // At least 1, so that lanes this blend does not write divide harmlessly.
        const __m256i outA = _mm256_max_epi32(
            _mm256_sub_epi32(full, _mm256_srli_epi32(_mm256_mullo_epi32(ia, _mm256_sub_epi32(full, da)), 8)),
            _mm256_set1_epi32(1));
        const __m256 divisor = _mm256_cvtepi32_ps(outA);
        const __m256i top = _mm256_slli_epi32(_mm256_sub_epi32(outA, _mm256_set1_epi32(1)), 24);
        return _mm256_or_si256(
            _mm256_or_si256(top, Channel(dst, sample, 16, alpha, da, ia, divisor)),
            _mm256_or_si256(Channel(dst, sample, 8, alpha, da, ia, divisor), Channel(dst, sample, 0, alpha, da, ia, divisor)));
    }
};

template <class Blend>
KIT_AVX2 void BlendRow(uint32_t* p, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                       const TriangleTextureInfo& texture)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int>(du * 8u));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int>(dv * 8u));
    const __m256i width = _mm256_set1_epi32(texture.width);
    // Unsigned comparison with the texel count, by the signed one with the top bits flipped.
    const __m256i sign = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i texels = _mm256_xor_si256(_mm256_set1_epi32(texture.pixelCount), sign);
    const __m256i opaqueTop = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i least = _mm256_set1_epi32(8), most = _mm256_set1_epi32(239);
    const int* const source = reinterpret_cast<const int*>(texture.pixels);
    // The first texel of eight in a row lies below the count less 7 (none when fewer than 8 texels);
    // counted from the lowest index, the last lane's where u steps backwards.
    const uint32_t lastFirst = texture.pixelCount > 7 ? static_cast<uint32_t>(texture.pixelCount - 7) : 0u;
    const bool forward = static_cast<int32_t>(du) >= 0;
    const __m256i seven = _mm256_set1_epi32(7);
    for (int32_t x = 0; x < count; x += 8, us = _mm256_add_epi32(us, stepU), vs = _mm256_add_epi32(vs, stepV)) {
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - x), lane);
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vs, 16), width), _mm256_srli_epi32(us, 16));
        // Where the group's texels lie within eight in a row of the texture (a row stepping about a texel
        // per pixel, as unturned pictures do), one load and a permutation fetch them.
        const uint32_t first = static_cast<uint32_t>(
            forward ? _mm256_cvtsi256_si32(index) : _mm256_extract_epi32(index, 7));
        const __m256i offsets = _mm256_sub_epi32(index, _mm256_set1_epi32(static_cast<int>(first)));
        __m256i sample;
        if (first < lastFirst && _mm256_testc_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(offsets, seven), offsets),
                                                     _mm256_set1_epi32(-1))) {
            sample = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + first)), offsets);
        } else {
            const __m256i read =
                _mm256_and_si256(inside, _mm256_cmpgt_epi32(texels, _mm256_xor_si256(index, sign)));
            sample = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), source, index, read, 4);
        }
        const __m256i alpha = _mm256_srli_epi32(sample, 24);
        const __m256i write = _mm256_and_si256(inside, _mm256_cmpgt_epi32(alpha, least));
        if (_mm256_testz_si256(write, write)) continue;
        const __m256i opaque = _mm256_cmpgt_epi32(alpha, most);
        const __m256i solid = _mm256_or_si256(sample, opaqueTop);
        int* const at = reinterpret_cast<int*>(p + x);
        // Every pixel of the group opaque: no blend.
        if (_mm256_testc_si256(opaque, inside)) {
            _mm256_maskstore_epi32(at, inside, solid);
            continue;
        }
        const __m256i dst = _mm256_maskload_epi32(at, write);
        _mm256_maskstore_epi32(at, write, _mm256_blendv_epi8(Blend::Mix(dst, sample, alpha), solid, opaque));
    }
}

} // namespace

KIT_AVX2 void BlendTexturedRow8888Avx2(uint32_t* p, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                                       const TriangleTextureInfo& texture)
{
    BlendRow<Blend8888>(p, count, u, v, du, dv, texture);
}

KIT_AVX2 void BlendTexturedRow888Avx2(uint32_t* p, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                                      const TriangleTextureInfo& texture)
{
    BlendRow<Blend888>(p, count, u, v, du, dv, texture);
}

} // namespace Kit

#endif
