// The frame every triangle fill routine runs: vertex sort, edge walking, spans and the texel fetch.
#pragma once

#include "duzeze/appframework/raster/TriangleFill.h"

#include "platform/raster/ScanTriangle.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Kit::detail {

using plat::raster::Add32;
using plat::raster::Ceil16;
using plat::raster::MulShift;
using plat::raster::Reciprocal48;
using plat::raster::ScanTriangle;
using plat::raster::ScanVertex;
using plat::raster::Sub32;
using plat::raster::Wrap32;

// Texel fetch. Bilinear corners: t10 is the texel to the right, t01 the one below.

inline uint32_t ReadTexel(const TriangleTextureInfo* tex, uint32_t index)
{
    return index < static_cast<uint32_t>(tex->pixelCount) ? tex->pixels[index] : 0u;
}

// The texel whose cell [i, i+1) x [j, j+1) holds (u, v). Negative coordinates become large columns or
// rows; a column past the width runs into the next row; a read past the texel count gives 0.
inline uint32_t FetchNearest(const TriangleTextureInfo* tex, int32_t u, int32_t v)
{
    const uint32_t col = static_cast<uint32_t>(u) >> 16;
    const uint32_t row = static_cast<uint32_t>(v) >> 16;
    return ReadTexel(tex, row * static_cast<uint32_t>(tex->width) + col);
}

// Four texels around (u, v) blended bilinearly, each weighted by its own alpha: the colour comes out
// premultiplied by the returned alpha (the sum of the weights, at most 254 for opaque texels).
inline uint32_t FetchBilinear(const TriangleTextureInfo* tex, int32_t u, int32_t v)
{
    const int32_t su = Sub32(u, 0x8000);
    const int32_t sv = Sub32(v, 0x8000);
    const int32_t iu = FixedFloor16(su);
    const int32_t iv = FixedFloor16(sv);
    const uint32_t width = static_cast<uint32_t>(tex->width);
    const uint32_t index = static_cast<uint32_t>(iv >> 16) * width + static_cast<uint32_t>(iu >> 16);
    const uint32_t t00 = ReadTexel(tex, index);
    const uint32_t t10 = ReadTexel(tex, index + 1);
    const uint32_t t01 = ReadTexel(tex, index + width);
    const uint32_t t11 = ReadTexel(tex, index + width + 1);
    const uint32_t du = (static_cast<uint32_t>(Sub32(su, iu)) & 0xFFFEu) + 1;
    const uint32_t dv = (static_cast<uint32_t>(Sub32(sv, iv)) & 0xFFFEu) + 1;
    const uint32_t w00 = ((t00 >> 24) * (((0x10000u - du) * (0x10000u - dv)) >> 16)) >> 16;
    const uint32_t w10 = ((t10 >> 24) * (((0x10000u - dv) * du) >> 16)) >> 16;
    const uint32_t w01 = ((t01 >> 24) * (((0x10000u - du) * dv) >> 16)) >> 16;
    const uint32_t w11 = ((t11 >> 24) * ((du * dv) >> 16)) >> 16;
    const uint32_t r = (((t00 & 0xFF0000u) * w00 + (t10 & 0xFF0000u) * w10 + (t01 & 0xFF0000u) * w01 +
                         (t11 & 0xFF0000u) * w11) >> 8) & 0xFF0000u;
    const uint32_t g = (((t00 & 0xFF00u) * w00 + (t10 & 0xFF00u) * w10 + (t01 & 0xFF00u) * w01 +
                         (t11 & 0xFF00u) * w11) >> 8) & 0xFF00u;
    const uint32_t b = (((t00 & 0xFFu) * w00 + (t10 & 0xFFu) * w10 + (t01 & 0xFFu) * w01 +
                         (t11 & 0xFFu) * w11) >> 8) & 0xFFu;
    return ((w00 + w10 + w01 + w11) << 24) | r | g | b;
}

} // namespace Kit::detail
