// Rows of alpha-blended, nearest-sampled textured triangles in AVX2: the spans of the fill members with
// texture alpha and no colour (T A on 0x8888 and on 0x888), writing exactly the pixels the members' own
// per-pixel walk writes. The members take them at fill vector level 2 (see TriangleFill.h).
#pragma once

#include "duzeze/appframework/raster/TriangleFill.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define KIT_BLEND_TEXTURED_ROWS_AVX2 1
#endif

namespace Kit {

#if KIT_BLEND_TEXTURED_ROWS_AVX2

// `count` pixels from p: pixel i samples the texel at (u + i x du, v + i x dv) (16.16 texels, the sums
// wrapping as the members' stepping does). Texels of alpha 8 or less leave the pixel alone; alpha 240
// or more writes the texel's colour opaque; anything between blends it over the pixel. The 0x8888 row
// blends over the destination's straight alpha; the 0x888 row sets the top byte of each pixel it writes
// to 0xFF. Only where the processor has AVX2.
void BlendTexturedRow8888Avx2(uint32_t* p, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                              const TriangleTextureInfo& texture);
void BlendTexturedRow888Avx2(uint32_t* p, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                             const TriangleTextureInfo& texture);

#endif

} // namespace Kit
