// Row kernels of 32-bit display surfaces (8-8-8 layout, premultiplied source words): the scalar
// reference forms, their AVX2 forms and the dispatch between them.
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KIT_SURFACE_AVX2 1
#define KIT_AVX2 __attribute__((target("avx2")))
#endif

namespace Kit::detail {

namespace {

inline uint32_t BlendPixel(uint32_t d, uint32_t p)
{
    const uint32_t A = p >> 24;
    return (((d & 0xFF00FFu) * (256 - A)) >> 8 & 0xFF00FFu) + p + (((d & 0xFF00u) * (256 - A)) >> 8 & 0xFF00u);
}

// A filtered stretch's sample onto the surface (alpha A above 0): the channels c x A >> 8, made
// premultiplied (x (A + 1) >> 8), blended as BlendPixel blends (at A = 255 that is the word itself).
inline uint32_t StretchSamplePixel(uint32_t d, uint32_t s)
{
    const uint32_t A = s >> 24;
    uint32_t p = A << 24;
    for (int c = 0; c < 24; c += 8)
        p |= (((((s >> c) & 0xFFu) * A) >> 8) * (A + 1)) >> 8 << c;
    return BlendPixel(d, p);
}

inline uint32_t BlendColorPixel(uint32_t d, uint32_t p, uint32_t tR, uint32_t tG, uint32_t tB, uint32_t alpha)
{
    const uint32_t A = p >> 24;
    const bool grey = tR == tG && tG == tB;
    if (A == 255 && alpha == 255) {
        if (grey)
            return (((p & 0xFF00FFu) * tR) >> 8 & 0xFF00FFu) + (((p & 0xFF00u) * tR) >> 8 & 0xFF00u);
        return (((p & 0xFF0000u) * tR) >> 8 & 0xFF0000u) + (((p & 0xFF00u) * tG) >> 8 & 0xFF00u) +
               (((p & 0xFFu) * tB) >> 8 & 0xFFu);
    }
    const uint32_t a2 = (A * alpha) / 255;
    if (grey)
        return ((((d & 0xFF00FFu) * (256 - a2) + (p & 0xFF00FFu) * tR) >> 8) & 0xFF00FFu) +
               ((((d & 0xFF00u) * (256 - a2) + (p & 0xFF00u) * tR) >> 8) & 0xFF00u);
    return ((((d & 0xFF0000u) * (256 - a2) + (p & 0xFF0000u) * tR) >> 8) & 0xFF0000u) +
           ((((d & 0xFF00u) * (256 - a2) + (p & 0xFF00u) * tG) >> 8) & 0xFF00u) +
           ((((d & 0xFFu) * (256 - a2) + (p & 0xFFu) * tB) >> 8) & 0xFFu);
}

inline uint32_t AddPixel(uint32_t d, uint32_t p, bool white, uint32_t kR, uint32_t kG, uint32_t kB)
{
    const uint32_t k[3] = {kR, kG, kB};
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int32_t s = 16 - 8 * c;
        const uint32_t dc = (d >> s) & 0xFFu, pc = (p >> s) & 0xFFu;
        const uint32_t index = white ? dc + pc : dc + ((pc * k[c]) >> 8);
        out |= (index < 255 ? index : 255u) << s;
    }
    return out;
}

inline uint32_t FillBlendPixel(uint32_t d, uint32_t s, uint32_t inverse)
{
    return s + ((((d & 0xFF0000u) * inverse) >> 8) & 0xFF0000u) + ((((d & 0xFF00u) * inverse) >> 8) & 0xFF00u) +
           ((((d & 0xFFu) * inverse) >> 8) & 0xFFu);
}

// The four samples c0 to c3 weighted by w0 to w3 (alpha times fraction) over the surface pixel D.
inline uint32_t BlendSamples(uint32_t D, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t w0,
                             uint32_t w1, uint32_t w2, uint32_t w3)
{
    const uint32_t k = 256 - (w0 + w1 + w2 + w3);
    const uint32_t rb =
        ((c0 & 0x00FF00FFu) * w0 + (c1 & 0x00FF00FFu) * w1 + (c2 & 0x00FF00FFu) * w2 + (c3 & 0x00FF00FFu) * w3) &
        0xFF00FF00u;
    const uint32_t g = ((c0 & 0xFF00u) * w0 + (c1 & 0xFF00u) * w1 + (c2 & 0xFF00u) * w2 + (c3 & 0xFF00u) * w3) &
                       0x00FF0000u;
    return ((((D & 0x00FF00FFu) * k + rb) >> 8) & 0x00FF00FFu) | ((((D & 0xFF00u) * k + g) >> 8) & 0xFF00u);
}

// The fraction weights of the four samples at (u, v), before each sample's alpha weighs in.
struct Fractions
{
    uint32_t f0, f1, f2, f3;
};

inline Fractions SampleFractions(int32_t u, int32_t v)
{
    const uint32_t fu = (uint32_t(u) & 0xFFFEu) + 1, fv = (uint32_t(v) & 0xFFFEu) + 1;
    const uint32_t iu = 0x10000u - fu, iv = 0x10000u - fv;
    return Fractions{(iu * iv) >> 16, (iv * fu) >> 16, (iu * fv) >> 16, (fu * fv) >> 16};
}

// One pixel of the rotated row: the four samples at (u, v) weighted by alpha and fraction.
inline uint32_t RotatePixel(uint32_t D, const uint32_t* argb, int32_t stride, int32_t u, int32_t v)
{
    const int32_t ui = u >> 16, vi = v >> 16;
    const uint32_t* at = argb + ptrdiff_t(vi) * stride + ui;
    const uint32_t c0 = at[0], c1 = at[1], c2 = at[stride], c3 = at[stride + 1];
    const Fractions f = SampleFractions(u, v);
    return BlendSamples(D, c0, c1, c2, c3, ((c0 >> 24) * f.f0) >> 16, ((c1 >> 24) * f.f1) >> 16,
                        ((c2 >> 24) * f.f2) >> 16, ((c3 >> 24) * f.f3) >> 16);
}

// One pixel of an unturned row: `at` is its upper left sample, f the row's fractions; a lower row
// that weighs nothing (a whole vertical position) is not read.
inline uint32_t ShiftPixel(uint32_t D, const uint32_t* at, int32_t stride, const Fractions& f, bool below)
{
    const uint32_t c0 = at[0], c1 = at[1];
    const uint32_t c2 = below ? at[stride] : 0u, c3 = below ? at[stride + 1] : 0u;
    return BlendSamples(D, c0, c1, c2, c3, ((c0 >> 24) * f.f0) >> 16, ((c1 >> 24) * f.f1) >> 16,
                        ((c2 >> 24) * f.f2) >> 16, ((c3 >> 24) * f.f3) >> 16);
}

#ifdef KIT_SURFACE_AVX2

KIT_AVX2 inline __m256i Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

KIT_AVX2 inline void Store(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The alpha of each pixel in all four 16-bit lanes of that pixel (x: pixels widened to 16 bits).
KIT_AVX2 inline __m256i SpreadAlpha(__m256i x)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

// floor(x / 255) in 16-bit lanes, exact for 0 <= x <= 65025.
KIT_AVX2 inline __m256i Div255Epi16(__m256i x)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)),
                             8);
}

