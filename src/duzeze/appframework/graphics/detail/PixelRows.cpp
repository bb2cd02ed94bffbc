/*
 * Blends, copies, gathers and stretches rows of 32-bit pixels whose top byte is alpha, in plain
 * integer arithmetic, and chooses at run time between that arithmetic and the vector versions. A
 * dispatching function reads the shared vector level, keeps back arguments the vector version
 * cannot take, and passes the whole row on. The filtered stretch chains several kernels: either
 * widened rows are summed and written, or two source rows become column sums, then samples, then
 * blended pixels. The places where fractions are dropped matter as much as the formulas, because
 * the vector versions have to drop them at the same points.
 */
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include "duzeze/appframework/graphics/detail/PixelMath.h"
#include "duzeze/appframework/graphics/detail/PixelRowsSimd.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Kit::detail {

namespace {

int DetectVectorLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    // The level below is initialised along with the other static objects, possibly before the
    // runtime has gathered its processor data, so that data is set up explicitly before it is
    // queried.
    __builtin_cpu_init();
    // The best level is tested first: a processor with AVX2 also reports SSE2 and would stop at 1
    // if the two tests were swapped.
    if (__builtin_cpu_supports("avx2")) return 2;
    if (__builtin_cpu_supports("sse2")) return 1;
#endif
    return 0;
}

// Atomic because one thread may draw while another changes the level. A row already handed to a
// kernel finishes in the form it started with.
std::atomic<int> gVectorLevel{DetectVectorLevel()};

// The filtered stretch's write of one pixel: channels B, G, R and alpha A (1 .. 255) over D.
inline uint32_t SmoothWritePixel(uint32_t D, uint32_t B, uint32_t G, uint32_t R, uint32_t A)
{
    // The new alpha adds A's share of what the destination still lacks: dA = 128 and A = 128 give
    // 127 * 128 / 255 = 63, so na = 191.
    const uint32_t dA = D >> 24;
    const uint32_t na = ((255 - dA) * A) / 255 + dA;
    // Colours are weighted by A itself, not by A relative to the new alpha, and each term is cut
    // to a whole number before the sum: D = 100, B = 200, A = 128 give 50 + 100 = 150. The source
    // terms are not masked, so a channel above 255 carries into its neighbour.
    const uint32_t blue = ((((D & 0xFFu) * (256 - A)) >> 8) & 0xFFu) + ((B * A) >> 8);
    const uint32_t green = ((((D & 0xFF00u) * (256 - A)) >> 8) & 0xFF00u) + (((G * A) >> 8) << 8);
    const uint32_t red = ((((D & 0x00FF0000u) * (256 - A)) >> 8) & 0x00FF0000u) + (((R * A) >> 8) << 16);
    return (na << 24) | red | green | blue;
}

} // namespace

int GetMaxVectorLevel()
{
    // Detected once, at the first call, so the limit is there even for a caller that runs before
    // this file's own static objects are built.
    static const int level = DetectVectorLevel();
    return level;
}

int GetVectorLevel()
{
    // Relaxed order is enough, since the level is a number on its own and announces no other data.
    return gVectorLevel.load(std::memory_order_relaxed);
}

void SetVectorLevel(int level)
{
    // The clamp keeps the stored level within what the processor reported: a request for 2 on a
    // machine limited to 1 stores 1, so the dispatchers here never enter instructions it lacks.
    gVectorLevel.store(std::clamp(level, 0, GetMaxVectorLevel()), std::memory_order_relaxed);
    // The triangle fill's rows follow.
    SetTriangleFillVectorLevel(level);
}

bool IsStandardSaturatingTable(const uint8_t* table)
{
    // Two bytes add up to at most 510, so 512 entries cover every sum; entry 300 (200 + 100) holds
    // 255. The table passed in must have 512 readable bytes, since the comparison may read them
    // all.
    static const struct Standard
    {
        uint8_t t[512];
        Standard()
        {
            for (int i = 0; i < 512; ++i)
                t[i] = uint8_t(i < 256 ? i : 255);
        }
    } standard;
    return table == standard.t || std::memcmp(table, standard.t, 512) == 0;
}

