// The software 3-D device: states, scenes, and the rasteriser that draws transformed primitives
// into the render target's memory.
#include "platform/d3d/SoftD3DDevice.h"

#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/IDirectDrawPalette.h"
#include "platform/ddraw/IDirectDrawSurface7.h"
#include "platform/ddraw/MemorySurface.h"
#include "platform/raster/ScanTriangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

namespace detail {

// Pixel layouts the rasteriser can write. Unknown can still reach the drawing code when the
// configuration accepts any target depth; Clear then fills nothing and DrawPrimitive refuses.
enum class TargetKind
{
    X8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    Unknown,
};

// Texel layouts the samplers can read. A texture of Unknown kind is not an error: DrawPrimitive
// then draws with the diffuse colour alone.
enum class TexelKind
{
    A8R8G8B8,
    X8R8G8B8,
    A4R4G4B4,
    R5G6B5,
    X1R5G5B5,
    Palette8,
    Unknown,
};

// Matches depth and colour masks alone. The alpha mask and flags are ignored, so a surface with an
// alpha channel counts as X8R8G8B8 when used as a target.
TargetKind TargetKindOf(const DDPixelFormat& f)
{
    if (f.rgbBitCount == 32 && f.redMask == 0x00FF0000 && f.greenMask == 0x0000FF00 && f.blueMask == 0x000000FF)
        return TargetKind::X8R8G8B8;
    if (f.rgbBitCount == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F)
        return TargetKind::R5G6B5;
    if (f.rgbBitCount == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F)
        return TargetKind::X1R5G5B5;
    return TargetKind::Unknown;
}

TexelKind TexelKindOf(const DDPixelFormat& f)
{
    if (f.rgbBitCount == 8 && (f.flags & DDPF_PALETTEINDEXED8)) return TexelKind::Palette8;
    // Unlike for targets, alpha matters here: both the flag and the full mask are needed,
    // otherwise the texel's top byte is ignored and it reads as opaque.
    if (f.rgbBitCount == 32 && f.redMask == 0x00FF0000 && f.greenMask == 0x0000FF00 && f.blueMask == 0xFF)
        return (f.flags & DDPF_ALPHAPIXELS) && f.alphaMask == 0xFF000000u ? TexelKind::A8R8G8B8
                                                                         : TexelKind::X8R8G8B8;
    if (f.rgbBitCount == 16 && f.alphaMask == 0xF000 && f.redMask == 0x0F00 && f.greenMask == 0x00F0 &&
        f.blueMask == 0x000F)
        return TexelKind::A4R4G4B4;
    if (f.rgbBitCount == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F)
        return TexelKind::R5G6B5;
    if (f.rgbBitCount == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F)
        return TexelKind::X1R5G5B5;
    return TexelKind::Unknown;
}

// A view of the locked target surface; bits is good just between the Lock and Unlock of one call.
struct RenderTarget
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    TargetKind kind = TargetKind::Unknown;
};

// A view of the locked texture. For Palette8 the table holds colours already converted to
// 0xAARRGGBB, so a texel costs one lookup.
struct TextureView
{
    const uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    TexelKind kind = TexelKind::Unknown;
    uint32_t palette[256] = {};
};

// 5 and 6 bits widened by replicating their top bits.
inline uint32_t Widen5(uint32_t v)
{
    // 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132, so full intensity stays full and zero
    // stays zero.
    return (v << 3) | (v >> 2);
}
inline uint32_t Widen6(uint32_t v)
{
    // 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
    return (v << 2) | (v >> 4);
}

// The texel at (x, y), inside the texture, as 0xAARRGGBB.
inline uint32_t Texel(const TextureView& t, int x, int y)
{
    const uint8_t* row = t.bits + size_t(y) * size_t(t.pitch);
    switch (t.kind) {
    case TexelKind::A8R8G8B8: {
        uint32_t v;
        // memcpy avoids alignment and aliasing trouble when reading a word out of a byte buffer.
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v;
    }
    case TexelKind::X8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v | 0xFF000000u;
    }
    case TexelKind::A4R4G4B4: {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        const uint32_t a = (v >> 12) & 15, r = (v >> 8) & 15, g = (v >> 4) & 15, b = v & 15;
        // Multiplying by 17 repeats the four bits: 8 becomes 136 (0x88) and 15 becomes 255.
        return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    case TexelKind::R5G6B5: {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        return 0xFF000000u | Widen5(v >> 11) << 16 | Widen6((v >> 5) & 63) << 8 | Widen5(v & 31);
    }
    case TexelKind::X1R5G5B5: {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        return 0xFF000000u | Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
    }
    case TexelKind::Palette8:
        return t.palette[row[x]];
    default:
        return 0;
    }
}

// Point sampling: the texel holding (u, v) (16.16 texel units), clamped to the edges.
inline uint32_t SamplePoint(const TextureView& t, int32_t u, int32_t v)
{
    // The shift rounds down, so -0.25 texels gives -1, which the clamp brings to column 0. The
    // clamp needs a width of at least 1; DrawPrimitive drops empty textures.
    const int x = std::clamp(u >> 16, 0, t.width - 1);
    const int y = std::clamp(v >> 16, 0, t.height - 1);
    return Texel(t, x, y);
}

