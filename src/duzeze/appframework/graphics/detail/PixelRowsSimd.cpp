/*
 * Carries out the row kernels with AVX2, four or eight pixels per step, and three of them with
 * SSE2 as well. A typical kernel loads a block, handles blocks that are wholly clear or wholly
 * opaque by a shortcut where it has one, computes the lanes together, puts back the pixels that
 * must not change, and leaves the last few pixels to scalar arithmetic. Small helpers supply the
 * divisions, weights and channel mixes, and differ mainly in where they drop fractions, so they
 * cannot be swapped freely. On other processors the same names are defined without vector code,
 * mostly as calls to the scalar kernels.
 */
#include "duzeze/appframework/graphics/detail/PixelRowsSimd.h"

#include "duzeze/appframework/graphics/detail/PixelMath.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The instruction set is enabled per function, so the rest of the program can be built for older
// processors. A helper needs the same mark as the kernel that uses it, or the compiler cannot
// inline it there.
#define KIT_AVX2 __attribute__((target("avx2")))
#define KIT_SSE2 __attribute__((target("sse2")))

namespace Kit::detail {

namespace {

// One pixel of each kernel, for the tails of rows (the same arithmetic as the scalar forms).
inline uint32_t OpaqueDestPixel(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    // Opaque pixels are copied, not mixed: a weight of 255 would turn a channel of 200 over 0 into
    // 200 * 255 >> 8 = 199.
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t rb = ((((d & 0x00FF00FFu) * (256 - a)) >> 8) + (((s & 0x00FF00FFu) * a) >> 8)) & 0x00FF00FFu;
    uint32_t g = ((((d & 0x0000FF00u) * (256 - a)) >> 8) + (((s & 0x0000FF00u) * a) >> 8)) & 0x0000FF00u;
    return 0xFF000000u | rb | g;
}

KIT_AVX2 inline __m256i Set1(uint32_t v)
{
    // Taking an unsigned value lets masks with the top bit set, such as 0xFF000000, pass with
    // their bits unchanged.
    return _mm256_set1_epi32(int32_t(v));
}

// floor(x / 255) for 0 <= x <= 65534.
KIT_AVX2 inline __m256i Div255(__m256i x)
{
    // Stands in for a division: x = 65025 gives (65025 + 1 + 254) >> 8 = 255, and x = 65024 gives
    // 254. At 65535 it would give 256 where the true quotient is 257, hence the limit on x.
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// floor(x / y) for 0 <= x <= 65025 and 1 <= y <= 255. The division is correctly rounded, and a
// quotient that is not whole lies at least 1/255 from the next integer, far more than half a unit in
// the last place below 256, so truncating gives the exact floor.
KIT_AVX2 inline __m256i DivSmall(__m256i x, __m256i y)
{
    // For example 32640 / 191 is about 170.9 and becomes 170. The conversion must be the
    // truncating one; rounding to nearest would give 171.
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(x), _mm256_cvtepi32_ps(y)));
}

// New alpha and blend weight for weight a over destination alpha dA (only lanes with a > 0 matter).
KIT_AVX2 inline void AlphaAndWeight(__m256i a, __m256i dA, __m256i& na, __m256i& w)
{
    const __m256i c255 = Set1(255);
    // A mask of -1 means all 32 bytes matched, so the shortcut is taken only when all eight
    // destinations are opaque.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(dA, c255)) == -1) {
        // Opaque destination: new alpha 255, weight a.
        na = c255;
        w = a;
        return;
    }
    // This shortcut gives weight 255 even to lanes with a = 0, so a caller with such lanes has to
    // put their destination back afterwards.
    if (_mm256_testz_si256(dA, dA)) {
        // Transparent destination: new alpha a, weight 255.
        na = a;
        w = c255;
        return;
    }
    // Both factors are below 256, so the 16-bit products are whole (the upper halves stay 0).
    na = _mm256_add_epi32(Div255(_mm256_mullo_epi16(_mm256_sub_epi32(c255, dA), a)), dA);
    // Lanes with a = 0 may get na = 0: divide by 1 there instead (their result is discarded).
    w = DivSmall(_mm256_mullo_epi16(a, c255), _mm256_max_epi32(na, Set1(1)));
}

// (((d AND m) * (256 - w)) >> 8) + (((s AND m) * w) >> 8), masked with m.
KIT_AVX2 inline __m256i MixShifted(__m256i d, __m256i s, __m256i w, __m256i inv, __m256i m)
{
    // The shift comes before the sum. Under the red and blue mask, red's fraction survives in the
    // gap below it while blue's is lost: d = s = 1 in both channels with w = 128 gives red 1 and
    // blue 0.
    __m256i t1 = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, m), inv), 8);
    __m256i t2 = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(s, m), w), 8);
    return _mm256_and_si256(_mm256_add_epi32(t1, t2), m);
}

// (((d AND m) * (256 - w) + (s AND m) * w) >> 8), masked with m (one shift after the sum).
KIT_AVX2 inline __m256i MixSummed(__m256i d, __m256i s, __m256i w, __m256i inv, __m256i m)
{
    // Summing first keeps blue's fraction as well, so the same example gives 1 in both channels.
    // The weights add up to 256, so the sum of the two products stays within 32 bits.
    __m256i t = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, m), inv),
                                 _mm256_mullo_epi32(_mm256_and_si256(s, m), w));
    return _mm256_and_si256(_mm256_srli_epi32(t, 8), m);
}

} // namespace

