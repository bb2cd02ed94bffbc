// Drawing images through their texture pieces: blits, clipped, mirrored, stretched, rotated and
// matrix blits, and textured triangles.
#include "duzeze/appframework/display/D3DInterface.h"

#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/ddraw/IDirectDrawSurface7.h"

#include <algorithm>
#include <cmath>

namespace Kit {

namespace detail {

// Draws images that are stored as a grid of texture pieces. Blit passes the source rectangle
// straight to DrawPieces, while the clipped, mirrored, stretched and rotated blits only build a
// matrix and share BlitTransformed. Each route to the device opens the scene, prepares the image's
// textures, sets draw mode and filter, and then lets the image's piece table issue the draws. That
// order matters, because opening a scene resets the blend and filter states.
plat::D3DTLVERTEX TexVertex(float x, float y, uint32_t color, float u, float v)
{
    plat::D3DTLVERTEX t;
    t.sx = x;
    t.sy = y;
    t.sz = 0.0f;
    t.rhw = 1.0f;
    t.color = color;
    t.specular = 0;
    t.tu = u;
    t.tv = v;
    return t;
}

} // namespace detail

void TexturePieceTable::DrawPieces(plat::IDirect3DDevice7* device, float x, float y, const Rect& source,
                                   const Color& color)
{
    const int32_t left = source.mX, top = source.mY;
    const int32_t right = left + source.mWidth, bottom = top + source.mHeight;
    if (source.mWidth <= 0 || source.mHeight <= 0) return;
    const uint32_t c = PackColor(color);
    float dy = y;
    // Walks the source row by row and piece by piece. The remaining size goes into GetPieceForRect
    // through w and h, and the part that the piece covers comes back. If a piece ends 64 pixels
    // in, a source 100 wide is drawn as 64 and then 36.
    for (int32_t sy = top; sy < bottom;) {
        float dx = x;
        // Declared outside the inner loop because the step to the next row uses the height of the
        // last piece drawn. Pieces side by side must therefore report the same height.
        int32_t h = 0;
        for (int32_t sx = left; sx < right;) {
            int32_t w = right - sx;
            h = bottom - sy;
            float lu, tv, ru, bv;
            plat::IDirectDrawSurface7* surface = GetPieceForRect(sx, sy, w, h, lu, tv, ru, bv);
            // A piece without size would leave sx or sy where it is and the loop would never end,
            // so the whole draw stops.
            if (w <= 0 || h <= 0) return;
            // The same half-pixel shift as in FillRect, so that texels fall on pixel centres.
            const float x0 = dx - 0.5f, y0 = dy - 0.5f;
            const plat::D3DTLVERTEX v[4] = {detail::TexVertex(x0, y0, c, lu, tv),
                                            detail::TexVertex(x0, y0 + float(h), c, lu, bv),
                                            detail::TexVertex(x0 + float(w), y0, c, ru, tv),
                                            detail::TexVertex(x0 + float(w), y0 + float(h), c, ru, bv)};
            D3DInterface::CheckResult(device->SetTexture(0, surface), "SetTexture gTexture");
            D3DInterface::CheckResult(device->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DFVF_TLVERTEX, v, 4, 0),
                                      "DrawPrimitive (Tri) 1");
            dx += float(w);
            sx += w;
        }
        dy += float(h);
        sy += h;
    }
}

