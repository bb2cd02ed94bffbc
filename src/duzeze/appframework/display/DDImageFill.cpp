// Fills and lines of display images: the route per call, and the routines that write the locked
// surface (normal and additive, per depth and colour case).
#include "duzeze/appframework/display/DDImage.h"

#include "duzeze/appframework/display/D3DInterface.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/graphics/SaturationTable.h"
#include "duzeze/appframework/graphics/detail/LineSteps.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kit {

namespace {

// The pitch counts bytes, so the row offset is added before the cast to the pixel type. Nothing
// checks y; callers must keep it on the surface.
template <typename P> P* Row(const detail::SurfaceLayout& l, int32_t y)
{
    return reinterpret_cast<P*>(l.bits + size_t(y) * size_t(l.pitch));
}

// Index order is red, green, blue, the same as in the layout's mask, shift and table arrays, so
// one loop counter serves both.
uint32_t ColorChannel(const Color& c, int i)
{
    return uint32_t(i == 0 ? c.mRed : i == 1 ? c.mGreen : c.mBlue);
}

// The writers of one fill or line pixel; each is computed once per call.
struct OpaqueWriter
{
    // Already packed in the surface's format; for 16-bit pixels the cast keeps the low half.
    uint32_t v;
    template <typename P> void operator()(P& d) const { d = P(v); }
};

// Adds a ready-made source part to the scaled destination. Each destination channel is masked,
// multiplied by inverse, rounded, divided by 256 and masked again. With alpha 128 and no rounding
// term, a blue value of 200 under mask 0xFF becomes 100 before s is added.
struct TranslucentWriter
{
    uint32_t s;
    uint32_t mask[3];
    uint32_t round[3];
    uint32_t inverse; // 256 - alpha
    template <typename P> void operator()(P& d) const
    {
        uint32_t out = s;
        for (int c = 0; c < 3; ++c)
            out += ((((uint32_t(d) & mask[c]) * inverse) + round[c]) >> 8) & mask[c];
        d = P(out);
    }
};

// Brings each channel down to bit 0, adds the source amount and looks the sum up in the channel's
// table before shifting it back. The sum may leave the channel's range, such as 31 + 16 = 47 in
// five bits, so it must go through the table or it would spill into the next channel.
struct AdditiveWriter
{
    uint32_t mask[3];
    int32_t shift[3];
    uint32_t add[3];
    const SaturationTable* table[3];
    template <typename P> void operator()(P& d) const
    {
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
            out |= uint32_t((*table[c])[((uint32_t(d) & mask[c]) >> shift[c]) + add[c]]) << shift[c];
        d = P(out);
    }
};

AdditiveWriter MakeAdditive(const detail::SurfaceLayout& l, const Color& color)
{
    AdditiveWriter w{};
    for (int c = 0; c < 3; ++c) {
        w.mask[c] = l.mask[c];
        w.shift[c] = l.shift[c];
        w.table[c] = l.table[c];
        // Weighs the channel by alpha, then cuts it to the surface's channel width: 200 at alpha
        // 128 gives 100, which is 12 in five bits. The shift requires channels of at most 8 bits.
        w.add[c] = (uint32_t(ColorChannel(color, c) * uint32_t(color.mAlpha)) / 255u) >> (8 - l.bits_[c]);
    }
    return w;
}

// The right and bottom edges are exclusive, and an empty or negative size writes nothing. The
// rectangle is not clipped here, so it must already lie within the surface.
template <typename P, typename W> void FillRows(const detail::SurfaceLayout& l, const Rect& r, const W& write)
{
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y) {
        P* row = Row<P>(l, y);
        for (int32_t x = r.mX; x < r.mX + r.mWidth; ++x)
            write(row[x]);
    }
}

// Any depth other than 16 is treated as four bytes per pixel.
template <typename W> void FillDepth(const detail::SurfaceLayout& l, const Rect& r, const W& write)
{
    if (l.bitsPerPixel == 16)
        FillRows<uint16_t>(l, r, write);
    else
        FillRows<uint32_t>(l, r, write);
}

