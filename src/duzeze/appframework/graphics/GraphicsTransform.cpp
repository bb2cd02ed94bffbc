// Graphics: draws at float positions, rotated, through a matrix or a Transform2D, as textured triangles
// and skewed, and animation cels turned or flipped.
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/Graphics.h"

namespace Kit {

void Graphics::DrawImageF(Image* image, float x, float y)
{
    if (!image) return;
    // A null source rectangle is not possible here, so the whole image is spelled out as a part
    // that starts at (0, 0).
    DrawImageFRect(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageFRect(Image* image, float x, float y, const Rect& src)
{
    if (!image) return;
    // Only the position is moved by the context's translation. mClipRect goes to the destination
    // as it stands, so it has to be in destination coordinates already.
    mDestImage->BlitAtFloat(image, x + mTransX, y + mTransY, src, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                                 const Rect* src)
{
    if (!image) return;
    // A null src stands for the whole image. The part is copied into a local so that both cases
    // take the same call below.
    const Rect part = src ? *src : Rect(0, 0, image->mWidth, image->mHeight);
    mDestImage->BlitRotated(image, x + mTransX, y + mTransY, part, mClipRect, ImageColor(), mDrawMode, angle,
                            centerX, centerY);
}

void Graphics::DrawImageRotated(Image* image, int32_t x, int32_t y, double angle, int32_t centerX,
                                int32_t centerY, const Rect* src)
{
    DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(centerX),
                      static_cast<float>(centerY), src);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& src, float x, float y)
{
    if (!image) return;
    mDestImage->BlitTransformed(image, x + mTransX, y + mTransY, matrix, mClipRect, ImageColor(), mDrawMode, src,
                                mLinearBlend);
}

void Graphics::DrawImageTransformed(Image* image, Transform2D& transform, float x, float y)
{
    if (!image) return;
    DrawImageTransformedRect(image, transform, Rect(0, 0, image->mWidth, image->mHeight), x, y);
}

// Picks the simplest draw that can express the transform: the full matrix if there is one,
// otherwise rotation, scaling or a plain shift, tested in that order. In the last three, (x, y) is
// where the middle of the source part goes, not its top left corner, which is why half the part's
// size is subtracted.
void Graphics::DrawImageTransformedRect(Image* image, Transform2D& transform, const Rect& src, float x, float y)
{
    if (!image) return;
    if (transform.mFullMatrix) {
        // The matrix path passes x and y on unchanged and leaves before any half size is taken
        // off.
        DrawImageMatrix(image, transform.GetMatrix(), src, x, y);
        return;
    }
    const float hw = static_cast<float>(src.mWidth) / 2;
    const float hh = static_cast<float>(src.mHeight) / 2;
    const float a1 = transform.mTransX1, b1 = transform.mTransY1, a2 = transform.mTransX2, b2 = transform.mTransY2;
    if (transform.mHasRotation) {
        // The pivot is measured from the part's top left corner, and the shift made before the
        // turn moves it off the middle. For a 40 by 20 part with a1 = 5, b1 = 0 and a2 = 10, cx is
        // 15 and cy is 10, and the left edge before turning is x + 10 - 15 + 0.5 = x - 4.5.
        const float cx = hw - a1, cy = hh - b1;
        DrawImageRotatedF(image, x + a2 - cx + 0.5f, y + b2 - cy + 0.5f, transform.mRot, cx, cy, &src);
    } else if (transform.mHasScale) {
        const float sx = transform.mScaleX, sy = transform.mScaleY;
        // A plain left-right mirror keeps its size, so it needs no stretching. With no shifts, a
        // part 40 wide at x = 100 starts at 100 - 20 + 0.5, cut to 80.
        if (sx == -1.0f && sy == 1.0f) {
            DrawImageMirror(image, static_cast<int32_t>(x + a1 + a2 - hw + 0.5f),
                            static_cast<int32_t>(y + b1 + b2 - hh + 0.5f), src, true);
        } else {
            // Half sizes after scaling, so the part grows or shrinks around its middle. A 40 by 20
            // part with scales 2 and 0.5 gives w2 = 40 and h2 = 5: a target of 80 by 10 that
            // starts at (x - 40, y - 5) when there is no shift.
            const float w2 = hw * sx, h2 = hh * sy;
            DrawImageMirrorStretched(image,
                                     Rect(static_cast<int32_t>(x + a2 - w2), static_cast<int32_t>(y + b2 - h2),
                                          static_cast<int32_t>(2 * w2), static_cast<int32_t>(2 * h2)),
                                     src, sx == -1.0f);
        }
    } else {
        DrawImageFRect(image, x + a1 + a2 - hw + 0.5f, y + b1 + b2 - hh + 0.5f, src);
    }
}

void Graphics::DrawTrianglesTex(Image* image, const TriVertex* triangles, int32_t count)
{
    // The vertices stay as the caller gave them. The translation travels beside them as separate
    // arguments, and count is in triangles, three vertices each.
    mDestImage->DrawTexturedTriangles(image, triangles, count, mClipRect, ImageColor(), mDrawMode, mTransX, mTransY,
                                      mLinearBlend);
}

// Draws the top row of cels as a slanted quad: the top and bottom edges slide sideways by
// different amounts while their heights stay put.
void Graphics::DrawImageSkewed(Image* image, float x, float y, float skew, float pivot)
{
    if (!image) return;
    const float W = static_cast<float>(image->GetCelWidth());
    const float H = static_cast<float>(image->GetCelHeight());
    const float vTop = 0.0f;
    // Texture coordinates run from 0 to 1 over the whole image, so the bottom edge stops at the
    // end of the first row: an image 120 high with 3 rows has H = 40 and ends at 1/3.
    const float vBottom = H / static_cast<float>(image->mHeight);
    float top = skew, s;
    if (pivot != 0.0f) {
        // With a pivot, skew is the shift of the top edge in pixels, and the row at y + pivot
        // stays in place. For H = 40, pivot = 10 and skew = 6, the top moves by 6 and the bottom
        // by -30 * 6 / 10 = -18, which makes the shift zero at row 10.
        s = -(H - pivot) * skew / pivot;
    } else {
        // Without a pivot the top edge is fixed and skew is a shift per pixel of height, which
        // also avoids dividing by zero: H = 40 and skew = 0.5 move the bottom by -20.
        s = -H * skew;
        top = 0.0f;
    }
    const TriVertex a(x + top, y, 0, vTop), b(x + W + top, y, 1, vTop);
    const TriVertex c(x + s, y + H, 0, vBottom), d(x + W + s, y + H, 1, vBottom);
    // Both triangles share the diagonal from b to c, so together they cover the quad without a
    // gap.
    const TriVertex triangles[6] = {a, b, c, c, d, b};
    DrawTrianglesTex(image, triangles, 2);
}

void Graphics::DrawImageCelTransformed(Image* image, Transform2D& transform, int32_t row, int32_t column, float x,
                                       float y)
{
    // A cel outside the grid draws nothing. Passing this test also means that both grid counts are
    // above zero.
    if (!image || row < 0 || row >= image->mNumRows || column < 0 || column >= image->mNumCols) return;
    const int32_t cw = image->GetCelWidth(), ch = image->GetCelHeight();
    DrawImageTransformedRect(image, transform, Rect(column * cw, row * ch, cw, ch), x, y);
}

void Graphics::DrawImageAnimTransformed(Image* image, Transform2D& transform, float x, float y, int32_t time)
{
    if (!image) return;
    int32_t column = 0, row = 0;
    // CelPosition fills in column before row, while DrawImageCelTransformed takes row before
    // column; keep the two orders apart.
    CelPosition(*image, image->GetAnimCel(time), column, row);
    DrawImageCelTransformed(image, transform, row, column, x, y);
}

void Graphics::DrawImageAnim(Image* image, int32_t x, int32_t y, int32_t time, float angle, bool flip)
{
    if (!image) return;
    // A cel that is neither turned nor flipped goes to the overload without an angle and needs no
    // transform.
    if (angle == 0.0f && !flip) {
        DrawImageAnim(image, x, y, time);
        return;
    }
    Transform2D transform;
    if (flip) transform.Scale(-1.0f, -1.0f);
    if (angle != 0.0f) transform.RotateRad(angle);
    int32_t column = 0, row = 0;
    CelPosition(*image, image->GetAnimCel(time), column, row);
    DrawImageCelTransformed(image, transform, row, column, static_cast<float>(x), static_cast<float>(y));
}

} // namespace Kit