KIT_AVX2 void FillRowBlendAvx2(uint32_t* dst, int32_t n, uint32_t color, uint32_t a)
{
    // The weight a is the same for the whole row, but the new alpha and the blend weight still
    // depend on each destination's alpha. The colour's own top byte is masked out and plays no
    // part.
    const __m256i s = Set1(color), va = Set1(a), c256 = Set1(256);
    const __m256i mRB = Set1(0x00FF00FFu), mG = Set1(0x0000FF00u);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i na, w;
        // The result is stored in every lane with nothing put back afterwards, so a must not be 0
        // here; FillRowBlend sends that case to the scalar form.
        AlphaAndWeight(va, _mm256_srli_epi32(d, 24), na, w);
        __m256i inv = _mm256_sub_epi32(c256, w);
        __m256i out =
            _mm256_or_si256(_mm256_slli_epi32(na, 24),
                            _mm256_or_si256(MixSummed(d, s, w, inv, mRB), MixSummed(d, s, w, inv, mG)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // At most seven pixels remain. Each goes through the same function that the scalar row uses.
    for (; i < n; ++i)
        dst[i] = BlendFillPixel(dst[i], color, a);
}

KIT_AVX2 void MulAddRowAvx2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w)
{
    // The vector multiplication keeps the low 32 bits of each product and the addition wraps, just
    // as unsigned arithmetic does in the tail loop.
    const __m256i vw = Set1(w);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_add_epi32(d, _mm256_mullo_epi32(s, vw)));
    }
    for (; i < n; ++i)
        dst[i] += src[i] * w;
}

KIT_AVX2 void BlitRowOpaqueDestAvx2(uint32_t* dst, const uint32_t* src, int32_t n)
{
    const __m256i mA = Set1(0xFF000000u), mRB = Set1(0x00FF00FFu), mG = Set1(0x0000FF00u), c256 = Set1(256);
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i alpha = _mm256_and_si256(s, mA);
        __m256i opaque = _mm256_cmpeq_epi32(alpha, mA);
        __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        int opaqueBits = _mm256_movemask_epi8(opaque);
        // A block of eight opaque pixels is copied without reading the destination.
        if (opaqueBits == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        // A clear block is passed over with no read or write of dst at all.
        if (_mm256_movemask_epi8(clear) == -1) continue;
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i a = _mm256_srli_epi32(s, 24);
        __m256i inv = _mm256_sub_epi32(c256, a);
        __m256i mixed =
            _mm256_or_si256(mA, _mm256_or_si256(MixShifted(d, s, a, inv, mRB), MixShifted(d, s, a, inv, mG)));
        // Opaque lanes take the source word itself, since mixing with weight 255 would lower most
        // channels by one.
        __m256i out = _mm256_blendv_epi8(mixed, s, opaque);
        // Clear lanes get their old word back. The mix would leave their colour alone but set
        // their alpha to 255.
        out = _mm256_blendv_epi8(out, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    for (; i < n; ++i)
        dst[i] = OpaqueDestPixel(dst[i], src[i]);
}

namespace {

// The normal blend of the blits with weight w (1 .. 255, the same in both 16-bit halves of each
// lane as w2, 256 - w as inv2): red and green from one shift after the sum, blue from two shifts,
// in 16-bit lanes (every product fits 16 bits). The alpha byte is left 0.
KIT_AVX2 inline __m256i MixChannels16(__m256i d, __m256i s, __m256i w2, __m256i inv2)
{
    const __m256i mRB = Set1(0x00FF00FFu);
    // Each 16-bit half now holds one channel's full product, at most 255 * 255 for a weight in the
    // stated range, so both weights need a copy in each half.
    const __m256i rbD = _mm256_mullo_epi16(_mm256_and_si256(d, mRB), inv2);
    const __m256i rbS = _mm256_mullo_epi16(_mm256_and_si256(s, mRB), w2);
    // Shifting each half right by 8 brings green down to the low half and alpha to the high half.
    const __m256i gD = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inv2);
    const __m256i gS = _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), w2);
    // Blue in the low half, red in the high half, each below 256.
    const __m256i blue = _mm256_add_epi16(_mm256_srli_epi16(rbD, 8), _mm256_srli_epi16(rbS, 8));
    // Red is summed before the shift and so is rounded once, as in BlitRowPlainScalar, where red's
    // fraction survives below it. Blue, just above, is shifted twice to lose its fractions as it
    // does there.
    const __m256i red = _mm256_srli_epi16(_mm256_add_epi16(rbD, rbS), 8);
    // Green's whole part already lies in bits 8 to 15, its place in the pixel, so no shift is
    // needed. The mask removes its fraction and the alpha products.
    const __m256i green = _mm256_and_si256(_mm256_add_epi16(gD, gS), Set1(0x0000FF00u));
    // The pattern 0xAA takes the odd 16-bit lanes, which hold red, from one operand and the even
    // ones, which hold blue, from the other.
    return _mm256_or_si256(_mm256_blend_epi16(blue, red, 0xAA), green);
}

