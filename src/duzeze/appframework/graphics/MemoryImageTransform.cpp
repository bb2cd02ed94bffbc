// MemoryImage: rotated blits with their own bilinear filter, and matrix-transformed images and textured
// triangles through the software triangle rasteriser.
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/TriangleRaster.h"

#include <algorithm>
#include <cmath>

namespace Kit {

namespace {

// Texel reads of a rotated blit's source: straight from the pixel array, or through the palette.
struct RotateSource
{
    // When this is set, At reads it and ignores the palette pair. BlitRotated leaves it null for a
    // palette source, so bits, or else both palette and indices, must be set before the first
    // read.
    const uint32_t* bits = nullptr;
    const uint32_t* palette = nullptr;
    const uint8_t* indices = nullptr;
    int32_t stride = 0;
    size_t origin = 0; // the source rectangle's top-left texel

    uint32_t At(int32_t col, int32_t row) const
    {
        // There is no range check here. The casts to size_t need col and row to be zero or more,
        // which the spans cut by NarrowAxis ensure.
        const size_t i = origin + static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(col);
        return bits ? bits[i] : palette[indices[i]];
    }
};

// Narrows the span [i0, i1] of one row so every 2 x 2 sample stays inside the source rectangle along one
// axis; false when the row draws nothing. p is the 16.16 start, dp the step, size the rectangle's extent.
bool NarrowAxis(int32_t p, int32_t dp, int32_t size, bool isV, int32_t& i0, int32_t& i1)
{
    // The coordinate falls along the row, so a start below zero can never come back into range.
    // The first bound skips pixels until the sample and its right or lower neighbour fit. The
    // second stops before the coordinate drops below 0x7FFF for u, or below 0 for v.
    if (dp <= -1) {
        if ((p >> 16) < 0) return false;
        i0 = std::max(i0, static_cast<int32_t>(((static_cast<int64_t>(size) << 16) - 0x27FFF - p) / dp));
        i1 = std::min(i1, static_cast<int32_t>((isV ? (0 - static_cast<int64_t>(p)) : (0x7FFF - static_cast<int64_t>(p))) / dp));
    } else if (dp >= 1) {
        if ((p >> 16) >= size - 1) return false;
        // Division truncates, so the first sample lands above 0x10000 - dp and at most at 0x10000.
        // That is not negative because a sine or cosine step never exceeds 0x10000. With size 4, p
        // = -0x8000 and dp = 0x8000, i0 is 3 and i1 is 6. These sample at 0x10000 (texel 1) and
        // 0x28000 (texel 2), whose neighbour is texel 3, the last one.
        i0 = std::max(i0, static_cast<int32_t>((0x10000 - static_cast<int64_t>(p)) / dp));
        i1 = std::min(i1, static_cast<int32_t>(((static_cast<int64_t>(size) << 16) - 0x17FFF - p) / dp));
    } else {
        // With no step the coordinate is the same for the whole row, so the row is either kept as
        // it is or dropped. The upper limit is size - 1 because the sample also reads the next
        // texel.
        if (p < 0 || p >= ((size - 1) << 16)) return false;
    }
    // The span may still be empty here, with i1 below i0. The caller's loop then runs zero times.
    return true;
}

} // namespace

// Turns the four corners of the source rectangle about the centre, takes their bounding box and
// cuts it by the clip. With y pointing down, a positive angle turns the picture anticlockwise: a 4
// x 2 rectangle turned by a quarter about (0, 0) covers about x 0 to 2 and y -4 to 0. x and y are
// only read. An empty intersection returns false, with out already written.
bool MemoryImage::GetRotatedClipBounds(float* x, float* y, const Rect& src, const Rect& clip, double angle,
                                       DRect& out, float centerX, float centerY)
{
    const float a = static_cast<float>(angle);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float w = static_cast<float>(src.mWidth);
    const float h = static_cast<float>(src.mHeight);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& p : corners) {
        const float X = (p[0] - centerX) * c + centerX + (p[1] - centerY) * s + *x;
        const float Y = (p[1] - centerY) * c + centerY - (p[0] - centerX) * s + *y;
        minX = std::min(minX, X);
        maxX = std::max(maxX, X);
        minY = std::min(minY, Y);
        maxY = std::max(maxY, Y);
    }
    out = DRect(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY)
              .Intersection(DRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    return out.mWidth > 0.0 && out.mHeight > 0.0;
}

// Walks the destination pixels inside the clipped bounds and maps each back into the source with
// the inverse rotation, so the result has no holes. The source rectangle must lie inside the
// source image and the clip inside this one, since spans are cut only against those two
// rectangles.
void MemoryImage::BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                              const Color& color, DrawMode mode, double angle, float centerX, float centerY)
{
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    DRect bounds;
    if (!GetRotatedClipBounds(&x, &y, src, clip, angle, bounds, centerX, centerY)) return;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (!source) return;

    RotateSource in;
    // Both arrays are needed for the palette route. in.bits then stays null, which is what sends
    // At through the palette.
    if (source->mColorTable && source->mColorIndices) {
        in.palette = source->mColorTable;
        in.indices = source->mColorIndices;
    } else {
        in.bits = source->GetPixels();
        if (!in.bits) return;
    }
    in.stride = source->mWidth;
    in.origin = static_cast<size_t>(src.mY) * static_cast<size_t>(source->mWidth) + static_cast<size_t>(src.mX);
    uint32_t* bits = GetPixels();
    if (!bits) return;

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The source position moves by (cos, sin) for each destination pixel to the right, held here
    // in 16.16 fixed point.
    const int32_t du = static_cast<int32_t>(c * 65536);
    const int32_t dv = static_cast<int32_t>(s * 65536);
    // Every mode other than DRAWMODE_NORMAL is drawn as additive.
    const bool additive = mode != DRAWMODE_NORMAL;
    const bool white = color.IsWhite();
    const uint32_t cA = static_cast<uint32_t>(color.mAlpha);
    const uint32_t cR = static_cast<uint32_t>(color.mRed);
    const uint32_t cG = static_cast<uint32_t>(color.mGreen);
    const uint32_t cB = static_cast<uint32_t>(color.mBlue);
    // Additive drawing scales the colour by its alpha: c' = channel x alpha / 255.
    const uint32_t addR = cR * cA / 255, addG = cG * cA / 255, addB = cB * cA / 255;
    const uint8_t* table = mApp->GetSaturatingAddTable();
    const int32_t bx = static_cast<int32_t>(bounds.mX);
    const int32_t by = static_cast<int32_t>(bounds.mY);
    // The rows run while j < the height; the columns likewise while i < the width. Truncating the
    // width minus one instead dropped the pixel at the clip's right edge whenever the bounds began
    // at a fraction (a screen-wide picture at a fractional offset lost the screen's last column).
    const int32_t lastColumn = static_cast<int32_t>(std::ceil(bounds.mWidth)) - 1;

    for (int32_t j = 0; j < bounds.mHeight; ++j) {
        // The offset from the rotation centre in destination space. The start of each row is
        // computed afresh from it, so rounding in the fixed-point steps does not build up from row
        // to row.
        const double dx = static_cast<double>(bx) - centerX - x;
        const double dy = static_cast<double>(by) + j - centerY - y;
        int32_t u = static_cast<int32_t>((dx * c - dy * s + centerX) * 65536);
        int32_t v = static_cast<int32_t>((dy * c + dx * s + centerY) * 65536);
        int32_t i0 = 0, i1 = lastColumn;
        if (!NarrowAxis(u, du, src.mWidth, false, i0, i1) || !NarrowAxis(v, dv, src.mHeight, true, i0, i1)) continue;
        // Skips to the first pixel of the span, keeping u, v and the destination pointer in step.
        u += i0 * du;
        v += i0 * dv;
        uint32_t* d = bits + static_cast<size_t>(by + j) * static_cast<size_t>(mWidth) + static_cast<size_t>(bx + i0);
        for (int32_t i = i0; i <= i1; ++i, ++d, u += du, v += dv) {
            const int32_t col = u >> 16, row = v >> 16;
            const uint32_t s00 = in.At(col, row), s10 = in.At(col + 1, row);
            const uint32_t s01 = in.At(col, row + 1), s11 = in.At(col + 1, row + 1);
            // Forcing the fraction odd keeps it in 1 to 0xFFFF. Neither it nor 0x10000 minus it
            // can then be zero or 0x10000, so the products below fit in 32 bits; 0x10000 x 0x10000
            // would wrap to 0.
            const uint32_t fu = (static_cast<uint32_t>(u) & 0xFFFEu) + 1;
            const uint32_t fv = (static_cast<uint32_t>(v) & 0xFFFEu) + 1;
            // Each texel's alpha is scaled by its share of the 2 x 2 area. Halfway between four
            // opaque texels each share comes to 63, so A is 252, not 255.
            uint32_t a00 = ((s00 >> 24) * (((0x10000u - fu) * (0x10000u - fv)) >> 16)) >> 16;
            uint32_t a10 = ((s10 >> 24) * (((0x10000u - fv) * fu) >> 16)) >> 16;
            uint32_t a01 = ((s01 >> 24) * (((0x10000u - fu) * fv) >> 16)) >> 16;
            uint32_t a11 = ((s11 >> 24) * ((fu * fv) >> 16)) >> 16;
            // Additive drawing skips this because addR, addG and addB already hold the colour's
            // alpha; scaling here too would apply it twice.
            if (!additive && !white) {
                a00 = (a00 * cA) >> 8;
                a10 = (a10 * cA) >> 8;
                a01 = (a01 * cA) >> 8;
                a11 = (a11 * cA) >> 8;
            }
            const uint32_t A = a00 + a10 + a01 + a11;
            // Nothing to draw. Leaving here also keeps the divisor further down above zero.
            if (A == 0) continue;
            // Weighting by alpha keeps the hidden colour of transparent texels out of the result.
            // The weights add up to at most 254, so the red sum still fits in 32 bits. Each sum
            // ends up with its channel one byte above its normal place.
            const uint32_t sumR = (s00 & 0xFF0000u) * a00 + (s10 & 0xFF0000u) * a10 + (s01 & 0xFF0000u) * a01 +
                                  (s11 & 0xFF0000u) * a11;
            const uint32_t sumG = (s00 & 0xFF00u) * a00 + (s10 & 0xFF00u) * a10 + (s01 & 0xFF00u) * a01 +
                                  (s11 & 0xFF00u) * a11;
            const uint32_t sumB = (s00 & 0xFFu) * a00 + (s10 & 0xFFu) * a10 + (s01 & 0xFFu) * a01 + (s11 & 0xFFu) * a11;
            const uint32_t D = *d;
            if (additive) {
                const uint32_t dR = (D >> 16) & 0xFF, dG = (D >> 8) & 0xFF, dB = D & 0xFF;
                uint32_t r, g, b;
                if (white) {
                    // The index is the plain sum of two channels and can pass 255, so the table
                    // must cover more than one byte's range. The destination's alpha is kept.
                    r = table[dR + (sumR >> 24)];
                    g = table[dG + (sumG >> 16)];
                    b = table[dB + (sumB >> 8)];
                } else {
                    r = table[dR + (((sumR >> 24) * addR) >> 8)];
                    g = table[dG + ((sumG * addG) >> 24)];
                    b = table[dB + ((sumB * addB) >> 16)];
                }
                *d = (D & 0xFF000000u) | (r << 16) | (g << 8) | b;
                continue;
            }
            uint32_t Rs, Gs, Bs;
            if (white) {
                Rs = sumR & 0xFF000000u;
                Gs = sumG & 0xFF0000u;
                Bs = sumB & 0xFF00u;
                // Rounding down leaves four fully opaque texels with a total between 251 and 254,
                // so anything above 250 counts as opaque and overwrites the destination without
                // blending.
                if (A > 250) {
                    *d = 0xFF000000u | (Rs >> 8) | (Gs >> 8) | (Bs >> 8);
                    continue;
                }
            } else {
                // Multiplying by the channel plus one makes 255 an exact 256 / 256, while 127
                // halves. Red is shifted down first so that the product fits in 32 bits.
                Rs = ((sumR >> 8) * (cR + 1)) & 0xFF000000u;
                Gs = ((sumG & 0xFF0000u) * (cG + 1)) & 0xFF000000u;
                Bs = ((sumB & 0xFF00u) * (cB + 1)) & 0x00FF0000u;
                if (A > 250) {
                    *d = 0xFF000000u | (Rs >> 8) | (Gs >> 16) | (Bs >> 16);
                    continue;
                }
                // Green and blue came out of the multiplication one byte higher than in the white
                // case; this brings them back to the layout the blend below expects.
                Gs >>= 8;
                Bs >>= 8;
            }
            const uint32_t dA = D >> 24;
            const uint32_t dR = (((D & 0xFF0000u) * dA) >> 8) & 0xFF0000u;
            const uint32_t dG = (((D & 0xFF00u) * dA) >> 8) & 0xFF00u;
            const uint32_t dB = (((D & 0xFFu) * dA) >> 8) & 0xFFu;
            const uint32_t ia = 256u - A;
            // The combined coverage on a scale of 256, by which the weighted colours are divided
            // to make them plain again. With A = 128, an empty destination gives 128 and stores
            // alpha 127, while an opaque one gives 256 and stores 255. A is at least 1 here, so
            // this is never zero.
            const uint32_t out = 256u - ((ia * (256u - dA)) >> 8);
            *d = ((out - 1) << 24) | (((ia * dR + Rs) / out) & 0xFF0000u) | (((ia * dG + Gs) / out) & 0xFF00u) |
                 (((ia * dB + Bs) / out) & 0xFFu);
        }
    }
    MarkPixelsChanged();
}