KIT_AVX2 void SurfaceCopyKeyedRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = Load(src + i);
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(p, 24), zero);
        const int bits = _mm256_movemask_epi8(clear);
        if (bits == -1) continue;
        if (bits == 0) {
            Store(dst + i, p);
            continue;
        }
        Store(dst + i, _mm256_blendv_epi8(p, Load(dst + i), clear));
    }
    for (; i < n; ++i)
        if ((src[i] >> 24) != 0) dst[i] = src[i];
}

KIT_AVX2 void SurfaceBlendRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i c256 = _mm256_set1_epi16(256);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = Load(src + i);
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const int clearBits = _mm256_movemask_epi8(clear);
        if (clearBits == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, c255)) == -1) {
            Store(dst + i, p);
            continue;
        }
        const __m256i d = Load(dst + i);
        const __m256i inLo = _mm256_sub_epi16(c256, SpreadAlpha(_mm256_unpacklo_epi8(p, zero)));
        const __m256i inHi = _mm256_sub_epi16(c256, SpreadAlpha(_mm256_unpackhi_epi8(p, zero)));
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inLo), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inHi), 8);
        __m256i out = _mm256_add_epi32(_mm256_and_si256(_mm256_packus_epi16(lo, hi), colour), p);
        if (clearBits != 0) out = _mm256_blendv_epi8(out, d, clear);
        Store(dst + i, out);
    }
    for (; i < n; ++i)
        if ((src[i] >> 24) != 0) dst[i] = BlendPixel(dst[i], src[i]);
}

