// System fonts over the system-font layer: measuring, and drawing into memory images through a
// rendering on white and one on black, or straight onto a surface.
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/gdi/SystemFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kit {

SysFont::SysFont(const std::string& face, int32_t pointSize, bool bold, bool italic, bool underline)
{
    // mApp stays null with this constructor, as Init does not set it.
    Init(face, pointSize, 96, bold, italic, underline);
}

SysFont::SysFont(AppServices* app, const std::string& face, int32_t pointSize, int32_t, bool bold, bool italic,
                 bool underline)
    : mApp(app)
{
    // The screen is taken as 96 dots per inch.
    Init(face, pointSize, 96, bold, italic, underline);
}

void SysFont::Init(const std::string& face, int32_t pointSize, int32_t dotsPerInch, bool bold, bool italic,
                   bool underline)
{
    // The font is made before mHeight and mAscent are set, because both are read back from its
    // metrics.
    plat::FontRequest request;
    request.face = face;
    // A point is 1/72 inch, so 12 points at 96 dots per inch ask for 12 * 96 / 72 = 16 pixels.
    request.pixelHeight = plat::MulDiv(pointSize, dotsPerInch, 72);
    request.bold = bold;
    request.italic = italic;
    request.underline = underline;
    mSystemFont = plat::GetFontEngine().CreateFont(request);
    const plat::FontMetrics metrics = mSystemFont->GetMetrics();
    mHeight = metrics.height;
    mAscent = metrics.ascent;
    mDrawShadow = false;
    mSimulateBold = false;
}

// The source keeps sole ownership of its system font, so the copy has the engine make another from
// the same request. Init is not run: height and ascent are left to the base class's copy, and the
// shadow and bold switches carry over.
SysFont::SysFont(const SysFont& other)
    : Font(other), mSystemFont(plat::GetFontEngine().CreateFont(other.mSystemFont->GetRequest())), mApp(other.mApp),
      mDrawShadow(other.mDrawShadow), mSimulateBold(other.mSimulateBold)
{
}

// Defined here because the header only forward-declares plat::SystemFont, and the unique_ptr needs
// the complete type to delete it.
SysFont::~SysFont() = default;

Font* SysFont::Clone()
{
    return KIT_NEW SysFont(*this);
}

int32_t SysFont::GetPixelHeight() const
{
    return mSystemFont->GetRequest().pixelHeight;
}

int32_t SysFont::MeasureString(const std::wstring& text)
{
    return mSystemFont->MeasureText(text);
}

// Where colour c covers a share a of a pixel, black shows c * a and white shows c * a + 255 * (1 -
// a). So black + 255 - white is the coverage, and black * 255 / coverage is the colour. For
// half-covered red, 0xFF7F7F on white and 0x800000 on black give coverage 128 in each channel, red
// 128 * 255 / 128 = 255 and the result 0x80FF0000.
uint32_t SysFont::RebuildPixel(uint32_t onWhite, uint32_t onBlack)
{
    onWhite &= 0xFFFFFF;
    onBlack &= 0xFFFFFF;
    // This return and the next are shortcuts: the loop would give the same values.
    if (onWhite == onBlack)
        return onWhite | 0xFF000000u;
    if (onWhite == 0xFFFFFF && onBlack == 0)
        return 0;
    // The lowest coverage of the three channels becomes the alpha.
    uint32_t alpha = 255;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t w = (onWhite >> shift) & 0xFF;
        const uint32_t b = (onBlack >> shift) & 0xFF;
        // Coverage of the channel; a rounding that leaves none gives the channel no colour.
        const uint32_t coverage = b + 255 - w;
        const uint32_t value = coverage == 0 ? 0 : std::min<uint32_t>(b * 255 / coverage, 255);
        out |= value << shift;
        alpha = std::min(alpha, coverage);
    }
    return (alpha << 24) | out;
}

void SysFont::Render(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                     const std::wstring& text, uint32_t rgb, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                     int32_t clipBottom)
{
    const plat::ClipBox clip{clipLeft, clipTop, clipRight, clipBottom};
    // The shadow goes down first so that the text covers it where they overlap. Its bold copy sits
    // at x + 2, the shadow's offset plus the bold one.
    if (mDrawShadow) {
        mSystemFont->DrawText(pixels, width, height, pitch, x + 1, y + 1, text, 0, clip);
        if (mSimulateBold)
            mSystemFont->DrawText(pixels, width, height, pitch, x + 2, y + 1, text, 0, clip);
    }
    mSystemFont->DrawText(pixels, width, height, pitch, x, y, text, rgb, clip);
    if (mSimulateBold)
        mSystemFont->DrawText(pixels, width, height, pitch, x + 1, y, text, rgb, clip);
}

