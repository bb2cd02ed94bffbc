// An image of the display: a memory image that can also hold its pixels in a surface of the
// display's format, and draws on that surface where it can.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/ddraw/DirectDraw.h"

#include <memory>

namespace Kit {

class DDInterface;
class FrameRecord;
class SaturationTable;

namespace detail {
// The locked surface of a destination with the display's channel description and tables.
struct SurfaceLayout
{
    uint8_t* bits = nullptr;
    int32_t pitch = 0; // bytes
    int32_t bitsPerPixel = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t mask[3] = {0, 0, 0};     // red, green, blue
    uint32_t halfMask[3] = {0, 0, 0}; // each mask shifted right by one
    int32_t bits_[3] = {0, 0, 0};     // channel widths
    int32_t shift[3] = {0, 0, 0};
    const SaturationTable* table[3] = {nullptr, nullptr, nullptr};
    bool rgbOrder = false;
    // 32 bits in the 8-8-8 layout with 8-bit saturating tables: the row kernels apply.
    bool RowKernels() const;
};
} // namespace detail

class DDImage : public MemoryImage
{
public:
    DDInterface* mDisplay;                        // not owned, never null
    plat::IDirectDrawSurface* mSurface = nullptr; // one reference owned
    bool mAdopted = false;                        // handed in by AdoptSurface, not made from pixels
    bool mNoDirectAccess = false;                 // never lock the surface
    bool mVideoMemory = false;                    // make the surface in video memory
    bool mKeyOnFirstPixel = false;                // the colour key is the first pixel
    bool mWantSurface = false;                    // the image should live in a surface
    bool mSoftwareOnly = false;                   // draw with the memory image's routines only
    bool mPerPixelRoutines = false;               // 32-bit surfaces too: the per-pixel reference routines
    int32_t mLockCount = 0;
    plat::DDSURFACEDESC mLockedDesc;
    // The screen's kept frames (the display's screen only).
    std::unique_ptr<FrameRecord> mFrameRecord;
    // The cursor is drawn for a present and put back after it.
    bool mDrawingCursor = false;

    explicit DDImage(DDInterface* display);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // Surface.
    plat::IDirectDrawSurface* GetSurface();
    // Makes the surface from the pixels; false for partial alpha or when it cannot be made.
    bool CreateSurface();
    // Reads the pixels back when the surface is the only copy, then releases it.
    void ReleaseSurface();
    virtual void SetUseVideoMemory(bool videoMemory);
    virtual void SetColorKeyFromFirstPixel();
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Takes a surface made elsewhere (one reference added) and its size.
    virtual void AdoptSurface(plat::IDirectDrawSurface* surface);
    // The image is the draw surface of a display that runs 3-D.
    bool IsScreen3D() const;
    static bool IsScreen3D(const Image* image);
    // Starts keeping the frame drawn on this screen (locked, on the 32-bit row routines); false
    // when it is drawn as it comes.
    bool BeginKeptFrame();
    // Drops the memory copy and every cache: the surface holds the only copy.
    void FreeCpuSideData();
    // The rasteriser layout of a locked surface: 0x888, 0x565, 0x555, or 0 when it has none.
    static PixelFormatTag TriangleFormatOf(const plat::DDSURFACEDESC& desc);

    // Surface routines (the image's surface, locked inside).
    virtual void FillRectOnSurface(const Rect& rect, const Color& color);
    virtual void FillRectOnSurfaceAdditive(const Rect& rect, const Color& color);
    virtual void BlitOnSurface(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color);
    virtual void BlitOnSurfaceAdditive(Image* image, int32_t x, int32_t y, const Rect& src,
                                       const Color& color);
    virtual void DrawLineOnSurface(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineOnSurfaceAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineSmoothOnSurface(double x1, double y1, double x2, double y2, const Color& color);
    virtual void DrawLineSmoothOnSurfaceAdditive(double x1, double y1, double x2, double y2,
                                                 const Color& color);
    virtual void BlitMirroredOnSurface(Image* image, int32_t x, int32_t y, const Rect& src,
                                       const Color& color);
    virtual void BlitMirroredOnSurfaceAdditive(Image* image, int32_t x, int32_t y, const Rect& src,
                                               const Color& color);

    // Drawing.
    bool FillPolygon3D(const Point* vertices, int32_t count, const Rect* clip, const Color& color,
                       DrawMode mode, int32_t tx, int32_t ty) override;
    void FillRect(const Rect& rect, const Color& color, DrawMode mode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        DrawMode mode) override;
    void FillSpansCoverage(const Span* spans, int32_t count, const Color& color, int32_t mode,
                           const uint8_t* coverage, int32_t x0, int32_t y0, int32_t pitch,
                           int32_t ninth) override;
    void Blit(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
              DrawMode mode) override;
    void BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode) override;
    void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode, double angle, float centerX, float centerY) override;
    void StretchBlit(Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode, bool fast) override;
    // Whether a filtered stretch of `image` goes by the routes that draw a part of it alone
    // (StretchBlitPart), as the screen stands.
    bool StretchesSmoothInParts(Image* image) const;
    // The filtered stretch's pixels within `part` only, exactly as the whole StretchBlit draws them
    // there; for the routes StretchesSmoothInParts names.
    void StretchBlitPart(Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                         DrawMode mode, const Rect& part);
    void BlitTransformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                         const Color& color, DrawMode mode, const Rect& src, bool linear) override;
    void DrawTexturedTriangles(Image* image, const TriVertex* vertices, int32_t triangleCount,
                               const Rect& clip, const Color& color, DrawMode mode, float tx, float ty,
                               bool linear) override;
    void BlitMirrored(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                      DrawMode mode) override;
    void StretchBlitMirrored(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                             const Color& color, DrawMode mode, bool fast) override;

    // Storage.
    void DropCpuPixels() override;
    void FreeAllCaches() override;
    void ApplyStorageOptions() override;
    void MarkPixelsChanged() override;
    void RescanAlpha() override;
    void FreeNativeCaches() override;
    void CreateBlank(int32_t width, int32_t height) override;
    uint32_t* GetPixels() override;
    uint32_t* GetPixelsForOverwrite() override;
    bool Palettise() override;

private:
    // Fills the layout from the locked description and the display.
    bool Layout(detail::SurfaceLayout& layout) const;
    // The surface may be drawn on (software-only, alpha and 3-D checks).
    bool MayDrawOnSurface(bool fill) const;
    bool WritePixelsToSurface();
    void ReadPixelsFromSurface(uint32_t* pixels);
    // DirectDraw's blitter between two surfaces, keeping an outer lock.
    void BltFromSurface(DDImage* source, const Rect& destRect, const Rect& sourceRect);
    void RotatedOnSurface(MemoryImage* source, float x, float y, const Rect& src, const Rect& clip,
                          const Color& color, DrawMode mode, double angle, float centerX, float centerY);
    // The filtered stretch of `source` blended straight onto a locked 32-bit surface, one row at a
    // time, with the pixels of stretching into a clear image and blitting that; false (nothing
    // drawn) where the surface has no row kernels.
    // `kept`: the part of dest (screen coordinates) that is drawn.
    bool SmoothStretchOnSurface(MemoryImage* source, const Rect& dest, const DRect& srcArea, const Rect& kept);
    void StretchBlitRoute(Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                          DrawMode mode, bool fast, const Rect* part);
    void StretchOnSurface(MemoryImage* source, const Rect& dest, const DRect& srcArea, const Color& color,
                          DrawMode mode, bool mirrored);
};

} // namespace Kit
