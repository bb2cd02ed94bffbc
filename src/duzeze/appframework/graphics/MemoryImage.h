// An image with 32-bit ARGB pixels in memory, drawn in software, with optional palette form,
// a premultiplied copy in the display's layout, run-length tables and alpha flags.
#pragma once

#include "duzeze/appframework/core/DRect.h"
#include "duzeze/appframework/core/PixelFormatTag.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/NativeDisplay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kit {

class AppServices;

class MemoryImage : public Image
{
public:
    // Written after the last pixel of every pixel array.
    static constexpr uint32_t kGuardWord = 0x4BEEFADE;
    // Texture option bits for the 3-D side.
    static constexpr uint32_t TEXFLAG_MINSUBDIVIDE = 1;
    static constexpr uint32_t TEXFLAG_A4R4G4B4 = 4;
    static constexpr uint32_t TEXFLAG_A8R8G8B8 = 8;

    uint32_t* mBits = nullptr;     // owned; width x height words plus the guard word
    int32_t mBitsChangedCount = 0; // bumped by every MarkPixelsChanged
    void* mTextureData = nullptr;  // owned by the 3-D side
    uint32_t mTextureFlags = 0;
    uint32_t* mColorTable = nullptr;  // owned; 256 words of the palette form
    uint8_t* mColorIndices = nullptr; // owned; one palette index per pixel
    bool mForcedMode = false;         // alpha flags forced, no longer rescanned
    bool mHasTrans = false;           // some pixel has alpha 0
    bool mHasAlpha = false;           // some pixel has alpha strictly between 0 and 255
    bool mBlitHint = false;
    bool mPurgeBits = false;
    bool mWantPal = false;
    uint32_t* mNativeAlphaData = nullptr; // owned; premultiplied pixels in the display's layout
    uint8_t* mRLAlphaData = nullptr;      // owned; run lengths for normal blits
    uint8_t* mRLAdditiveData = nullptr;   // owned; run lengths for additive drawing
    bool mBitsChanged = false;
    AppServices* mApp = nullptr; // not owned
    // The native copy is the 256-word premultiplied palette (not a word per pixel).
    bool mNativeIsPalette = false;