KIT_AVX2 void SurfaceStretchBlendRowAvx2(uint32_t* dst, const uint32_t* samples, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i c256 = _mm256_set1_epi16(256);
    const __m256i one = _mm256_set1_epi16(1);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Load(samples + i);
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const int clearBits = _mm256_movemask_epi8(clear);
        if (clearBits == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, c255)) == -1) {
            // Opaque samples: (c x 255) >> 8 is c - 1 for c above 0, and x 256 >> 8 keeps it.
            Store(dst + i, _mm256_subs_epu8(s, _mm256_set1_epi32(0x00010101)));
            continue;
        }
        const __m256i d = Load(dst + i);
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
        const __m256i aLo = SpreadAlpha(sLo), aHi = SpreadAlpha(sHi);
        // Channels x A >> 8, then x (A + 1) >> 8 (the products stay below 65536).
        const __m256i pLo = _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sLo, aLo), 8), _mm256_add_epi16(aLo, one)), 8);
        const __m256i pHi = _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sHi, aHi), 8), _mm256_add_epi16(aHi, one)), 8);
        const __m256i lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(c256, aLo)), 8), pLo);
        const __m256i hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(c256, aHi)), 8), pHi);
        // The alpha byte is the sample's.
        __m256i out = _mm256_packus_epi16(_mm256_blend_epi16(lo, aLo, 0x88), _mm256_blend_epi16(hi, aHi, 0x88));
        if (clearBits != 0) out = _mm256_blendv_epi8(out, d, clear);
        Store(dst + i, out);
    }
    SurfaceStretchBlendRowScalar(dst + i, samples + i, n - i);
}

KIT_AVX2 void SurfaceFillRowAvx2(uint32_t* dst, size_t n, uint32_t v)
{
    size_t i = 0;
    // Whole 32-byte blocks from the first aligned word on, four to a step.
    for (; i < n && (reinterpret_cast<uintptr_t>(dst + i) & 31) != 0; ++i)
        dst[i] = v;
    const __m256i x = _mm256_set1_epi32(int32_t(v));
    for (; i + 32 <= n; i += 32) {
        // The lines a kilobyte ahead are asked for early: a store to a line not yet in the cache
        // waits for it, and a rectangle's rows follow one another, so past a row's end lie the
        // next row's lines. A prefetch never faults, wherever it points.
        _mm_prefetch(reinterpret_cast<const char*>(dst + i + 256), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(dst + i + 272), _MM_HINT_T0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), x);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 8), x);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 16), x);
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 24), x);
    }
    for (; i + 8 <= n; i += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), x);
    for (; i < n; ++i)
        dst[i] = v;
}

KIT_AVX2 void SurfacePremultiplyRowAvx2(uint32_t* row, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = Load(row + i);
        const __m256i lo = _mm256_unpacklo_epi8(p, zero), hi = _mm256_unpackhi_epi8(p, zero);
        const __m256i outLo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, _mm256_add_epi16(SpreadAlpha(lo), one)), 8);
        const __m256i outHi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, _mm256_add_epi16(SpreadAlpha(hi), one)), 8);
        Store(row + i, _mm256_blendv_epi8(_mm256_packus_epi16(outLo, outHi), p, alpha));
    }
    SurfacePremultiplyRowScalar(row + i, n - i);
}

