/*
 * Turns draw calls given in the caller's coordinates into operations on the destination image. A
 * call adds the translation, applies the clip rectangle and passes the result on with the current
 * draw mode; the image itself writes the pixels. Unscaled image draws cut the source to the
 * visible part first, while stretched ones hand over the full rectangles together with the clip.
 * Cel draws work out a source rectangle and end in the rectangle draws. The clip is kept in
 * destination pixels, so a later Translate moves what is drawn but not the clip.
 */
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/graphics/detail/PixelMath.h"

#include <cmath>
#include <utility>

namespace Kit {

namespace {

// Created on first use and never deleted, so a context built without a destination can keep
// pointing at it until the program ends.
Image* EmptyImage()
{
    static Image* empty = new Image();
    return empty;
}

} // namespace

Graphics::Graphics(Image* destination)
{
    mDestImage = destination ? destination : EmptyImage();
    mColor = Color(0, 0, 0, 255);
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

// Only the base state is copied. The copy starts with an empty stack, so PopState does nothing on
// it until it has pushed a state of its own.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::CreateCopy() const
{
    return KIT_NEW Graphics(*this);
}

void Graphics::PushState()
{
    // The cast keeps just the GraphicsState part; the stack itself is not saved inside its own
    // entries.
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    if (mStateStack.empty()) return;
    // The whole state goes back at once, destination, font and flags included, so a change that
    // should outlast the pop must be made after it.
    GraphicsState::CopyFrom(mStateStack.back());
    mStateStack.pop_back();
}

int32_t Graphics::TransX(int32_t x) const
{
    // The sum is formed in float before truncation, so a fractional translation counts: with
    // mTransX 0.75, x = 3 gives 3 and x = -3 gives -2.
    return detail::TruncInt(float(x) + mTransX);
}

int32_t Graphics::TransY(int32_t y) const
{
    return detail::TruncInt(float(y) + mTransY);
}

void Graphics::Translate(int32_t dx, int32_t dy)
{
    mTransX += float(dx);
    mTransY += float(dy);
}

void Graphics::ClearClipRect()
{
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

void Graphics::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The old clip plays no part here, so this can widen the clip again, whereas ClipRect can only
    // narrow it. Cutting to the destination keeps later fills and blits within its pixels.
    mClipRect =
        Rect(TransX(x), TransY(y), w, h).Intersection(Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight));
}

void Graphics::ClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    mClipRect = mClipRect.Intersection(Rect(TransX(x), TransY(y), w, h));
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (mColor.mAlpha == 0) return;
    mDestImage->FillRect(Rect(TransX(x), TransY(y), w, h).Intersection(mClipRect), mColor, mDrawMode);
}

void Graphics::ClearRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Neither the colour nor the draw mode matters here, so this clears even when the current
    // alpha is 0 and FillRect would do nothing.
    mDestImage->ClearRect(Rect(TransX(x), TransY(y), w, h).Intersection(mClipRect));
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (mColor.mAlpha == 0) return;
    Rect outline(TransX(x), TransY(y), w + 1, h + 1);
    // The image's DrawRect takes no clip, so it is used only when the whole outline is inside the
    // clip rectangle.
    if (outline.Intersection(mClipRect) == outline) {
        mDestImage->DrawRect(Rect(outline.mX, outline.mY, w, h), mColor, mDrawMode);
        return;
    }
    // Four clipped fills replace the outline. The sides start one pixel down and are h - 1 high so
    // that corners are not painted twice, which would show with a translucent colour. For w = 4, h
    // = 3 the rows are 5 pixels wide and the sides 2 high.
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Line ends stay in double and keep the fraction of the translation, unlike the rectangle
    // draws, which truncate it.
    double fx1 = double(x1) + mTransX, fy1 = double(y1) + mTransY;
    double fx2 = double(x2) + mTransX, fy2 = double(y2) + mTransY;
    if (ClipLine(fx1, fy1, fx2, fy2)) mDestImage->DrawLine(fx1, fy1, fx2, fy2, mColor, mDrawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    double x0 = mClipRect.mX, y0 = mClipRect.mY, W = mClipRect.mWidth, H = mClipRect.mHeight;
    // Ordering the ends left to right lets the left edge cut only the first point and the right
    // edge only the second. The divisions below are reached only when the ends lie on different
    // sides of an edge, so the divisor is not zero.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < x0) {
        if (x2 < x0) return false;
        // The cut end slides along the slope: with the clip starting at 0, a line from (-5, 0) to
        // (5, 10) begins at (0, 5).
        y1 = (x0 - x1) * ((y2 - y1) / (x2 - x1)) + y1;
        x1 = x0;
    }
    if (x0 + W <= x2) {
        if (x0 + W <= x1) return false;
        // The last visible column is x0 + W - 1, so the end is moved there and not to the edge
        // itself.
        y2 = (x0 + W - 1 - x2) * ((y2 - y1) / (x2 - x1)) + y2;
        x2 = x0 + W - 1;
    }
    // The same is done vertically, on the ends already cut in x. This second swap is why the
    // caller may get the ends back in another order.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < y0) {
        if (y2 < y0) return false;
        x1 = (y0 - y1) * ((x2 - x1) / (y2 - y1)) + x1;
        y1 = y0;
    }
    if (y0 + H <= y2) {
        // Rounding up rejects a line that starts in the fraction past the last row: with rows 0 to
        // 9, a start at y = 9.5 leaves nothing.
        if (y0 + H <= std::ceil(y1)) return false;
        x2 = (y0 + H - 1 - y2) * ((x2 - x1) / (y2 - y1)) + x2;
        y2 = y0 + H - 1;
    }
    return true;
}