// Bilinear sampling around (u - 0.5, v - 0.5), each corner clamped to the edges; weights in
// 1/256 steps, rounded, so a sample at a texel's centre is that texel.
inline uint32_t SampleLinear(const TextureView& t, int32_t u, int32_t v)
{
    // Texel centres lie at half units, so half is taken off to measure from a centre. For u = 3.75
    // texels this leaves 3.25: x0 is 3 and fu is 64, so texel 4 gets 64/256 of the weight and
    // texel 3 the rest.
    const int32_t su = raster::Sub32(u, 0x8000);
    const int32_t sv = raster::Sub32(v, 0x8000);
    int x0 = su >> 16;
    int y0 = sv >> 16;
    uint32_t fu = ((uint32_t(su) & 0xFFFF) + 128) >> 8;
    uint32_t fv = ((uint32_t(sv) & 0xFFFF) + 128) >> 8;
    // A fraction of 0xFF80 or more rounds up to 256. It is carried into the texel index so that
    // the weight stays within 0 to 255.
    if (fu == 256) {
        fu = 0;
        ++x0;
    }
    if (fv == 256) {
        fv = 0;
        ++y0;
    }
    const int xa = std::clamp(x0, 0, t.width - 1), xb = std::clamp(x0 + 1, 0, t.width - 1);
    const int ya = std::clamp(y0, 0, t.height - 1), yb = std::clamp(y0 + 1, 0, t.height - 1);
    const uint32_t c00 = Texel(t, xa, ya), c10 = Texel(t, xb, ya);
    const uint32_t c01 = Texel(t, xa, yb), c11 = Texel(t, xb, yb);
    // The four weights add up to 256 * 256 = 65536. A channel's sum is therefore at most 255 *
    // 65536, which fits 32 bits with the rounding term, and the shifted result stays within its
    // byte.
    const uint32_t w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv), w01 = (256 - fu) * fv, w11 = fu * fv;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = ((c00 >> shift) & 255) * w00 + ((c10 >> shift) & 255) * w10 +
                           ((c01 >> shift) & 255) * w01 + ((c11 >> shift) & 255) * w11;
        out |= ((s + 32768) >> 16) << shift;
    }
    return out;
}

// x / 255 rounded, for the products of two bytes.
inline uint32_t MulDiv255(uint32_t a, uint32_t b)
{
    // 255 acts as one: (255 * b + 127) / 255 is b again, so a white vertex colour leaves the texel
    // unchanged. 128 * 128 gives 16511 / 255 = 64.
    return (a * b + 127) / 255;
}

// Returns the stored pixel as 0x00RRGGBB. Whatever is neither X8R8G8B8 nor R5G6B5 is read as
// X1R5G5B5, so callers must turn Unknown away first.
inline uint32_t ReadDest(const RenderTarget& t, int x, int y)
{
    const uint8_t* row = t.bits + size_t(y) * size_t(t.pitch);
    if (t.kind == TargetKind::X8R8G8B8) {
        uint32_t v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return v & 0xFFFFFF;
    }
    uint16_t v;
    std::memcpy(&v, row + size_t(x) * 2, 2);
    if (t.kind == TargetKind::R5G6B5) return Widen5(v >> 11) << 16 | Widen6((v >> 5) & 63) << 8 | Widen5(v & 31);
    return Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
}

// Stores 0x00RRGGBB: the 32-bit target gets 0xFF in its unused byte; 16-bit targets truncate.
inline void WriteDest(const RenderTarget& t, int x, int y, uint32_t rgb)
{
    uint8_t* row = t.bits + size_t(y) * size_t(t.pitch);
    if (t.kind == TargetKind::X8R8G8B8) {
        const uint32_t v = rgb | 0xFF000000u;
        std::memcpy(row + size_t(x) * 4, &v, 4);
        return;
    }
    const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    uint16_t v;
    // Truncation undoes the widening in ReadDest: a stored 16 is read as 132, and 132 >> 3 is 16
    // again. A pixel that is read and written back unchanged therefore does not drift.
    if (t.kind == TargetKind::R5G6B5)
        v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    else
        v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    std::memcpy(row + size_t(x) * 2, &v, 2);
}

// What one draw call needs per pixel.
struct PixelPipeline
{
    RenderTarget target;
    // Null draws the diffuse colour alone. Otherwise it points at a local of DrawPrimitive, so the
    // pipeline must not outlive that call.
    const TextureView* texture = nullptr;
    bool linear = false;
    // When false, the texel's alpha replaces the vertex alpha instead of being multiplied by it.
    bool modulateAlpha = false;
    bool blend = false;
    bool faulty = false;
    uint32_t srcBlend = D3DBLEND_ONE;
    uint32_t destBlend = D3DBLEND_ZERO;
    // The drawable area: the viewport inside the target, [x0, x1) x [y0, y1).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // A blend factor in 0 to 255, where 255 stands for one. SetRenderState admits four blend
    // values, so the default case is D3DBLEND_ONE.
    static uint32_t Factor(uint32_t blend, uint32_t alpha)
    {
        switch (blend) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_SRCALPHA:
            return alpha;
        case D3DBLEND_INVSRCALPHA:
            return 255 - alpha;
        default:
            return 255;
        }
    }

    // One pixel with the diffuse colour (bytes) and texture coordinates (16.16 texel units).
    void Shade(int x, int y, uint32_t r, uint32_t g, uint32_t b, uint32_t a, int32_t u, int32_t v) const
    {
        // Colour is multiplied by the texel whatever the alpha operation says. This comes before
        // blending because the blend factors use the alpha that results here.
        if (texture) {
            const uint32_t t = linear ? SampleLinear(*texture, u, v) : SamplePoint(*texture, u, v);
            const uint32_t ta = t >> 24;
            r = MulDiv255((t >> 16) & 255, r);
            g = MulDiv255((t >> 8) & 255, g);
            b = MulDiv255(t & 255, b);
            a = modulateAlpha ? MulDiv255(ta, a) : ta;
        }
        if (blend && !faulty) {
            const uint32_t d = ReadDest(target, x, y);
            // With source-alpha blending, a = 128, r = 200 and 100 in the target give (200 * 128 +
            // 100 * 127 + 127) / 255 = 150.
            const uint32_t fs = Factor(srcBlend, a), fd = Factor(destBlend, a);
            // The cap matters when both factors are one: 200 + 100 would be 300 and would spill
            // into the next channel when the pixel is packed.
            r = std::min(255u, (r * fs + ((d >> 16) & 255) * fd + 127) / 255);
            g = std::min(255u, (g * fs + ((d >> 8) & 255) * fd + 127) / 255);
            b = std::min(255u, (b * fs + (d & 255) * fd + 127) / 255);
        }
        WriteDest(target, x, y, r << 16 | g << 8 | b);
    }
};