    MemoryImage();
    explicit MemoryImage(AppServices* app);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Drawing (fills and lines)
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        DrawMode mode) override;
    void FillSpansCoverage(const Span* spans, int32_t count, const Color& color, int32_t unused1,
                           const uint8_t* coverage, int32_t x0, int32_t y0, int32_t pitch,
                           int32_t unused2) override;
    // Drawing (blits)
    void Blit(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
              DrawMode mode) override;
    void BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode) override;
    void StretchBlit(Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode, bool fast) override;
    // Rotated by angle (radians) about the centre, relative to the source rectangle, with its own
    // bilinear filter; any draw mode other than normal adds.
    void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode, double angle, float centerX, float centerY) override;
    // The source rectangle through the matrix (which maps its centre), by the triangle rasteriser.
    void BlitTransformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                         const Color& color, DrawMode mode, const Rect& src, bool linear) override;
    void DrawTexturedTriangles(Image* image, const TriVertex* vertices, int32_t triangleCount, const Rect& clip,
                               const Color& color, DrawMode mode, float tx, float ty, bool linear) override;
    // The same two into any pixels (pitch in bytes) in the layout the tag names.
    static void BlitTransformedSoftware(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                                        const Color& color, DrawMode mode, const Rect& src, bool linear,
                                        void* pixels, uint32_t pitch, PixelFormatTag tag);
    static void DrawTexturedTrianglesSoftware(Image* image, const TriVertex* vertices, int32_t triangleCount,
                                              const Rect& clip, const Color& color, DrawMode mode, float tx,
                                              float ty, bool linear, void* pixels, uint32_t pitch,
                                              PixelFormatTag tag);
    // The destination area of a rotated blit, within the clip; false when it is empty.
    static bool GetRotatedClipBounds(float* x, float* y, const Rect& src, const Rect& clip, double angle,
                                     DRect& out, float centerX, float centerY);
    // 0x888 when the alpha flags are forced to say fully opaque, else 0x8888.
    PixelFormatTag GetTrianglePixelFormat() const;

    // Storage and caches
    virtual uint32_t* GetNativePremultipliedPixels(const NativeDisplay& display);
    // Where a filtered stretch writes: Row(j) is destination row j of the stretched area, drawn
    // over as this image's own rows are; Done(j) follows once row j is written. A row the
    // stretch leaves untouched may be skipped. Samples(j, x, samples, n) takes the finished
    // samples (0xAARRGGBB) of row j's pixels x .. x + n - 1 in place of the three (the row's other
    // pixels are left as they are): by default it writes them over Row(j) + x as the stretch writes
    // (detail::StretchSampleBlendRow) and calls Done(j).
    struct StretchRowTarget
    {
        virtual ~StretchRowTarget() = default;
        virtual uint32_t* Row(int32_t j) = 0;
        virtual void Done(int32_t) {}
        virtual void Samples(int32_t j, int32_t x, const uint32_t* samples, int32_t n);
        // The destination rows [firstRow, endRow) and columns [firstColumn, endColumn), from the
        // stretch's corner, that the target keeps: Row and Done may still come for the others
        // (the target drops them), Samples only for kept pixels; every kept pixel comes out
        // exactly as in the whole stretch.
        int32_t firstRow = 0, endRow = INT32_MAX, firstColumn = 0, endColumn = INT32_MAX;
    };
    // Where the alpha of one row lets a blend copy or skip: [drawnBegin, drawnEnd) holds every
    // pixel of the row with alpha above 0 and [seeThroughBegin, seeThroughEnd) every pixel with
    // alpha below 255 (0, 0 when there is none).
    struct AlphaRowSpan
    {
        int32_t drawnBegin = 0, drawnEnd = 0;
        int32_t seeThroughBegin = 0, seeThroughEnd = 0;
    };
    // The spans of every row of the native copy (GetNativePremultipliedPixels), worked out from it
    // on first use and forgotten with it: any change of the pixels, a new palette or a dropped
    // copy makes them anew. Null when there is no native copy.
    const AlphaRowSpan* GetNativeAlphaRowSpans(const NativeDisplay& display);
    // The same spans of the image's own pixels as the filtered stretch reads them (the palette
    // form when there is one, else the pixel array, made when there is none), worked out on first
    // use and made anew after any change of the pixels (MarkPixelsChanged) or of their form. Null
    // when the image has no pixels.
    const AlphaRowSpan* GetAlphaRowSpans();
    virtual uint8_t* GetAlphaRunLengths();
    virtual uint8_t* GetAdditiveRunLengths(const NativeDisplay& display);
    virtual void DropCpuPixels();
    virtual void FreeSoftwareCaches();
    virtual void FreeTextureData();
    virtual void FreeAllCaches();
    virtual void ApplyStorageOptions();
    virtual void MarkPixelsChanged();
    virtual void RescanAlpha();
    virtual void FreeNativeCaches();
    virtual void ClearPixels();
    // Copies width x height words (nothing at all when bits is this image's own array).
    virtual void SetPixels(const uint32_t* bits, int32_t width, int32_t height, bool rescan);
    // Takes over a block of width x height words plus one spare word for the guard, made by
    // plat::AllocatePixels (released with plat::FreePixels), as its pixel array: decoded pixels become the
    // image's own without a copy. Null leaves a blank image of that size.
    virtual void AdoptPixels(uint32_t* bits, int32_t width, int32_t height, bool rescan);
    // A blank (all zero) image; the array is made on first use.
    virtual void CreateBlank(int32_t width, int32_t height);
    // The pixel array, made from whichever form exists; null only when it cannot be allocated.
    virtual uint32_t* GetPixels();
    // The same for a caller that writes every pixel at once, before any is read: a blank image
    // (no pixels in any form yet) gets its array without the clearing GetPixels gives it.
    virtual uint32_t* GetPixelsForOverwrite();
    virtual void ForceAlphaFlags(bool hasTrans, bool hasAlpha);
    virtual void SetBlitHint(bool hint);
    // Palette form when the image has at most 256 distinct colours; true when it is (now) in it.
    virtual bool Palettise();

    // Fills indices and palette in order of first appearance; false for more than 256 colours.
    static bool BuildExactPalette(const uint32_t* bits, int32_t width, int32_t height, uint8_t* indices,
                                  uint32_t* palette);

    // The part of a stretch that lands inside the clip, in fractional source coordinates.
    static bool ClipStretchRects(const Rect& src, const Rect& clip, const Rect& dest, DRect& outSrc,
                                 Rect& outDest);
    static bool ClipStretchRectsMirrored(const Rect& src, const Rect& clip, const Rect& dest, DRect& outSrc,
                                         Rect& outDest);

    // Number of pixels (0 for an empty or negative size, and for a size too large to hold).
    size_t PixelCount() const;

protected:
    // Drops the native copy and what was worked out from it.
    void FreeNative();
    void BlitNormal(MemoryImage* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    void BlitAdditive(MemoryImage* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    void DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    void DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color);
    void StretchBlitFast(MemoryImage* src, const Rect& dest, const DRect& srcArea, const Color& color,
                         DrawMode mode);
    void StretchBlitSmooth(MemoryImage* src, const Rect& dest, const DRect& srcArea, const Color& color,
                           DrawMode mode);
    // The filtered stretch into `target`; false when nothing was drawn.
    static bool StretchSmoothOnto(MemoryImage* src, const Rect& dest, const DRect& srcArea,
                                  StretchRowTarget& target);

private:
    // Clamps a rectangle to the image; false when nothing is left.
    bool ClampToImage(Rect& rect) const;
    void FreePalette();
    uint32_t* AllocateBits();

    // The row spans of the native copy at mAlphaRowSpansOf, made when mBitsChangedCount was
    // mAlphaRowSpansCount.
    std::vector<AlphaRowSpan> mAlphaRowSpans;
    const uint32_t* mAlphaRowSpansOf = nullptr;
    int32_t mAlphaRowSpansCount = 0;
    // The row spans of the own pixels (GetAlphaRowSpans): of the array or index block at
    // mOwnRowSpansOf with the palette mOwnRowSpansTable, made when mBitsChangedCount was
    // mOwnRowSpansCount.
    std::vector<AlphaRowSpan> mOwnRowSpans;
    const void* mOwnRowSpansOf = nullptr;
    const uint32_t* mOwnRowSpansTable = nullptr;
    int32_t mOwnRowSpansCount = 0;
};

} // namespace Kit
