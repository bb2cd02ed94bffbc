// Rotated blits onto the surfaces of display images: bilinear, per-pixel alpha, one loop per draw
// mode, colour case and surface layout.
#include "duzeze/appframework/display/DDImage.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/SaturationTable.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Kit {

namespace {

// The four weighted samples of one destination pixel.
struct Samples
{
    // In order: the pixel at the truncated source position, its right neighbour, the one below it,
    // and the one below and to the right.
    uint32_t c[4];
    // Each weight is the bilinear share times the sample's own alpha, so four opaque samples total
    // at most 254, and 256 minus the sum stays at least 2.
    uint32_t w[4];
    uint32_t s; // the weights' sum
    uint32_t Sum(uint32_t mask) const
    {
        // Two channels can share one mask: with 0x00FF00FF blue totals at most 255 * 254 = 64770,
        // which stays under bit 16 and does not carry into red.
        return (c[0] & mask) * w[0] + (c[1] & mask) * w[1] + (c[2] & mask) * w[2] + (c[3] & mask) * w[3];
    }
};

struct Channels
{
    uint32_t m[3]; // red, green, blue masks
    int32_t n[3];  // widths
    int32_t sh[3]; // shifts
    const SaturationTable* t[3];
    uint32_t color[3]; // the colour's components
    uint32_t premultiplied[3];
    // Read only when a writer sets kColorWeights; Additive gets the colour's alpha through
    // premultiplied instead.
    uint32_t alpha;
};

// Writers: D is the destination pixel widened to 32 bits.
struct Pair565
{
    static constexpr bool kColorWeights = false;
    uint32_t operator()(uint32_t D, const Samples& s, const Channels&) const
    {
        // Copying the pixel into the upper half and masking leaves green at bits 21-26 and red and
        // blue below, with gaps wide enough to multiply all three by a factor of up to 32 at once.
        uint32_t d = (D | D << 16) & 0x07E0F81Fu;
        // The destination's share drops to steps of 1/32 to fit those gaps: a weight sum of 100
        // gives 156 >> 3 = 19, and a sum of 254 gives 0.
        const uint32_t k = uint32_t(int32_t(256 - s.s) >> 3);
        const uint32_t rb = s.Sum(0x00FF00FFu) & 0xFF00FF00u;
        const uint32_t g = s.Sum(0xFF00u) & 0x00FF0000u;
        const uint32_t v = (rb | g) >> 8;
        // v holds 8-8-8 colour; its top 6 green, 5 red and 5 blue bits move to the same spread
        // positions as d, so one addition joins all three channels.
        const uint32_t t = ((v & 0xFC00u) << 11) + ((v >> 8) & 0xF800u) + ((v >> 3) & 0x1Fu);
        d = (((d * k) >> 5) & 0x07E0F81Fu) + t;
        // Folds green back between red and blue; the upper half left over is dropped by the cast
        // to the 16-bit pixel type.
        return (d >> 16) | d;
    }
};

struct Pair555
{
    static constexpr bool kColorWeights = false;
    uint32_t operator()(uint32_t D, const Samples& s, const Channels&) const
    {
        // Same spreading as in Pair565, with green at bits 21-25 and red at bits 10-14.
        uint32_t d = (D | D << 16) & 0x03E07C1Fu;
        const uint32_t k = uint32_t(int32_t(256 - s.s) >> 3);
        const uint32_t rb = s.Sum(0x00FF00FFu) & 0xFF00FF00u;
        const uint32_t g = s.Sum(0xFF00u) & 0x00FF0000u;
        const uint32_t v = (rb | g) >> 8;
        const uint32_t t = ((v & 0xF800u) << 10) + ((v >> 9) & 0x7C00u) + ((v >> 3) & 0x1Fu);
        d = (((d * k) >> 5) & 0x03E07C1Fu) + t;
        return (d >> 16) | d;
    }
};

struct Pair32
{
    static constexpr bool kColorWeights = false;
    uint32_t operator()(uint32_t D, const Samples& s, const Channels&) const
    {
        const uint32_t k = 256 - s.s;
        const uint32_t rb = s.Sum(0x00FF00FFu) & 0xFF00FF00u;
        const uint32_t g = s.Sum(0xFF00u) & 0x00FF0000u;
        // The two factors add up to 256, so a channel reaches at most 255 * 256 = 65280 before the
        // shift and cannot spill into its neighbour. The top byte is written as zero.
        return ((((D & 0x00FF00FFu) * k + rb) >> 8) & 0x00FF00FFu) |
               ((((D & 0xFF00u) * k + g) >> 8) & 0xFF00u);
    }
};

struct Generic
{
    static constexpr bool kColorWeights = false;
    uint32_t operator()(uint32_t D, const Samples& s, const Channels& ch) const
    {
        const uint32_t k = 256 - s.s;
        // The weighted sum is 16 bits wide for blue, so shifting by 16 - n keeps its top n bits;
        // green and red sit 8 and 16 bits higher, hence 24 - n and 32 - n. The masks must lie
        // below bit 24, because D's part is multiplied by up to 256 in 32 bits.
        const uint32_t b =
            ((((D & ch.m[2]) * k) >> 8) & ch.m[2]) + ((s.Sum(0xFFu) >> (16 - ch.n[2])) << ch.sh[2]);
        const uint32_t g =
            ((((D & ch.m[1]) * k) >> 8) & ch.m[1]) + ((s.Sum(0xFF00u) >> (24 - ch.n[1])) << ch.sh[1]);
        const uint32_t r =
            ((((D & ch.m[0]) * k) >> 8) & ch.m[0]) + ((s.Sum(0xFF0000u) >> (32 - ch.n[0])) << ch.sh[0]);
        return b | g | r;
    }
};

struct Coloured
{
    // Makes RotateRows scale the weights by the colour's alpha first, so s.s, and with it the
    // destination's share, already includes it.
    static constexpr bool kColorWeights = true;
    uint32_t operator()(uint32_t D, const Samples& s, const Channels& ch) const
    {
        const uint32_t k = 256 - s.s;
        // Adding 1 turns a component of 255 into a factor of exactly 256, leaving the channel
        // unchanged, and 127 into 128, one half. Dropping 8 bits beforehand keeps the red product
        // within 32 bits.
        const uint32_t b = ((((D & ch.m[2]) * k) >> 8) & ch.m[2]) +
                           ((((s.Sum(0xFFu) >> 8) * (ch.color[2] + 1)) >> (16 - ch.n[2])) << ch.sh[2]);
        const uint32_t g = ((((D & ch.m[1]) * k) >> 8) & ch.m[1]) +
                           ((((s.Sum(0xFF00u) >> 8) * (ch.color[1] + 1)) >> (24 - ch.n[1])) << ch.sh[1]);
        const uint32_t r = ((((D & ch.m[0]) * k) >> 8) & ch.m[0]) +
                           ((((s.Sum(0xFF0000u) >> 8) * (ch.color[0] + 1)) >> (32 - ch.n[0])) << ch.sh[0]);
        return b | g | r;
    }
};

struct Additive
{
    static constexpr bool kColorWeights = false;
    uint32_t operator()(uint32_t D, const Samples& s, const Channels& ch) const
    {
        // Red is cut to its n bits before the multiplication, since its sum reaches bit 31 and
        // would overflow; green and blue have room to multiply first and shift once.
        const uint32_t ri =
            ((D & ch.m[0]) >> ch.sh[0]) + (((s.Sum(0xFF0000u) >> (32 - ch.n[0])) * ch.premultiplied[0]) >> 8);
        const uint32_t gi =
            ((D & ch.m[1]) >> ch.sh[1]) + ((s.Sum(0xFF00u) * ch.premultiplied[1]) >> (24 - ch.n[1] + 8));
        const uint32_t bi =
            ((D & ch.m[2]) >> ch.sh[2]) + ((s.Sum(0xFFu) * ch.premultiplied[2]) >> (16 - ch.n[2] + 8));
        // An index can pass the channel's maximum: 5-bit red can reach 31 + 30 = 61. The tables
        // must therefore cover such sums, and they supply the value that is stored.
        return uint32_t((*ch.t[0])[ri]) << ch.sh[0] | uint32_t((*ch.t[1])[gi]) << ch.sh[1] |
               uint32_t((*ch.t[2])[bi]) << ch.sh[2];
    }
};

// The source of samples: ARGB words, or index bytes into a colour table; rows `stride` apart.
struct Fetch
{
    const uint32_t* argb = nullptr;
    const uint8_t* indices = nullptr;
    const uint32_t* table = nullptr;
    int32_t stride = 0;
    // Coordinates count from the corner of the source area, because the pointers are already moved
    // there, while stride remains the full width of the image.
    uint32_t At(int32_t x, int32_t y) const
    {
        const ptrdiff_t i = ptrdiff_t(y) * stride + x;
        return indices ? table[indices[i]] : argb[i];
    }
};

struct RowSetup
{
    double left, top, width, height;
    float x, y, cx, cy;
    double ca, sa;
    // Source movement per destination pixel to the right, in 16.16 fixed point; the magnitude is
    // at most 65536, one source pixel.
    int32_t dU, dV;
    int32_t W, H;
    bool rowKernel = false; // 8-8-8 surface, ARGB source: plain blends go through the row kernel
};

// Walks each destination row through the source along a slanted line. The range of columns is
// solved before any pixel is read, so that ui stays within 0 to W - 2 and vi within 0 to H - 2,
// and the right and lower neighbours exist without a test per pixel. An area one pixel wide or
// high therefore draws nothing.
template <typename P, typename Writer>
void RotateRows(uint8_t* bits, int32_t pitchPixels, const RowSetup& r, const Fetch& fetch, const Channels& ch,
                const Writer& write)
{
    const int32_t X0 = int32_t(r.left);
    const int32_t top = int32_t(r.top);
    const int32_t W = r.W, H = r.H;
    for (int32_t row = 0; row < r.height; ++row) {
        const int32_t Y = top + row;
        // Offset from the rotation centre, which lies at (x + cx, y + cy) on the surface. Each row
        // starts from a fresh position, so the rounding of dU and dV does not build up from row to
        // row.
        const float fx = float(X0 - r.cx - r.x);
        const float fy = float(Y - r.cy - r.y);
        int32_t u = int32_t((double(fx) * r.ca - double(fy) * r.sa + r.cx) * 65536.0);
        int32_t v = int32_t((double(fy) * r.ca + double(fx) * r.sa + r.cy) * 65536.0);
        int32_t first = 0;
        // A width of zero gives -1 here, which leaves the row empty.
        int32_t last = int32_t(r.width - 1.0);
        // The source position moves left along the row, so a row that starts left of the area
        // cannot enter it; the column where u comes inside sets first, and the one before it
        // leaves sets last.
        if (r.dU <= -1) {
            if ((u >> 16) < 0) continue;
            first = std::max(first, (W * 65536 - 0x27FFF - u) / r.dU);
            last = std::min(last, (0x7FFF - u) / r.dU);
        } else if (r.dU >= 1) {
            if ((u >> 16) >= W - 1) continue;
            // With W = 10, dU = 65536 and u two pixels left of the area, first is 196608 / 65536 =
            // 3 and last is 688129 / 65536 = 10, which puts the samples at source columns 1 to 8,
            // the last being W - 2.
            first = std::max(first, (0x10000 - u) / r.dU);
            last = std::min(last, (W * 65536 - 0x17FFF - u) / r.dU);
        } else if (!(u >= 0 && u < (W - 1) * 65536)) {
            continue;
        }
        // The same limits for the vertical direction; both narrow one shared range, so a column
        // survives only if it is inside on both axes.
        if (r.dV <= -1) {
            if ((v >> 16) < 0) continue;
            first = std::max(first, (H * 65536 - 0x27FFF - v) / r.dV);
            last = std::min(last, (0 - v) / r.dV);
        } else if (r.dV >= 1) {
            if ((v >> 16) >= H - 1) continue;
            first = std::max(first, (0x10000 - v) / r.dV);
            last = std::min(last, (H * 65536 - 0x17FFF - v) / r.dV);
        } else if (!(v >= 0 && v < (H - 1) * 65536)) {
            continue;
        }
        // A row whose source span lies outside the image draws nothing (and its start is not
        // stepped to, which could overflow).
        if (first > last) continue;
        u += first * r.dU;
        v += first * r.dV;
        P* dest = reinterpret_cast<P*>(bits) + ptrdiff_t(Y) * pitchPixels + X0 + first;
        // Only the plain 32-bit blend has a row kernel; additive and tinted draws take the loop
        // below whatever rowKernel says.
        if constexpr (std::is_same_v<Writer, Pair32> && sizeof(P) == 4) {
            if (r.rowKernel) {
                detail::SurfaceRotateRow(reinterpret_cast<uint32_t*>(dest), last - first + 1, fetch.argb, fetch.stride,
                                         u, v, r.dU, r.dV);
                continue;
            }
        }
        for (int32_t i = first; i <= last; ++i) {
            const int32_t ui = u >> 16, vi = v >> 16;
            Samples s;
            s.c[0] = fetch.At(ui, vi);
            s.c[1] = fetch.At(ui + 1, vi);
            s.c[2] = fetch.At(ui, vi + 1);
            s.c[3] = fetch.At(ui + 1, vi + 1);
            // Forcing the fraction to be odd keeps it within 1 to 65535. At a whole pixel a
            // fraction of 0 would make 65536 * 65536, which wraps to 0 in 32 bits and would lose
            // the sample.
            const uint32_t fu = uint32_t(u & 0xFFFE) + 1, fv = uint32_t(v & 0xFFFE) + 1;
            // An opaque sample at a whole position gives 65535 * 65535 >> 16 = 65534, then 255 *
            // 65534 >> 16 = 254.
            s.w[0] = ((s.c[0] >> 24) * (((65536 - fu) * (65536 - fv)) >> 16)) >> 16;
            s.w[1] = ((s.c[1] >> 24) * (((65536 - fv) * fu) >> 16)) >> 16;
            s.w[2] = ((s.c[2] >> 24) * (((65536 - fu) * fv) >> 16)) >> 16;
            s.w[3] = ((s.c[3] >> 24) * ((fu * fv) >> 16)) >> 16;
            if constexpr (Writer::kColorWeights)
                for (uint32_t& w : s.w)
                    w = uint32_t(int32_t(w * ch.alpha) >> 8);
            s.s = s.w[0] + s.w[1] + s.w[2] + s.w[3];
            *dest = P(write(uint32_t(*dest), s, ch));
            ++dest;
            u += r.dU;
            v += r.dV;
        }
    }
}

template <typename P>
void RotateMember(uint8_t* bits, int32_t pitchPixels, const RowSetup& r, const Fetch& fetch,
                  const Channels& ch, DrawMode mode, bool white, bool rgbOrder)
{
    if (mode != 0) {
        RotateRows<P>(bits, pitchPixels, r, fetch, ch, Additive{});
    } else if (!white) {
        RotateRows<P>(bits, pitchPixels, r, fetch, ch, Coloured{});
    } else if constexpr (sizeof(P) == 2) {
        // Pair565 and Pair555 have their bit positions built in, so both the channel order and the
        // green mask must match; other 16-bit layouts go to Generic, which reads them from
        // Channels.
        if (rgbOrder && ch.m[1] == 0x07E0)
            RotateRows<P>(bits, pitchPixels, r, fetch, ch, Pair565{});
        else if (rgbOrder && ch.m[1] == 0x03E0)
            RotateRows<P>(bits, pitchPixels, r, fetch, ch, Pair555{});
        else
            RotateRows<P>(bits, pitchPixels, r, fetch, ch, Generic{});
    } else {
        if (rgbOrder)
            RotateRows<P>(bits, pitchPixels, r, fetch, ch, Pair32{});
        else
            RotateRows<P>(bits, pitchPixels, r, fetch, ch, Generic{});
    }
}

} // namespace

