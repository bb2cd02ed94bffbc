// The drawing operations of display images: each call picks the 3-D screen, the surface, or the
// memory image's own routine.
#include "duzeze/appframework/display/DDImage.h"

#include "duzeze/appframework/display/D3DInterface.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/graphics/AppServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Kit {

namespace {

const Color kWhite(255, 255, 255, 255);

// A memory image whose filtered stretch the surface route borrows.
struct SmoothStretchTarget : MemoryImage
{
    // The using-declaration makes the filtered stretch callable on this object from outside
    // MemoryImage, which StretchBlitRoute needs for its temporary image.
    explicit SmoothStretchTarget(AppServices* app) : MemoryImage(app) {}
    using MemoryImage::StretchBlitSmooth;
};

} // namespace

// A frame record that accepts the call ends it before anything else happens. Otherwise
// ContentChanging runs first, even for a null image, and the routes are tried in order: 3-D
// screen, memory image, surface. On the surface only modes 0 and 1 have a routine, so another mode
// draws nothing there.
void DDImage::Blit(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color, DrawMode mode)
{
    if (mFrameRecord && mFrameRecord->Blit(FrameRecord::Kind::Blit, image, x, y, src, color, mode)) return;
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    RescanAlpha();
    auto* ddSource = dynamic_cast<DDImage*>(image);
    if (IsScreen3D()) {
        // A plain surface copy can neither tint, add nor blend, so it is taken only for a source
        // with a surface and no alpha, drawn in mode 0 with white. The destination takes its size
        // from src, so nothing is scaled.
        if (ddSource && ddSource->mSurface && mode == 0 && color == kWhite && !ddSource->mHasAlpha)
            BltFromSurface(ddSource, Rect(x, y, src.mWidth, src.mHeight), src);
        else
            mDisplay->mD3DInterface->Blit(image, float(x), float(y), src, color, mode, false);
        return;
    }
    // The two cursor area images may use the surface route even while the display is in 3-D mode;
    // for other images that mode rules it out below.
    const bool cursorArea = this == mDisplay->mOldCursorAreaImage || this == mDisplay->mNewCursorAreaImage;
    // An image with transparent pixels still qualifies if mKeyOnFirstPixel is set, but one with
    // real alpha does not. RescanAlpha has to come before this test, which reads mHasAlpha.
    const bool onSurface =
        !mSoftwareOnly && !mHasAlpha && (!mHasTrans || mKeyOnFirstPixel) && (!mDisplay->mIs3D || cursorArea);
    if (!onSurface) {
        MemoryImage::Blit(image, x, y, src, color, mode);
        return;
    }
    if (mode == 0)
        BlitOnSurface(image, x, y, src, color);
    else if (mode == 1)
        BlitOnSurfaceAdditive(image, x, y, src, color);
    // Reached after the surface route only: the 3-D and memory routes have returned by now and
    // leave the CPU-side data alone.
    FreeCpuSideData();
}

void DDImage::BlitMirrored(Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                           DrawMode mode)
{
    if (mFrameRecord && mFrameRecord->Blit(FrameRecord::Kind::BlitMirrored, image, x, y, src, color, mode)) return;
    ContentChanging();
    RescanAlpha();
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->BlitMirrored(image, float(x), float(y), src, color, mode, false);
        return;
    }
    // Off the 3-D screen this call has just the two surface routines, chosen by mode; there is no
    // branch to a MemoryImage routine as in Blit.
    if (mode == 0)
        BlitMirroredOnSurface(image, x, y, src, color);
    else if (mode == 1)
        BlitMirroredOnSurfaceAdditive(image, x, y, src, color);
    FreeCpuSideData();
}