// Looks up the row again for each pixel, which suits lines, where y changes along the way. No
// bounds are checked.
template <typename W> void PlotAt(const detail::SurfaceLayout& l, int32_t x, int32_t y, const W& write)
{
    if (l.bitsPerPixel == 16)
        write(Row<uint16_t>(l, y)[x]);
    else
        write(Row<uint32_t>(l, y)[x]);
}

// Lines on surfaces start their second column at trunc(x1) + 1.
detail::LineStart SurfaceLine(detail::LineCorrection xMajor, detail::LineCorrection yMajor)
{
    return detail::LineStart{xMajor, yMajor, true};
}

// Brings the two halves of a spread 16-bit pixel back together: 0x07E0F81F becomes 0x07E0 | 0xF81F
// = 0xFFFF.
uint32_t Fold(uint32_t y)
{
    return ((y >> 16) | y) & 0xFFFFu;
}

} // namespace

// With fill true, an image with transparent pixels is accepted if mKeyOnFirstPixel is set; lines
// pass false and are refused for such an image. It reads mHasAlpha, so callers run RescanAlpha
// first.
bool DDImage::MayDrawOnSurface(bool fill) const
{
    return !mSoftwareOnly && !mHasAlpha && (!mHasTrans || (fill && mKeyOnFirstPixel)) && !mDisplay->mIs3D;
}

bool DDImage::FillPolygon3D(const Point* vertices, int32_t count, const Rect* clip, const Color& color,
                            DrawMode mode, int32_t tx, int32_t ty)
{
    // Polygons reach the 3-D renderer only; elsewhere the drawing context fills in software.
    if (!IsScreen3D()) return false;
    // Returning true tells the caller that the polygon has been handed over; false leaves the
    // filling to it.
    mDisplay->mD3DInterface->FillPolygon(vertices, count, clip, color, mode, tx, ty);
    return true;
}

// The frame record may take the call before ContentChanging runs. After the 3-D screen, the fill
// goes to the surface if allowed and otherwise to the memory routine. On the surface, modes other
// than 0 and 1 draw nothing.
void DDImage::FillRect(const Rect& rect, const Color& color, DrawMode mode)
{
    if (mFrameRecord && mFrameRecord->Fill(rect, color, mode)) return;
    ContentChanging();
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->FillRect(rect, color, mode);
        return;
    }
    RescanAlpha();
    if (MayDrawOnSurface(true)) {
        if (mode == 0)
            FillRectOnSurface(rect, color);
        else if (mode == 1)
            FillRectOnSurfaceAdditive(rect, color);
        FreeCpuSideData();
        return;
    }
    MemoryImage::FillRect(rect, color, mode);
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    if (mFrameRecord && mFrameRecord->Line(FrameRecord::Kind::DrawLine, x1, y1, x2, y2, color, mode)) return;
    ContentChanging();
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    RescanAlpha();
    if (!MayDrawOnSurface(false)) {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    // Tried before the general stepping. A true result means the line is done, and the surface
    // routines below are skipped.
    if (detail::DrawStraightLine(*this, x1, y1, x2, y2, color, mode)) return;
    if (mode == 0)
        DrawLineOnSurface(x1, y1, x2, y2, color);
    else if (mode == 1)
        DrawLineOnSurfaceAdditive(x1, y1, x2, y2, color);
    FreeCpuSideData();
}

void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    if (mFrameRecord && mFrameRecord->Line(FrameRecord::Kind::DrawLineSmooth, x1, y1, x2, y2, color, mode)) return;
    ContentChanging();
    if (IsScreen3D()) {
        // The 3-D renderer gets the same call as in DrawLine, so smooth and plain lines do not
        // differ on the 3-D screen.
        mDisplay->mD3DInterface->DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    RescanAlpha();
    if (!MayDrawOnSurface(false)) {
        MemoryImage::DrawLineSmooth(x1, y1, x2, y2, color, mode);
        return;
    }
    if (detail::DrawStraightLine(*this, x1, y1, x2, y2, color, mode)) return;
    if (mode == 0)
        DrawLineSmoothOnSurface(x1, y1, x2, y2, color);
    else if (mode == 1)
        DrawLineSmoothOnSurfaceAdditive(x1, y1, x2, y2, color);
    FreeCpuSideData();
}