void TexturePieceTable::DrawPiecesTransformed(plat::IDirect3DDevice7* device, const Matrix3& matrix,
                                              const Rect& source, const Color& color, const Rect* clip, float x,
                                              float y, bool centred)
{
    const int32_t left = source.mX, top = source.mY;
    const int32_t right = left + source.mWidth, bottom = top + source.mHeight;
    if (source.mWidth <= 0 || source.mHeight <= 0) return;
    float ox = 0.0f, oy = 0.0f, adjust = 0.5f;
    // Centred drawing measures the corners from the middle of the source, so a 40 by 20 source
    // starts at (-20, -10) before the matrix is applied.
    if (centred) {
        ox = -float(source.mWidth) / 2.0f;
        oy = -float(source.mHeight) / 2.0f;
        adjust = 0.0f;
    }
    const uint32_t c = PackColor(color);
    float py = oy;
    for (int32_t sy = top; sy < bottom;) {
        float px = ox;
        int32_t h = 0;
        for (int32_t sx = left; sx < right;) {
            int32_t w = right - sx;
            h = bottom - sy;
            float lu, tv, ru, bv;
            plat::IDirectDrawSurface7* surface = GetPieceForRect(sx, sy, w, h, lu, tv, ru, bv);
            if (w <= 0 || h <= 0) return;
            const float cx[4] = {px - 0.5f, px - 0.5f, px - 0.5f + float(w), px - 0.5f + float(w)};
            const float cy[4] = {py - 0.5f, py - 0.5f + float(h), py - 0.5f, py - 0.5f + float(h)};
            const float us[4] = {lu, lu, ru, ru};
            const float vs[4] = {tv, bv, tv, bv};
            plat::D3DTLVERTEX v[4];
            bool clipping = false;
            for (int i = 0; i < 4; ++i) {
                const auto p = matrix.TransformPoint(cx[i], cy[i]);
                const float tx = p.first + (x - adjust), ty = p.second + (y - adjust);
                v[i] = detail::TexVertex(tx, ty, c, us[i], vs[i]);
                // The right and bottom edges count as outside: with a clip from 0 and width 100, a
                // corner at 100 triggers clipping. Testing the corners is enough, because a flat
                // quad with all its corners in a rectangle lies wholly inside it.
                if (clip && (tx < float(clip->mX) || tx >= float(clip->mX + clip->mWidth) || ty < float(clip->mY) ||
                             ty >= float(clip->mY + clip->mHeight)))
                    clipping = true;
            }
            // Set before the branch, since DrawPolygonInRect draws with whatever texture is
            // current.
            D3DInterface::CheckResult(device->SetTexture(0, surface), "SetTexture gTexture");
            if (!clipping) {
                D3DInterface::CheckResult(
                    device->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DFVF_TLVERTEX, v, 4, 0),
                    "DrawPrimitive (Tri) 3");
            } else {
                ClipVertexList polygon;
                // The corners are stored in strip order, but clipping and the fan need them around
                // the outline, so the last two change places.
                polygon.Add(v[0]);
                polygon.Add(v[1]);
                polygon.Add(v[3]);
                polygon.Add(v[2]);
                DrawPolygonInRect(device, *clip, polygon);
            }
            px += float(w);
            sx += w;
        }
        py += float(h);
        sy += h;
    }
}