KIT_AVX2 void SurfaceBlendRowColorAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t tR, uint32_t tG,
                                       uint32_t tB, uint32_t alpha)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i c256 = _mm256_set1_epi16(256);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i tint = _mm256_setr_epi16(short(tB), short(tG), short(tR), 0, short(tB), short(tG), short(tR), 0,
                                           short(tB), short(tG), short(tR), 0, short(tB), short(tG), short(tR), 0);
    const __m256i va = _mm256_set1_epi16(short(alpha));
    // 255 * alpha / 255 is alpha.
    const __m256i opaqueInverse = _mm256_set1_epi16(short(256 - alpha));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = Load(src + i);
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const int clearBits = _mm256_movemask_epi8(clear);
        if (clearBits == -1) continue;
        const __m256i d = Load(dst + i);
        const __m256i pLo = _mm256_unpacklo_epi8(p, zero), pHi = _mm256_unpackhi_epi8(p, zero);
        const __m256i ptLo = _mm256_mullo_epi16(pLo, tint), ptHi = _mm256_mullo_epi16(pHi, tint);
        // Opaque source pixels (the common case of a tinted tile) weigh by the colour's alpha alone.
        const bool opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, c255)) == -1;
        const __m256i inLo =
            opaque ? opaqueInverse : _mm256_sub_epi16(c256, Div255Epi16(_mm256_mullo_epi16(SpreadAlpha(pLo), va)));
        const __m256i inHi =
            opaque ? opaqueInverse : _mm256_sub_epi16(c256, Div255Epi16(_mm256_mullo_epi16(SpreadAlpha(pHi), va)));
        // The sums may pass 16 bits; bits 8 to 15 stay exact, and only they are kept.
        const __m256i lo =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inLo), ptLo), 8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inHi), ptHi), 8);
        __m256i out = _mm256_and_si256(_mm256_packus_epi16(_mm256_and_si256(lo, _mm256_set1_epi16(0xFF)),
                                                           _mm256_and_si256(hi, _mm256_set1_epi16(0xFF))),
                                       colour);
        if (alpha == 255) {
            const __m256i full = _mm256_cmpeq_epi32(a, c255);
            if (!_mm256_testz_si256(full, full)) {
                const __m256i copy = _mm256_and_si256(
                    _mm256_packus_epi16(_mm256_srli_epi16(ptLo, 8), _mm256_srli_epi16(ptHi, 8)), colour);
                out = _mm256_blendv_epi8(out, copy, full);
            }
        }
        if (clearBits != 0) out = _mm256_blendv_epi8(out, d, clear);
        Store(dst + i, out);
    }
    for (; i < n; ++i)
        if ((src[i] >> 24) != 0) dst[i] = BlendColorPixel(dst[i], src[i], tR, tG, tB, alpha);
}

KIT_AVX2 void SurfaceAddRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n, bool white, uint32_t kR,
                                uint32_t kG, uint32_t kB)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i k = _mm256_setr_epi16(short(kB), short(kG), short(kR), 0, short(kB), short(kG), short(kR), 0,
                                        short(kB), short(kG), short(kR), 0, short(kB), short(kG), short(kR), 0);
    int32_t i = 0;
    // No test of where clear pixels fall: a clear pixel adds nothing, and its mask keeps the
    // destination's alpha, which a drawn pixel clears.
    if (white) {
        for (; i + 8 <= n; i += 8) {
            const __m256i p = _mm256_and_si256(Load(src + i), colour);
            const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(p, zero), colour);
            Store(dst + i, _mm256_and_si256(_mm256_adds_epu8(Load(dst + i), p), keep));
        }
    } else {
        for (; i + 8 <= n; i += 8) {
            const __m256i p = _mm256_and_si256(Load(src + i), colour);
            const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(p, zero), colour);
            const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), k), 8);
            const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), k), 8);
            const __m256i scaled = _mm256_packus_epi16(lo, hi);
            Store(dst + i, _mm256_and_si256(_mm256_adds_epu8(Load(dst + i), scaled), keep));
        }
    }
    for (; i < n; ++i)
        if ((src[i] & 0x00FFFFFFu) != 0) dst[i] = AddPixel(dst[i], src[i], white, kR, kG, kB);
}