// floor(x / 255) for x below 65536 in 32-bit lanes.
KIT_AVX2 inline __m256i Div255Mul(__m256i x)
{
    // Taking the high half drops 16 bits and the shift 7 more: 16256 * 0x8081 gives 8159 after the
    // first step and 63 after the second, and 16256 / 255 is 63.7. The factor's upper half is 0,
    // so the upper half of each lane stays 0.
    return _mm256_srli_epi32(_mm256_mulhi_epu16(x, Set1(0x8081u)), 7);
}

// New alpha and weight of the plain blit for any destination alphas (lanes with a = 0 are
// discarded by the caller).
KIT_AVX2 inline void PlainAlphaAndWeight(__m256i a, __m256i dA, __m256i& na, __m256i& w)
{
    const __m256i c255 = Set1(255);
    // No shortcuts are needed, because the general formula covers the extremes: dA = 255 gives na
    // = 255 and w = a, and dA = 0 gives na = a and w = 255.
    na = _mm256_add_epi32(Div255Mul(_mm256_mullo_epi16(_mm256_sub_epi32(c255, dA), a)), dA);
    w = DivSmall(_mm256_mullo_epi16(a, c255), _mm256_max_epi32(na, Set1(1)));
}

// A weight of 0 .. 255 in each 32-bit lane copied into both 16-bit halves.
KIT_AVX2 inline __m256i Both16(__m256i v)
{
    // A weight of 0xAA becomes 0x00AA00AA. The value must fit in 16 bits, or the shifted copy
    // would mix with it.
    return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
}

} // namespace

KIT_AVX2 void BlitRowPlainAvx2(uint32_t* dst, const uint32_t* src, int32_t n)
{
    const __m256i c255 = Set1(255);
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const int clearBits = _mm256_movemask_epi8(clear);
        if (clearBits == -1) continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i opaque = _mm256_cmpeq_epi32(a, c255);
        __m256i na, w2, inv2;
        // Opaque and clear pixels together cover much of a typical sprite row, and this route
        // spares them the division.
        if (_mm256_movemask_epi8(_mm256_or_si256(opaque, clear)) == -1) {
            // Only opaque and clear pixels. An opaque one gives alpha 255 and weight 255 over any
            // destination: (d + 255 s) >> 8 is s - 1 where d < s and s elsewhere for red and green,
            // (255 s) >> 8 is s - 1 where s > 0 for blue.
            const __m256i notAbove = _mm256_cmpeq_epi8(_mm256_max_epu8(d, s), d);
            // With s = 200, d = 10 gives 199 and d = 220 gives 200. The mask is -1 where s does
            // not exceed d, so subtracting it adds the 1 back. For s = 0 the byte wraps to 255 and
            // then returns to 0, since 0 never exceeds d.
            const __m256i rg = _mm256_sub_epi8(_mm256_sub_epi8(s, _mm256_set1_epi8(1)), notAbove);
            // Blue does not depend on d. The saturating subtraction holds a blue of 0 at 0, where
            // a plain one would wrap to 255.
            const __m256i b = _mm256_subs_epu8(s, _mm256_set1_epi8(1));
            __m256i out = _mm256_or_si256(_mm256_blendv_epi8(rg, b, Set1(0xFFu)), Set1(0xFF000000u));
            // The lines above treated every lane as opaque, so clear lanes have to take their old
            // destination back.
            if (clearBits) out = _mm256_blendv_epi8(out, d, clear);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
            continue;
        } else {
            __m256i w;
            PlainAlphaAndWeight(a, _mm256_srli_epi32(d, 24), na, w);
            w2 = Both16(w);
            // Each 16-bit half becomes 256 - w. No half borrows from the other, because w is at
            // most 255.
            inv2 = _mm256_sub_epi16(Set1(0x01000100u), w2);
        }
        __m256i out = _mm256_or_si256(_mm256_slli_epi32(na, 24), MixChannels16(d, s, w2, inv2));
        if (clearBits) out = _mm256_blendv_epi8(out, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // The scalar row finishes the tail, so a tail pixel follows the reference arithmetic itself.
    if (i < n) BlitRowPlainScalar(dst + i, src + i, n - i);
}

KIT_AVX2 void BlitRowColorAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG,
                               uint32_t cB, uint32_t cA)
{
    // This test must stay the same as the one in BlitRowColorScalar: the two routes drop fractions
    // at different points and can differ by one for the same colour.
    const bool grey = cR == cG && cG == cB;
    const __m256i mRB = Set1(0x00FF00FFu), mR = Set1(0x00FF0000u), mG = Set1(0x0000FF00u), mB = Set1(0xFFu);
    const __m256i c256 = Set1(256), zero = _mm256_setzero_si256();
    const __m256i vR = Set1(cR), vG = Set1(cG), vB = Set1(cB), vA = Set1(cA);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // The product is at most 255 * 255 = 65025 because BlitRowColor keeps larger colour alphas
        // away, which leaves it inside the range of Div255.
        __m256i a = Div255(_mm256_mullo_epi32(_mm256_srli_epi32(s, 24), vA));
        __m256i clear = _mm256_cmpeq_epi32(a, zero);
        // The test uses the scaled alpha, so a faint source pixel under a faint colour also counts
        // as clear.
        if (_mm256_movemask_epi8(clear) == -1) continue;
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i na, w;
        AlphaAndWeight(a, _mm256_srli_epi32(d, 24), na, w);
        __m256i inv = _mm256_sub_epi32(c256, w);
        __m256i channels;
        if (grey) {
            // The tinted red and blue are masked back to whole numbers here, before the weight is
            // applied. Without the mask red's fraction would carry on into the next product and
            // could change the result.
            __m256i sRB =
                _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(s, mRB), vR), 8), mRB);
            __m256i rb =
                _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mRB), inv), 8),
                                 _mm256_srli_epi32(_mm256_mullo_epi32(sRB, w), 8));
            // Green times both factors stays below 2 to the power 32 (0xFF00 * 255 * 255), and the
            // shift is unsigned, so a product with the top bit set is still read correctly.
            __m256i g = _mm256_add_epi32(
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mG), inv), 8),
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_and_si256(s, mG), vR), w),
                                  16));
            channels = _mm256_or_si256(_mm256_and_si256(rb, mRB), _mm256_and_si256(g, mG));
        } else {
            // Blue gets both factors before its single shift, unlike on the grey route.
            __m256i b = _mm256_add_epi32(
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mB), inv), 8),
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_and_si256(s, mB), w), vB),
                                  16));
            __m256i g = _mm256_add_epi32(
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mG), inv), 8),
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_and_si256(s, mG), w), vG),
                                  16));
            // Red is shifted once between the two multiplications because the full product would
            // not fit a 32-bit lane. Eight fraction bits remain below red afterwards and take part
            // in the sum.
            __m256i r = _mm256_add_epi32(
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(d, mR), inv), 8),
                _mm256_srli_epi32(
                    _mm256_mullo_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(s, mR), w), 8),
                                       vR),
                    8));
            // The fractions left below red and green are cut off only here, after each sum;
            // otherwise they would spill into the channel beneath.
            channels = _mm256_or_si256(_mm256_and_si256(r, mR),
                                       _mm256_or_si256(_mm256_and_si256(g, mG), _mm256_and_si256(b, mB)));
        }
        __m256i out = _mm256_or_si256(_mm256_slli_epi32(na, 24), channels);
        // This is needed for correct colours too: when all eight destinations are transparent,
        // AlphaAndWeight gives weight 255 even to clear lanes, and their colours would be replaced
        // by the source's.
        out = _mm256_blendv_epi8(out, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    if (i < n) BlitRowColorScalar(dst + i, src + i, n - i, cR, cG, cB, cA);
}