// Alpha picks the case: 255 writes a constant, 0 can be skipped on some 32-bit layouts, and
// anything else blends. A layout that cannot be read draws nothing, but the lock is still released
// at the end.
void DDImage::FillRectOnSurface(const Rect& rect, const Color& color)
{
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        const uint32_t a = uint32_t(color.mAlpha);
        if (a == 255) {
            uint32_t v = 0;
            // For 16-bit pixels the mask is added before the shift, so 255 reaches the full
            // channel: (255 * 0xF800 + 0xF800) >> 8 = 0xF800. Without that term the 32-bit case
            // rounds down, and 255 becomes 254.
            for (int c = 0; c < 3; ++c)
                v |= ((ColorChannel(color, c) * l.mask[c] + (l.bitsPerPixel == 16 ? l.mask[c] : 0)) >> 8) &
                     l.mask[c];
            // The row routine addresses four-byte pixels, so RowKernels may hold for 32-bit
            // layouts only. mPerPixelRoutines forces the pixel-by-pixel path.
            if (l.RowKernels() && !mPerPixelRoutines) {
                for (int32_t y = rect.mY; y < rect.mY + rect.mHeight; ++y)
                    detail::SurfaceFillRow(Row<uint32_t>(l, y) + rect.mX, size_t(rect.mWidth), v);
            } else
                FillDepth(l, rect, OpaqueWriter{v});
        } else if (a == 0 && l.bitsPerPixel == 32 && l.RowKernels() && !mPerPixelRoutines) {
            // Nothing shows: the colour weighs 0 and the 32-bit layout keeps no alpha.
        } else {
            TranslucentWriter w{};
            // Counting from 256 rather than 255 means that alpha 0 keeps the destination channels
            // exactly.
            w.inverse = 256 - a;
            const uint32_t sourceRound = l.bitsPerPixel == 16 ? 128 : 127;
            // The source part is computed once for the whole fill. For blue 100 at alpha 128 in 32
            // bits: (12800 + 127) >> 8 = 50, then (50 * 255 + 255) >> 8 = 50. Over a destination
            // of 200, which contributes 100, the pixel becomes 150.
            for (int c = 0; c < 3; ++c) {
                w.mask[c] = l.mask[c];
                w.round[c] = l.bitsPerPixel == 16 ? l.mask[c] : 0;
                w.s += ((((ColorChannel(color, c) * a + sourceRound) >> 8) * l.mask[c] + l.mask[c]) >> 8) &
                       l.mask[c];
            }
            // The row routine receives only s and inverse, neither masks nor rounding terms. This
            // fits the 32-bit case, where round is 0.
            if (l.RowKernels() && !mPerPixelRoutines)
                for (int32_t y = rect.mY; y < rect.mY + rect.mHeight; ++y)
                    detail::SurfaceFillBlendRow(Row<uint32_t>(l, y) + rect.mX, rect.mWidth, w.s, w.inverse);
            else
                FillDepth(l, rect, w);
        }
    }
    UnlockSurface();
}

void DDImage::FillRectOnSurfaceAdditive(const Rect& rect, const Color& color)
{
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    // The writer needs the layout's masks and tables, so it can be built only after Layout has
    // succeeded.
    if (Layout(l)) FillDepth(l, rect, MakeAdditive(l, color));
    UnlockSurface();
}

