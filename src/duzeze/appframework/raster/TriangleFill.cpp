// The generated fill routines of the software triangle rasteriser, their table and the dispatcher.
//
// Every member is one instantiation of FillMember below: a layout (0x8888, 0x888, 0x565, 0x555) and the
// five flag letters T (textured), A (texture alpha), M (vertex colours), G (colour not white) and L
// (linear sampling). No flag is tested per pixel. Names of the bilinear corners: t10 is the texel to the
// right, t01 the one below.
#include "duzeze/appframework/raster/TriangleFill.h"

#include "duzeze/appframework/raster/BlendTexturedRows.h"
#include "duzeze/appframework/raster/TriangleScan.h"
#include "platform/sys/SystemInfo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace Kit {

FillTriangleVariant TriangleFillTable[kTriangleFillTableSize] = {};

namespace detail {
namespace {

int MaxFillVectorLevel()
{
#if KIT_BLEND_TEXTURED_ROWS_AVX2
    if (plat::ProcessorHasAvx2()) return 2;
#endif
    return 0;
}

std::atomic<int> gFillVectorLevel{MaxFillVectorLevel()};

enum Layout : int
{
    kLayout8888 = 0,
    kLayout888 = 1,
    kLayout565 = 2,
    kLayout555 = 3,
};

// ---- Channel arithmetic (unsigned 32-bit, products wrap, shifts logical) -----------------------------

// Each colour channel of x times its own factor, >> 8; the alpha byte is dropped.
inline uint32_t Tint(uint32_t x, uint32_t fr, uint32_t fg, uint32_t fb)
{
    return ((((x & 0xFF0000u) * fr) >> 8) & 0xFF0000u) | ((((x & 0xFF00u) * fg) >> 8) & 0xFF00u) |
           ((((x & 0xFFu) * fb) >> 8) & 0xFFu);
}

// Red and blue scaled as one pair, green alone; the alpha byte is dropped.
inline uint32_t Scale(uint32_t x, uint32_t k)
{
    return ((((x & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) | ((((x & 0xFF00u) * k) >> 8) & 0xFF00u);
}

// ---- Destination writes --------------------------------------------------------------------------

// 0x8888 blend of source terms (red in bits 24-31, green 16-23, blue 8-15) at alpha a over a destination
// with straight alpha. A source alpha of 0 over a destination alpha of 0 leaves the pixel.
inline void Blend8888(uint32_t* p, uint32_t a, uint32_t sr, uint32_t sg, uint32_t sb)
{
    const uint32_t dst = *p;
    const uint32_t da = dst >> 24;
    const uint32_t ia = 256u - a;
    const uint32_t outA = 256u - ((ia * (256u - da)) >> 8);
    if (outA == 0) return;
    const uint32_t dr = (((dst & 0xFF0000u) * da) >> 8) & 0xFF0000u;
    const uint32_t dg = (((dst & 0xFF00u) * da) >> 8) & 0xFF00u;
    const uint32_t db = ((dst & 0xFFu) * da) >> 8;
    *p = ((outA - 1) << 24) | (((ia * dr + sr) / outA) & 0xFF0000u) | (((ia * dg + sg) / outA) & 0xFF00u) |
         (((ia * db + sb) / outA) & 0xFFu);
}

inline void BlendStraight8888(uint32_t* p, uint32_t s, uint32_t a)
{
    Blend8888(p, a, ((s & 0xFF0000u) * a) & 0xFF000000u, ((s & 0xFF00u) * a) & 0xFF0000u,
              ((s & 0xFFu) * a) & 0xFF00u);
}

inline void BlendPremultiplied8888(uint32_t* p, uint32_t s, uint32_t a)
{
    Blend8888(p, a, (s & 0xFF0000u) << 8, (s & 0xFF00u) << 8, (s & 0xFFu) << 8);
}

// The pixel types, packing and blends of the layouts without a destination alpha.
template <int Lay>
struct Writer;

template <>
struct Writer<kLayout888>
{
    using Pixel = uint32_t;
    static void Opaque(Pixel* p, uint32_t c) { *p = c | 0xFF000000u; }
    static void Blend(Pixel* p, uint32_t src, uint32_t a) { *p = (src + Scale(*p, 255u - a)) | 0xFF000000u; }
};

template <int Lay>
struct Writer16
{
    using Pixel = uint16_t;
    static constexpr bool k565 = Lay == kLayout565;
    static constexpr uint32_t kM1 = k565 ? 0xF81Fu : 0x7C1Fu;
    static constexpr uint32_t kM2 = k565 ? 0x07E0u : 0x03E0u;

    static uint32_t Pack(uint32_t x)
    {
        if constexpr (k565)
            return ((x >> 8) & 0xF800u) | ((x >> 5) & 0x07E0u) | ((x >> 3) & 0x001Fu);
        else
            return ((x >> 9) & 0x7C00u) | ((x >> 6) & 0x03E0u) | ((x >> 3) & 0x001Fu);
    }
    static void Opaque(Pixel* p, uint32_t c) { *p = static_cast<Pixel>(Pack(c)); }
    static void Blend(Pixel* p, uint32_t src, uint32_t a)
    {
        const uint32_t d = *p;
        const uint32_t w = (255u - a) >> 3;
        const uint32_t dd = ((((d & kM1) * w) >> 5) & kM1) | ((((d & kM2) * w) >> 5) & kM2);
        *p = static_cast<Pixel>(Pack(src) + dd);
    }
};

template <>
struct Writer<kLayout565> : Writer16<kLayout565>
{
};
template <>
struct Writer<kLayout555> : Writer16<kLayout555>
{
};

template <int Lay>
struct PixelOf
{
    using Type = uint16_t;
};
template <>
struct PixelOf<kLayout8888>
{
    using Type = uint32_t;
};
template <>
struct PixelOf<kLayout888>
{
    using Type = uint32_t;
};

// ---- Additive writes ------------------------------------------------------------------------------

inline uint32_t AddChannel(uint32_t d, uint32_t s)
{
    const uint32_t v = d + s;
    return v > 255u ? 255u : v;
}

// Adds the channels (red, green, blue, each 0-255) to the pixel, saturating; the destination's alpha
// stays (the layouts without alpha keep their own top bits).
template <int Lay>
inline void AddPixel(typename PixelOf<Lay>::Type* p, uint32_t r, uint32_t g, uint32_t b)
{
    if constexpr (Lay == kLayout8888 || Lay == kLayout888) {
        const uint32_t d = *p;
        const uint32_t top = Lay == kLayout888 ? 0xFF000000u : (d & 0xFF000000u);
        *p = top | (AddChannel((d >> 16) & 0xFFu, r) << 16) | (AddChannel((d >> 8) & 0xFFu, g) << 8) |
             AddChannel(d & 0xFFu, b);
    } else {
        const uint32_t d = *p;
        uint32_t dr, dg, db;
        if constexpr (Lay == kLayout565) {
            dr = ((d >> 11) & 0x1Fu) << 3;
            dg = ((d >> 5) & 0x3Fu) << 2;
            db = (d & 0x1Fu) << 3;
        } else {
            dr = ((d >> 10) & 0x1Fu) << 3;
            dg = ((d >> 5) & 0x1Fu) << 3;
            db = (d & 0x1Fu) << 3;
        }
        const uint32_t c = (AddChannel(dr, r) << 16) | (AddChannel(dg, g) << 8) | AddChannel(db, b);
        *p = static_cast<typename PixelOf<Lay>::Type>(Writer16<Lay>::Pack(c) | (d & (Lay == kLayout555 ? 0x8000u : 0u)));
    }
}

// ---- The member template -------------------------------------------------------------------------

template <int Lay, bool T, bool A, bool M, bool G, bool L, bool D = false>
void FillMember(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                const TriangleTextureInfo* tex, const TriangleFillColor* color)
{
    using Pixel = typename PixelOf<Lay>::Type;
    constexpr int kColors = M ? 4 : 0;     // alpha, red, green, blue come first
    constexpr int N = kColors + (T ? 2 : 0); // then u, v
    // The 0x8888 members, and the untextured members of every layout, fold the colour into their own
    // copies of the vertex colours; the textured 0x888 and 16-bit members apply it per pixel.
    constexpr bool kScaleVertices = M && G && (Lay == kLayout8888 || !T);

    ScanVertex sv[3];
    for (int i = 0; i < 3; ++i) {
        const FixedTriangleVertex& in = vertices[i];
        sv[i].x = in.x;
        sv[i].y = in.y;
        if constexpr (M) {
            sv[i].q[0] = in.alpha;
            sv[i].q[1] = in.red;
            sv[i].q[2] = in.green;
            sv[i].q[3] = in.blue;
            if constexpr (kScaleVertices) {
                const int32_t k[4] = {color->alpha, color->red, color->green, color->blue};
                for (int c = 0; c < 4; ++c)
                    sv[i].q[c] = static_cast<int32_t>(
                        (static_cast<uint32_t>(sv[i].q[c]) * static_cast<uint32_t>(k[c])) >> 8);
            }
        }
        if constexpr (T) {
            sv[i].q[kColors] = in.u;
            sv[i].q[kColors + 1] = in.v;
        }
    }

    Pixel* const base = static_cast<Pixel*>(pixels);
    const uint32_t rowLength = pitch / sizeof(Pixel);
    const uint32_t cA = static_cast<uint32_t>(color->alpha);
    const uint32_t cR = static_cast<uint32_t>(color->red);
    const uint32_t cG = static_cast<uint32_t>(color->green);
    const uint32_t cB = static_cast<uint32_t>(color->blue);

    // Texture alpha without colour on a 32-bit layout: the spans have an AVX2 row.
    constexpr bool kVectorRow = (Lay == kLayout8888 || Lay == kLayout888) && T && A && !M && !G && !L && !D;
    [[maybe_unused]] const bool vectorRow = kVectorRow && gFillVectorLevel.load(std::memory_order_relaxed) >= 2;

    // The work for one pixel with the attributes q (alpha, red, green, blue with M; then u, v with T).
    auto pixel = [&](Pixel* p, const uint32_t* q) {
        if constexpr (!T) {
            // Untextured with vertex colours: M, or MG on the scaled vertices.
            const uint32_t a16 = q[0], r16 = q[1], g16 = q[2], b16 = q[3];
            if constexpr (D) {
                if (a16 > 0x80000u) {
                    const uint32_t a = a16 >> 16;
                    AddPixel<Lay>(p, (((r16 >> 16) & 0xFFu) * a) / 255u, (((g16 >> 16) & 0xFFu) * a) / 255u,
                                  (((b16 >> 16) & 0xFFu) * a) / 255u);
                }
                return;
            }
            if (a16 > 0xF00000u) {
                const uint32_t c = (r16 & 0xFF0000u) | ((g16 >> 8) & 0xFF00u) | ((b16 >> 16) & 0xFFu);
                if constexpr (Lay == kLayout8888)
                    *p = 0xFF000000u | c;
                else
                    Writer<Lay>::Opaque(p, c);
            } else if (a16 > 0x80000u) {
                const uint32_t a = a16 >> 16;
                if constexpr (Lay == kLayout8888) {
                    // Red keeps 16 fraction bits, green 8, blue none.
                    Blend8888(p, a, (r16 * a) & 0xFF000000u, ((g16 >> 8) * a) & 0xFF0000u,
                              ((b16 >> 16) * a) & 0xFF00u);
                } else {
                    const uint32_t rb = ((((r16 & 0xFF0000u) | (b16 >> 16)) * a) >> 8) & 0xFF00FFu;
                    const uint32_t gg = (((g16 & 0xFF0000u) * a) >> 16) & 0xFF00u;
                    Writer<Lay>::Blend(p, rb | gg, a);
                }
            }
        } else {
            const int32_t u = static_cast<int32_t>(q[kColors]);
            const int32_t v = static_cast<int32_t>(q[kColors + 1]);
            const uint32_t sample = L ? FetchBilinear(tex, u, v) : FetchNearest(tex, u, v);
            uint32_t alpha = 255;
            if constexpr (A) {
                alpha = sample >> 24;
                if (alpha <= 8) return;
            }
            if constexpr (D) {
                // S x a / 255 per channel, in one rounding: texel alpha (straight samples only), the
                // alpha factor and the channel factor together.
                uint64_t k = 255, fr = 255, fg = 255, fb = 255;
                if constexpr (M && G && !kScaleVertices) {
                    k = (cA * q[0]) >> 24;
                    fr = (cR * q[1]) >> 24;
                    fg = (cG * q[2]) >> 24;
                    fb = (cB * q[3]) >> 24;
                } else if constexpr (M) {
                    k = q[0] >> 16;
                    fr = q[1] >> 16;
                    fg = q[2] >> 16;
                    fb = q[3] >> 16;
                } else if constexpr (G) {
                    k = cA;
                    fr = cR;
                    fg = cG;
                    fb = cB;
                }
                const uint64_t ta = L ? 255u : alpha; // a filtered sample already carries its alpha
                const uint64_t w = ta * k;
                constexpr uint64_t kDiv = 255ull * 255ull * 255ull;
                AddPixel<Lay>(p, static_cast<uint32_t>((((sample >> 16) & 0xFFu) * fr * w) / kDiv),
                              static_cast<uint32_t>((((sample >> 8) & 0xFFu) * fg * w) / kDiv),
                              static_cast<uint32_t>(((sample & 0xFFu) * fb * w) / kDiv));
                return;
            }
            uint32_t c = sample;
            if constexpr (M || G) {
                uint32_t k, fr, fg, fb;
                if constexpr (M && G && !kScaleVertices) {
                    // One factor per channel: draw colour times interpolated vertex colour.
                    k = (cA * q[0]) >> 24;
                    fr = (cR * q[1]) >> 24;
                    fg = (cG * q[2]) >> 24;
                    fb = (cB * q[3]) >> 24;
                } else if constexpr (M) {
                    k = q[0] >> 16;
                    fr = q[1] >> 16;
                    fg = q[2] >> 16;
                    fb = q[3] >> 16;
                } else {
                    k = cA;
                    fr = cR;
                    fg = cG;
                    fb = cB;
                }
                alpha = (alpha * k) >> 8;
                c = Tint(sample, fr, fg, fb);
                // A filtered sample is premultiplied; keep it premultiplied by the alpha factor too.
                if constexpr (L) c = Tint(c, k, k, k);
            }
            if constexpr (Lay == kLayout8888) {
                if (alpha >= 240)
                    *p = 0xFF000000u | (c & 0xFFFFFFu);
                else if constexpr (L)
                    BlendPremultiplied8888(p, c, alpha);
                else
                    BlendStraight8888(p, c, alpha);
            } else {
                if (alpha >= 240)
                    Writer<Lay>::Opaque(p, c);
                else
                    Writer<Lay>::Blend(p, L ? (c & 0xFFFFFFu) : Scale(c, alpha), alpha);
            }
        }
    };

    auto span = [&](int32_t row, int32_t column, int32_t count, const int32_t* q0, const int32_t* dq0) {
        if constexpr (!T && !M) {
            // The plain member walks the triangle and writes nothing.
            (void)row, (void)column, (void)count, (void)q0, (void)dq0, (void)pixel;
        } else {
            Pixel* p = base + static_cast<int64_t>(row) * rowLength + column;
#if KIT_BLEND_TEXTURED_ROWS_AVX2
            if constexpr (kVectorRow) {
                if (vectorRow) {
                    const uint32_t u = static_cast<uint32_t>(q0[0]), v = static_cast<uint32_t>(q0[1]);
                    const uint32_t du = static_cast<uint32_t>(dq0[0]), dv = static_cast<uint32_t>(dq0[1]);
                    if constexpr (Lay == kLayout8888)
                        BlendTexturedRow8888Avx2(p, count, u, v, du, dv, *tex);
                    else
                        BlendTexturedRow888Avx2(p, count, u, v, du, dv, *tex);
                    return;
                }
            }
#endif
            uint32_t q[N];
            uint32_t dq[N];
            for (int k = 0; k < N; ++k) {
                q[k] = static_cast<uint32_t>(q0[k]);
                dq[k] = static_cast<uint32_t>(dq0[k]);
            }
            for (int32_t i = 0; i < count; ++i, ++p) {
                pixel(p, q);
                for (int k = 0; k < N; ++k) q[k] += dq[k];
            }
        }
    };

    ScanTriangle<N>(&sv[0], &sv[1], &sv[2], span);
}

// ---- The table -----------------------------------------------------------------------------------

// The member at a table index. Flags a member ignores fold onto one routine: untextured members
// ignore A and L (the plain member G too, and it serves both 32-bit and both 16-bit layouts), and
// 0x888 T and TL are the 0x8888 routines.
template <int I>
constexpr FillTriangleVariant MemberAt()
{
    constexpr int lay = (I >> 5) & 3;
    constexpr bool d = (I & kFillAdditive) != 0;
    constexpr bool t = (I & kFillTextured) != 0;
    constexpr bool a = (I & kFillTextureAlpha) != 0;
    constexpr bool m = (I & kFillVertexColors) != 0;
    constexpr bool g = (I & kFillColored) != 0;
    constexpr bool l = (I & kFillLinear) != 0;
    if constexpr (d) {
        if constexpr (!t && !m)
            return lay <= kLayout888 ? &FillMember<kLayout8888, false, false, false, false, false>
                                     : &FillMember<kLayout565, false, false, false, false, false>;
        else if constexpr (!t)
            return &FillMember<lay, false, false, true, g, false, true>;
        else
            return &FillMember<lay, true, a, m, g, l, true>;
    } else if constexpr (!t && !m)
        return lay <= kLayout888 ? &FillMember<kLayout8888, false, false, false, false, false>
                                 : &FillMember<kLayout565, false, false, false, false, false>;
    else if constexpr (!t)
        return &FillMember<lay, false, false, true, g, false>;
    else if constexpr (lay == kLayout888 && !a && !m && !g)
        return &FillMember<kLayout8888, true, false, false, false, l>;
    else
        return &FillMember<lay, true, a, m, g, l>;
}

template <std::size_t... I>
constexpr std::array<FillTriangleVariant, sizeof...(I)> MakeTable(std::index_sequence<I...>)
{
    return {MemberAt<static_cast<int>(I)>()...};
}

constexpr auto kMembers = MakeTable(std::make_index_sequence<kTriangleFillTableSize>());

} // namespace
} // namespace detail

void InitTriangleFillTable()
{
    for (int i = 0; i < kTriangleFillTableSize; ++i) TriangleFillTable[i] = detail::kMembers[i];
}

void SetTriangleFillVectorLevel(int level)
{
    detail::gFillVectorLevel.store(std::clamp(level, 0, detail::MaxFillVectorLevel()), std::memory_order_relaxed);
}

int TriangleFillLayoutCode(int32_t tag)
{
    switch (tag) {
    case 0x888: return 1;
    case 0x565: return 2;
    case 0x555: return 3;
    default: return 0;
    }
}

void DispatchTriangleFill(bool textured, bool textureAlpha, bool vertexColors, bool colorNotWhite,
                          const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                          const TriangleTextureInfo* texture, const TriangleFillColor* color, int32_t tag,
                          bool linear, bool additive)
{
    const int index = (additive ? kFillAdditive : 0) + TriangleFillLayoutCode(tag) * 32 + (textured ? kFillTextured : 0) +
                      (textureAlpha ? kFillTextureAlpha : 0) + (vertexColors ? kFillVertexColors : 0) +
                      (colorNotWhite ? kFillColored : 0) + (linear ? kFillLinear : 0);
    const FillTriangleVariant member = TriangleFillTable[index];
    if (member) member(vertices, pixels, pitch, texture, color);
}

} // namespace Kit
