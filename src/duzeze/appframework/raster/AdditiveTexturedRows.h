// Runs of additive, nearest-sampled textured triangles (see TrianglePairScan.h): a scalar form and an
// AVX2 form that write the same pixels as the additive textured members of the triangle fill table.
#pragma once

#include "duzeze/appframework/raster/TrianglePairScan.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include <cstdint>

namespace Kit {

// What stays the same over the runs. Their attributes are u then v (16.16 texels).
struct AdditiveTexturedSetup
{
    uint8_t* pixels = nullptr; // the first byte of destination row 0 (32-bit pixels)
    uint32_t pitch = 0;        // bytes
    const TriangleTextureInfo* texture = nullptr; // with at least one texel
    detail::PairScanSteps<2> steps{};
    // Each channel's factor: the channel of the colour times the alpha of the colour (0 to 255 x 255).
    // A texel adds channel x its alpha x factor / 255^3, the texel alpha counted as 255 unless
    // textureAlpha says the texture's own alpha counts.
    uint32_t factorRed = 0;
    uint32_t factorGreen = 0;
    uint32_t factorBlue = 0;
    // The texture's alpha counts, and texels of alpha 8 or less leave the pixel alone.
    bool textureAlpha = false;
    // 0x888 destination: every written pixel gets 0xFF in its top byte; otherwise the top byte stays.
    bool opaqueTop = false;
};

// Adds the texels of `count` runs to the destination.
using AddTexturedRunsFn = void (*)(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs,
                                   int32_t count);
void AddTexturedRunsScalar(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count);
// Only where the processor has AVX2.
void AddTexturedRunsAvx2(const AdditiveTexturedSetup& setup, const detail::PairScanRow<2>* runs, int32_t count);

} // namespace Kit