// Follows the alpha cases of FillRectOnSurface, but rounds with halfMask instead of the mask.
// StepLine chooses the pixels and the lambda writes them, so the ends must already lie on the
// surface.
void DDImage::DrawLineOnSurface(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        const uint32_t a = uint32_t(color.mAlpha);
        if (a == 255) {
            uint32_t v = 0;
            for (int c = 0; c < 3; ++c)
                v |= ((ColorChannel(color, c) * l.mask[c] + l.halfMask[c]) >> 8) & l.mask[c];
            const OpaqueWriter w{v};
            detail::StepLine(x1, y1, x2, y2, SurfaceLine(detail::LineCorrection::Y1, detail::LineCorrection::X1),
                             [&](int32_t x, int32_t y) { PlotAt(l, x, y, w); });
        } else if (a == 0 && l.bitsPerPixel == 32 && l.RowKernels() && !mPerPixelRoutines) {
            // Nothing shows: the colour weighs 0 and the 32-bit layout keeps no alpha.
        } else {
            TranslucentWriter w{};
            w.inverse = 256 - a;
            for (int c = 0; c < 3; ++c) {
                w.mask[c] = l.mask[c];
                w.round[c] = l.halfMask[c];
                w.s += ((((ColorChannel(color, c) * a + 128) >> 8) * l.mask[c] + l.halfMask[c]) >> 8) &
                       l.mask[c];
            }
            // Here the x-major correction depends on the depth, Y1 for 16 bits and X1 otherwise,
            // while the opaque case above uses Y1 for both.
            const auto xMajor = l.bitsPerPixel == 16 ? detail::LineCorrection::Y1 : detail::LineCorrection::X1;
            detail::StepLine(x1, y1, x2, y2, SurfaceLine(xMajor, detail::LineCorrection::X1),
                             [&](int32_t x, int32_t y) { PlotAt(l, x, y, w); });
        }
    }
    UnlockSurface();
}

void DDImage::DrawLineOnSurfaceAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        const AdditiveWriter w = MakeAdditive(l, color);
        const bool sixteen = l.bitsPerPixel == 16;
        const auto none = detail::LineCorrection::None;
        // Additive lines use the corrections for 16-bit surfaces only; at other depths both are
        // None.
        detail::StepLine(x1, y1, x2, y2,
                         SurfaceLine(sixteen ? detail::LineCorrection::Y1 : none,
                                     sixteen ? detail::LineCorrection::X1 : none),
                         [&](int32_t x, int32_t y) { PlotAt(l, x, y, w); });
    }
    UnlockSurface();
}