void SysFont::DrawText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                       const Rect& clip)
{
    Image* dest = g->mDestImage;
    if (auto* surfaceImage = dynamic_cast<DDImage*>(dest)) {
        DrawOnSurfaceImage(surfaceImage, g, x, y, text, color, clip);
        return;
    }
    // A null destination also arrives here, since dynamic_cast of a null pointer gives null.
    if (!dest || dest->GetWidth() <= 0 || dest->GetHeight() <= 0)
        return;
    const int32_t w = MeasureString(text);
    const int32_t h = mHeight;
    if (w <= 0 || h <= 0)
        return;
    const uint32_t rgb = (uint32_t(color.mRed & 0xFF) << 16) | (uint32_t(color.mGreen & 0xFF) << 8) |
                         uint32_t(color.mBlue & 0xFF);
    // The buffers differ in background alone and are rendered with the same arguments, so a
    // difference in a pixel shows how much background comes through. onWhite is then reused for
    // the result.
    std::vector<uint32_t> onWhite(size_t(w) * h, 0xFFFFFF);
    std::vector<uint32_t> onBlack(size_t(w) * h, 0x000000);
    Render(onWhite.data(), w, h, w, 0, 0, text, rgb, 0, 0, w, h);
    Render(onBlack.data(), w, h, w, 0, 0, text, rgb, 0, 0, w, h);
    for (size_t i = 0; i < onWhite.size(); ++i)
        onWhite[i] = RebuildPixel(onWhite[i], onBlack[i]);

    MemoryImage image;
    image.CreateBlank(w, h);
    image.SetPixels(onWhite.data(), w, h, true);
    // Row 0 of the buffer is the top of the text while y is its baseline, hence the ascent.
    g->DrawImage(&image, x, y - mAscent);
}

void SysFont::DrawOnSurfaceImage(DDImage* image, Graphics* g, int32_t x, int32_t y, const std::wstring& text,
                                 const Color& color, const Rect& clip)
{
    plat::IDirectDrawSurface* surface = image->GetSurface();
    if (!surface)
        return;
    // The text needs the surface to itself: an outer lock is let go and taken again afterwards.
    const bool wasLocked = image->mLockCount > 0;
    if (wasLocked)
        surface->Unlock(nullptr);
    // The surface's pixels stand in for a device context on it; only 32-bit surfaces have one.
    plat::DDSURFACEDESC desc;
    if (!plat::Failed(surface->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr))) {
        // At another depth nothing is drawn and the image keeps its CPU-side data.
        if (desc.surface && desc.pixelFormat.rgbBitCount == 32 && desc.pitch > 0) {
            DrawOnSurface(static_cast<uint32_t*>(desc.surface), int32_t(desc.width), int32_t(desc.height),
                          desc.pitch / 4, g, x, y, text, color, clip);
            surface->Unlock(nullptr);
            // The surface now holds the newer pixels.
            image->FreeCpuSideData();
        } else {
            surface->Unlock(nullptr);
        }
    }
    if (wasLocked) {
        // A new lock can return another address, so the description is filled afresh and pixel
        // pointers taken from the old one must not be reused. mLockCount was not changed, so it
        // still matches the outer lock.
        image->mLockedDesc = plat::DDSURFACEDESC();
        surface->Lock(nullptr, &image->mLockedDesc, plat::DDLOCK_WAIT, nullptr);
    }
}

void SysFont::DrawOnSurface(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, Graphics* g,
                            int32_t x, int32_t y, const std::wstring& text, const Color& color, const Rect& clip)
{
    if (!pixels)
        return;
    // The pixels are written without going through g, so its translation is added by hand. With y
    // 20, ascent 12 and translation 3.5 the top is trunc(20 - 12 + 1 + 3.5) = 12.
    const int32_t left = static_cast<int32_t>(std::trunc(x + double(g->mTransX)));
    const int32_t top = static_cast<int32_t>(std::trunc(y - mAscent + 1 + double(g->mTransY)));
    const uint32_t rgb = (uint32_t(color.mRed & 0xFF) << 16) | (uint32_t(color.mGreen & 0xFF) << 8) |
                         uint32_t(color.mBlue & 0xFF);
    Render(pixels, width, height, pitch, left, top, text, rgb, clip.mX, clip.mY, clip.mX + clip.mWidth,
           clip.mY + clip.mHeight);
}

} // namespace Kit