PixelFormatTag MemoryImage::GetTrianglePixelFormat() const
{
    // The format without alpha is reported only when mForcedMode is set and both alpha flags are
    // clear.
    return (mForcedMode && !mHasTrans && !mHasAlpha) ? PIXELFORMAT_888 : PIXELFORMAT_8888;
}

void MemoryImage::BlitTransformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                                  const Color& color, DrawMode mode, const Rect& src, bool linear)
{
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    uint32_t* bits = GetPixels();
    if (!bits) return;
    // The pitch is in bytes, at four per pixel.
    BlitTransformedSoftware(image, x, y, matrix, clip, color, mode, src, linear, bits,
                            static_cast<uint32_t>(mWidth) * 4, GetTrianglePixelFormat());
    MarkPixelsChanged();
}

void MemoryImage::BlitTransformedSoftware(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                                          const Color& color, DrawMode mode, const Rect& src, bool linear,
                                          void* pixels, uint32_t pitch, PixelFormatTag tag)
{
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    // A source without pixels has no texture coordinates to give.
    if (!source || source->mWidth <= 0 || source->mHeight <= 0) return;
    // The corners are laid out around (0, 0), so the matrix acts about the middle of the source
    // rectangle, and x and y say where that middle goes.
    const float hw = static_cast<float>(src.mWidth) / 2;
    const float hh = static_cast<float>(src.mHeight) / 2;
    const float sw = static_cast<float>(source->mWidth);
    const float sh = static_cast<float>(source->mHeight);
    // Texture coordinates are fractions of the whole image, not of the source rectangle: x 32 and
    // width 16 in an image 64 wide give 0.5 and 0.75.
    const float uL = static_cast<float>(src.mX) / sw;
    const float uR = static_cast<float>(src.mX + src.mWidth) / sw;
    const float vT = static_cast<float>(src.mY) / sh;
    const float vB = static_cast<float>(src.mY + src.mHeight) / sh;
    const float corners[4][4] = {{-hw, -hh, uL, vT}, {hw, -hh, uR, vT}, {-hw, hh, uL, vB}, {hw, hh, uR, vB}};
    TriangleVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        // The third component of 1 lets the matrix's translation take effect. out[2] is not used,
        // so there is no perspective division.
        const float in[3] = {corners[i][0], corners[i][1], 1.0f};
        float out[3];
        matrix.TransformVector(in, out);
        strip[i].x = out[0] + x - 0.5f;
        strip[i].y = out[1] + y - 0.5f;
        strip[i].u = corners[i][2];
        strip[i].v = corners[i][3];
        // The vertices stay white and the last argument below is false; the tint travels in color
        // alone.
        strip[i].color = 0xFFFFFFFFu;
    }
    DrawClippedTriangles(strip, 4, source, color, mode, clip, pixels, pitch, tag, linear, false);
}