namespace {

// The channels to add for two pixels unpacked to 16-bit lanes (B, G, R, A, B, G, R, A).
// white/partial/colour as in the scalar form; the alpha lanes always add 0.
KIT_AVX2 inline __m256i AddedAvx2(__m256i s16, bool white, bool partial, __m256i colour16, __m256i blueMask)
{
    // Source alpha of each pixel broadcast to its four lanes.
    __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    // The alpha lanes come back as they are here, so the caller has to mask them out before
    // adding.
    if (white && !partial) return s16;
    if (white) // (v * sA) >> 8
        return _mm256_srli_epi16(_mm256_mullo_epi16(s16, sa), 8);
    __m256i p = _mm256_mullo_epi16(s16, colour16); // v * c'
    // The product of two bytes, at most 65025, fits an unsigned 16-bit lane, so a logical shift
    // gives the whole part.
    if (!partial) return _mm256_srli_epi16(p, 8);
    // Red and green: (v * c' * sA) >> 16; blue: (((v * c') >> 8) * sA) >> 8.
    __m256i rg = _mm256_mulhi_epu16(p, sa);
    // Blue is cut to a whole number before the alpha is applied, as in the scalar form. A channel
    // of 10, a colour of 200 and an alpha of 255 give 7 * 255 >> 8 = 6 here but 2000 * 255 >> 16 =
    // 7 for red and green.
    __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), sa), 8);
    return _mm256_blendv_epi8(rg, b, blueMask);
}

// Same steps as AddedAvx2 on two pixels. SSE2 has no instruction for choosing bytes by a mask, so
// the last line builds the choice from and, and-not and or.
KIT_SSE2 inline __m128i AddedSse2(__m128i s16, bool white, bool partial, __m128i colour16, __m128i blueMask)
{
    __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    if (white && !partial) return s16;
    if (white) return _mm_srli_epi16(_mm_mullo_epi16(s16, sa), 8);
    __m128i p = _mm_mullo_epi16(s16, colour16);
    if (!partial) return _mm_srli_epi16(p, 8);
    __m128i rg = _mm_mulhi_epu16(p, sa);
    __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 8), sa), 8);
    return _mm_or_si128(_mm_andnot_si128(blueMask, rg), _mm_and_si128(blueMask, b));
}

// Runs one tail pixel through the scalar row. The vector kernels receive no table, so a standard
// saturating one is built here at the first call and kept; that is right because BlitRowAdd uses
// these kernels only for the standard table.
uint32_t AddPixel(uint32_t d, uint32_t s, bool white, bool partial, uint32_t cR, uint32_t cG, uint32_t cB)
{
    static const uint8_t* table = [] {
        static uint8_t t[512];
        for (int k = 0; k < 512; ++k)
            t[k] = uint8_t(k < 256 ? k : 255);
        return t;
    }();
    uint32_t out = d;
    BlitRowAddScalar(&out, &s, 1, table, white, partial, cR, cG, cB);
    return out;
}

} // namespace