void TexturePieceTable::DrawPieceTriangles(plat::IDirect3DDevice7* device, const TriVertex* triangles,
                                           int32_t count, uint32_t color, float tx, float ty)
{
    if (!triangles || count <= 0 || mPieces.empty()) return;
    // A vertex colour of 0 selects the shared colour. Texture coordinates are scaled from 0..1 to
    // units of pieces: with an extent of 2.5, u 0.5 becomes 1.25, a quarter of the way into column
    // 1.
    auto convert = [&](const TriVertex& t) {
        return detail::TexVertex(t.x + tx, t.y + ty, t.color != 0 ? t.color : color, t.u * mExtentU, t.v * mExtentV);
    };
    // With both extents at most 1 the whole image lies in the first piece, so triangles need no
    // splitting and can be sent together.
    if (mExtentU <= 1.0f && mExtentV <= 1.0f) {
        D3DInterface::CheckResult(device->SetTexture(0, mPieces[0].surface), "SetTexture gTexture");
        plat::D3DTLVERTEX batch[300];
        int32_t inBatch = 0;
        for (int32_t i = 0; i < count; ++i) {
            for (int k = 0; k < 3; ++k) batch[inBatch * 3 + k] = convert(triangles[i * 3 + k]);
            ++inBatch;
            // Sends a full batch of 100 triangles, or whatever is left at the last one: 250
            // triangles go out as 100, 100 and 50.
            if (inBatch == 100 || i == count - 1) {
                D3DInterface::CheckResult(device->DrawPrimitive(plat::D3DPT_TRIANGLELIST, plat::D3DFVF_TLVERTEX, batch,
                                                                uint32_t(inBatch * 3), 0),
                                          "DrawPrimitive (TriList)");
                inBatch = 0;
            }
        }
        return;
    }
    // Over several pieces, each triangle is cut and drawn once for every piece that its range of
    // texture coordinates may touch.
    for (int32_t i = 0; i < count; ++i) {
        plat::D3DTLVERTEX v[3];
        float lowU = mExtentU, lowV = mExtentV, highU = 0.0f, highV = 0.0f;
        for (int k = 0; k < 3; ++k) {
            v[k] = convert(triangles[i * 3 + k]);
            lowU = std::min(lowU, v[k].tu);
            lowV = std::min(lowV, v[k].tv);
            highU = std::max(highU, v[k].tu);
            highV = std::max(highV, v[k].tv);
        }
        // Coordinates outside the image (or not numbers) touch no piece beyond the grid.
        const int32_t firstColumn = std::isfinite(lowU) ? std::max(0, int32_t(std::max(std::floor(lowU), -1.0f))) : 0;
        const int32_t firstRow = std::isfinite(lowV) ? std::max(0, int32_t(std::max(std::floor(lowV), -1.0f))) : 0;
        // The end is exclusive: u from 0.5 to 1.25 gives columns 0 and 1. The limit is applied
        // while the value is still a float, because converting one too large for an int is
        // undefined.
        const int32_t endColumn =
            std::isfinite(highU) ? std::min(mColumns, int32_t(std::min(std::ceil(highU), float(mColumns)))) : 0;
        const int32_t endRow =
            std::isfinite(highV) ? std::min(mRows, int32_t(std::min(std::ceil(highV), float(mRows)))) : 0;
        for (int32_t row = firstRow; row < endRow; ++row) {
            for (int32_t column = firstColumn; column < endColumn; ++column) {
                const TexturePiece& piece = mPieces[size_t(row) * size_t(mColumns) + size_t(column)];
                ClipVertexList polygon;
                for (int k = 0; k < 3; ++k) {
                    plat::D3DTLVERTEX p = v[k];
                    // Makes the coordinates local to the piece, so its own part of the image runs
                    // from 0 to 1.
                    p.tu -= float(column);
                    p.tv -= float(row);
                    // Textures in the last column may be narrower than the first, while the units
                    // follow the first. If the first is 256 wide and this one 64, a local u of 0.1
                    // becomes 0.4. Rows are treated alike.
                    if (column == mColumns - 1)
                        p.tu *= float(mPieces[0].textureWidth) / float(piece.textureWidth);
                    if (row == mRows - 1) p.tv *= float(mPieces[0].textureHeight) / float(piece.textureHeight);
                    polygon.Add(p);
                }
                // Cuts by texture coordinates, not by screen position, leaving the part of the
                // triangle whose image lies in this piece.
                ClipToUnitSquare(polygon);
                if (polygon.Count() > 2) {
                    D3DInterface::CheckResult(device->SetTexture(0, piece.surface), "SetTexture gTexture");
                    D3DInterface::CheckResult(device->DrawPrimitive(plat::D3DPT_TRIANGLEFAN, plat::D3DFVF_TLVERTEX,
                                                                    polygon.Data(), uint32_t(polygon.Count()), 0),
                                              "DrawPrimitive (Tri) 4");
                }
            }
        }
    }
}

namespace {

TexturePieceTable* TableOf(Image* image)
{
    // Gives null for an image that is not a MemoryImage, so callers use the result only after
    // PrepareImageTexture has succeeded.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    return memory ? static_cast<TexturePieceTable*>(memory->mTextureData) : nullptr;
}

} // namespace

void D3DInterface::Blit(Image* image, float x, float y, const Rect& source, const Color& color, DrawMode mode,
                        bool linear)
{
    // BeginDraw must come first: it makes sure there is a device and sets the filter state that
    // ApplyTextureFilter compares against.
    if (!BeginDraw() || !PrepareImageTexture(dynamic_cast<MemoryImage*>(image))) return;
    ApplyDrawMode(mode, color, image);
    ApplyTextureFilter(mDevice, linear);
    TableOf(image)->DrawPieces(mDevice, x, y, source, color);
}