// Fractional positions are handled by the 3-D renderer directly. Elsewhere the call becomes a
// rotation by angle 0 around (0, 0), so BlitRotated makes the choice between memory and surface.
void DDImage::BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip,
                          const Color& color, DrawMode mode)
{
    if (mFrameRecord && mFrameRecord->BlitAtFloat(image, x, y, src, clip, color, mode)) return;
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    if (IsScreen3D()) {
        const DRect dest(x, y, src.mWidth, src.mHeight);
        const DRect inside = dest.Intersection(DRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
        // An unchanged size means the clip cuts nothing off, so the plain call will do. With dest
        // (10, 10, 32, 32), a clip of (0, 0, 800, 600) leaves 32 by 32 and goes to Blit; a clip of
        // (0, 0, 20, 600) leaves 10 by 32 and goes to BlitClipped. A zero width or height draws
        // nothing.
        if (inside.mWidth == dest.mWidth && inside.mHeight == dest.mHeight)
            mDisplay->mD3DInterface->Blit(image, x, y, src, color, mode, true);
        else if (inside.mWidth != 0 && inside.mHeight != 0)
            mDisplay->mD3DInterface->BlitClipped(image, x, y, src, clip, color, mode);
        return;
    }
    BlitRotated(image, x, y, src, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void DDImage::BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                          const Color& color, DrawMode mode, double angle, float centerX, float centerY)
{
    if (mFrameRecord && mFrameRecord->BlitRotated(image, x, y, src, clip, color, mode, angle, centerX, centerY)) return;
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    // Tested before the 3-D check, so an image with this flag draws nothing on any route below,
    // although the source is already marked as drawn.
    if (mNoDirectAccess) return;
    RescanAlpha();
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->BlitRotated(image, x, y, clip, color, mode, angle, centerX, centerY, src);
        return;
    }
    // The same conditions as in Blit, turned round, but without the exception for cursor areas: in
    // 3-D mode those are rotated by the memory routine too.
    if (mSoftwareOnly || mHasAlpha || (mHasTrans && !mKeyOnFirstPixel) || mDisplay->mIs3D) {
        MemoryImage::BlitRotated(image, x, y, src, clip, color, mode, angle, centerX, centerY);
        return;
    }
    auto* source = dynamic_cast<MemoryImage*>(image);
    RotatedOnSurface(source, x, y, src, clip, color, mode, angle, centerX, centerY);
}

// Only this entry offers the stretch to the frame record. The null part asks StretchBlitRoute for
// the whole destination.
void DDImage::StretchBlit(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                          const Color& color, DrawMode mode, bool fast)
{
    if (mFrameRecord && mFrameRecord->Stretch(FrameRecord::Kind::StretchBlit, image, dest, src, clip, color, mode, fast)) return;
    StretchBlitRoute(image, dest, src, clip, color, mode, fast, nullptr);
}

// Tells whether StretchBlitRoute, called with fast off, would get as far as its handling of part.
// The conditions repeat the tests made there and must change together with them, because the 3-D
// and memory routes ignore part and would draw the whole stretch for each piece.
bool DDImage::StretchesSmoothInParts(Image* image) const
{
    return dynamic_cast<MemoryImage*>(image) && !IsScreen3D() && !mSoftwareOnly && !mHasAlpha && !mHasTrans &&
           !mDisplay->mIs3D;
}

// Meant for use once StretchesSmoothInParts has returned true. It passes fast as false, since the
// fast route does not look at part, and it does not consult the frame record.
void DDImage::StretchBlitPart(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                              const Color& color, DrawMode mode, const Rect& part)
{
    StretchBlitRoute(image, dest, src, clip, color, mode, false, &part);
}

// Shared by StretchBlit and StretchBlitPart. After the 3-D screen is ruled out, the slow case
// filters, through the memory routine or a smooth surface stretch, and the fast case uses a
// surface-to-surface Blt or StretchOnSurface.
void DDImage::StretchBlitRoute(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                               const Color& color, DrawMode mode, bool fast, const Rect* part)
{
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    auto* ddSource = dynamic_cast<DDImage*>(image);
    auto* source = dynamic_cast<MemoryImage*>(image);
    RescanAlpha();
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->StretchBlit(image, dest, src, clip, color, mode, fast, false);
        return;
    }
    DRect area;
    Rect clipped;
    // From here on clipped is the visible destination in whole pixels and area the matching source
    // region, which may have fractional edges. A false result ends the call with nothing drawn.
    if (!ClipStretchRects(src, clip, dest, area, clipped)) return;
    if (!fast) {
        if (mSoftwareOnly || mHasAlpha || mHasTrans || mDisplay->mIs3D || !source) {
            // This routine gets the original rectangles, not clipped and area, so the clipping is
            // left to it.
            MemoryImage::StretchBlit(image, dest, src, clip, color, mode, false);
            return;
        }
        // A part: the pixels of the whole stretch there, and nothing elsewhere.
        const Rect kept = part ? clipped.Intersection(*part) : clipped;
        if (kept.mWidth <= 0 || kept.mHeight <= 0) return;
        // The direct route has no argument for colour or mode, hence the test for white and mode
        // 0. If it returns false, the temporary image below does the work.
        if (color == kWhite && mode == 0 && SmoothStretchOnSurface(source, clipped, area, kept)) {
            FreeCpuSideData();
            return;
        }
        // Two steps: stretch untinted into a temporary the size of clipped, then let Blit apply
        // colour and mode once. The whole of clipped is stretched even for a part, so that its
        // pixels match those of the full stretch. With clipped (100, 50, 200, 80) and kept (150,
        // 60, 50, 20), Blit reads (50, 10, 50, 20) from the temporary.
        SmoothStretchTarget stretched(mApp);
        stretched.CreateBlank(clipped.mWidth, clipped.mHeight);
        stretched.StretchBlitSmooth(source, Rect(0, 0, clipped.mWidth, clipped.mHeight), area, kWhite, 0);
        Blit(&stretched, kept.mX, kept.mY,
             Rect(kept.mX - clipped.mX, kept.mY - clipped.mY, kept.mWidth, kept.mHeight), color, mode);
        FreeCpuSideData();
        return;
    }
    if (ddSource && color == kWhite && mode == 0 && !ddSource->mHasAlpha && ddSource->GetSurface()) {
        const Rect from(int32_t(area.mX), int32_t(area.mY), int32_t(area.mX + area.mWidth) - int32_t(area.mX),
                        int32_t(area.mY + area.mHeight) - int32_t(area.mY));
        plat::IDirectDrawSurface* surface = GetSurface();
        if (!surface) return;
        // DirectDraw refuses a Blt on a locked surface, so an outstanding lock is released for the
        // copy. It is taken again afterwards, which also refills mLockedDesc, as the pixel address
        // may have changed.
        if (mLockCount > 0) surface->Unlock(nullptr);
        plat::DDBLTFX fx;
        const plat::DDRect d{clipped.mX, clipped.mY, clipped.mX + clipped.mWidth,
                             clipped.mY + clipped.mHeight};
        // Edges are truncated rather than the width: an area starting at 10.6 and 20.7 wide ends
        // at 31.3, giving edges 10 and 31 and thus 21 source columns.
        const plat::DDRect s{int32_t(area.mX), int32_t(area.mY), int32_t(area.mX + area.mWidth),
                             int32_t(area.mY + area.mHeight)};
        // The source colour key is applied only if the source has transparent pixels.
        surface->Blt(&d, ddSource->GetSurface(), &s,
                     plat::DDBLT_WAIT | (ddSource->mHasTrans ? plat::DDBLT_KEYSRC : 0), &fx);
        (void)from;
        if (mLockCount > 0 && plat::Failed(surface->Lock(nullptr, &mLockedDesc, plat::DDLOCK_WAIT, nullptr)))
            return;
        FreeCpuSideData();
        return;
    }
    // The software stretch needs a MemoryImage to read from, so other kinds of image draw nothing
    // here.
    if (!source) {
        FreeCpuSideData();
        return;
    }
    StretchOnSurface(source, clipped, area, color, mode, false);
}