KIT_AVX2 void BlitRowAddAvx2(uint32_t* dst, const uint32_t* src, int32_t n, bool white, bool partial,
                             uint32_t cR, uint32_t cG, uint32_t cB)
{
    // The order is blue, green, red, alpha, the order in which a pixel's bytes lie in memory on
    // this processor. The 0 makes the alpha lane's product 0.
    const __m256i colour16 =
        _mm256_setr_epi16(short(cB), short(cG), short(cR), 0, short(cB), short(cG), short(cR), 0, short(cB),
                          short(cG), short(cR), 0, short(cB), short(cG), short(cR), 0);
    const __m256i blueMask = _mm256_setr_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i noAlpha = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF), greenByte = _mm256_set1_epi32(0x0000FF00);
    // Copies each pixel's alpha byte into the low byte of both its 16-bit halves; the -1 entries
    // clear the high bytes. Alpha 128 becomes 0x00800080.
    const __m256i alphaTwice = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1,
                                                3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i add;
        if (white && !partial) {
            add = _mm256_and_si256(s, noAlpha);
        } else if (white) {
            // (v x sA) >> 8 for each colour byte, in 16-bit lanes: blue and red from the even
            // bytes, green from the odd ones (its product's high byte is already in place).
            const __m256i sA2 = _mm256_shuffle_epi8(s, alphaTwice);
            // A blue or red of 200 under alpha 128 gives 25600 >> 8 = 100. The even bytes contain
            // no alpha, so this part needs no extra mask.
            const __m256i even = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, evenBytes), sA2), 8);
            const __m256i odd = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), sA2), greenByte);
            add = _mm256_or_si256(even, odd);
        } else {
            // Only coloured blends get here, as both white cases are handled above.
            __m256i lo = AddedAvx2(_mm256_unpacklo_epi8(s, zero), white, partial, colour16, blueMask);
            __m256i hi = AddedAvx2(_mm256_unpackhi_epi8(s, zero), white, partial, colour16, blueMask);
            // Unpacking and packing both work inside 128-bit halves, so the pixels return to their
            // original order without a permutation.
            add = _mm256_and_si256(_mm256_packus_epi16(lo, hi), noAlpha);
        }
        // Byte saturation does the table's work: 200 + 100 stops at 255. The added alpha byte is
        // 0, so the destination keeps its alpha.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_adds_epu8(d, add));
    }
    for (; i < n; ++i)
        dst[i] = AddPixel(dst[i], src[i], white, partial, cR, cG, cB);
}

KIT_SSE2 void BlitRowAddSse2(uint32_t* dst, const uint32_t* src, int32_t n, bool white, bool partial,
                             uint32_t cR, uint32_t cG, uint32_t cB)
{
    const __m128i colour16 =
        _mm_setr_epi16(short(cB), short(cG), short(cR), 0, short(cB), short(cG), short(cR), 0);
    const __m128i blueMask = _mm_setr_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i noAlpha = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i add;
        // Only the plain white case has a route of its own here. White with partial alpha goes
        // through AddedSse2, which ignores the colour for it.
        if (white && !partial) {
            add = _mm_and_si128(s, noAlpha);
        } else {
            __m128i lo = AddedSse2(_mm_unpacklo_epi8(s, zero), white, partial, colour16, blueMask);
            __m128i hi = AddedSse2(_mm_unpackhi_epi8(s, zero), white, partial, colour16, blueMask);
            // The mask matters for the white case, where AddedSse2 leaves a product of alpha with
            // itself in the alpha lanes.
            add = _mm_and_si128(_mm_packus_epi16(lo, hi), noAlpha);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, add));
    }
    for (; i < n; ++i)
        dst[i] = AddPixel(dst[i], src[i], white, partial, cR, cG, cB);
}

KIT_AVX2 void ExpandPaletteRowAvx2(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // Loads exactly eight index bytes, so nothing past the block is read, and widens them
        // without sign: index 200 stays 200. The palette needs an entry for every index that
        // occurs.
        const __m256i idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(palette), idx, 4));
    }
    for (; i < n; ++i)
        dst[i] = palette[indices[i]];
}

KIT_AVX2 void GatherRowAvx2(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        // The scale of 4 turns pixel columns into byte offsets. The columns are not checked, so
        // each must lie inside the row; repeated and unordered columns are fine.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 4));
    }
    for (; i < n; ++i)
        dst[i] = row[columns[i]];
}