// A vertex while clipping: position and the six attributes (colour bytes, texel u and v).
struct ClipVertex
{
    double x = 0, y = 0;
    // In order: red, green, blue, alpha, u, v. FromVertex fills them so, and the Shade calls rely
    // on the same order.
    double q[6] = {};
};

// The point at fraction t from a (0) to b (1). Attributes change linearly in screen space; the
// vertex's rhw is not carried into ClipVertex.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t)
{
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    for (int k = 0; k < 6; ++k) r.q[k] = a.q[k] + (b.q[k] - a.q[k]) * t;
    return r;
}

// Keeps the part of the polygon with sign * (coordinate - bound) >= 0.
std::vector<ClipVertex> ClipPlane(const std::vector<ClipVertex>& in, bool useY, double bound, double sign)
{
    // Walks the edges a to b of the closed polygon: a corner on the kept side is copied, and an
    // edge that changes sides adds its crossing point. The order of corners is preserved. An empty
    // polygon gives an empty result, as the loop with its modulo does not run.
    std::vector<ClipVertex> out;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const double da = sign * ((useY ? a.y : a.x) - bound);
        const double db = sign * ((useY ? b.y : b.x) - bound);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The two distances lie on different sides, so their difference is not zero. With da =
            // 3 and db = -1 the crossing is at t = 0.75.
            ClipVertex c = Lerp(a, b, da / (da - db));
            // The clipped coordinate is set to the bound itself, because rounding in Lerp could
            // leave it slightly outside.
            if (useY)
                c.y = bound;
            else
                c.x = bound;
            out.push_back(c);
        }
    }
    return out;
}

// Converts to 16.16 fixed point, rounded to nearest: 1.5 becomes 98304. Clamping before the
// conversion limits values to 16384 pixels or texels either way, so the result fits 32 bits.
int32_t ToFixed(double v)
{
    const double limit = 1073741824.0; // 2^30
    return int32_t(std::llround(std::clamp(v * 65536.0, -limit, limit)));
}

// Converts the corners to fixed point and lets ScanTriangle deliver horizontal runs of pixels,
// each with the attributes at its first pixel and their change per pixel. The callback cuts every
// run to the drawable area, the last guard before memory is written.
void FillTriangle(const PixelPipeline& p, const ClipVertex* a, const ClipVertex* b, const ClipVertex* c)
{
    raster::ScanVertex s[3];
    const ClipVertex* v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        s[i].x = ToFixed(v[i]->x);
        s[i].y = ToFixed(v[i]->y);
        for (int k = 0; k < 6; ++k) s[i].q[k] = ToFixed(v[i]->q[k]);
    }
    raster::ScanTriangle<6>(&s[0], &s[1], &s[2], [&](int32_t row, int32_t column, int32_t count,
                                                     const int32_t* q, const int32_t* dq) {
        if (row < p.y0 || row >= p.y1) return;
        int32_t first = std::max(column, p.x0);
        const int32_t end = std::min(column + count, p.x1);
        if (first >= end) return;
        int32_t at[6];
        const int64_t skip = first - column;
        // Moves the attributes past the pixels cut off at the left: a run from column 5 in an area
        // starting at 8 advances three steps. Without this the colours and texture would shift at
        // the viewport's edge. The product is formed in 64 bits because it can exceed 32.
        for (int k = 0; k < 6; ++k) at[k] = raster::Wrap32(int64_t(q[k]) + int64_t(dq[k]) * skip);
        for (int32_t x = first; x < end; ++x) {
            // Rounds to the nearest byte, so 254.7 gives 255. The clamp catches interpolated
            // values that fall slightly outside the range of a byte.
            auto channel = [](int32_t f) { return uint32_t(std::clamp((f + 0x8000) >> 16, 0, 255)); };
            p.Shade(x, row, channel(at[0]), channel(at[1]), channel(at[2]), channel(at[3]), at[4], at[5]);
            for (int k = 0; k < 6; ++k) at[k] = raster::Add32(at[k], dq[k]);
        }
    });
}