void FillRowBlendScalar(uint32_t* dst, int32_t n, uint32_t color, uint32_t a)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = BlendFillPixel(dst[i], color, a);
}

void BlitRowOpaqueDestScalar(uint32_t* dst, const uint32_t* src, const uint8_t* runs, int32_t n)
{
    // Each run byte belongs to the pixel at the same position, which is why runs advances together
    // with src and dst. The alpha of a run's first pixel decides for the whole run, so a run must
    // not mix opaque, clear and translucent pixels.
    int32_t r = n;
    while (r > 0) {
        // A run may reach past the part being drawn: a byte of 200 with 10 pixels left is cut to
        // 10.
        int32_t len = std::min<int32_t>(*runs, r);
        // A zero byte would leave the loop standing still, so it counts as a run of one pixel.
        if (len <= 0) len = 1;
        uint32_t a = *src >> 24;
        if (a == 255) {
            std::memcpy(dst, src, size_t(len) * sizeof(uint32_t));
        } else if (a != 0) {
            for (int32_t i = 0; i < len; ++i) {
                uint32_t s = src[i], d = dst[i];
                uint32_t sa = s >> 24;
                // The pixels of a translucent run may differ in alpha, so each one is mixed with
                // its own.
                uint32_t rb =
                    ((((d & 0x00FF00FFu) * (256 - sa)) >> 8) + (((s & 0x00FF00FFu) * sa) >> 8)) & 0x00FF00FFu;
                uint32_t g =
                    ((((d & 0x0000FF00u) * (256 - sa)) >> 8) + (((s & 0x0000FF00u) * sa) >> 8)) & 0x0000FF00u;
                dst[i] = 0xFF000000u | rb | g;
            }
        }
        src += len;
        dst += len;
        runs += len;
        r -= len;
    }
}

void BlitRowPlainScalar(uint32_t* dst, const uint32_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t s = src[i];
        uint32_t a = s >> 24;
        if (a == 0) continue;
        uint32_t d = dst[i];
        uint32_t na = BlendAlpha(d >> 24, a);
        // The weight is the source's share of the new alpha. Over an opaque pixel it is a itself,
        // over a transparent one 255; dA = 128 and a = 128 give na = 191 and w = 32640 / 191 =
        // 170. Skipping a = 0 above also keeps na from being 0 here.
        uint32_t w = (a * 255) / na;
        // Red and blue share one word. Red's dropped fraction stays in the bits between them and
        // still counts in the sum, so red is rounded once, while blue loses its fraction in both
        // shifts. Splitting the channels differently would change pixels by one.
        uint32_t rb = ((((d & 0x00FF00FFu) * (256 - w)) >> 8) + (((s & 0x00FF00FFu) * w) >> 8)) & 0x00FF00FFu;
        uint32_t g = ((((d & 0x0000FF00u) * (256 - w)) >> 8) + (((s & 0x0000FF00u) * w) >> 8)) & 0x0000FF00u;
        dst[i] = (na << 24) | rb | g;
    }
}