KIT_AVX2 void StretchWidenRowAvx2(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                                  const uint32_t* weights, int32_t n)
{
    const int* base = reinterpret_cast<const int*>(row);
    // Each weight word holds the pair (wa, wb) of one entry. Repeating it four times gives the
    // same pair to that entry's blue, green, red and alpha.
    const __m256i firstTwo = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i lastTwo = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_i32gather_epi32(base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i)), 4);
        const __m128i q = _mm_i32gather_epi32(base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i)), 4);
        // The upper half of w is undefined after this cast. That does no harm, since the two
        // permutations pick words 0 to 3 only.
        const __m256i w =
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i)));
        // Channel bytes of the two samples side by side, widened to 16 bits, then each pair times
        // (wa, wb) and summed: one 32-bit accumulator per channel.
        const __m256i lo = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(p, q));
        const __m256i hi = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(p, q));
        // The multiply-add treats the 16-bit weights as signed, which matches the sign extension
        // in the scalar form. Eight words are stored here, the accumulators of entries i and i +
        // 1.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + size_t(i) * 4),
                            _mm256_madd_epi16(lo, _mm256_permutevar8x32_epi32(w, firstTwo)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(acc + size_t(i) * 4 + 8),
                            _mm256_madd_epi16(hi, _mm256_permutevar8x32_epi32(w, lastTwo)));
    }
    // Every per-entry pointer moves by i, and acc by four words per entry, while row stays put
    // because left and right hold absolute columns.
    if (i < n) StretchWidenRowScalar(acc + size_t(i) * 4, row, left + i, right + i, weights + i, n - i);
}

namespace {

// The accumulators of two columns (eight words) summed over the rows.
KIT_AVX2 inline __m256i SumRows(const uint32_t* const* rows, const __m256i* weights, int32_t count, size_t at)
{
    // Row 0 is read before the loop, so count must be at least 1; StretchSmoothWriteRowAvx2
    // returns early otherwise.
    __m256i e = _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + at)), weights[0]);
    for (int32_t k = 1; k < count; ++k)
        e = _mm256_add_epi32(
            e, _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + at)), weights[k]));
    // The upper 16 bits of each sum are the channel. The result can exceed 255, which the caller
    // has to check before packing.
    return _mm256_srli_epi32(e, 16);
}

// Four pixels' channels (16-bit lanes: blue, green, red, alpha) over four destination pixels.
KIT_AVX2 inline __m256i SmoothBlend4(__m256i c, __m128i dst4)
{
    const __m256i d = _mm256_cvtepu8_epi16(dst4);
    // Lane 3 of each pixel is its alpha, and these shuffles copy it to all four lanes of that
    // pixel.
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
    // Each term loses its fraction before the sum, as in SmoothWritePixel: d = 100, c = 200, a =
    // 128 give 50 + 100 = 150. The channels in c must be at most 255 for the products to fit.
    const __m256i channels = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(d, inv), 8),
                                              _mm256_srli_epi16(_mm256_mullo_epi16(c, a), 8));
    // New alpha: (255 - dA) x A / 255 + dA (the products stay below 65536).
    const __m256i x = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), d), a);
    // The multiplication by 0x8081 and the shifts divide by 255. The line works on all lanes, but
    // its value has a meaning only in the alpha lanes, which the pattern 0x88 selects at the end.
    const __m256i na = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7), d);
    // Where alpha is 0 both give the destination back unchanged.
    return _mm256_blend_epi16(channels, na, 0x88);
}

} // namespace

KIT_AVX2 void StretchSmoothWriteRowAvx2(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights,
                                        int32_t count, int32_t n)
{
    // With no rows the sums are 0 and so is the alpha, which means that nothing is written.
    if (count <= 0) return;
    constexpr int32_t kMaxRows = 16;
    // The weights and row pointers live in fixed arrays of 16 entries, so a taller filter takes
    // the scalar route for the whole row.
    if (count > kMaxRows) return StretchSmoothWriteRowScalar(dst, rows, weights, count, n);
    __m256i w[kMaxRows];
    for (int32_t k = 0; k < count; ++k)
        w[k] = _mm256_set1_epi32(int32_t(weights[k]));
    const __m256i high = _mm256_set1_epi32(int32_t(0xFFFFFF00u));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const size_t at = size_t(i) * 4;
        // One vector covers two columns of four channels, so eight pixels need four vectors, eight
        // words apart.
        const __m256i e0 = SumRows(rows, w, count, at), e1 = SumRows(rows, w, count, at + 8);
        const __m256i e2 = SumRows(rows, w, count, at + 16), e3 = SumRows(rows, w, count, at + 24);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e2, e3));
        // Packing would clamp a channel of 300 to 255 and hide that carry, so the whole block of
        // eight goes to the scalar form.
        if (!_mm256_testz_si256(any, high)) {
            // A channel above 255: the word arithmetic of the reference carries across channels.
            const uint32_t* part[kMaxRows];
            // The scalar form counts columns from 0, so it gets row pointers already moved to this
            // block.
            for (int32_t k = 0; k < count; ++k)
                part[k] = rows[k] + at;
            StretchSmoothWriteRowScalar(dst + i, part, weights, count, 8);
            continue;
        }
        // Pack to 16-bit lanes in column order (packus works within 128-bit halves).
        const __m256i c0 = _mm256_permute4x64_epi64(_mm256_packus_epi32(e0, e1), 0xD8);
        // Packing leaves the columns in the order 4, 6, 5, 7; the pattern 0xD8 swaps the middle
        // two.
        const __m256i c1 = _mm256_permute4x64_epi64(_mm256_packus_epi32(e2, e3), 0xD8);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i r0 = SmoothBlend4(c0, _mm256_castsi256_si128(d));
        const __m256i r1 = SmoothBlend4(c1, _mm256_extracti128_si256(d, 1));
        // The second pack interleaves the halves of r0 and r1 in the same way, so the same
        // permutation restores pixel order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8));
    }
    if (i < n) {
        // The tail shifts the row pointers as well, since the scalar form indexes rows from the
        // first pixel it is given.
        const uint32_t* part[kMaxRows];
        for (int32_t k = 0; k < count; ++k)
            part[k] = rows[k] + size_t(i) * 4;
        StretchSmoothWriteRowScalar(dst + i, part, weights, count, n - i);
    }
}