KIT_AVX2 void SurfaceFillBlendRowAvx2(uint32_t* dst, int32_t n, uint32_t s, uint32_t inverse)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i inv = _mm256_set1_epi16(short(inverse));
    const __m256i vs = _mm256_set1_epi32(int32_t(s));
    int32_t i = 0;
    if ((inverse & (inverse - 1)) == 0 && inverse != 0 && inverse <= 256) {
        // A weight of 2^k: (d_c x 2^k) >> 8 is the channel shifted right by 8 - k, which a shift of the
        // whole word and a mask of the bits that crossed from the next channel give.
        int32_t shift = 8;
        while ((1u << (8 - shift)) != inverse)
            --shift;
        const uint32_t keep = (0xFFu >> shift) * 0x010101u;
        const __m256i mask = _mm256_set1_epi32(int32_t(keep));
        const __m128i count = _mm_cvtsi32_si128(shift);
        for (; i + 8 <= n; i += 8)
            Store(dst + i, _mm256_add_epi32(_mm256_and_si256(_mm256_srl_epi32(Load(dst + i), count), mask), vs));
    }
    for (; i + 8 <= n; i += 8) {
        const __m256i d = Load(dst + i);
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv), 8);
        Store(dst + i, _mm256_add_epi32(_mm256_and_si256(_mm256_packus_epi16(lo, hi), colour), vs));
    }
    for (; i < n; ++i)
        dst[i] = FillBlendPixel(dst[i], s, inverse);
}

// ((alpha of c) x ((a x b) >> 16)) >> 16 in 32-bit lanes.
KIT_AVX2 inline __m256i RotateWeight(__m256i c, __m256i a, __m256i b)
{
    return _mm256_srli_epi32(
        _mm256_mullo_epi32(_mm256_srli_epi32(c, 24), _mm256_srli_epi32(_mm256_mullo_epi32(a, b), 16)), 16);
}

// The sum of (c AND m) x w over the four samples, in 32-bit lanes.
KIT_AVX2 inline __m256i RotateSum(__m256i c0, __m256i c1, __m256i c2, __m256i c3, __m256i w0, __m256i w1,
                                  __m256i w2, __m256i w3, __m256i m)
{
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(c0, m), w0),
                                             _mm256_mullo_epi32(_mm256_and_si256(c1, m), w1)),
                            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(c2, m), w2),
                                             _mm256_mullo_epi32(_mm256_and_si256(c3, m), w3)));
}

// The four samples with their weights over the destination pixels d, as RotatePixel ends.
KIT_AVX2 inline __m256i RotateBlend(__m256i d, __m256i c0, __m256i c1, __m256i c2, __m256i c3, __m256i w0,
                                    __m256i w1, __m256i w2, __m256i w3)
{
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i mRB = _mm256_set1_epi32(0x00FF00FF), mG = _mm256_set1_epi32(0xFF00),
                  mRBHigh = _mm256_set1_epi32(int32_t(0xFF00FF00u)), mGHigh = _mm256_set1_epi32(0x00FF0000);
    const __m256i k = _mm256_sub_epi32(c256, _mm256_add_epi32(_mm256_add_epi32(w0, w1), _mm256_add_epi32(w2, w3)));
    const __m256i rb = _mm256_and_si256(RotateSum(c0, c1, c2, c3, w0, w1, w2, w3, mRB), mRBHigh);
    const __m256i g = _mm256_and_si256(RotateSum(c0, c1, c2, c3, w0, w1, w2, w3, mG), mGHigh);
    const __m256i outRB = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mRB), k), rb), 8), mRB);
    const __m256i outG = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mG), k), g), 8), mG);
    return _mm256_or_si256(outRB, outG);
}

// The unturned row's sums in 16-bit lanes: blue and red of the samples times their weights, green
// times the weights, and the weights.
struct ShiftSums
{
    __m256i rb, g, weights;
};

// One sample of eight pixels with its weights w into the sums of the colours.
KIT_AVX2 inline void ShiftWeighted(ShiftSums& s, __m256i c, __m256i w)
{
    s.rb = _mm256_add_epi16(s.rb, _mm256_mullo_epi16(_mm256_and_si256(c, _mm256_set1_epi32(0x00FF00FF)), w));
    s.g = _mm256_add_epi16(
        s.g, _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(c, 8), _mm256_set1_epi32(0xFF)), w));
}

// One sample of eight pixels into the sums: its weight is (alpha x fraction) >> 16.
KIT_AVX2 inline void ShiftTap(ShiftSums& s, __m256i c, __m256i fraction, __m256i spread)
{
    const __m256i w = _mm256_mulhi_epu16(_mm256_shuffle_epi8(c, spread), fraction);
    ShiftWeighted(s, c, w);
    s.weights = _mm256_add_epi16(s.weights, w);
}

