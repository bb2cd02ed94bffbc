// Row kernels of the software blits and fills. Each has a scalar reference form (...Scalar) and a
// dispatching form that uses vector instructions when the processor has them; both give the same
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kit::detail {

// Normal blend of one colour over a row with weight a (fills with alpha below 255).
void FillRowBlendScalar(uint32_t* dst, int32_t n, uint32_t color, uint32_t a);
void FillRowBlend(uint32_t* dst, int32_t n, uint32_t color, uint32_t a);

// Source over a destination that is fully opaque: 255 copies, 0 skips, others blend to alpha 255.
// The scalar form walks the source's run-length bytes.
void BlitRowOpaqueDestScalar(uint32_t* dst, const uint32_t* src, const uint8_t* runs, int32_t n);
void BlitRowOpaqueDest(uint32_t* dst, const uint32_t* src, const uint8_t* runs, int32_t n);

// Source over destination with the source's own alpha, new alpha from both.
void BlitRowPlainScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void BlitRowPlain(uint32_t* dst, const uint32_t* src, int32_t n);

// Source modulated by a colour (cR, cG, cB, cA) that is not white.
void BlitRowColorScalar(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG, uint32_t cB,
                        uint32_t cA);
void BlitRowColor(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG, uint32_t cB,
                  uint32_t cA);

// Additive: each channel of the destination becomes table[destination + added]; alpha stays.
// white: colour is white (cR..cB unused); partial: the source's has-partial-alpha flag; cR..cB are
// the colour channels already scaled by the colour's alpha.
void BlitRowAddScalar(uint32_t* dst, const uint32_t* src, int32_t n, const uint8_t* table, bool white,
                      bool partial, uint32_t cR, uint32_t cG, uint32_t cB);
// standardTable: IsStandardSaturatingTable(table), checked once per blit by the caller.
void BlitRowAdd(uint32_t* dst, const uint32_t* src, int32_t n, const uint8_t* table, bool standardTable,
                bool white, bool partial, uint32_t cR, uint32_t cG, uint32_t cB);

// dst[i] += src[i] * w for n words (the filtered stretch's accumulators).
void MulAddRowScalar(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w);
void MulAddRow(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w);

// Nearest-pixel stretch blend of one sample over a pixel (channels alone, new alpha from both).
// It is the plain blit's pixel rule, so whole rows go through BlitRowPlain.
uint32_t StretchBlendPixel(uint32_t d, uint32_t s);

// dst[i] = row[columns[i]] for n words (the nearest stretch's samples of one source row).
void GatherRowScalar(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n);
void GatherRow(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n);

// dst[i] = palette[indices[i]] for n words (rows of a palettised image).
void ExpandPaletteRowScalar(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n);
void ExpandPaletteRow(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n);

// The filtered stretch's horizontal pass when it widens: entry i (four accumulators: blue, green,
// red, alpha) = row[left[i]] x wa + row[right[i]] x wb for n entries, where weights[i] holds wa in
// its low and wb in its high 16 bits, each a signed 16-bit number (products wrap as 32-bit words).
void StretchWidenRowScalar(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                           const uint32_t* weights, int32_t n);
void StretchWidenRow(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                     const uint32_t* weights, int32_t n);

// The filtered stretch's vertical pass and write for one destination row: the accumulators of
// column i are the sum over k of rows[k][4 i ..] x weights[k] (32-bit words); their upper 16 bits
// give blue, green, red and alpha, blended over dst[i] unless alpha is 0.
void StretchSmoothWriteRowScalar(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights,
                                 int32_t count, int32_t n);
void StretchSmoothWriteRow(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights, int32_t count,
                           int32_t n);

// The filtered stretch's enlarging route (both ways larger), one destination row at a time: the two
// source rows of the row are first summed column by column, then each destination pixel takes its
// two neighbouring columns. The sums are whole numbers, so they equal the two passes above in either
// order.
// Column step: entry i (four 16-bit numbers: blue, green, red, alpha) = top[i] x a + bottom[i] x b
// per channel for n columns, with a + b <= 257 so that each sum is below 65536; each number is kept
// with its top bit flipped (the sum minus 32768 as a signed number, the form the next step uses).
void StretchColumnsRowScalar(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a,
                             uint32_t b, int32_t n);
void StretchColumnsRow(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a, uint32_t b,
                       int32_t n);
// Sample step: sample i = (c[left[i]] x wa + c[left[i] + 1] x wb) >> 16 per channel, c the column
// sums above, weights[i] holding wa (0 .. 257) in its low and wb = 257 - wa in its high 16 bits;
// written as 0xAARRGGBB. Entry left[i] + 1 must exist (it may weigh 0).
void StretchSampleRowScalar(uint32_t* samples, const uint16_t* columns, const int32_t* left,
                            const uint32_t* weights, int32_t n);
void StretchSampleRow(uint32_t* samples, const uint16_t* columns, const int32_t* left, const uint32_t* weights,
                      int32_t n);
// The filtered stretch's write of finished samples (0xAARRGGBB, each channel already the sum's
// upper 16 bits) over dst, as StretchSmoothWriteRow writes them: alpha 0 leaves the pixel.
void StretchSampleBlendRowScalar(uint32_t* dst, const uint32_t* samples, int32_t n);
void StretchSampleBlendRow(uint32_t* dst, const uint32_t* samples, int32_t n);

// Rows of 32-bit display surfaces in the 8-8-8 layout (red 0xFF0000, green 0xFF00, blue 0xFF). The
// source words are premultiplied in that layout with the alpha on top; the surface's top byte is
// not a channel. Each has the scalar reference form and a dispatching form, as above.

// Colour-keyed copy: words of alpha 0 leave the surface as it is, the others are copied.
void SurfaceCopyKeyedRowScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void SurfaceCopyKeyedRow(uint32_t* dst, const uint32_t* src, int32_t n);

// 0xAARRGGBB words made premultiplied in place: each channel c becomes (c * (A + 1)) >> 8.
void SurfacePremultiplyRowScalar(uint32_t* row, int32_t n);
void SurfacePremultiplyRow(uint32_t* row, int32_t n);

// Blend of premultiplied words: alpha A = 0 skips, others write ((d_c * (256 - A)) >> 8) per channel
// plus the whole source word.
void SurfaceBlendRowScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void SurfaceBlendRow(uint32_t* dst, const uint32_t* src, int32_t n);

// Colourised blend. tR, tG, tB: the colour's channels times its alpha / 255; alpha: the colour's.
// a2 = A * alpha / 255; A = 0 skips; A = 255 under an opaque colour writes (p_c * t_c) >> 8; the
// others write (d_c * (256 - a2) + p_c * t_c) >> 8; the top byte becomes 0.
void SurfaceBlendRowColorScalar(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t tR, uint32_t tG,
                                uint32_t tB, uint32_t alpha);
void SurfaceBlendRowColor(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t tR, uint32_t tG, uint32_t tB,
                          uint32_t alpha);

// Additive with the saturating table: words without colour skip; the others write min(255, d_c + p_c)
// (white) or min(255, d_c + ((p_c * k_c) >> 8)) per channel; the top byte becomes 0.
void SurfaceAddRowScalar(uint32_t* dst, const uint32_t* src, int32_t n, bool white, uint32_t kR, uint32_t kG,
                         uint32_t kB);
void SurfaceAddRow(uint32_t* dst, const uint32_t* src, int32_t n, bool white, uint32_t kR, uint32_t kG,
                   uint32_t kB);

// Opaque fill: n words of value v (a whole area of rows with no gap between them may be one call).
void SurfaceFillRowScalar(uint32_t* dst, size_t n, uint32_t v);
void SurfaceFillRow(uint32_t* dst, size_t n, uint32_t v);

// Translucent fill: each pixel becomes s + ((d_c * inverse) >> 8) per channel (s has no top byte).
void SurfaceFillBlendRowScalar(uint32_t* dst, int32_t n, uint32_t s, uint32_t inverse);
void SurfaceFillBlendRow(uint32_t* dst, int32_t n, uint32_t s, uint32_t inverse);

// The filtered stretch's samples (as StretchSampleBlendRow takes them) onto a surface row, as the
// three steps the screen took for them give: written over clear pixels by the stretch's rule
// (channels c x A >> 8, alpha A), made premultiplied (SurfacePremultiplyRow), then blended
// (SurfaceBlendRow). Alpha 0 leaves the pixel.
void SurfaceStretchBlendRowScalar(uint32_t* dst, const uint32_t* samples, int32_t n);
void SurfaceStretchBlendRow(uint32_t* dst, const uint32_t* samples, int32_t n);

// The bilinear rotated blit's row on a 32-bit 8-8-8 surface (white colour, normal mode): n pixels,
// the first sampling the ARGB source at 16.16 position (u, v), each next one (dU, dV) further; the
// source rows are stride words apart, and every sample and its right and lower neighbours lie in it.
// Each pixel's four samples are weighted by their alpha and the position's fractions, and blended
// over the surface pixel (the top byte becomes 0).
void SurfaceRotateRowScalar(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u, int32_t v,
                            int32_t dU, int32_t dV);
void SurfaceRotateRow(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u, int32_t v,
                      int32_t dU, int32_t dV);
// The unturned row (dU one pixel, dV 0) with the row's fractions worked once; the dispatching
// rotated row takes it for such rows. A lower source row that weighs nothing is not read.
void SurfaceShiftRowScalar(uint32_t* dst, int32_t n, const uint32_t* argb, int32_t stride, int32_t u, int32_t v);

// True when the table is the standard 512-entry saturating-add table.
bool IsStandardSaturatingTable(const uint8_t* table);

// Which vector paths the dispatching forms use: 0 scalar, 1 SSE2, 2 AVX2 (the triangle fill's rows
// follow it, see SetTriangleFillVectorLevel). Tests lower it to compare every path with the scalar one.
int GetVectorLevel();
void SetVectorLevel(int level);
int GetMaxVectorLevel();

} // namespace Kit::detail
