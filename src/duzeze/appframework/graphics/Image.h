// The root of every image: size, the grid of cels, an optional animation, and the drawing
// operations every destination image answers (the base draws nothing itself).
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/Point.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/core/Span.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/ImageAnimInfo.h"

#include <cstdint>
#include <string>

namespace Kit {

class Graphics;

class Image
{
public:
    std::string mFilePath;
    bool mDrawn = false;
    // What the pixels are now: a value no other image and no earlier content of this one has had.
    uint64_t mContentStamp;
    // Some draw of the frame being kept for the screen reads this image.
    bool mInFrameRecord = false;
    // This image is a screen that keeps its frames: changes outside the kept frame are told.
    bool mKeepsFrames = false;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mNumRows = 1;
    int32_t mNumCols = 1;
    // True: cel n sits at column n mod columns, row n div columns; false: column-major.
    bool mRowMajor = true;
    ImageAnimInfo* mAnimInfo = nullptr; // owned

    Image();
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Called before the pixels change (or may change through a pointer handed out): the image gets
    // a new content stamp, and a kept frame that draws this image is drawn first.
    void ContentChanging();
    // Told when an image that a kept frame draws changes or goes away.
    static void SetFrameRecordHook(void (*hook)(Image* image, bool goingAway));

protected:
    // Called first by the destructor of an image with pixels of its own, while they are still there.
    void LeavingFrameRecord();

public:

    // Polygon fill on a 3-D display surface; false when not done (always, here).
    virtual bool FillPolygon3D(const Point* vertices, int32_t count, const Rect* clip, const Color& color,
                               DrawMode mode, int32_t tx, int32_t ty);
    virtual void FillRect(const Rect& rect, const Color& color, DrawMode mode);
    // Outline as four fills; covers width + 1 by height + 1 pixels.
    virtual void DrawRect(const Rect& rect, const Color& color, DrawMode mode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    virtual void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                DrawMode mode);
    // Each span becomes a one-pixel-high fill.
    virtual void FillSpans(const Span* spans, int32_t count, const Color& color, DrawMode mode);
    virtual void FillSpansCoverage(const Span* spans, int32_t count, const Color& color, int32_t unused1,
                                   const uint8_t* coverage, int32_t x0, int32_t y0, int32_t pitch,
                                   int32_t unused2);
    virtual void Blit(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color, DrawMode mode);
    virtual void BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip,
                             const Color& color, DrawMode mode);
    virtual void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                             const Color& color, DrawMode mode, double angle, float centerX, float centerY);
    virtual void StretchBlit(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                             const Color& color, DrawMode mode, bool fast);
    virtual void BlitTransformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                                 const Color& color, DrawMode mode, const Rect& src, bool linear);
    virtual void DrawTexturedTriangles(Image* image, const TriVertex* vertices, int32_t triangleCount,
                                       const Rect& clip, const Color& color, DrawMode mode, float tx,
                                       float ty, bool linear);
    virtual void BlitMirrored(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                              DrawMode mode);
    virtual void StretchBlitMirrored(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                                     const Color& color, DrawMode mode, bool fast);

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetCelWidth() const;
    int32_t GetCelHeight() const;
    // Cel n counted row-major, whatever the cel order says.
    Rect GetCelRect(int32_t n) const;
    // Takes rows, columns and a deep copy of the animation record.
    void CopyCelLayout(const Image& other);
    // A new drawing context on this image; the caller owns it.
    Graphics* CreateGraphics();
    // The cel that shows at time t (milliseconds): 0 without an animation.
    int32_t GetAnimCel(int32_t t) const;
    void SetAnimSequence(int32_t n);
};

} // namespace Kit