// An unturned row (a picture at a fractional position): the samples of eight pixels are
// neighbouring words and the fractions stay the same along the row. Every product fits 16 bits
// (a sample channel times a weight of at most 254; a weight is (alpha x fraction) >> 16 with the
// fraction below 65536; a channel's sum stays within 255 x 256), so the 32-bit arithmetic of the
// general form is done in 16-bit lanes: blue and red in the two halves of each pixel's word, green
// in the lower half. A lower row that weighs nothing (a whole vertical position) is not read, and
// eight pixels whose samples are all clear keep the surface's colour. Where the samples of eight
// pixels are all opaque, their weights are the row's own ((255 x fraction) >> 16 each); they add up
// to 251 to 254, never 256, so the surface keeps a weight of 2 to 5 and is still read.
KIT_AVX2 void SurfaceShiftRowAvx2(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u,
                                  int32_t v)
{
    const Fractions f = SampleFractions(u, v);
    const bool below = (f.f2 | f.f3) != 0;
    const uint32_t* row = argb + ptrdiff_t(v >> 16) * stride + (u >> 16);
    const __m256i f0 = _mm256_set1_epi16(short(f.f0)), f1 = _mm256_set1_epi16(short(f.f1)),
                  f2 = _mm256_set1_epi16(short(f.f2)), f3 = _mm256_set1_epi16(short(f.f3));
    // Each pixel's alpha byte into both 16-bit halves of its word.
    const __m256i spread = _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15,
                                            -128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128,
                                            15, -128);
    const __m256i mRB = _mm256_set1_epi32(0x00FF00FF), mLow = _mm256_set1_epi32(0xFF);
    const __m256i mHigh = _mm256_set1_epi16(short(0xFF00)), c256 = _mm256_set1_epi16(256);
    const __m256i mAlpha = _mm256_set1_epi32(int32_t(0xFF000000u)), colour = _mm256_set1_epi32(0x00FFFFFF);
    const uint32_t o0 = (255 * f.f0) >> 16, o1 = (255 * f.f1) >> 16, o2 = (255 * f.f2) >> 16,
                   o3 = (255 * f.f3) >> 16;
    const __m256i w0 = _mm256_set1_epi16(short(o0)), w1 = _mm256_set1_epi16(short(o1)),
                  w2 = _mm256_set1_epi16(short(o2)), w3 = _mm256_set1_epi16(short(o3));
    const __m256i opaqueK = _mm256_set1_epi16(short(256 - (o0 + o1 + o2 + o3)));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The picture is read from memory on every frame (the menu's clouds): ask for its row half
        // a kilobyte ahead (an address past the picture is only a hint, never read).
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(row + i) + 512), _MM_HINT_T0);
        const __m256i c0 = Load(row + i), c1 = Load(row + i + 1);
        __m256i c2 = _mm256_setzero_si256(), c3 = _mm256_setzero_si256();
        if (below) {
            c2 = Load(row + stride + i);
            c3 = Load(row + stride + i + 1);
        }
        const __m256i d = Load(dst + i);
        ShiftSums s{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        __m256i k = opaqueK;
        const __m256i all = _mm256_and_si256(_mm256_and_si256(c0, c1), below ? _mm256_and_si256(c2, c3) : c0);
        if (_mm256_testc_si256(all, mAlpha)) {
            // Every sample opaque: each weight is the row's (255 x fraction) >> 16.
            ShiftWeighted(s, c0, w0);
            ShiftWeighted(s, c1, w1);
            if (below) {
                ShiftWeighted(s, c2, w2);
                ShiftWeighted(s, c3, w3);
            }
        } else {
            const __m256i any = _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3));
            if (_mm256_testz_si256(any, mAlpha)) {
                Store(dst + i, _mm256_and_si256(d, colour));
                continue;
            }
            ShiftTap(s, c0, f0, spread);
            ShiftTap(s, c1, f1, spread);
            if (below) {
                ShiftTap(s, c2, f2, spread);
                ShiftTap(s, c3, f3, spread);
            }
            k = _mm256_sub_epi16(c256, s.weights);
        }
        const __m256i rb = s.rb, g = s.g;
        const __m256i outRB = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, mRB), k), _mm256_and_si256(rb, mHigh)), 8);
        const __m256i outG = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), mLow), k),
                             _mm256_and_si256(g, mHigh)),
            8);
        Store(dst + i, _mm256_or_si256(outRB, _mm256_slli_epi32(outG, 8)));
    }
    for (; i < n; ++i)
        dst[i] = ShiftPixel(dst[i], row + i, stride, f, below);
}