// Fills the triangle: clipped first to the lines half a pixel outside the drawable area's pixel
// centres when a corner lies beyond them, so the fixed-point walk never sees huge values.
void DrawTriangle(const PixelPipeline& p, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c)
{
    // Pixel centres lie at whole coordinates, so an area from 0 to 640 reaches from -0.5 to 639.5.
    // Corners within these lines skip the clipping and its allocations.
    const double left = p.x0 - 0.5, right = p.x1 - 0.5, top = p.y0 - 0.5, bottom = p.y1 - 0.5;
    auto inside = [&](const ClipVertex& v) { return v.x >= left && v.x <= right && v.y >= top && v.y <= bottom; };
    if (inside(a) && inside(b) && inside(c)) {
        FillTriangle(p, &a, &b, &c);
        return;
    }
    std::vector<ClipVertex> poly = {a, b, c};
    // Each pass cuts the result of the one before, so the polygon can gain a corner per line and
    // may also end up empty.
    poly = ClipPlane(poly, false, left, 1.0);
    poly = ClipPlane(poly, false, right, -1.0);
    poly = ClipPlane(poly, true, top, 1.0);
    poly = ClipPlane(poly, true, bottom, -1.0);
    // A cut triangle is still convex, so it can be filled as a fan from its first corner: five
    // corners give (0,1,2), (0,2,3) and (0,3,4). Fewer than three corners draw nothing.
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        FillTriangle(p, &poly[0], &poly[i], &poly[i + 1]);
}

// A segment covers, along its major axis, the pixel centres from its start (included) to its end
// (excluded); the other coordinate is rounded to the nearest pixel.
void DrawSegment(const PixelPipeline& p, const ClipVertex& a, const ClipVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Stepping along the longer axis moves the other coordinate by at most one pixel a step, which
    // leaves no gaps. Exact diagonals step along x.
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const double start = alongX ? a.x : a.y, end = alongX ? b.x : b.y;
    const double length = end - start;
    // The longer axis has no length just when both ends coincide. Such a segment draws nothing,
    // and the division by length below is avoided.
    if (length == 0) return;
    // Limits the walk to one pixel beyond the area, so a vertex millions of pixels away neither
    // lengthens the loop nor overflows the conversion to long.
    const double lo = (alongX ? p.x0 : p.y0) - 1.0, hi = (alongX ? p.x1 : p.y1) + 1.0;
    long first, last; // inclusive, in drawing order
    int step;
    if (length > 0) {
        // From 2.3 to 5.0 this gives first = 3 and last = 4. A segment that carries on from 5.0
        // the same way begins with pixel 5, so the joint is not drawn twice, which would show when
        // blending.
        first = long(std::ceil(std::max(start, lo)));
        last = long(std::ceil(std::min(end, hi))) - 1;
        step = 1;
        if (first > last) return;
    } else {
        // The same rule walking backwards: from 5.0 to 2.3 gives first = 5 and last = 3, so the
        // start is drawn and the end is not.
        first = long(std::floor(std::min(start, hi)));
        last = long(std::floor(std::max(end, lo))) + 1;
        step = -1;
        if (first < last) return;
    }
    for (long m = first;; m += step) {
        // The fraction is measured from the segment's real start, not the limited one, so cutting
        // the walk does not shift colours or texture.
        const double t = (double(m) - start) / length;
        const ClipVertex v = Lerp(a, b, t);
        const double minor = alongX ? v.y : v.x;
        const double rounded = std::floor(minor + 0.5);
        // Tested before the conversion to int, as converting a value out of int's range is
        // undefined.
        if (rounded >= -1e9 && rounded <= 1e9) {
            const int px = alongX ? int(m) : int(rounded);
            const int py = alongX ? int(rounded) : int(m);
            if (px >= p.x0 && px < p.x1 && py >= p.y0 && py < p.y1) {
                auto channel = [](double f) { return uint32_t(std::clamp(std::lround(f), 0L, 255L)); };
                p.Shade(px, py, channel(v.q[0]), channel(v.q[1]), channel(v.q[2]), channel(v.q[3]),
                        ToFixed(v.q[4]), ToFixed(v.q[5]));
            }
        }
        // The last pixel is included and the step may be negative, so the loop ends on equality
        // after drawing.
        if (m == last) break;
    }
}

// Checks the screen position alone, because NaN or infinity there would defeat the clipping
// comparisons. FromVertex deals with texture coordinates itself.
bool Finite(const D3DTLVERTEX& v)
{
    return std::isfinite(v.sx) && std::isfinite(v.sy);
}

// Unpacks the diffuse colour and scales texture coordinates to texels: 0.5 on a texture 64 wide
// becomes 32. Non-finite coordinates count as 0, since a clamp would let NaN through. The limit of
// 16384 is the one ToFixed uses. Depth, rhw and the specular colour are not read.
ClipVertex FromVertex(const D3DTLVERTEX& v, const TextureView* texture)
{
    ClipVertex c;
    c.x = v.sx;
    c.y = v.sy;
    c.q[0] = (v.color >> 16) & 255;
    c.q[1] = (v.color >> 8) & 255;
    c.q[2] = v.color & 255;
    c.q[3] = v.color >> 24;
    const double u = std::isfinite(v.tu) ? v.tu : 0.0;
    const double w = std::isfinite(v.tv) ? v.tv : 0.0;
    c.q[4] = texture ? std::clamp(u * texture->width, -16384.0, 16384.0) : 0.0;
    c.q[5] = texture ? std::clamp(w * texture->height, -16384.0, 16384.0) : 0.0;
    return c;
}

} // namespace detail