// Off the 3-D screen there is one route, StretchOnSurface with its last argument true for
// mirroring; fast then has no effect.
void DDImage::StretchBlitMirrored(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                                  const Color& color, DrawMode mode, bool fast)
{
    if (mFrameRecord && mFrameRecord->Stretch(FrameRecord::Kind::StretchBlitMirrored, image, dest, src, clip, color, mode, fast)) return;
    ContentChanging();
    if (!image) return;
    image->mDrawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    RescanAlpha();
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->StretchBlit(image, dest, src, clip, color, mode, fast, true);
        return;
    }
    DRect area;
    Rect clipped;
    if (!ClipStretchRectsMirrored(src, clip, dest, area, clipped)) return;
    if (!source) {
        FreeCpuSideData();
        return;
    }
    StretchOnSurface(source, clipped, area, color, mode, true);
}

void DDImage::BlitTransformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                              const Color& color, DrawMode mode, const Rect& src, bool linear)
{
    if (mFrameRecord && mFrameRecord->Transformed(image, x, y, matrix, clip, color, mode, src, linear)) return;
    ContentChanging();
    if (image) image->mDrawn = true;
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->BlitTransformed(image, &clip, color, mode, src, matrix, linear, x, y, true);
        return;
    }
    // The test order matters: no lock is tried without a surface, and mLockedDesc, which the next
    // line reads, is valid only while the lock is held.
    if (!GetSurface() || !LockSurface()) return;
    const PixelFormatTag tag = TriangleFormatOf(mLockedDesc);
    if (tag == 0) {
        // 16-bit masks the rasteriser has no layout for: nothing is drawn.
        UnlockSurface();
        return;
    }
    BlitTransformedSoftware(image, x, y, matrix, clip, color, mode, src, linear, mLockedDesc.surface,
                            uint32_t(mLockedDesc.pitch), tag);
    UnlockSurface();
    FreeCpuSideData();
}

