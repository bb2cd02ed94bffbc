// MemoryImage: rectangle fills, clearing, coverage spans and lines.
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/LineSteps.h"
#include "duzeze/appframework/graphics/detail/PixelMath.h"
#include "duzeze/appframework/graphics/detail/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Kit {

using detail::TruncInt;

// The draw mode plays no part: alpha 255 overwrites the pixels with the colour, and any lower
// alpha blends it row by row.
void MemoryImage::FillRect(const Rect& rect, const Color& color, DrawMode)
{
    ContentChanging();
    uint32_t* bits = GetPixels();
    if (!bits) return;
    Rect r = rect;
    // ClampToImage cuts the copy down to the image, so the row pointers below need no further
    // checks.
    if (ClampToImage(r)) {
        uint32_t c = color.ToInt();
        uint32_t a = uint32_t(color.mAlpha);
        for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y) {
            uint32_t* row = bits + size_t(y) * size_t(mWidth) + r.mX;
            if (a == 255)
                std::fill(row, row + r.mWidth, c);
            else
                detail::FillRowBlend(row, r.mWidth, c, a);
        }
    }
    MarkPixelsChanged();
}

// Overwrites instead of blending: all four bytes of each pixel become 0, the alpha included.
void MemoryImage::ClearRect(const Rect& rect)
{
    ContentChanging();
    uint32_t* bits = GetPixels();
    if (!bits) return;
    Rect r = rect;
    if (ClampToImage(r))
        for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
            std::memset(bits + size_t(y) * size_t(mWidth) + r.mX, 0, size_t(r.mWidth) * sizeof(uint32_t));
    MarkPixelsChanged();
}

// Draws a level or upright line as a one-pixel-thick rectangle and returns true; a slanted one
// returns false with nothing drawn, and the caller must step it. A single point counts as level
// and becomes a 1 by 1 rectangle.
bool detail::DrawStraightLine(Image& image, double x1, double y1, double x2, double y2, const Color& color,
                              DrawMode mode)
{
    // The comparison is exact, so a line from y = 5.2 to 5.7 is not level, although both ends
    // truncate to row 5.
    if (y1 == y2) {
        int32_t left = TruncInt(std::min(x1, x2));
        int32_t right = TruncInt(std::max(x1, x2));
        // Both end pixels are included: x from 2.7 to 6.1 gives left 2, right 6 and width 5. The
        // difference is taken in 64 bits so that distant ends do not overflow.
        image.FillRect(Rect(left, TruncInt(y1), int32_t(int64_t(right) - left + 1), TruncInt(y2 - y1 + 1.0)),
                       color, mode);
        return true;
    }
    if (x1 == x2) {
        int32_t top = TruncInt(std::min(y1, y2));
        int32_t bottom = TruncInt(std::max(y1, y2));
        image.FillRect(Rect(TruncInt(x1), top, TruncInt(x2 - x1 + 1.0), int32_t(int64_t(bottom) - top + 1)),
                       color, mode);
        return true;
    }
    return false;
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    ContentChanging();
    // FillRect has already reported the change for a straight line, so nothing is left to do here.
    if (detail::DrawStraightLine(*this, x1, y1, x2, y2, color, mode)) return;
    if (mode == DRAWMODE_NORMAL)
        DrawLineNormal(x1, y1, x2, y2, color);
    else if (mode == DRAWMODE_ADDITIVE)
        DrawLineAdditive(x1, y1, x2, y2, color);
    MarkPixelsChanged();
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                 DrawMode mode)
{
    ContentChanging();
    if (detail::DrawStraightLine(*this, x1, y1, x2, y2, color, mode)) return;
    if (mode == DRAWMODE_NORMAL) DrawLineSmoothNormal(x1, y1, x2, y2, color);
    MarkPixelsChanged();
}