KIT_AVX2 void StretchColumnsRowAvx2(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a,
                                    uint32_t b, int32_t n)
{
    // The row weights a and b, at most 257 in sum, are the same for the whole row, so one vector
    // of each is enough.
    const __m256i wa = _mm256_set1_epi16(short(a)), wb = _mm256_set1_epi16(short(b));
    const __m256i flip = _mm256_set1_epi16(short(0x8000));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)));
        const __m256i u = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)));
        // Each sum is below 65536, so the low 16 bits of the products and their sum are whole.
        const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(t, wa), _mm256_mullo_epi16(u, wb));
        // Flipping the top bit equals subtracting 32768 when the lane is read as signed: 25600
        // becomes -7168. The sample step's signed multiply-add depends on this form.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(columns + size_t(i) * 4), _mm256_xor_si256(sum, flip));
    }
    if (i < n) StretchColumnsRowScalar(columns + size_t(i) * 4, top + i, bottom + i, a, b, n - i);
}

namespace {

// Samples k and k + 1 (one per 128-bit half) as four 32-bit channels each, from the column sums
// and the weights w (wa, wb of sample k in the low half's four words, of k + 1 in the high half's).
KIT_AVX2 inline __m256i TwoSamples(const uint16_t* columns, const int32_t* left, __m256i w)
{
    // Each channel's left and right sums side by side, so that one multiply-add weighs them: the
    // flipped sums are signed numbers 32768 below the sums, which the bias puts back (wa + wb = 257).
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                            10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    // Each load reads eight 16-bit numbers, that is column left and the one after it, even when
    // the right weight is 0. The column past the last left one must therefore exist.
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + size_t(left[0]) * 4))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + size_t(left[1]) * 4)), 1);
    const __m256i sums = _mm256_madd_epi16(_mm256_shuffle_epi8(x, pairUp), w);
    // Two column sums of 25600 arrive as -7168 each; -7168 * 257 = -1842176, and adding 8421376
    // gives 6579200, whose upper 16 bits are 100. The bias is a constant, so weights that do not
    // add up to exactly 257 would give wrong samples.
    return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(32768 * 257)), 16);
}

} // namespace

KIT_AVX2 void StretchSampleRowAvx2(uint32_t* samples, const uint16_t* columns, const int32_t* left,
                                   const uint32_t* weights, int32_t n)
{
    // These four tables give samples k and k + 1 their own weight pair, repeated for the four
    // channels in one 128-bit half.
    const __m256i spread0 = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i spread1 = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    const __m256i spread2 = _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5);
    const __m256i spread3 = _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7);
    // Picks the packed pixels alternately from the low half (even samples) and the high half (odd
    // samples), which restores 0, 1, 2 and so on.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        const __m256i r0 = TwoSamples(columns, left + i, _mm256_permutevar8x32_epi32(w, spread0));
        const __m256i r1 = TwoSamples(columns, left + i + 2, _mm256_permutevar8x32_epi32(w, spread1));
        const __m256i r2 = TwoSamples(columns, left + i + 4, _mm256_permutevar8x32_epi32(w, spread2));
        const __m256i r3 = TwoSamples(columns, left + i + 6, _mm256_permutevar8x32_epi32(w, spread3));
        // Halves hold samples i, i + 2, i + 4, i + 6 and i + 1, i + 3, i + 5, i + 7 after the packs.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packs_epi32(r0, r1), _mm256_packs_epi32(r2, r3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + i), _mm256_permutevar8x32_epi32(bytes, order));
    }
    if (i < n) StretchSampleRowScalar(samples + i, columns, left + i, weights + i, n - i);
}

KIT_AVX2 void StretchSampleBlendRowAvx2(uint32_t* dst, const uint32_t* samples, int32_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = Set1(255);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
        const __m256i a = _mm256_srli_epi32(s, 24);
        // Lanes with alpha 0 need no special care in a mixed block, because SmoothBlend4 returns
        // their destination unchanged; this test only saves work.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) continue;
        // Opaque samples do not need the destination: its share, (d * 1) >> 8, is 0 for every
        // byte. A channel of 200 becomes 199, and the 0 in the top byte of the subtracted word
        // leaves alpha at 255.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, c255)) == -1) {
            // Opaque samples: (c x 255) >> 8 is c - 1 for c above 0, and the new alpha 255.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_subs_epu8(s, Set1(0x00010101u)));
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i r0 =
            SmoothBlend4(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(s)), _mm256_castsi256_si128(d));
        const __m256i r1 =
            SmoothBlend4(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(s, 1)), _mm256_extracti128_si256(d, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1), 0xD8));
    }
    if (i < n) StretchSampleBlendRowScalar(dst + i, samples + i, n - i);
}