void D3DInterface::BlitTransformed(Image* image, const Rect* clip, const Color& color, DrawMode mode,
                                   const Rect& source, const Matrix3& matrix, bool linear, float x, float y,
                                   bool centred)
{
    if (!BeginDraw() || !PrepareImageTexture(dynamic_cast<MemoryImage*>(image))) return;
    ApplyDrawMode(mode, color, image);
    ApplyTextureFilter(mDevice, linear);
    TableOf(image)->DrawPiecesTransformed(mDevice, matrix, source, color, clip, x, y, centred);
}

void D3DInterface::BlitClipped(Image* image, float x, float y, const Rect& source, const Rect& clip,
                               const Color& color, DrawMode mode)
{
    Matrix3 matrix;
    // The position travels in the matrix, so the separate offset passed on is zero. Filtering is
    // linear here, with no choice for the caller.
    matrix.Translate(x, y);
    BlitTransformed(image, &clip, color, mode, source, matrix, true, 0.0f, 0.0f, false);
}

void D3DInterface::BlitMirrored(Image* image, float x, float y, const Rect& source, const Color& color,
                                DrawMode mode, bool linear)
{
    Matrix3 matrix;
    // The steps must act on a point in the order called. For a source 10 wide, its left edge goes
    // from 0 to -10, then 10, and lands at x + 10, while its right edge lands at x.
    matrix.Translate(-float(source.mWidth), 0.0f);
    matrix.Scale(-1.0f, 1.0f);
    matrix.Translate(x, y);
    BlitTransformed(image, nullptr, color, mode, source, matrix, linear, 0.0f, 0.0f, false);
}

void D3DInterface::StretchBlit(Image* image, const Rect& dest, const Rect& source, const Rect& clip,
                               const Color& color, DrawMode mode, bool fast, bool mirror)
{
    // Guards the divisions below; a negative source size gets through but is dropped when the
    // pieces are drawn.
    if (source.mWidth == 0 || source.mHeight == 0) return;
    const float sx = float(dest.mWidth) / float(source.mWidth);
    const float sy = float(dest.mHeight) / float(source.mHeight);
    Matrix3 matrix;
    // Mirroring moves the source left by its own width before the negative scale. Stretching 10 to
    // 30 gives a factor of 3, so the left edge goes from 0 to -10 to 30 and the right edge ends at
    // 0.
    if (mirror) {
        matrix.Translate(-float(source.mWidth), 0.0f);
        matrix.Scale(-sx, sy);
    } else {
        matrix.Scale(sx, sy);
    }
    matrix.Translate(float(dest.mX), float(dest.mY));
    BlitTransformed(image, &clip, color, mode, source, matrix, !fast, 0.0f, 0.0f, false);
}

void D3DInterface::BlitRotated(Image* image, float x, float y, const Rect& clip, const Color& color, DrawMode mode,
                               double angle, float centerX, float centerY, const Rect& source)
{
    Matrix3 matrix;
    // Moves the turning point to the origin, rotates, and moves it back together with the image
    // position. The centre is measured from the image's corner: x 100 and centerX 16 keep the
    // turning point at 116.
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(float(angle));
    matrix.Translate(x + centerX, y + centerY);
    BlitTransformed(image, &clip, color, mode, source, matrix, true, 0.0f, 0.0f, false);
}

void D3DInterface::DrawTrianglesTex(const TriVertex* triangles, int32_t count, const Color& color, DrawMode mode,
                                    Image* image, float tx, float ty, bool linear)
{
    if (!BeginDraw() || !PrepareImageTexture(dynamic_cast<MemoryImage*>(image))) return;
    ApplyDrawMode(mode, color, image);
    // Only the fallback for vertices without a colour of their own; it does not tint the others.
    const uint32_t packed = PackColor(color);
    ApplyTextureFilter(mDevice, linear);
    TableOf(image)->DrawPieceTriangles(mDevice, triangles, count, packed, tx, ty);
}

} // namespace Kit