void BlitRowColorScalar(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG, uint32_t cB,
                        uint32_t cA)
{
    bool grey = cR == cG && cG == cB;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t s = src[i];
        // The colour's alpha scales the source's, so a pixel can vanish here although its own
        // alpha is not 0: 1 * 128 / 255 is 0.
        uint32_t a = ((s >> 24) * cA) / 255;
        if (a == 0) continue;
        uint32_t d = dst[i];
        uint32_t na = BlendAlpha(d >> 24, a);
        if (na == 0) continue;
        uint32_t w = (a * 255) / na;
        uint32_t channels;
        if (grey) {
            // The grey route cuts the tinted red and blue to whole numbers before weighting them.
            // For a source blue of 10, cR = 200 and w = 255 it adds 7 * 255 >> 8 = 6, where the
            // other route adds 510000 >> 16 = 7, so the choice of route is visible in the result.
            uint32_t rb = ((((d & 0x00FF00FFu) * (256 - w)) >> 8) +
                           (((((s & 0x00FF00FFu) * cR) >> 8) & 0x00FF00FFu) * w >> 8)) &
                          0x00FF00FFu;
            uint32_t g =
                ((((d & 0x0000FF00u) * (256 - w)) >> 8) + (((s & 0x0000FF00u) * cR * w) >> 16)) & 0x0000FF00u;
            channels = rb | g;
        } else {
            // Blue and green can take both factors before one shift: the largest product, 0xFF00 *
            // 255 * 255 = 4244832000, still fits 32 bits.
            uint32_t b = ((((d & 0xFFu) * (256 - w)) >> 8) + (((s & 0xFFu) * w * cB) >> 16)) & 0xFFu;
            uint32_t g = ((((d & 0xFF00u) * (256 - w)) >> 8) + (((s & 0xFF00u) * w * cG) >> 16)) & 0xFF00u;
            // Red sits eight bits higher and would overflow with both factors at once, so it is
            // shifted down between the two multiplications.
            uint32_t r =
                ((((d & 0x00FF0000u) * (256 - w)) >> 8) + (((((s & 0x00FF0000u) * w) >> 8) * cR) >> 8)) &
                0x00FF0000u;
            channels = r | g | b;
        }
        dst[i] = (na << 24) | channels;
    }
}

void BlitRowAddScalar(uint32_t* dst, const uint32_t* src, int32_t n, const uint8_t* table, bool white,
                      bool partial, uint32_t cR, uint32_t cG, uint32_t cB)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        uint32_t sa = s >> 24;
        uint32_t fr = s & 0x00FF0000u, fg = s & 0x0000FF00u, fb = s & 0x000000FFu;
        uint32_t ar, ag, ab;
        if (white) {
            if (partial) {
                ar = (fr * sa) >> 8;
                ag = (fg * sa) >> 8;
                ab = (fb * sa) >> 8;
            } else {
                ar = fr;
                ag = fg;
                ab = fb;
            }
        } else if (!partial) {
            ar = (fr * cR) >> 8;
            ag = (fg * cG) >> 8;
            ab = (fb * cB) >> 8;
        } else {
            // Red and green keep their fraction through the first shift because they sit above
            // empty bits; blue loses it. With a channel of 10, a colour of 200 and sa = 255, red
            // and green add 7 and blue adds 6.
            ar = ((fr * cR) >> 8) * sa >> 8;
            ag = ((fg * cG) >> 8) * sa >> 8;
            ab = ((fb * cB) >> 8) * sa >> 8;
        }
        uint32_t r = SatAdd(table, ((d & 0x00FF0000u) + ar) >> 16);
        uint32_t g = SatAdd(table, ((d & 0x0000FF00u) + ag) >> 8);
        uint32_t b = SatAdd(table, (d & 0x000000FFu) + ab);
        dst[i] = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
}

void MulAddRowScalar(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] += src[i] * w;
}

void MulAddRow(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w)
{
    if (GetVectorLevel() == 2) return MulAddRowAvx2(dst, src, n, w);
    MulAddRowScalar(dst, src, n, w);
}

uint32_t StretchBlendPixel(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    if (a == 0) return d;
    uint32_t dA = d >> 24;
    // Opaque and transparent destinations need no division (the general formula gives the same).
    uint32_t na = dA == 255 ? 255 : dA == 0 ? a : BlendAlpha(dA, a);
    uint32_t w = dA == 255 ? a : dA == 0 ? 255 : (a * 255) / na;
    uint32_t r = ((((d & 0x00FF0000u) * (256 - w)) >> 8) + (((s & 0x00FF0000u) * w) >> 8)) & 0x00FF0000u;
    uint32_t g = ((((d & 0x0000FF00u) * (256 - w)) >> 8) + (((s & 0x0000FF00u) * w) >> 8)) & 0x0000FF00u;
    uint32_t b = ((((d & 0x000000FFu) * (256 - w)) >> 8) + (((s & 0x000000FFu) * w) >> 8)) & 0x000000FFu;
    return (na << 24) | r | g | b;
}