// The target must not be null; CreateDevice checks that first. The device holds a reference to it
// until it is replaced or the device is destroyed, and starts with a viewport covering the whole
// surface.
SoftD3DDevice::SoftD3DDevice(IDirectDrawSurface7* target) : mTarget(target)
{
    mTarget->AddRef();
    DDSURFACEDESC2 desc;
    if (!Failed(mTarget->GetSurfaceDesc(&desc))) {
        mViewport.dwWidth = desc.width;
        mViewport.dwHeight = desc.height;
    }
}

SoftD3DDevice::~SoftD3DDevice()
{
    if (mTexture) mTexture->Release();
    if (mTarget) mTarget->Release();
}

bool SoftD3DDevice::IsRenderTargetFormat(IDirectDrawSurface7* target)
{
    // Any other implementation of the surface interface is refused, whatever its pixel format.
    if (!target || !dynamic_cast<MemorySurface*>(target)) return false;
    DDSURFACEDESC2 desc;
    if (Failed(target->GetSurfaceDesc(&desc))) return false;
    // Skips just the format test; a null or foreign surface has already been refused above.
    if (GetSoftD3DConfig().anyTargetDepth) return true;
    return detail::TargetKindOf(desc.pixelFormat) != detail::TargetKind::Unknown;
}

uint32_t SoftD3DDevice::AddRef()
{
    return ++mRefs;
}

uint32_t SoftD3DDevice::Release()
{
    const uint32_t left = --mRefs;
    if (left == 0) delete this;
    return left;
}

// Reads the configuration at each call, so a change made there after the device was created shows
// at once. A null argument returns before an injected failure is used up.
HRESULT SoftD3DDevice::GetCaps(D3DDEVICEDESC7* desc)
{
    if (!desc) return DDERR_INVALIDPARAMS;
    const HRESULT injected = TakeInjectedFailure("GetCaps");
    if (Failed(injected)) return injected;
    *desc = GetSoftD3DConfig().caps;
    return DD_OK;
}

HRESULT SoftD3DDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context)
{
    if (!callback) return DDERR_INVALIDPARAMS;
    const HRESULT injected = TakeInjectedFailure("EnumTextureFormats");
    if (Failed(injected)) return injected;
    // Works on a copy of the list, so a callback that changes the configuration cannot upset the
    // loop. Each format is copied again, so writes through the pointer are lost.
    const std::vector<DDPixelFormat> formats = GetSoftD3DConfig().textureFormats;
    for (DDPixelFormat f : formats)
        if (callback(&f, context) == D3DENUMRET_CANCEL) break;
    return DD_OK;
}

HRESULT SoftD3DDevice::SetViewport(const D3DVIEWPORT7* viewport)
{
    if (!viewport) return DDERR_INVALIDPARAMS;
    // Stored as given, even when larger than the target. Clear and DrawPrimitive cut it to the
    // surface each time they run.
    mViewport = *viewport;
    LogSoftD3DCall({"SetViewport", viewport->dwWidth, viewport->dwHeight, 0, nullptr, DD_OK, {}});
    return DD_OK;
}

HRESULT SoftD3DDevice::GetViewport(D3DVIEWPORT7* viewport)
{
    if (!viewport) return DDERR_INVALIDPARAMS;
    *viewport = mViewport;
    return DD_OK;
}

// Fills colour alone: depth and stencil values are ignored, and a call without D3DCLEAR_TARGET
// succeeds without touching the surface. No scene is needed. The call is logged with its result
// whether it worked or not.
HRESULT SoftD3DDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float,
                             uint32_t)
{
    HRESULT hr = TakeInjectedFailure("Clear");
    if (!Failed(hr) && (flags & D3DCLEAR_TARGET)) {
        DDSURFACEDESC2 desc;
        hr = mTarget->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
        if (!Failed(hr)) {
            detail::RenderTarget t{static_cast<uint8_t*>(desc.surface), desc.pitch, int(desc.width),
                                   int(desc.height), detail::TargetKindOf(desc.pixelFormat)};
            const int64_t vx0 = std::min<int64_t>(mViewport.dwX, t.width);
            const int64_t vy0 = std::min<int64_t>(mViewport.dwY, t.height);
            // The sum is made in 64 bits: an offset of 10 with a width of 0xFFFFFFFF would wrap to
            // 9 in 32 bits and empty the area, instead of reaching the target's edge.
            const int64_t vx1 = std::min<int64_t>(int64_t(mViewport.dwX) + mViewport.dwWidth, t.width);
            const int64_t vy1 = std::min<int64_t>(int64_t(mViewport.dwY) + mViewport.dwHeight, t.height);
            // Cuts a rectangle to the viewport; right and bottom edges are excluded. One that is
            // reversed or lies outside leaves the loops empty.
            auto fill = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
                x0 = std::max(x0, vx0);
                y0 = std::max(y0, vy0);
                x1 = std::min(x1, vx1);
                y1 = std::min(y1, vy1);
                if (t.kind == detail::TargetKind::Unknown) return;
                for (int64_t y = y0; y < y1; ++y)
                    for (int64_t x = x0; x < x1; ++x)
                        detail::WriteDest(t, int(x), int(y), color & 0xFFFFFF);
            };
            if (count == 0 || !rects)
                fill(vx0, vy0, vx1, vy1);
            else
                for (uint32_t i = 0; i < count; ++i)
                    fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
            mTarget->Unlock(nullptr);
        }
    }
    LogSoftD3DCall({"Clear", count, flags, color, nullptr, hr, {}});
    return hr;
}