KIT_SSE2 void StretchColumnsRowSse2(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a,
                                    uint32_t b, int32_t n)
{
    const __m128i wa = _mm_set1_epi16(short(a)), wb = _mm_set1_epi16(short(b));
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        // Widening by interleaving with zeros splits the four pixels into two pairs, so lo holds
        // pixels i and i + 1 and hi the next two.
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(u, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(u, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + size_t(i) * 4), _mm_xor_si128(lo, flip));
        // The second pair starts eight 16-bit numbers on, four for each of the two pixels before
        // it.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + size_t(i) * 4 + 8), _mm_xor_si128(hi, flip));
    }
    if (i < n) StretchColumnsRowScalar(columns + size_t(i) * 4, top + i, bottom + i, a, b, n - i);
}

namespace {

// Sample k as four 32-bit channels (see TwoSamples), w: its (wa, wb) in all four words.
KIT_SSE2 inline __m128i OneSample(const uint16_t* columns, int32_t left, __m128i w)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + size_t(left) * 4));
    // Shifting x down by eight bytes puts the right column beside the left one, so that
    // interleaving forms (left, right) pairs channel by channel for the weights (wa, wb).
    const __m128i sums = _mm_madd_epi16(_mm_unpacklo_epi16(x, _mm_srli_si128(x, 8)), w);
    return _mm_srli_epi32(_mm_add_epi32(sums, _mm_set1_epi32(32768 * 257)), 16);
}

} // namespace

KIT_SSE2 void StretchSampleRowSse2(uint32_t* samples, const uint16_t* columns, const int32_t* left,
                                   const uint32_t* weights, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
        // The patterns 0x00, 0x55, 0xAA and 0xFF repeat word 0, 1, 2 and 3 of w, so each sample
        // gets its own weight pair in all four channels.
        const __m128i r0 = OneSample(columns, left[i], _mm_shuffle_epi32(w, 0x00));
        const __m128i r1 = OneSample(columns, left[i + 1], _mm_shuffle_epi32(w, 0x55));
        const __m128i r2 = OneSample(columns, left[i + 2], _mm_shuffle_epi32(w, 0xAA));
        const __m128i r3 = OneSample(columns, left[i + 3], _mm_shuffle_epi32(w, 0xFF));
        // Two packs bring the 32-bit channels down to bytes. There is only one 128-bit lane, so
        // the samples come out in order with no permutation.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + i),
                         _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3)));
    }
    if (i < n) StretchSampleRowScalar(samples + i, columns, left + i, weights + i, n - i);
}

} // namespace Kit::detail

#else

// Other processors: the dispatcher never selects a vector level, so these are never reached.
namespace Kit::detail {
void FillRowBlendAvx2(uint32_t* dst, int32_t n, uint32_t color, uint32_t a)
{
    FillRowBlendScalar(dst, n, color, a);
}
// The scalar form needs the run bytes, which this signature does not carry, so there is no call to
// forward. The level stays 0 on these processors because detection returns 0 and SetVectorLevel
// clamps to it.
void BlitRowOpaqueDestAvx2(uint32_t*, const uint32_t*, int32_t) {}
void MulAddRowAvx2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w)
{
    MulAddRowScalar(dst, src, n, w);
}
void BlitRowPlainAvx2(uint32_t* dst, const uint32_t* src, int32_t n)
{
    BlitRowPlainScalar(dst, src, n);
}
void BlitRowColorAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG, uint32_t cB,
                      uint32_t cA)
{
    BlitRowColorScalar(dst, src, n, cR, cG, cB, cA);
}
// Empty like the opaque copy above, here because the scalar form needs a table that is not among
// the parameters.
void BlitRowAddAvx2(uint32_t*, const uint32_t*, int32_t, bool, bool, uint32_t, uint32_t, uint32_t) {}
void GatherRowAvx2(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n)
{
    GatherRowScalar(dst, row, columns, n);
}
void ExpandPaletteRowAvx2(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n)
{
    ExpandPaletteRowScalar(dst, palette, indices, n);
}
void StretchWidenRowAvx2(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                         const uint32_t* weights, int32_t n)
{
    StretchWidenRowScalar(acc, row, left, right, weights, n);
}
void StretchSmoothWriteRowAvx2(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights, int32_t count,
                               int32_t n)
{
    StretchSmoothWriteRowScalar(dst, rows, weights, count, n);
}
void BlitRowAddSse2(uint32_t*, const uint32_t*, int32_t, bool, bool, uint32_t, uint32_t, uint32_t) {}
void StretchColumnsRowAvx2(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a, uint32_t b,
                           int32_t n)
{
    StretchColumnsRowScalar(columns, top, bottom, a, b, n);
}
void StretchColumnsRowSse2(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a, uint32_t b,
                           int32_t n)
{
    StretchColumnsRowScalar(columns, top, bottom, a, b, n);
}
void StretchSampleRowAvx2(uint32_t* samples, const uint16_t* columns, const int32_t* left, const uint32_t* weights,
                          int32_t n)
{
    StretchSampleRowScalar(samples, columns, left, weights, n);
}
void StretchSampleRowSse2(uint32_t* samples, const uint16_t* columns, const int32_t* left, const uint32_t* weights,
                          int32_t n)
{
    StretchSampleRowScalar(samples, columns, left, weights, n);
}
void StretchSampleBlendRowAvx2(uint32_t* dst, const uint32_t* samples, int32_t n)
{
    StretchSampleBlendRowScalar(dst, samples, n);
}

} // namespace Kit::detail

#endif