void Graphics::DrawImage(Image* image, int32_t x, int32_t y)
{
    if (!image) return;
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        int32_t X = TransX(x), Y = TransY(y);
        Rect c = Rect(X, Y, image->mWidth, image->mHeight).Intersection(mClipRect);
        // Whatever the clip removed at the left or top is skipped in the source too. A
        // 10-pixel-wide image at X = -3 with the clip starting at 0 is drawn from source column 3,
        // 7 columns wide.
        Rect part(c.mX - X, c.mY - Y, c.mWidth, c.mHeight);
        if (part.mWidth > 0 && part.mHeight > 0)
            mDestImage->Blit(image, c.mX, c.mY, part, ImageColor(), mDrawMode);
        return;
    }
    DrawImageRect(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageRect(Image* image, int32_t x, int32_t y, const Rect& src)
{
    if (!image || src.mX < 0 || src.mY < 0 || src.mWidth < 0 || src.mHeight < 0) return;
    // A source rectangle reaching outside the image drops the whole draw and is not trimmed. The
    // sums are 64-bit so that large values cannot wrap around and pass the test.
    if (int64_t(src.mX) + src.mWidth > image->mWidth || int64_t(src.mY) + src.mHeight > image->mHeight)
        return;
    int32_t X = TransX(x), Y = TransY(y);
    if (mScaleX == 1.0f && mScaleY == 1.0f) {
        Rect c = Rect(X, Y, src.mWidth, src.mHeight).Intersection(mClipRect);
        Rect part(c.mX - X + src.mX, c.mY - Y + src.mY, c.mWidth, c.mHeight);
        if (part.mWidth > 0 && part.mHeight > 0)
            mDestImage->Blit(image, c.mX, c.mY, part, ImageColor(), mDrawMode);
        return;
    }
    // Sizes round up and positions round down, so scaled neighbours may overlap but leave no gap.
    // At scale 1.5 with origin 0, 5-pixel tiles at 0 and 5 start at 0 and 7 and are 8 wide.
    float width = std::ceil(mScaleX * float(src.mWidth));
    float height = std::ceil(mScaleY * float(src.mHeight));
    float left = mScaleOrigX + std::floor(mScaleX * (float(X) - mScaleOrigX));
    float top = mScaleOrigY + std::floor(mScaleY * (float(Y) - mScaleOrigY));
    mDestImage->StretchBlit(image,
                            Rect(detail::TruncInt(left), detail::TruncInt(top), detail::TruncInt(width),
                                 detail::TruncInt(height)),
                            src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirror(Image* image, int32_t x, int32_t y, const Rect& src, bool mirror)
{
    if (!mirror) {
        DrawImageRect(image, x, y, src);
        return;
    }
    if (!image || src.mX < 0 || src.mY < 0 || src.mWidth < 0 || src.mHeight < 0) return;
    if (int64_t(src.mX) + src.mWidth > image->mWidth || int64_t(src.mY) + src.mHeight > image->mHeight)
        return;
    int32_t X = TransX(x), Y = TransY(y);
    Rect c = Rect(X, Y, src.mWidth, src.mHeight).Intersection(mClipRect);
    // Mirroring swaps the sides, so what the clip removes at the left of the destination comes off
    // the right of the source. With a source 10 wide at X = 0 and the clip starting at 3, c is 7
    // wide and the part starts at 3 - 3 = 0, using columns 0 to 6.
    Rect part(src.mX + (src.mWidth - c.mWidth) - (c.mX - X), src.mY + c.mY - Y, c.mWidth, c.mHeight);
    if (part.mWidth > 0 && part.mHeight > 0)
        mDestImage->BlitMirrored(image, c.mX, c.mY, part, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!image) return;
    // The destination goes in uncut, with the clip beside it, because cutting it here would change
    // the stretch ratio.
    mDestImage->StretchBlit(image, Rect(TransX(x), TransY(y), w, h),
                            Rect(0, 0, image->mWidth, image->mHeight), mClipRect, ImageColor(), mDrawMode,
                            mFastStretch);
}

void Graphics::DrawImageStretchedRect(Image* image, const Rect& dest, const Rect& src)
{
    if (!image) return;
    mDestImage->StretchBlit(image, Rect(TransX(dest.mX), TransY(dest.mY), dest.mWidth, dest.mHeight), src,
                            mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirrorStretched(Image* image, const Rect& dest, const Rect& src, bool mirror)
{
    if (!mirror) {
        DrawImageStretchedRect(image, dest, src);
        return;
    }
    if (!image) return;
    mDestImage->StretchBlitMirrored(image, Rect(TransX(dest.mX), TransY(dest.mY), dest.mWidth, dest.mHeight),
                                    src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageBox(const Rect& dest, Image* image)
{
    if (!image) return;
    DrawImageBoxRect(Rect(0, 0, image->mWidth, image->mHeight), dest, image);
}

void Graphics::DrawImageBoxRect(const Rect& s, const Rect& d, Image* image)
{
    if (!image || s.mWidth < 1 || s.mHeight <= 0) return;
    // Corners take a third of the source, rounded down, and the middle takes the rest: 32 pixels
    // split into 10, 12 and 10. As both sizes are at least 1 here, mw and mh are at least 1 too
    // and can divide below.
    int32_t cw = s.mWidth / 3, ch = s.mHeight / 3;
    int32_t mw = s.mWidth - 2 * cw, mh = s.mHeight - 2 * ch;
    int32_t right = s.mX + s.mWidth - cw, bottom = s.mY + s.mHeight - ch;

    // Corners.
    DrawImageRect(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImageRect(image, d.mX + d.mWidth - cw, d.mY, Rect(right, s.mY, cw, ch));
    DrawImageRect(image, d.mX, d.mY + d.mHeight - ch, Rect(s.mX, bottom, cw, ch));
    DrawImageRect(image, d.mX + d.mWidth - cw, d.mY + d.mHeight - ch, Rect(right, bottom, cw, ch));

    // Tile counts round up so the last tile covers the remainder, which the clip then cuts. A box
    // 100 wide with cw 10 and mw 12 has 80 to fill and takes 7 tiles. A box no larger than its two
    // corners gets none.
    int32_t across = d.mWidth - 2 * cw > 0 ? (d.mWidth - 2 * cw + mw - 1) / mw : 0;
    int32_t down = d.mHeight - 2 * ch > 0 ? (d.mHeight - 2 * ch + mh - 1) / mh : 0;

    // Top and bottom edges.
    {
        // Each group of tiles draws through a temporary copy, so its narrower clip ends with the
        // block and this context keeps its own.
        Graphics g(*this);
        g.ClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
        for (int32_t i = 0; i < across; ++i) {
            g.DrawImageRect(image, d.mX + cw + i * mw, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
            g.DrawImageRect(image, d.mX + cw + i * mw, d.mY + d.mHeight - ch,
                            Rect(s.mX + cw, bottom, mw, ch));
        }
    }
    // Left and right edges.
    {
        Graphics g(*this);
        g.ClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
        for (int32_t j = 0; j < down; ++j) {
            g.DrawImageRect(image, d.mX, d.mY + ch + j * mh, Rect(s.mX, s.mY + ch, cw, mh));
            g.DrawImageRect(image, d.mX + d.mWidth - cw, d.mY + ch + j * mh, Rect(right, s.mY + ch, cw, mh));
        }
    }
    // Centre.
    {
        Graphics g(*this);
        g.ClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
        for (int32_t j = 0; j < down; ++j)
            for (int32_t i = 0; i < across; ++i)
                g.DrawImageRect(image, d.mX + cw + i * mw, d.mY + ch + j * mh,
                                Rect(s.mX + cw, s.mY + ch, mw, mh));
    }
}

void Graphics::CelPosition(const Image& image, int32_t n, int32_t& column, int32_t& row)
{
    // The current sequence moves the number on by whole sequences: with 8 frames each, cel 3 of
    // sequence 2 becomes 19. In a 4-by-N row-major grid that is column 3, row 4; counted down
    // columns of 4 rows, it is column 4, row 3.
    if (image.mAnimInfo && image.mAnimInfo->mFramesPerSequence > 0)
        n += image.mAnimInfo->mCurrentSequence * image.mAnimInfo->mFramesPerSequence;
    // A count of zero or less is taken as 1 so that the divisions below stay valid.
    int32_t cols = image.mNumCols > 0 ? image.mNumCols : 1;
    int32_t rows = image.mNumRows > 0 ? image.mNumRows : 1;
    if (image.mRowMajor) {
        column = n % cols;
        row = n / cols;
    } else {
        column = n / rows;
        row = n % rows;
    }
}

void Graphics::DrawImageCel(Image* image, int32_t x, int32_t y, int32_t cel)
{
    if (!image) return;
    int32_t column, row;
    CelPosition(*image, cel, column, row);
    // A number past the grid yields a column or row out of range, which DrawImageCelAt ignores.
    DrawImageCelAt(image, x, y, column, row);
}

void Graphics::DrawImageCelAt(Image* image, int32_t x, int32_t y, int32_t column, int32_t row)
{
    if (!image || column < 0 || column >= image->mNumCols || row < 0 || row >= image->mNumRows) return;
    int32_t cw = image->GetCelWidth(), ch = image->GetCelHeight();
    DrawImageRect(image, x, y, Rect(column * cw, row * ch, cw, ch));
}

void Graphics::DrawImageCelStretched(Image* image, const Rect& dest, int32_t cel)
{
    if (!image || image->mNumCols <= 0) return;
    // Cels are counted along the rows here, without CelPosition's sequence offset or column order,
    // so a number can name another cel than it does in DrawImageCel.
    DrawImageCelAtStretched(image, dest, cel % image->mNumCols, cel / image->mNumCols);
}

void Graphics::DrawImageCelAtStretched(Image* image, const Rect& dest, int32_t column, int32_t row)
{
    if (!image || column < 0 || column >= image->mNumCols || row < 0 || row >= image->mNumRows) return;
    int32_t cw = image->GetCelWidth(), ch = image->GetCelHeight();
    DrawImageStretchedRect(image, dest, Rect(column * cw, row * ch, cw, ch));
}

void Graphics::DrawImageCelPart(Image* image, const Rect& dest, const Rect& part, int32_t column, int32_t row)
{
    if (!image || column < 0 || column >= image->mNumCols || row < 0 || row >= image->mNumRows) return;
    int32_t cw = image->GetCelWidth(), ch = image->GetCelHeight();
    // The part is relative to the cel's top-left: with 32-pixel cels, (4, 8) in column 2, row 1
    // becomes (68, 40) in the image.
    DrawImageStretchedRect(image, dest,
                           Rect(column * cw + part.mX, row * ch + part.mY, part.mWidth, part.mHeight));
}

void Graphics::DrawImageAnim(Image* image, int32_t x, int32_t y, int32_t time)
{
    if (!image) return;
    DrawImageCel(image, x, y, image->GetAnimCel(time));
}

} // namespace Kit