HRESULT SoftD3DDevice::SetRenderTarget(IDirectDrawSurface7* target, uint32_t)
{
    HRESULT hr = TakeInjectedFailure("SetRenderTarget");
    if (!Failed(hr) && !IsRenderTargetFormat(target)) hr = DDERR_INVALIDPARAMS;
    // Setting the current target again changes nothing, not even the viewport. A refused target
    // leaves the old one in place.
    if (!Failed(hr) && target != mTarget) {
        // The new reference is taken before the old one is given up, so the device holds a target
        // at every moment.
        target->AddRef();
        mTarget->Release();
        mTarget = target;
        DDSURFACEDESC2 desc;
        if (!Failed(mTarget->GetSurfaceDesc(&desc))) mViewport = D3DVIEWPORT7{0, 0, desc.width, desc.height, 0, 1};
    }
    LogSoftD3DCall({"SetRenderTarget", 0, 0, 0, target, hr, {}});
    return hr;
}

// Scenes do not nest: a second call fails and leaves the first scene open. An injected failure
// leaves the scene flag as it was, so the caller's next DrawPrimitive is refused.
HRESULT SoftD3DDevice::BeginScene()
{
    HRESULT hr = TakeInjectedFailure("BeginScene");
    if (!Failed(hr) && mInScene) hr = D3DERR_SCENE_IN_SCENE;
    if (!Failed(hr)) mInScene = true;
    LogSoftD3DCall({"BeginScene", 0, 0, 0, nullptr, hr, {}});
    return hr;
}

HRESULT SoftD3DDevice::EndScene()
{
    HRESULT hr = TakeInjectedFailure("EndScene");
    if (!Failed(hr) && !mInScene) hr = D3DERR_SCENE_NOT_IN_SCENE;
    if (!Failed(hr)) mInScene = false;
    LogSoftD3DCall({"EndScene", 0, 0, 0, nullptr, hr, {}});
    return hr;
}

// A refused state or value leaves the old setting in place and is still logged. DrawPrimitive uses
// the blend switch and the two blend factors; culling, lighting, dithering, specular and depth
// settings are just kept for GetRenderState to return.
HRESULT SoftD3DDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    HRESULT hr = DD_OK;
    // These are the four values PixelPipeline::Factor can compute; the colour-based factors are
    // refused.
    auto blendOk = [](uint32_t v) {
        return v == D3DBLEND_ZERO || v == D3DBLEND_ONE || v == D3DBLEND_SRCALPHA || v == D3DBLEND_INVSRCALPHA;
    };
    switch (state) {
    case D3DRENDERSTATE_ALPHABLENDENABLE:
        // Kept as a flag, so setting 7 reads back as 1.
        mBlendEnabled = value != 0;
        break;
    case D3DRENDERSTATE_SRCBLEND:
        if (blendOk(value))
            mSrcBlend = value;
        else
            hr = DDERR_INVALIDPARAMS;
        break;
    case D3DRENDERSTATE_DESTBLEND:
        if (blendOk(value))
            mDestBlend = value;
        else
            hr = DDERR_INVALIDPARAMS;
        break;
    case D3DRENDERSTATE_CULLMODE:
        mCullMode = value;
        break;
    case D3DRENDERSTATE_LIGHTING:
        mLighting = value;
        break;
    case D3DRENDERSTATE_DITHERENABLE:
        mDither = value;
        break;
    case D3DRENDERSTATE_SPECULARENABLE:
        mSpecular = value;
        break;
    case D3DRENDERSTATE_ZWRITEENABLE:
        mZWrite = value;
        break;
    case D3DRENDERSTATE_ZENABLE:
        mZEnable = value;
        break;
    default:
        hr = DDERR_INVALIDPARAMS;
        break;
    }
    LogSoftD3DCall({"SetRenderState", uint32_t(state), value, 0, nullptr, hr, {}});
    return hr;
}

HRESULT SoftD3DDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value)
{
    if (!value) return DDERR_INVALIDPARAMS;
    switch (state) {
    case D3DRENDERSTATE_ALPHABLENDENABLE:
        *value = mBlendEnabled ? 1 : 0;
        return DD_OK;
    case D3DRENDERSTATE_SRCBLEND:
        *value = mSrcBlend;
        return DD_OK;
    case D3DRENDERSTATE_DESTBLEND:
        *value = mDestBlend;
        return DD_OK;
    case D3DRENDERSTATE_CULLMODE:
        *value = mCullMode;
        return DD_OK;
    case D3DRENDERSTATE_LIGHTING:
        *value = mLighting;
        return DD_OK;
    case D3DRENDERSTATE_DITHERENABLE:
        *value = mDither;
        return DD_OK;
    case D3DRENDERSTATE_SPECULARENABLE:
        *value = mSpecular;
        return DD_OK;
    case D3DRENDERSTATE_ZWRITEENABLE:
        *value = mZWrite;
        return DD_OK;
    case D3DRENDERSTATE_ZENABLE:
        *value = mZEnable;
        return DD_OK;
    default:
        return DDERR_INVALIDPARAMS;
    }
}