// Alpha must lie in 0..255, because 256 - a is unsigned. The colour is multiplied by alpha once up
// front, which leaves one scaling of the old pixel per step.
void MemoryImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* bits = GetPixels();
    if (!bits) return;
    uint32_t r = uint32_t(color.mRed), g = uint32_t(color.mGreen), b = uint32_t(color.mBlue);
    uint32_t a = uint32_t(color.mAlpha);
    if (a != 255) {
        // Rounded product: 200 at alpha 128 gives (25600 + 128) >> 8 = 100.
        r = (r * a + 128) >> 8;
        g = (g * a + 128) >> 8;
        b = (b * a + 128) >> 8;
    }
    // Packing scales each channel by 255/256 with rounding, so 100 stays 100 while 255 is stored
    // as 254. The top byte makes each drawn pixel opaque.
    uint32_t c = 0xFF000000u | (((r * 0x00FF0000u + 0x007F8000u) >> 8) & 0x00FF0000u) |
                 (((g * 0x0000FF00u + 0x00007F80u) >> 8) & 0x0000FF00u) |
                 (((b * 0x000000FFu + 0x7Fu) >> 8) & 0x000000FFu);
    // Counting from 256 makes alpha 0 keep the old colour channels exactly, since d * 256 >> 8 is
    // d.
    uint32_t k = 256 - a;
    int32_t w = mWidth, h = mHeight;
    detail::StepLine(x1, y1, x2, y2, detail::LineStart{}, [&](int32_t x, int32_t y) {
        // The end points are not clipped beforehand, so each step is tested and those outside the
        // image are skipped.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        if (a == 255) {
            p = c;
        } else {
            uint32_t d = p;
            // The old alpha is masked out and c supplies 255. The scaled channels sum to at most
            // 255, so none carries into its neighbour.
            p = ((((d & 0x00FF0000u) * k + 0x007F8000u) >> 8) & 0x00FF0000u) + c +
                ((((d & 0x0000FF00u) * k + 0x00007F80u) >> 8) & 0x0000FF00u) +
                ((((d & 0x000000FFu) * k + 0x7Fu) >> 8) & 0x000000FFu);
        }
    });
}

void MemoryImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* bits = GetPixels();
    if (!bits) return;
    const uint8_t* t = mApp->GetSaturatingAddTable();
    uint32_t a = uint32_t(color.mAlpha);
    uint32_t r = uint32_t(color.mRed) * a / 255;
    uint32_t g = uint32_t(color.mGreen) * a / 255;
    uint32_t b = uint32_t(color.mBlue) * a / 255;
    int32_t w = mWidth, h = mHeight;
    detail::StepLine(x1, y1, x2, y2, detail::LineStart{detail::LineCorrection::None, detail::LineCorrection::None}, [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        uint32_t d = p;
        // Each sum can reach 255 + 255 = 510, so the table must have entries up to that index. The
        // result is opaque whatever alpha the pixel had.
        p = 0xFF000000u | (detail::SatAdd(t, ((d >> 16) & 0xFF) + r) << 16) |
            (detail::SatAdd(t, ((d >> 8) & 0xFF) + g) << 8) | detail::SatAdd(t, (d & 0xFF) + b);
    });
}

