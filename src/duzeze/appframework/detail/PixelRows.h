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
uint32_t StretchBlendPixel(uint32_t d, uint32_t s);

// True when the table is the standard 512-entry saturating-add table.
bool IsStandardSaturatingTable(const uint8_t* table);

// Which vector paths the dispatching forms use: 0 scalar, 1 SSE2, 2 AVX2. Tests lower it to
// compare every path with the scalar one.
int GetVectorLevel();
void SetVectorLevel(int level);
int GetMaxVectorLevel();

} // namespace Kit::detail