HRESULT SoftD3DDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value)
{
    // There is a single texture stage, numbered 0; any other fails before the state is looked at.
    HRESULT hr = stage == 0 ? DD_OK : DDERR_INVALIDPARAMS;
    if (!Failed(hr)) {
        switch (state) {
        // Both filters are kept, but DrawPrimitive samples by the magnification filter whether the
        // texture is enlarged or reduced.
        case D3DTSS_MINFILTER:
        case D3DTSS_MAGFILTER:
            if (value == 1 || value == 2)
                (state == D3DTSS_MINFILTER ? mMinFilter : mMagFilter) = value;
            else
                hr = DDERR_INVALIDPARAMS;
            break;
        case D3DTSS_MIPFILTER:
            mMipFilter = value;
            break;
        case D3DTSS_ADDRESSU:
        case D3DTSS_ADDRESSV:
            // Clamping is the one mode accepted because the samplers clamp coordinates to the
            // texture's edges.
            if (value == D3DTADDRESS_CLAMP)
                (state == D3DTSS_ADDRESSU ? mAddressU : mAddressV) = value;
            else
                hr = DDERR_INVALIDPARAMS;
            break;
        // Any value is accepted. D3DTOP_MODULATE multiplies texel and vertex alpha; every other
        // value uses the texel's alpha.
        case D3DTSS_ALPHAOP:
            mAlphaOp = value;
            break;
        case D3DTSS_COLOROP:
            // Shade multiplies texel and vertex colour unconditionally, so no other operation can
            // be honoured.
            if (value == D3DTOP_MODULATE)
                mColorOp = value;
            else
                hr = DDERR_INVALIDPARAMS;
            break;
        default:
            hr = DDERR_INVALIDPARAMS;
            break;
        }
    }
    LogSoftD3DCall({"SetTextureStageState", uint32_t(state), value, stage, nullptr, hr, {}});
    return hr;
}

HRESULT SoftD3DDevice::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value)
{
    if (!value || stage != 0) return DDERR_INVALIDPARAMS;
    switch (state) {
    case D3DTSS_MINFILTER:
        *value = mMinFilter;
        return DD_OK;
    case D3DTSS_MAGFILTER:
        *value = mMagFilter;
        return DD_OK;
    case D3DTSS_MIPFILTER:
        *value = mMipFilter;
        return DD_OK;
    case D3DTSS_ADDRESSU:
        *value = mAddressU;
        return DD_OK;
    case D3DTSS_ADDRESSV:
        *value = mAddressV;
        return DD_OK;
    case D3DTSS_ALPHAOP:
        *value = mAlphaOp;
        return DD_OK;
    case D3DTSS_COLOROP:
        *value = mColorOp;
        return DD_OK;
    default:
        return DDERR_INVALIDPARAMS;
    }
}

HRESULT SoftD3DDevice::SetTexture(uint32_t stage, IDirectDrawSurface7* texture)
{
    HRESULT hr = TakeInjectedFailure("SetTexture");
    if (!Failed(hr) && stage != 0) hr = DDERR_INVALIDPARAMS;
    // DrawPrimitive reaches a palette through MemorySurface, so other surface types are refused
    // here. Null passes and unbinds the texture.
    if (!Failed(hr) && texture && !dynamic_cast<MemorySurface*>(texture)) hr = DDERR_INVALIDOBJECT;
    // Binding the same texture again takes no second reference. For a new one, AddRef comes before
    // the old one's Release.
    if (!Failed(hr) && texture != mTexture) {
        if (texture) texture->AddRef();
        if (mTexture) mTexture->Release();
        mTexture = texture;
    }
    LogSoftD3DCall({"SetTexture", stage, 0, 0, texture, hr, {}});
    return hr;
}