// Steps along the longer axis and keeps the position on the shorter one as a 16-bit fraction in
// acc. At each step two neighbouring pixels share a total coverage of 255 according to that
// fraction.
void DDImage::DrawLineSmoothOnSurface(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mNoDirectAccess || !GetSurface() || !LockSurface()) return;
    detail::SurfaceLayout l;
    if (Layout(l)) {
        uint32_t v = 0;
        for (int c = 0; c < 3; ++c)
            v |= ((ColorChannel(color, c) * l.mask[c]) >> 8) & l.mask[c];
        const uint32_t alpha = uint32_t(color.mAlpha);
        // Selects the mask that moves green into the upper half of 32 bits, leaving gaps between
        // the channels, for 6-bit or 5-bit green. Zero means some other 16-bit layout, which is
        // blended channel by channel.
        const uint32_t spread = l.mask[1] == 0x7E0 ? 0x07E0F81Fu : l.mask[1] == 0x3E0 ? 0x03E07C1Fu : 0;
        // Blends the line colour into one pixel, with coverage w scaled by alpha: 200 at alpha 127
        // gives t = 100.
        auto blendPixel = [&](int32_t x, int32_t y, uint32_t w) {
            // At alpha 255 the weight is the coverage itself.
            const uint32_t t = (w * (alpha + 1)) >> 8;
            if (l.bitsPerPixel == 32) {
                uint32_t& d = Row<uint32_t>(l, y)[x];
                // Red and blue are blended in one multiplication and green in another. The gap of
                // 8 bits between them holds the product, since the two weights add up to 256.
                d = ((((v & 0xFF00FFu) * t + (d & 0xFF00FFu) * (256 - t)) >> 8) & 0xFF00FFu) |
                    ((((v & 0xFF00u) * t + (d & 0xFF00u) * (256 - t)) >> 8) & 0xFF00u);
            } else if (spread) {
                uint16_t& d = Row<uint16_t>(l, y)[x];
                auto part = [&](uint32_t p, uint32_t k) {
                    return Fold(((((p | p << 16) & spread) * k) >> 5) & spread);
                };
                // Spread channels have room for 5-bit weights only. Both are rounded down, so they
                // add up to 32 at most and the sum cannot carry: t = 96 gives 12 and 20, t = 100
                // gives 12 and 19.
                d = uint16_t(part(v, t >> 3) + part(d, (256 - t) >> 3));
            } else {
                uint16_t& d = Row<uint16_t>(l, y)[x];
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c)
                    out |= (((v & l.mask[c]) * t + (d & l.mask[c]) * (256 - t)) >> 8) & l.mask[c];
                d = uint16_t(out);
            }
        };
        int32_t ix1 = int32_t(x1), ix2 = int32_t(x2), iy1 = int32_t(y1), iy2 = int32_t(y2);
        // Makes the line run downwards, so that y only ever increases and dir alone handles the
        // direction in x. The exact coordinates are swapped along with the truncated ones to keep
        // them paired.
        if (iy1 > iy2) {
            std::swap(ix1, ix2);
            std::swap(iy1, iy2);
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int32_t bigDx = ix2 - ix1;
        const int32_t bigDy = iy2 - iy1;
        double fdx = x2 - x1;
        const double fdy = y2 - y1;
        int32_t dir = 1;
        if (bigDx < 0) {
            bigDx = -bigDx;
            fdx = -fdx;
            dir = -1;
        }
        // The starting fraction is the product of both fractional parts: a start at (2.5, 3.5)
        // gives 0.25 * 65536 = 16384, and so a first weight of 255 - 64 = 191.
        uint32_t acc = uint32_t(int32_t(std::fabs(x1 - ix1) * std::fabs(y1 - iy1) * 65536));
        const bool xMajor = bigDx >= bigDy;
        // Ends within one pixel plot no steps: no slope is needed (and with both ends at one point
        // there is none to divide by).
        const int32_t major = xMajor ? bigDx : bigDy;
        // Movement on the shorter axis per step, in 65536ths: 10 across and 3 down gives 19660.
        const int32_t step = major == 0 ? 0 : xMajor ? int32_t(fdy / fdx * 65536) : int32_t(fdx / fdy * 65536);
        auto weight = [&] { return 255 - ((acc >> 8) & 255); };
        blendPixel(ix1, iy1, weight());
        int32_t x = ix1, y = iy1;
        // Runs one step less than the length, as both end pixels are plotted outside the loop.
        for (int32_t i = 0; i < major - 1; ++i) {
            acc += uint32_t(step);
            // A full pixel has built up on the shorter axis, so move one over and keep the
            // remainder. Starting from 0 with a step of 19660, the fourth step reaches 78640 and
            // leaves 13104.
            if (acc >= 65536) {
                acc &= 65535;
                if (xMajor)
                    ++y;
                else
                    x += dir;
            }
            if (xMajor)
                x += dir;
            else
                ++y;
            const uint32_t w = weight();
            blendPixel(x, y, w);
            if (xMajor) {
                // The second pixel lies one beyond the line's own position, so it alone is checked
                // against the surface edge. In the steep case below, dir may point left or right,
                // hence the test at both sides.
                if (y < l.height - 1) blendPixel(x, y + 1, 255 - w);
            } else if (x + dir >= 0 && x + dir <= l.width - 1) {
                blendPixel(x + dir, y, 255 - w);
            }
        }
        // The end pixel comes from the truncated end point rather than from the stepping, with the
        // weight left by the last step.
        blendPixel(ix2, iy2, weight());
    }
    UnlockSurface();
}

void DDImage::DrawLineSmoothOnSurfaceAdditive(double, double, double, double, const Color&)
{
    // Anti-aliased lines are not added on surfaces.
}

} // namespace Kit