KIT_AVX2 void SurfaceRotateRowAvx2(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u,
                                   int32_t v, int32_t dU, int32_t dV)
{
    // The same 32-bit arithmetic as the scalar form, eight pixels at a time.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i vStride = _mm256_set1_epi32(stride);
    const __m256i one = _mm256_set1_epi32(1), c65536 = _mm256_set1_epi32(65536);
    const __m256i mFrac = _mm256_set1_epi32(0xFFFE);
    const int* base = reinterpret_cast<const int*>(argb);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i vu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dU)));
        const __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dV)));
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), vStride), _mm256_srai_epi32(vu, 16));
        const __m256i c0 = _mm256_i32gather_epi32(base, index, 4);
        const __m256i c1 = _mm256_i32gather_epi32(base + 1, index, 4);
        const __m256i c2 = _mm256_i32gather_epi32(base + stride, index, 4);
        const __m256i c3 = _mm256_i32gather_epi32(base + stride + 1, index, 4);
        const __m256i fu = _mm256_add_epi32(_mm256_and_si256(vu, mFrac), one);
        const __m256i fv = _mm256_add_epi32(_mm256_and_si256(vv, mFrac), one);
        const __m256i iu = _mm256_sub_epi32(c65536, fu), iv = _mm256_sub_epi32(c65536, fv);
        const __m256i w0 = RotateWeight(c0, iu, iv), w1 = RotateWeight(c1, iv, fu), w2 = RotateWeight(c2, iu, fv),
                      w3 = RotateWeight(c3, fu, fv);
        Store(dst + i, RotateBlend(Load(dst + i), c0, c1, c2, c3, w0, w1, w2, w3));
        u += 8 * dU;
        v += 8 * dV;
    }
    for (; i < n; ++i) {
        dst[i] = RotatePixel(dst[i], argb, stride, u, v);
        u += dU;
        v += dV;
    }
}

#endif

} // namespace

void SurfaceCopyKeyedRowScalar(uint32_t* dst, const uint32_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if ((src[i] >> 24) != 0) dst[i] = src[i];
}

void SurfacePremultiplyRowScalar(uint32_t* row, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = row[i], a = p >> 24;
        row[i] = (p & 0xFF000000u) | ((((p & 0x00FF00FFu) * (a + 1)) >> 8) & 0x00FF00FFu) |
                 ((((p & 0x0000FF00u) * (a + 1)) >> 8) & 0x0000FF00u);
    }
}

void SurfaceBlendRowScalar(uint32_t* dst, const uint32_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t A = src[i] >> 24;
        if (A == 255)
            dst[i] = src[i];
        else if (A != 0)
            dst[i] = BlendPixel(dst[i], src[i]);
    }
}

void SurfaceStretchBlendRowScalar(uint32_t* dst, const uint32_t* samples, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if ((samples[i] >> 24) != 0) dst[i] = StretchSamplePixel(dst[i], samples[i]);
}

void SurfaceBlendRowColorScalar(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t tR, uint32_t tG,
                                uint32_t tB, uint32_t alpha)
{
    for (int32_t i = 0; i < n; ++i)
        if ((src[i] >> 24) != 0) dst[i] = BlendColorPixel(dst[i], src[i], tR, tG, tB, alpha);
}

void SurfaceAddRowScalar(uint32_t* dst, const uint32_t* src, int32_t n, bool white, uint32_t kR, uint32_t kG,
                         uint32_t kB)
{
    for (int32_t i = 0; i < n; ++i)
        if ((src[i] & 0x00FFFFFFu) != 0) dst[i] = AddPixel(dst[i], src[i], white, kR, kG, kB);
}

void SurfaceFillRowScalar(uint32_t* dst, size_t n, uint32_t v)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = v;
}