// Spreads each step over two neighbouring pixels whose coverages add up to 255. It relies on
// DrawLineSmooth having taken level and upright lines out, as the slopes divide by the distances.
void MemoryImage::DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    uint32_t* bits = GetPixels();
    if (!bits) return;
    int32_t ix1 = TruncInt(x1), iy1 = TruncInt(y1), ix2 = TruncInt(x2), iy2 = TruncInt(y2);
    // Ends are swapped so that the line runs downwards and y only ever grows; xstep then carries
    // the left or right direction.
    if (iy1 > iy2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(ix1, ix2);
        std::swap(iy1, iy2);
    }
    int64_t dxi = int64_t(ix2) - ix1, dyi = int64_t(iy2) - iy1;
    double dxf = x2 - x1, dyf = y2 - y1;
    int32_t xstep = 1;
    if (dxi < 0) {
        dxi = -dxi;
        dxf = -dxf;
        xstep = -1;
    }
    uint32_t c = color.ToInt();
    uint32_t alpha = uint32_t(color.mAlpha);
    int32_t w = mWidth, h = mHeight;
    auto plot = [&](int64_t x, int64_t y, uint32_t cover) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        // Alpha + 1 lets a shift replace a division: coverage 200 at alpha 127 gives 200 * 128 >>
        // 8 = 100.
        uint32_t weight = alpha == 255 ? cover : (cover * (alpha + 1)) >> 8;
        uint32_t& p = bits[size_t(y) * size_t(w) + size_t(x)];
        p = detail::BlendChannelsPixel(p, c, weight);
    };
    // f holds the line's offset between two pixels in 65536ths. A start at x and y fractions of
    // 0.5 gives 0.25 * 65536 = 16384, so the first pixel gets coverage 255 - 64 = 191.
    uint32_t f = uint32_t(TruncInt(std::fabs(x1 - ix1) * std::fabs(y1 - iy1) * 65536.0));
    int64_t x = ix1, y = iy1;
    plot(x, y, 255 - ((f >> 8) & 255));
    if (dxi >= dyi) {
        // For 10 across and 4 down the slope is 26214. Starting from f = 0, the first step gives
        // this row 153 and the row below 102; the third reaches 78642, which moves y down and
        // leaves 13106.
        uint32_t slope = uint32_t(TruncInt(dyf / dxf * 65536.0));
        for (int64_t i = 1; i < dxi; ++i) {
            f += slope;
            if (f >= 0x10000) {
                f &= 0xFFFF;
                ++y;
            }
            x += xstep;
            uint32_t c0 = 255 - ((f >> 8) & 255);
            plot(x, y, c0);
            if (y < h - 1) plot(x, y + 1, 255 - c0);
        }
    } else {
        // Steep lines advance one row per step, and the second pixel is the next column in the
        // direction of travel.
        uint32_t slope = uint32_t(TruncInt(dxf / dyf * 65536.0));
        for (int64_t i = 1; i < dyi; ++i) {
            f += slope;
            if (f >= 0x10000) {
                f &= 0xFFFF;
                x += xstep;
            }
            ++y;
            uint32_t c0 = 255 - ((f >> 8) & 255);
            plot(x, y, c0);
            if (x + xstep >= 0 && x + xstep < w) plot(x + xstep, y, 255 - c0);
        }
    }
    // The loops stop one step short, so the end pixel is drawn here with the offset left in f.
    plot(ix2, iy2, 255 - ((f >> 8) & 255));
}

// Coverage has one byte per pixel, its first byte standing for (x0, y0) and its rows pitch bytes
// apart. Spans are clipped to the image only, so they must lie within the coverage map.
void MemoryImage::FillSpansCoverage(const Span* spans, int32_t count, const Color& color, int32_t,
                                    const uint8_t* coverage, int32_t x0, int32_t y0, int32_t pitch, int32_t)
{
    ContentChanging();
    uint32_t* bits = GetPixels();
    if (!bits) return;
    uint32_t c = color.ToInt();
    uint32_t a = uint32_t(color.mAlpha);
    for (int32_t i = 0; i < count && coverage; ++i) {
        const Span& s = spans[i];
        if (s.y < 0 || s.y >= mHeight) continue;
        // With x0 = 10, y0 = 5 and pitch 32, a span at (12, 6) starts at byte 32 + 2 = 34.
        const uint8_t* cover = coverage + (int64_t(s.y) - y0) * pitch + (int64_t(s.x) - x0);
        for (int32_t k = 0; k < s.width; ++k) {
            int64_t x = int64_t(s.x) + k;
            if (x < 0 || x >= mWidth) continue;
            // Adding 1 lets full coverage keep the whole alpha: 255 with alpha 255 gives 255,
            // while coverage 0 gives 0 and the pixel is skipped.
            uint32_t weight = ((uint32_t(cover[k]) + 1) * a) >> 8;
            if (weight > 0) {
                uint32_t& p = bits[size_t(s.y) * size_t(mWidth) + size_t(x)];
                p = detail::BlendChannelsPixel(p, c, weight);
            }
        }
    }
    MarkPixelsChanged();
}

} // namespace Kit