void GatherRowScalar(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = row[columns[i]];
}

void ExpandPaletteRowScalar(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = palette[indices[i]];
}

void ExpandPaletteRow(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n)
{
    if (GetVectorLevel() == 2) return ExpandPaletteRowAvx2(dst, palette, indices, n);
    ExpandPaletteRowScalar(dst, palette, indices, n);
}

void StretchWidenRowScalar(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                           const uint32_t* weights, int32_t n)
{
    for (int32_t i = 0; i < n; ++i, acc += 4) {
        // Each half is sign-extended so that negative weights work in wrapping arithmetic: wa =
        // 320 and wb = -64 on two samples of 100 give 32000 - 6400 = 25600.
        const uint32_t wa = uint32_t(int32_t(int16_t(weights[i] & 0xFFFFu)));
        const uint32_t wb = uint32_t(int32_t(int16_t(weights[i] >> 16)));
        const uint32_t p = row[left[i]], q = row[right[i]];
        for (int c = 0; c < 4; ++c)
            acc[c] = ((p >> (8 * c)) & 0xFF) * wa + ((q >> (8 * c)) & 0xFF) * wb;
    }
}

void StretchSmoothWriteRowScalar(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights,
                                 int32_t count, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // The sums wrap at 32 bits. With count 0 they stay 0, so alpha is 0 and the row is left
        // alone.
        uint32_t e[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < count; ++k)
            for (int c = 0; c < 4; ++c)
                e[c] += rows[k][size_t(i) * 4 + size_t(c)] * weights[k];
        const uint32_t A = e[3] >> 16;
        if (A != 0) dst[i] = SmoothWritePixel(dst[i], e[0] >> 16, e[1] >> 16, e[2] >> 16, A);
    }
}

void StretchColumnsRowScalar(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a,
                             uint32_t b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            columns[size_t(i) * 4 + size_t(c)] =
                uint16_t((((top[i] >> (8 * c)) & 0xFF) * a + ((bottom[i] >> (8 * c)) & 0xFF) * b) ^ 0x8000u);
}

void StretchSampleRowScalar(uint32_t* samples, const uint16_t* columns, const int32_t* left,
                            const uint32_t* weights, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // Four numbers make one column, so c[k] is the left column's channel and c[k + 4] the
        // right one's. Column sums of 25600 under weights adding up to 257 give 6579200 >> 16 =
        // 100.
        const uint16_t* c = columns + size_t(left[i]) * 4;
        const uint32_t wa = weights[i] & 0xFFFFu, wb = weights[i] >> 16;
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k)
            out |= (((uint32_t(c[k]) ^ 0x8000u) * wa + (uint32_t(c[k + 4]) ^ 0x8000u) * wb) >> 16) << (8 * k);
        samples[i] = out;
    }
}

void StretchSampleBlendRowScalar(uint32_t* dst, const uint32_t* samples, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t s = samples[i], A = s >> 24;
        if (A != 0) dst[i] = SmoothWritePixel(dst[i], s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, A);
    }
}

void GatherRow(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n)
{
    if (GetVectorLevel() == 2) return GatherRowAvx2(dst, row, columns, n);
    GatherRowScalar(dst, row, columns, n);
}

void StretchWidenRow(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                     const uint32_t* weights, int32_t n)
{
    if (GetVectorLevel() == 2) return StretchWidenRowAvx2(acc, row, left, right, weights, n);
    StretchWidenRowScalar(acc, row, left, right, weights, n);
}

void StretchSmoothWriteRow(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights, int32_t count,
                           int32_t n)
{
    if (GetVectorLevel() == 2) return StretchSmoothWriteRowAvx2(dst, rows, weights, count, n);
    StretchSmoothWriteRowScalar(dst, rows, weights, count, n);
}