void MemoryImage::DrawTexturedTriangles(Image* image, const TriVertex* vertices, int32_t triangleCount,
                                        const Rect& clip, const Color& color, DrawMode mode, float tx, float ty,
                                        bool linear)
{
    ContentChanging();
    // Unlike the blits, a null image does not end the call: the triangles go on with a null
    // texture.
    if (image) image->mDrawn = true;
    uint32_t* bits = GetPixels();
    if (!bits) return;
    DrawTexturedTrianglesSoftware(image, vertices, triangleCount, clip, color, mode, tx, ty, linear, bits,
                                  static_cast<uint32_t>(mWidth) * 4, GetTrianglePixelFormat());
    MarkPixelsChanged();
}

namespace {

// Asks for the destination rows under the vertices (inside the clip), so that their reads from memory
// have begun by the time the triangles are drawn.
void PrefetchTriangles(const TriVertex* vertices, int count, const Rect& clip, float tx, float ty, void* pixels,
                       uint32_t pitch)
{
    // Reads the first vertex without a test, so count must be at least 1.
    float left = vertices[0].x, right = left, top = vertices[0].y, bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y);
        bottom = std::max(bottom, vertices[i].y);
    }
    // Rejects NaN too.
    if (!(left + tx >= float(clip.mX) && right + tx < float(clip.mX + clip.mWidth) && top + ty >= float(clip.mY) &&
          bottom + ty < float(clip.mY + clip.mHeight) && bottom - top < 64.0f))
        return;
    const int32_t x0 = int32_t(left + tx), x1 = int32_t(right + tx), y1 = int32_t(bottom + ty);
    for (int32_t y = int32_t(top + ty); y <= y1; ++y) {
        const char* line = static_cast<const char*>(pixels) + int64_t(y) * pitch;
        // Only the two ends of each row are requested. A prefetch is a hint and changes no pixels,
        // so skipping it costs speed at most.
        __builtin_prefetch(line + int64_t(x0) * 4);
        __builtin_prefetch(line + int64_t(x1) * 4);
    }
}

} // namespace

