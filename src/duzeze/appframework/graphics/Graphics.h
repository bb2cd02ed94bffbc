// The drawing context every draw call receives: applies translation, scale, clipping, colour and
// draw mode, and hands each operation to the destination image.
#pragma once

#include "duzeze/appframework/graphics/GraphicsState.h"
#include "duzeze/appframework/graphics/Image.h"

#include <string>
#include <vector>

namespace Kit {

class Transform2D;
class TriVertex;

class Graphics : public GraphicsState
{
public:
    // Draws onto the destination (a program-wide empty image when null: everything is clipped away).
    explicit Graphics(Image* destination);
    // Copies the state; the saved states are not shared or copied.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A new context with this one's state; the caller owns it.
    Graphics* CreateCopy() const;
    void PushState();
    // Restores the last pushed state; nothing when none was pushed.
    void PopState();

    Font* GetFont() const { return mFont; }
    void SetFont(Font* font) { mFont = font; }
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    int32_t GetColorAlpha() const { return mColor.mAlpha; }
    void SetColorAlpha(int32_t alpha) { mColor.mAlpha = alpha; }
    DrawMode GetDrawMode() const { return mDrawMode; }
    void SetDrawMode(DrawMode mode) { mDrawMode = mode; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetColorizeImages(bool on) { mColorizeImages = on; }
    void SetFastStretch(bool on) { mFastStretch = on; }
    bool GetLinearBlend() const { return mLinearBlend; }
    void SetLinearBlend(bool on) { mLinearBlend = on; }

    void Translate(int32_t dx, int32_t dy);
    void ClearClipRect();
    // The clip becomes the translated rectangle, within the destination.
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void SetClipRect(const Rect& r) { SetClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // The clip shrinks to its overlap with the translated rectangle.
    void ClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ClipRect(const Rect& r) { ClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    const Rect& GetClipRect() const { return mClipRect; }

    // Rectangles and lines
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void FillRect(const Rect& r) { FillRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void ClearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ClearRect(const Rect& r) { ClearRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // Outline covering w + 1 by h + 1 pixels.
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawRect(const Rect& r) { DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Clips a line to the clip rectangle (the endpoint order may change); false when nothing is left.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

    // Whole images and source rectangles (these honour the scale)
    void DrawImage(Image* image, int32_t x, int32_t y);
    void DrawImageRect(Image* image, int32_t x, int32_t y, const Rect& src);
    void DrawImageMirror(Image* image, int32_t x, int32_t y, const Rect& src, bool mirror = true);

    // Stretched draws (the scale is not applied)
    void DrawImageStretched(Image* image, int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawImageStretchedRect(Image* image, const Rect& dest, const Rect& src);
    void DrawImageMirrorStretched(Image* image, const Rect& dest, const Rect& src, bool mirror = true);

    // Nine-part boxes: corners as they are, edges and centre tiled.
    void DrawImageBox(const Rect& dest, Image* image);
    void DrawImageBoxRect(const Rect& src, const Rect& dest, Image* image);

    // Cels and animations
    void DrawImageCel(Image* image, int32_t x, int32_t y, int32_t cel);
    void DrawImageCelAt(Image* image, int32_t x, int32_t y, int32_t column, int32_t row);
    void DrawImageCelStretched(Image* image, const Rect& dest, int32_t cel);
    void DrawImageCelAtStretched(Image* image, const Rect& dest, int32_t column, int32_t row);
    void DrawImageCelPart(Image* image, const Rect& dest, const Rect& part, int32_t column, int32_t row);
    // The cel that shows at the time (milliseconds), upright and unflipped.
    void DrawImageAnim(Image* image, int32_t x, int32_t y, int32_t time);
    // The same cel turned by angle (radians) and/or flipped by a half turn, centred on its cel.
    void DrawImageAnim(Image* image, int32_t x, int32_t y, int32_t time, float angle, bool flip);

    // Float positions, rotations, matrices and textured triangles (the scale is not applied)
    void DrawImageF(Image* image, float x, float y);
    void DrawImageFRect(Image* image, float x, float y, const Rect& src);
    // Rotated about (centerX, centerY), relative to the drawn part's top-left; null src is the whole image.
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                           const Rect* src = nullptr);
    void DrawImageRotated(Image* image, int32_t x, int32_t y, double angle, int32_t centerX, int32_t centerY,
                          const Rect* src = nullptr);
    // The matrix maps points relative to the centre of src; (x, y) places that centre.
    void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& src, float x, float y);
    // The image centred on (x, y) through the transform, by the cheapest draw that shows it.
    void DrawImageTransformed(Image* image, Transform2D& transform, float x, float y);
    void DrawImageTransformedRect(Image* image, Transform2D& transform, const Rect& src, float x, float y);
    // Groups of three vertices with u, v in 0..1 of the image.
    void DrawTrianglesTex(Image* image, const TriVertex* triangles, int32_t count);
    // The first cel row with its top edge moved by skew and the row pivot pixels down kept in place.
    void DrawImageSkewed(Image* image, float x, float y, float skew, float pivot);
    // Note the row-first order.
    void DrawImageCelTransformed(Image* image, Transform2D& transform, int32_t row, int32_t column, float x,
                                 float y);
    void DrawImageAnimTransformed(Image* image, Transform2D& transform, float x, float y, int32_t time);

    // Text with the current font. y is the baseline; the font applies the translation.
    void DrawString(const std::wstring& text, int32_t x, int32_t y);
    // Draws (or with draw false only measures) characters start .. start + length - 1 (length -1:
    // to the end), interpreting colour tags while mWriteColoredString is on; justification 0
    // centres within width, 1 right-aligns, anything else is left. oldColor (0xAARRGGBB, -1: the
    // current colour) is what the ^oldclr^ tag returns to. Returns the width; the last tag's
    // colour stays set. Needs a font (0 without one).
    int32_t DrawTaggedString(const std::wstring& text, int32_t x, int32_t y, int32_t width, int32_t justification,
                             bool draw = true, int32_t start = 0, int32_t length = -1, int32_t oldColor = -1);
    // Word-wraps the text to the rectangle's width (its height is not used); lineSpacing -1 is
    // the font's. Returns the height used. The colour is restored afterwards.
    int32_t DrawWrappedText(const Rect& rect, const std::wstring& text, int32_t lineSpacing = -1,
                            int32_t justification = -1);
    // The same with the first baseline at y.
    int32_t DrawWrappedTextAt(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                              int32_t lineSpacing = -1, int32_t justification = -1);
    // The height DrawWrappedText would use at that width, with this context's font; draws nothing.
    int32_t MeasureWrappedHeight(int32_t width, const std::wstring& text, int32_t lineSpacing = -1);

    // A caller's int coordinate plus the translation, truncated toward zero.
    int32_t TransX(int32_t x) const;
    int32_t TransY(int32_t y) const;
    // The colour image draws pass: the current colour when colourising, else white.
    Color ImageColor() const { return mColorizeImages ? mColor : Color::White; }
    // True when whole-image draws put an image's pixels as they are (normal mode, no colour, no
    // scale): an opaque pixel then hides whatever was drawn under it.
    bool DrawsImagesPlain() const
    {
        return mDrawMode == DRAWMODE_NORMAL && ImageColor() == Color::White && mScaleX == 1.0f && mScaleY == 1.0f;
    }
    // The cel number n with the animation's sequence offset, as (column, row) by the cel order.
    static void CelPosition(const Image& image, int32_t n, int32_t& column, int32_t& row);

protected:
    std::vector<GraphicsState> mStateStack;
};

} // namespace Kit