void StretchColumnsRow(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a, uint32_t b,
                       int32_t n)
{
    switch (GetVectorLevel()) {
    case 2:
        return StretchColumnsRowAvx2(columns, top, bottom, a, b, n);
    case 1:
        return StretchColumnsRowSse2(columns, top, bottom, a, b, n);
    default:
        return StretchColumnsRowScalar(columns, top, bottom, a, b, n);
    }
}

void StretchSampleRow(uint32_t* samples, const uint16_t* columns, const int32_t* left, const uint32_t* weights,
                      int32_t n)
{
    switch (GetVectorLevel()) {
    case 2:
        return StretchSampleRowAvx2(samples, columns, left, weights, n);
    case 1:
        return StretchSampleRowSse2(samples, columns, left, weights, n);
    default:
        return StretchSampleRowScalar(samples, columns, left, weights, n);
    }
}

void StretchSampleBlendRow(uint32_t* dst, const uint32_t* samples, int32_t n)
{
    if (GetVectorLevel() == 2) return StretchSampleBlendRowAvx2(dst, samples, n);
    StretchSampleBlendRowScalar(dst, samples, n);
}

void FillRowBlend(uint32_t* dst, int32_t n, uint32_t color, uint32_t a)
{
    // The vector form works with 16-bit products and does not set lanes of weight 0 aside, so it
    // may only see weights from 1 to 255.
    if (a > 255 || a == 0) return FillRowBlendScalar(dst, n, color, a);
    switch (GetVectorLevel()) {
    case 2:
        return FillRowBlendAvx2(dst, n, color, a);
    default:
        return FillRowBlendScalar(dst, n, color, a);
    }
}

void BlitRowOpaqueDest(uint32_t* dst, const uint32_t* src, const uint8_t* runs, int32_t n)
{
    switch (GetVectorLevel()) {
    case 2:
        // The vector form tests each pixel's alpha and needs no run bytes. Both forms agree only
        // while the runs match the alphas in src.
        return BlitRowOpaqueDestAvx2(dst, src, n);
    default:
        return BlitRowOpaqueDestScalar(dst, src, runs, n);
    }
}

void BlitRowPlain(uint32_t* dst, const uint32_t* src, int32_t n)
{
    switch (GetVectorLevel()) {
    case 2:
        return BlitRowPlainAvx2(dst, src, n);
    default:
        return BlitRowPlainScalar(dst, src, n);
    }
}

void BlitRowColor(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG, uint32_t cB,
                  uint32_t cA)
{
    // Factors above 255 would break the range of the vector form's division by 255.
    if (cR > 255 || cG > 255 || cB > 255 || cA > 255) return BlitRowColorScalar(dst, src, n, cR, cG, cB, cA);
    switch (GetVectorLevel()) {
    case 2:
        return BlitRowColorAvx2(dst, src, n, cR, cG, cB, cA);
    default:
        return BlitRowColorScalar(dst, src, n, cR, cG, cB, cA);
    }
}

void BlitRowAdd(uint32_t* dst, const uint32_t* src, int32_t n, const uint8_t* table, bool standardTable,
                bool white, bool partial, uint32_t cR, uint32_t cG, uint32_t cB)
{
    // The vector forms receive no table: they add with byte saturation, which equals the standard
    // table only, and their 16-bit lanes hold a product of two factors up to 255.
    if (cR > 255 || cG > 255 || cB > 255 || !standardTable)
        return BlitRowAddScalar(dst, src, n, table, white, partial, cR, cG, cB);
    switch (GetVectorLevel()) {
    case 2:
        return BlitRowAddAvx2(dst, src, n, white, partial, cR, cG, cB);
    case 1:
        return BlitRowAddSse2(dst, src, n, white, partial, cR, cG, cB);
    default:
        return BlitRowAddScalar(dst, src, n, table, white, partial, cR, cG, cB);
    }
}

} // namespace Kit::detail