void SurfaceFillBlendRowScalar(uint32_t* dst, int32_t n, uint32_t s, uint32_t inverse)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = FillBlendPixel(dst[i], s, inverse);
}

void SurfaceRotateRowScalar(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u, int32_t v,
                            int32_t dU, int32_t dV)
{
    for (int32_t i = 0; i < n; ++i) {
        dst[i] = RotatePixel(dst[i], argb, stride, u, v);
        u += dU;
        v += dV;
    }
}

void SurfaceShiftRowScalar(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u, int32_t v)
{
    const Fractions f = SampleFractions(u, v);
    const uint32_t* row = argb + ptrdiff_t(v >> 16) * stride + (u >> 16);
    if ((f.f2 | f.f3) != 0) {
        for (int32_t i = 0; i < n; ++i)
            dst[i] = ShiftPixel(dst[i], row + i, stride, f, true);
    } else {
        for (int32_t i = 0; i < n; ++i)
            dst[i] = ShiftPixel(dst[i], row + i, stride, f, false);
    }
}

void SurfaceRotateRow(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u, int32_t v,
                      int32_t dU, int32_t dV)
{
    const bool unturned = dU == 0x10000 && dV == 0;
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) {
        if (unturned) return SurfaceShiftRowAvx2(dst, n, argb, stride, u, v);
        return SurfaceRotateRowAvx2(dst, n, argb, stride, u, v, dU, dV);
    }
#endif
    if (unturned) return SurfaceShiftRowScalar(dst, n, argb, stride, u, v);
    SurfaceRotateRowScalar(dst, n, argb, stride, u, v, dU, dV);
}

void SurfaceCopyKeyedRow(uint32_t* dst, const uint32_t* src, int32_t n)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfaceCopyKeyedRowAvx2(dst, src, n);
#endif
    SurfaceCopyKeyedRowScalar(dst, src, n);
}

void SurfacePremultiplyRow(uint32_t* row, int32_t n)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfacePremultiplyRowAvx2(row, n);
#endif
    SurfacePremultiplyRowScalar(row, n);
}

void SurfaceBlendRow(uint32_t* dst, const uint32_t* src, int32_t n)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfaceBlendRowAvx2(dst, src, n);
#endif
    SurfaceBlendRowScalar(dst, src, n);
}

void SurfaceStretchBlendRow(uint32_t* dst, const uint32_t* samples, int32_t n)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfaceStretchBlendRowAvx2(dst, samples, n);
#endif
    SurfaceStretchBlendRowScalar(dst, samples, n);
}

void SurfaceBlendRowColor(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t tR, uint32_t tG, uint32_t tB,
                          uint32_t alpha)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfaceBlendRowColorAvx2(dst, src, n, tR, tG, tB, alpha);
#endif
    SurfaceBlendRowColorScalar(dst, src, n, tR, tG, tB, alpha);
}

void SurfaceAddRow(uint32_t* dst, const uint32_t* src, int32_t n, bool white, uint32_t kR, uint32_t kG,
                   uint32_t kB)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfaceAddRowAvx2(dst, src, n, white, kR, kG, kB);
#endif
    SurfaceAddRowScalar(dst, src, n, white, kR, kG, kB);
}

void SurfaceFillRow(uint32_t* dst, size_t n, uint32_t v)
{
#ifdef KIT_SURFACE_AVX2
    // A large area goes to the processor's string store, which writes whole cache lines without
    // reading them first (as memset does); rows go to the vector stores.
    if (n >= (size_t(64) << 10) / sizeof(uint32_t) && GetVectorLevel() > 0) {
        asm volatile("rep stosl" : "+D"(dst), "+c"(n) : "a"(v) : "memory");
        return;
    }
    if (GetVectorLevel() == 2) return SurfaceFillRowAvx2(dst, n, v);
#endif
    std::fill_n(dst, n, v);
}

void SurfaceFillBlendRow(uint32_t* dst, int32_t n, uint32_t s, uint32_t inverse)
{
#ifdef KIT_SURFACE_AVX2
    if (GetVectorLevel() == 2) return SurfaceFillBlendRowAvx2(dst, n, s, inverse);
#endif
    SurfaceFillBlendRowScalar(dst, n, s, inverse);
}

} // namespace Kit::detail