// Checks the call, logs it, locks the target and then the texture, cuts the primitives to the
// viewport and shades them pixel by pixel. Every way out after a lock must undo the locks already
// held. A call with no vertices is valid and draws nothing.
HRESULT SoftD3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t vertexFormat, const void* vertices,
                                     uint32_t count, uint32_t)
{
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    HRESULT hr = TakeInjectedFailure("DrawPrimitive");
    if (!Failed(hr) && !mInScene) hr = D3DERR_SCENE_NOT_IN_SCENE;
    if (!Failed(hr) && vertexFormat != D3DFVF_TLVERTEX) hr = D3DERR_INVALIDVERTEXFORMAT;
    if (!Failed(hr) && (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN)) hr = D3DERR_INVALIDPRIMITIVETYPE;
    if (!Failed(hr) && count > 0 && !v) hr = DDERR_INVALIDPARAMS;
    // Logged before drawing, so the recorded result covers the checks above and not a lock that
    // fails later. The vertices are copied just when the format matches, since otherwise their
    // size is not known.
    if (GetSoftD3DConfig().logCalls) {
        SoftD3DCall call{"DrawPrimitive", uint32_t(type), vertexFormat, count, mTexture, hr, {}};
        if (v && vertexFormat == D3DFVF_TLVERTEX) call.vertices.assign(v, v + count);
        LogSoftD3DCall(std::move(call));
    }
    if (Failed(hr)) return hr;

    DDSURFACEDESC2 desc;
    // Not locked as write-only, unlike in Clear, because blending reads the pixels back.
    hr = mTarget->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    if (Failed(hr)) return hr;
    detail::PixelPipeline p;
    p.target = detail::RenderTarget{static_cast<uint8_t*>(desc.surface), desc.pitch, int(desc.width),
                                    int(desc.height), detail::TargetKindOf(desc.pixelFormat)};
    if (p.target.kind == detail::TargetKind::Unknown) {
        mTarget->Unlock(nullptr);
        return DDERR_INVALIDPIXELFORMAT;
    }
    // A viewport that starts beyond the target gets equal start and end here, which makes the area
    // empty and skips the drawing below.
    p.x0 = int(std::min<int64_t>(mViewport.dwX, p.target.width));
    p.y0 = int(std::min<int64_t>(mViewport.dwY, p.target.height));
    p.x1 = int(std::min<int64_t>(int64_t(mViewport.dwX) + mViewport.dwWidth, p.target.width));
    p.y1 = int(std::min<int64_t>(int64_t(mViewport.dwY) + mViewport.dwHeight, p.target.height));
    p.blend = mBlendEnabled;
    p.faulty = GetSoftD3DConfig().faultyBlend;
    p.srcBlend = mSrcBlend;
    p.destBlend = mDestBlend;
    p.modulateAlpha = mAlphaOp == D3DTOP_MODULATE;
    p.linear = mMagFilter == D3DTFG_LINEAR;

    // Declared outside the block below because the pipeline keeps a pointer to it until the
    // drawing is done.
    detail::TextureView texture;
    bool textureLocked = false;
    if (mTexture) {
        DDSURFACEDESC2 tdesc;
        hr = mTexture->Lock(nullptr, &tdesc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
        if (Failed(hr)) {
            mTarget->Unlock(nullptr);
            return hr;
        }
        textureLocked = true;
        texture.bits = static_cast<const uint8_t*>(tdesc.surface);
        texture.pitch = tdesc.pitch;
        texture.width = int(tdesc.width);
        texture.height = int(tdesc.height);
        texture.kind = detail::TexelKindOf(tdesc.pixelFormat);
        if (texture.kind == detail::TexelKind::Palette8) {
            auto* surface = dynamic_cast<MemorySurface*>(mTexture);
            IDirectDrawPalette* palette = surface ? surface->GetPaletteObject() : nullptr;
            DDPaletteEntry entries[256];
            // The alpha of a palette colour comes from the entry's flags byte. Without a readable
            // palette the table stays zero, so every texel is black with alpha 0.
            if (palette && !Failed(palette->GetEntries(0, 0, 256, entries))) {
                for (int i = 0; i < 256; ++i)
                    texture.palette[i] = uint32_t(entries[i].flags) << 24 | uint32_t(entries[i].red) << 16 |
                                         uint32_t(entries[i].green) << 8 | entries[i].blue;
            }
        }
        // An unreadable or empty texture is left out and the primitive is drawn with its diffuse
        // colour. An empty one would also give the samplers' clamp an upper bound below its lower
        // one.
        if (texture.kind != detail::TexelKind::Unknown && texture.width > 0 && texture.height > 0)
            p.texture = &texture;
    }

    if (p.x0 < p.x1 && p.y0 < p.y1) {
        // Scales by the texture actually in use, so this must come after p.texture is settled.
        auto corner = [&](uint32_t i) { return detail::FromVertex(v[i], p.texture); };
        auto triangle = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
            // A bad corner drops this triangle alone; the rest of the call is still drawn.
            if (!detail::Finite(v[i0]) || !detail::Finite(v[i1]) || !detail::Finite(v[i2])) return;
            detail::DrawTriangle(p, corner(i0), corner(i1), corner(i2));
        };
        auto segment = [&](uint32_t i0, uint32_t i1) {
            if (!detail::Finite(v[i0]) || !detail::Finite(v[i1])) return;
            detail::DrawSegment(p, corner(i0), corner(i1));
        };
        switch (type) {
        case D3DPT_POINTLIST:
            for (uint32_t i = 0; i < count; ++i) {
                if (!detail::Finite(v[i])) continue;
                // Rounds to the nearest pixel, so 9.5 goes to 10. The range is tested on the
                // doubles, before a huge value could be converted to int.
                const double x = std::floor(double(v[i].sx) + 0.5), y = std::floor(double(v[i].sy) + 0.5);
                if (x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1) {
                    const detail::ClipVertex c = corner(i);
                    p.Shade(int(x), int(y), uint32_t(c.q[0]), uint32_t(c.q[1]), uint32_t(c.q[2]),
                            uint32_t(c.q[3]), detail::ToFixed(c.q[4]), detail::ToFixed(c.q[5]));
                }
            }
            break;
        case D3DPT_LINELIST:
            // Vertices left over are ignored: five of them give two segments.
            for (uint32_t i = 0; i + 1 < count; i += 2) segment(i, i + 1);
            break;
        case D3DPT_LINESTRIP:
            for (uint32_t i = 0; i + 1 < count; ++i) segment(i, i + 1);
            break;
        case D3DPT_TRIANGLELIST:
            for (uint32_t i = 0; i + 2 < count; i += 3) triangle(i, i + 1, i + 2);
            break;
        case D3DPT_TRIANGLESTRIP:
            // Each vertex after the second adds a triangle, so five give three. The order of
            // corners is not alternated; the cull mode is not consulted here.
            for (uint32_t i = 0; i + 2 < count; ++i) triangle(i, i + 1, i + 2);
            break;
        case D3DPT_TRIANGLEFAN:
            // Every triangle shares vertex 0: four vertices give (0,1,2) and (0,2,3).
            for (uint32_t i = 1; i + 1 < count; ++i) triangle(0, i, i + 1);
            break;
        }
    }

    // Tested by its own flag, as a texture can be locked and yet left out of the pipeline.
    if (textureLocked) mTexture->Unlock(nullptr);
    mTarget->Unlock(nullptr);
    return DD_OK;
}

} // namespace plat