void DDImage::DrawTexturedTriangles(Image* image, const TriVertex* vertices, int32_t triangleCount,
                                    const Rect& clip, const Color& color, DrawMode mode, float tx, float ty,
                                    bool linear)
{
    if (mFrameRecord && mFrameRecord->Triangles(image, vertices, triangleCount, clip, color, mode, tx, ty, linear)) return;
    ContentChanging();
    if (image) image->mDrawn = true;
    if (IsScreen3D()) {
        mDisplay->mD3DInterface->DrawTrianglesTex(vertices, triangleCount, color, mode, image, tx, ty, linear);
        return;
    }
    // As in BlitTransformed, the rasteriser writes straight to the locked surface, so the exits
    // after this line must unlock first.
    if (!GetSurface() || !LockSurface()) return;
    const PixelFormatTag tag = TriangleFormatOf(mLockedDesc);
    if (tag == 0) {
        UnlockSurface();
        return;
    }
    DrawTexturedTrianglesSoftware(image, vertices, triangleCount, clip, color, mode, tx, ty, linear,
                                  mLockedDesc.surface, uint32_t(mLockedDesc.pitch), tag);
    UnlockSurface();
    FreeCpuSideData();
}

// Fills spans with one colour, weighted by a coverage byte per pixel. The byte for (x, y) lies at
// (y - y0) * pitch + (x - x0), so the spans must stay within the coverage block. The surface loop
// does not read mode or ninth; they matter only on the 3-D route.
void DDImage::FillSpansCoverage(const Span* spans, int32_t count, const Color& color, int32_t mode,
                                const uint8_t* coverage, int32_t x0, int32_t y0, int32_t pitch, int32_t ninth)
{
    ContentChanging();
    if (count <= 0 || !spans) return;
    if (IsScreen3D()) {
        // Bounding box with inclusive edges. Spans at (10, 5) 4 wide and (8, 6) 3 wide give left
        // 8, right 13, top 5, bottom 6, hence a temporary of 6 by 2.
        int32_t left = spans[0].x, right = spans[0].x + spans[0].width - 1;
        int32_t top = spans[0].y, bottom = spans[0].y;
        for (int32_t i = 1; i < count; ++i) {
            left = std::min(left, spans[i].x);
            right = std::max(right, spans[i].x + spans[i].width - 1);
            top = std::min(top, spans[i].y);
            bottom = std::max(bottom, spans[i].y);
        }
        // The caller's spans are rebased in place, as the display always did.
        Span* moved = const_cast<Span*>(spans);
        for (int32_t i = 0; i < count; ++i) {
            moved[i].x -= left;
            moved[i].y -= top;
        }
        MemoryImage temp(GetAppServices());
        temp.CreateBlank(right - left + 1, bottom - top + 1);
        // The coverage origin moves by the same offset as the spans, so the differences y - y0 and
        // x - x0, and with them the bytes read, stay the same.
        temp.FillSpansCoverage(moved, count, color, mode, coverage, x0 - left, y0 - top, pitch, ninth);
        // The colour is already in the temporary's pixels, so white is passed here to avoid
        // tinting twice.
        Blit(&temp, left, top, Rect(0, 0, temp.mWidth, temp.mHeight), kWhite, mode);
        return;
    }
    if (!GetSurface() || !LockSurface()) return;
    const plat::DDPixelFormat& f = mLockedDesc.pixelFormat;
    const uint32_t masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const uint32_t channels[3] = {uint32_t(color.mRed), uint32_t(color.mGreen), uint32_t(color.mBlue)};
    uint32_t c = 0;
    // Scales each channel into its place under the mask, rounding down: red 255 with mask 0xF800
    // gives 0xF708, masked to 0xF000.
    for (int i = 0; i < 3; ++i)
        c |= ((channels[i] * masks[i]) >> 8) & masks[i];
    auto* bits = static_cast<uint8_t*>(mLockedDesc.surface);
    if (f.rgbBitCount == 16 || f.rgbBitCount == 32) {
        for (int32_t n = 0; n < count; ++n) {
            const Span& s = spans[n];
            for (int32_t x = s.x; x < s.x + s.width; ++x) {
                const uint32_t k = coverage[size_t(s.y - y0) * size_t(pitch) + size_t(x - x0)];
                // Adding 1 lets full coverage keep the whole alpha: 255 with alpha 255 gives 255,
                // 127 with alpha 128 gives 64, and 0 gives 0.
                const uint32_t a = ((k + 1) * uint32_t(color.mAlpha)) >> 8;
                uint8_t* at = bits + size_t(s.y) * size_t(mLockedDesc.pitch);
                uint32_t d;
                if (f.rgbBitCount == 16) {
                    uint16_t v;
                    std::memcpy(&v, at + size_t(x) * 2, 2);
                    d = v;
                } else {
                    std::memcpy(&d, at + size_t(x) * 4, 4);
                }
                uint32_t out = 0;
                // The weights a and 256 - a add up to 256, and masking after the shift keeps a
                // channel's lower bits out of its neighbour. Bits outside the three masks are
                // written as 0.
                for (int i = 0; i < 3; ++i)
                    out |= (((d & masks[i]) * (256 - a) + (c & masks[i]) * a) >> 8) & masks[i];
                if (f.rgbBitCount == 16) {
                    const uint16_t v = uint16_t(out);
                    std::memcpy(at + size_t(x) * 2, &v, 2);
                } else {
                    std::memcpy(at + size_t(x) * 4, &out, 4);
                }
            }
        }
    }
    // Also reached for depths the loop does not handle, so the lock is always given back.
    UnlockSurface();
    FreeCpuSideData();
}

} // namespace Kit
