// Vector forms of the row kernels (x86: SSE2 and AVX2). Only the dispatcher in PixelRows calls
// these, after checking that the processor has the instructions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kit::detail {

void FillRowBlendAvx2(uint32_t* dst, int32_t n, uint32_t color, uint32_t a);
void BlitRowOpaqueDestAvx2(uint32_t* dst, const uint32_t* src, int32_t n);
void BlitRowPlainAvx2(uint32_t* dst, const uint32_t* src, int32_t n);
void BlitRowColorAvx2(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t cR, uint32_t cG, uint32_t cB,
                      uint32_t cA);
// The count is size_t here and int32_t in the other kernels: a negative count would convert to a
// huge one, -1 to the largest size_t.
void MulAddRowAvx2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t w);
// No palette length is passed and a uint8_t index can reach 255, so the palette must cover every
// index in the row.
void ExpandPaletteRowAvx2(uint32_t* dst, const uint32_t* palette, const uint8_t* indices, int32_t n);
// The columns come without the length of row, so the caller must keep them inside it.
void GatherRowAvx2(uint32_t* dst, const uint32_t* row, const int32_t* columns, int32_t n);
void StretchWidenRowAvx2(uint32_t* acc, const uint32_t* row, const int32_t* left, const int32_t* right,
                         const uint32_t* weights, int32_t n);
void StretchSmoothWriteRowAvx2(uint32_t* dst, const uint32_t* const* rows, const uint32_t* weights, int32_t count,
                               int32_t n);
void StretchColumnsRowAvx2(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a, uint32_t b,
                           int32_t n);
// Reads the 16-bit columns that StretchColumnsRowAvx2 fills and leaves 32-bit samples for
// StretchSampleBlendRowAvx2, so the three run in that order.
void StretchSampleRowAvx2(uint32_t* samples, const uint16_t* columns, const int32_t* left, const uint32_t* weights,
                          int32_t n);
void StretchSampleBlendRowAvx2(uint32_t* dst, const uint32_t* samples, int32_t n);
// Takes the same parameters as the AVX2 form; the blend of the finished samples is declared for
// AVX2 alone.
void StretchColumnsRowSse2(uint16_t* columns, const uint32_t* top, const uint32_t* bottom, uint32_t a, uint32_t b,
                           int32_t n);
void StretchSampleRowSse2(uint32_t* samples, const uint16_t* columns, const int32_t* left, const uint32_t* weights,
                          int32_t n);
// The additive forms assume the standard saturating-add table.
void BlitRowAddAvx2(uint32_t* dst, const uint32_t* src, int32_t n, bool white, bool partial, uint32_t cR,
                    uint32_t cG, uint32_t cB);
// Of the blits, only the additive one has an SSE2 form here.
void BlitRowAddSse2(uint32_t* dst, const uint32_t* src, int32_t n, bool white, bool partial, uint32_t cR,
                    uint32_t cG, uint32_t cB);

} // namespace Kit::detail