void MemoryImage::DrawTexturedTrianglesSoftware(Image* image, const TriVertex* vertices, int32_t triangleCount,
                                                const Rect& clip, const Color& color, DrawMode mode, float tx,
                                                float ty, bool linear, void* pixels, uint32_t pitch,
                                                PixelFormatTag tag)
{
    MemoryImage* texture = dynamic_cast<MemoryImage*>(image);
    // The pair route is tried only for additive, unfiltered, textured triangles; the rest go one
    // at a time.
    const bool pairs = mode == DRAWMODE_ADDITIVE && !linear && texture;
    // The vertices from t * 3 on, moved by the offset.
    auto moved = [&](int32_t t, int count, TriangleVertex* out) {
        for (int i = 0; i < count; ++i) {
            const TriVertex& v = vertices[t * 3 + i];
            out[i].x = v.x + tx;
            out[i].y = v.y + ty;
            out[i].u = v.u;
            out[i].v = v.v;
            out[i].color = v.color;
        }
    };
    for (int32_t t = 0; t < triangleCount; ++t) {
        // Two triangles at a time (the halves of a quad) where the pair's route takes them.
        if (pairs && t + 1 < triangleCount) {
            TriangleVertex pair[6];
            moved(t, 6, pair);
            // Looks four pairs ahead. The test keeps all six vertices inside the array: with 10
            // triangles and t = 0 it reads vertices 24 to 29, the last ones.
            if (t + 9 < triangleCount) PrefetchTriangles(vertices + (t + 8) * 3, 6, clip, tx, ty, pixels, pitch);
            if (DrawClippedTrianglePair(pair, texture, color, mode, clip, pixels, pitch, tag, linear)) {
                // Together with the loop's own step this moves past both triangles. When the pair
                // is refused, triangle t is drawn singly below and the next pass tries a pair from
                // t + 1, so a refusal must leave the pixels untouched or t would be added twice.
                ++t;
                continue;
            }
        }
        TriangleVertex tri[3];
        moved(t, 3, tri);
        // One vertex with a nonzero colour is enough to set the flag for the whole triangle; it
        // stays clear only when all three are 0.
        const bool colored = tri[0].color != 0 || tri[1].color != 0 || tri[2].color != 0;
        DrawClippedTriangles(tri, 3, texture, color, mode, clip, pixels, pitch, tag, linear, colored);
    }
}

} // namespace Kit