void DDImage::RotatedOnSurface(MemoryImage* source, float x, float y, const Rect& src, const Rect& clip,
                               const Color& color, DrawMode mode, double angle, float centerX, float centerY)
{
    DRect bounds;
    // Copies are passed because the call takes them by pointer; the row setup below needs the
    // caller's x and y.
    float px = x, py = y;
    if (!GetRotatedClipBounds(&px, &py, src, clip, angle, bounds, centerX, centerY)) return;
    if (!source) {
        FreeCpuSideData();
        return;
    }
    source->RescanAlpha();
    Fetch fetch;
    fetch.stride = source->mWidth;
    if (source->mColorTable && source->mColorIndices) {
        fetch.table = source->mColorTable;
        // Moving to the area's corner here lets RotateRows test positions against the area's size
        // alone.
        fetch.indices = source->mColorIndices + ptrdiff_t(src.mY) * source->mWidth + src.mX;
    } else {
        const uint32_t* pixels = source->GetPixels();
        if (!pixels) return;
        fetch.argb = pixels + ptrdiff_t(src.mY) * source->mWidth + src.mX;
    }
    RowSetup r;
    r.left = bounds.mX;
    r.top = bounds.mY;
    r.width = bounds.mWidth;
    r.height = bounds.mHeight;
    r.x = x;
    r.y = y;
    r.cx = centerX;
    r.cy = centerY;
    r.ca = std::cos(angle);
    r.sa = std::sin(angle);
    // Truncated toward zero: a cosine of 0.866 becomes 56755. Near a right angle one step can be
    // 0, which RotateRows handles as a constant position.
    r.dU = int32_t(r.ca * 65536);
    r.dV = int32_t(r.sa * 65536);
    r.W = src.mWidth;
    r.H = src.mHeight;
    // The source pixels are fetched before this point, so the earlier returns have no lock to
    // release; from here on every path reaches UnlockSurface.
    if (!LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        r.rowKernel = l.RowKernels() && !mPerPixelRoutines && fetch.argb && !fetch.indices;
        Channels ch;
        for (int c = 0; c < 3; ++c) {
            ch.m[c] = l.mask[c];
            ch.n[c] = l.bits_[c];
            ch.sh[c] = l.shift[c];
            ch.t[c] = l.table[c];
        }
        ch.color[0] = uint32_t(color.mRed);
        ch.color[1] = uint32_t(color.mGreen);
        ch.color[2] = uint32_t(color.mBlue);
        ch.alpha = uint32_t(color.mAlpha);
        for (int c = 0; c < 3; ++c)
            ch.premultiplied[c] = ch.color[c] * ch.alpha / 255;
        // White counts only with full alpha; white at half alpha still needs the Coloured writer
        // to scale the weights.
        const bool white = color == Color(255, 255, 255, 255);
        if (l.bitsPerPixel == 16)
            RotateMember<uint16_t>(l.bits, l.pitch / 2, r, fetch, ch, mode, white, l.rgbOrder);
        else
            RotateMember<uint32_t>(l.bits, l.pitch / 4, r, fetch, ch, mode, white, l.rgbOrder);
    }
    UnlockSurface();
    FreeCpuSideData();
}

} // namespace Kit
