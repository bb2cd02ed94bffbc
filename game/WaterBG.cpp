/*
 * Draws a level background whose water is animated beneath a still picture. Init splits the
 * picture by a mask into an under layer, which shows the water, and an over layer with see-through
 * holes at the same spots. Draw stacks under layer, caustics, scrolling texture and over layer, so
 * within the picture the moving parts show only through the holes. Update advances the scroll and
 * the caustic frame without touching the layers. To save drawing, the holes are found once per
 * over layer as rectangles, and the moving parts are clipped to them.
 */
#include "game/WaterBG.h"

#include "effects/RenderTarget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <algorithm>
#include <memory>
#include <string>

namespace Kit {

namespace detail {
namespace {

const Color kWaterColour(32, 80, 154, 255);

// A copy of the image drawn at (0, 0) at the given size, fast stretching on, no linear blending.
SharedPtr<MemoryImage> CopyOf(Image* source, int32_t width, int32_t height, bool withAlpha)
{
    SharedPtr<MemoryImage> copy = MakeDisplayImage(width, height);
    // Drawn as onto an opaque image, the picture's pixels land as they are.
    copy->ForceAlphaFlags(false, false);
    std::unique_ptr<Graphics> g(copy->CreateGraphics());
    g->SetFastStretch(true);
    g->SetLinearBlend(false);
    auto* pixels = dynamic_cast<MemoryImage*>(source);
    const uint32_t* from = pixels ? pixels->GetPixels() : nullptr;
    const bool sameSize = source->GetWidth() == width && source->GetHeight() == height;
    // The nearest-pixel copy below writes every pixel: its array is not cleared first.
    uint32_t* to = !sameSize && from && width > 0 && height > 0 ? copy->GetPixelsForOverwrite() : copy->GetPixels();
    if (sameSize) {
        g->DrawImage(source, 0, 0);
    } else if (from && to && width > 0 && height > 0) {
        // Nearest pixel, as the fast stretch samples, but without the blend's rounding, so that a
        // white mask stays fully white.
        const int32_t sw = source->GetWidth(), sh = source->GetHeight();
        for (int32_t y = 0; y < height; ++y) {
            // Scales the row back to the source, rounding down: going from 300 to 600 rows, row 5
            // reads row 2. The product is taken in 64 bits against overflow, and the result stays
            // below sh because y is below height.
            const int32_t sy = int32_t(int64_t(y) * sh / height);
            for (int32_t x = 0; x < width; ++x)
                to[size_t(y) * size_t(width) + size_t(x)] =
                    from[size_t(sy) * size_t(sw) + size_t(int64_t(x) * sw / width)];
        }
        // The loop writes past Graphics, so the image has to be told that its pixels changed.
        copy->MarkPixelsChanged();
    } else {
        g->DrawImageStretched(source, 0, 0, width, height);
    }
    copy->ForceAlphaFlags(false, withAlpha);
    return copy;
}

} // namespace
} // namespace detail

WaterBG::~WaterBG()
{
    baseCopy.Reset();
    mask.Reset();
    underLayer.Reset();
    overLayer.Reset();
}

SharedPtr<MemoryImage> WaterBG::CombineWithMask(Image* colour, MemoryImage* maskImage, bool inverted)
{
    const int32_t width = colour->GetWidth();
    const int32_t height = colour->GetHeight();
    SharedPtr<MemoryImage> result = detail::MakeDisplayImage(width, height);
    result->ForceAlphaFlags(false, true);
    auto* colourImage = dynamic_cast<MemoryImage*>(colour);
    const uint32_t* colourBits = colourImage ? colourImage->GetPixels() : nullptr;
    const uint32_t* maskBits = maskImage->GetPixels();
    // When pixels are missing or the sizes differ, picture and mask cannot be paired pixel by
    // pixel, and the new image goes back without the picture's colours.
    if (!colourBits || !maskBits || maskImage->GetWidth() != width || maskImage->GetHeight() != height)
        return result;
    // Every pixel is written below: the array is not cleared first.
    uint32_t* out = result->GetPixelsForOverwrite();
    if (!out) return result;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        // The mask's lowest byte becomes the alpha, and the inverted copy gets the rest: a mask
        // value of 100 gives 100 in one layer and 155 in the other. White (255) is thus fully
        // water and leaves a clear hole in the over layer.
        uint32_t alpha = maskBits[i] & 0xFF;
        if (inverted) alpha = 255 - alpha;
        out[i] = (colourBits[i] & 0x00FFFFFF) | (alpha << 24);
    }
    result->MarkPixelsChanged();
    result->RescanAlpha();
    return result;
}

void WaterBG::Init(Image* background, Image* maskImage, bool caustics)
{
    scrollX = 0.0f;
    frameTime = 0.0f;
    causticsOn = true;
    textureOn = true;
    causticAlpha = 48;
    textureAlpha = 25;
    waterBands.clear();
    // Forgetting the scanned layer forces a new scan, even if the next over layer lands at the
    // same address.
    bandsOf = nullptr;
    mask.Reset();
    underLayer.Reset();
    overLayer.Reset();
    baseCopy.Reset();
    baseWidth = baseHeight = 0;
    top = 0;
    if (!background) return;

    top = kBoardBottom - background->GetHeight();
    baseWidth = background->GetWidth();
    baseHeight = background->GetHeight();
    baseCopy = detail::CopyOf(background, baseWidth, baseHeight, false);

    waterTile = LookupImage("IMG_SH_WATER", true);
    tileWidth = waterTile->GetWidth();
    tileHeight = waterTile->GetHeight();

    // Without a mask the layers stay empty and Draw shows the still picture alone.
    if (!maskImage) return;

    int32_t maskWidth = maskImage->GetWidth();
    int32_t maskHeight = maskImage->GetHeight();
    if (maskWidth < baseWidth) {
        // Masks may be made at half resolution.
        maskWidth *= 2;
        maskHeight *= 2;
    }
    // A 400x300 mask has by now become 800x600 and fits a background of that size. Any other
    // result is replaced by the background's size, since CombineWithMask needs both to be equal.
    if (maskWidth != baseWidth || maskHeight != baseHeight) {
        DebugPrint(L"WaterBG: mask %dx%d does not fit the background %dx%d; stretched to it\n",
                   maskImage->GetWidth(), maskImage->GetHeight(), baseWidth, baseHeight);
        maskWidth = baseWidth;
        maskHeight = baseHeight;
    }
    mask = detail::CopyOf(maskImage, maskWidth, maskHeight, true);

    underLayer = detail::MakeDisplayImage(baseWidth, baseHeight);
    underLayer->ForceAlphaFlags(false, false);
    {
        std::unique_ptr<Graphics> g(underLayer->CreateGraphics());
        // This flat colour shows through where the mask is not fully white, as the picture is laid
        // over it with the mask as alpha.
        g->SetColor(detail::kWaterColour);
        g->FillRect(0, 0, baseWidth, baseHeight);
        SharedPtr<MemoryImage> water = CombineWithMask(baseCopy.Get(), mask.Get(), false);
        g->SetLinearBlend(false);
        g->DrawImage(water.Get(), 0, 0);
    }
    overLayer = CombineWithMask(baseCopy.Get(), mask.Get(), true);

    if (caustics) {
        for (int32_t i = 0; i < kCausticFrameCount; ++i)
            causticFrames[i] = LookupImage("IMAGE_MAP_CAUSTIC_" + std::to_string(i + 1), true);
        causticWidth = causticFrames[0]->GetWidth();
        causticHeight = causticFrames[0]->GetHeight();
    }
}

void WaterBG::Update(int32_t elapsedMs)
{
    const float step = 30.0f * float(elapsedMs) / 1000.0f;
    // Moves the source back by 30 pixels a second, or 3 for 100 ms, which makes the texture drift
    // to the right.
    scrollX -= step;
    const float half = float(tileWidth / 2);
    // A tile under two pixels wide has no half to scroll over.
    if (half >= 1.0f) {
        // Stepping by half a tile keeps scrollX between 0 and half, so the source rectangle in
        // DrawTexture, itself half a tile wide, stays inside the tile. With half at 128, a scroll
        // of -2 becomes 126.
        while (scrollX > half)
            scrollX -= half;
        while (scrollX < 0.0f)
            scrollX += half;
    } else {
        scrollX = 0.0f;
    }
    frameTime += 16.0f * float(elapsedMs) / 1000.0f;
    // At 16 frames a second the cycle takes about two seconds; any excess over 32 is dropped.
    if (frameTime >= 32.0f) frameTime = 0.0f;
}

void WaterBG::FindWaterBands()
{
    waterBands.clear();
    MemoryImage* layer = overLayer.Get();
    bandsOf = layer;
    if (!layer) return;
    const int32_t w = layer->GetWidth(), h = layer->GetHeight();
    const uint32_t* pixels = layer->GetPixels();
    if (!pixels) {
        waterBands.emplace_back(0, 0, w, h);
        return;
    }
    // Bands of 16 rows, from the leftmost to the rightmost pixel that is not opaque; neighbouring
    // bands are joined.
    constexpr int32_t kBand = 16;
    bool joinable = false;
    for (int32_t y0 = 0; y0 < h; y0 += kBand) {
        const int32_t rows = std::min(kBand, h - y0);
        int32_t left = w, right = -1;
        for (int32_t y = y0; y < y0 + rows; ++y) {
            const uint32_t* row = pixels + size_t(y) * size_t(w);
            // Each row is searched only outside the span found so far, as pixels within it cannot
            // widen the band.
            for (int32_t x = 0; x < left; ++x)
                if ((row[x] >> 24) != 0xFF) {
                    left = x;
                    break;
                }
            for (int32_t x = w - 1; x > right; --x)
                if ((row[x] >> 24) != 0xFF) {
                    right = x;
                    break;
                }
        }
        if (right < left) {
            joinable = false;
            continue;
        }
        if (joinable) {
            Rect& last = waterBands.back();
            // The joined rectangle covers both spans: pixels 10 to 50 and 30 to 90 give x 10 and
            // width 81. It may take in opaque pixels, which costs only extra drawing because the
            // over layer covers them.
            const int32_t l = std::min(last.mX, left), r = std::max(last.mX + last.mWidth, right + 1);
            last = Rect(l, last.mY, r - l, last.mHeight + rows);
        } else {
            waterBands.emplace_back(left, y0, right + 1 - left, rows);
        }
        joinable = true;
    }
}

std::vector<Rect> WaterBG::VisibleAreas()
{
    if (bandsOf != overLayer.Get() || !bandsOf) FindWaterBands();
    const int32_t w = overLayer ? overLayer->GetWidth() : 0, h = overLayer ? overLayer->GetHeight() : 0;
    constexpr int32_t kFar = 1 << 24;
    // Everything outside the over layer: above it, below it, and to its left and right.
    std::vector<Rect> areas = {Rect(-kFar, -kFar, 2 * kFar, top + kFar), Rect(-kFar, top + h, 2 * kFar, kFar),
                               Rect(-kFar, top, kFar, h), Rect(w, top, kFar, h)};
    // Bands are stored relative to the layer, so top is added. The areas do not overlap, which
    // keeps the translucent caustics and texture from being blended twice on one pixel.
    for (const Rect& band : waterBands)
        areas.emplace_back(band.mX, band.mY + top, band.mWidth, band.mHeight);
    return areas;
}

void WaterBG::Draw(Graphics* g)
{
    if (!baseCopy) return;
    const bool linear = g->GetLinearBlend();
    g->SetLinearBlend(false);
    if (mask) {
        // The over layer hides what it covers only when it is drawn as it is.
        const std::vector<Rect> areas =
            g->DrawsImagesPlain() ? VisibleAreas() : std::vector<Rect>{Rect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25)};
        for (const Rect& area : areas) {
            g->PushState();
            g->ClipRect(area);
            const Rect clip = g->GetClipRect();
            if (clip.mWidth > 0 && clip.mHeight > 0) {
                g->DrawImage(underLayer.Get(), 0, top);
                if (causticsOn) DrawCaustics(g, area);
                if (textureOn) DrawTexture(g, area);
            }
            g->PopState();
        }
        g->DrawImage(overLayer.Get(), 0, top);
    } else {
        g->DrawImage(baseCopy.Get(), 0, top);
    }
    g->SetLinearBlend(linear);
}

void WaterBG::DrawCaustics(Graphics* g, const Rect& area)
{
    // The loops below advance by these sizes, so a zero would never end them.
    if (causticWidth < 1 || causticHeight < 1) return;
    int32_t frame = int32_t(frameTime);
    if (frame < 0 || frame >= kCausticFrameCount) frame = 0;
    Image* image = causticFrames[frame];
    if (!image) return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, causticAlpha));
    // Tiles are drawn whole and the clip set by Draw cuts them to the area; the test only skips
    // those that miss it.
    for (int32_t y = top; y < baseHeight; y += causticHeight)
        for (int32_t x = 0; x < baseWidth; x += causticWidth)
            if (area.Intersects(Rect(x, y, causticWidth, causticHeight))) g->DrawImage(image, x, y);
    g->PopState();
}

void WaterBG::DrawTexture(Graphics* g, const Rect& area)
{
    const int32_t halfWidth = tileWidth / 2;
    const int32_t halfHeight = tileHeight / 2;
    // A tile under two pixels in either direction would never step on.
    if (!waterTile || halfWidth < 1 || halfHeight < 1) return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, textureAlpha));
    // Half a tile in each direction is shown and repeated at every half step. For a 256x128 tile
    // and a scroll of 40.7 the source is x 40, width 128, height 64. The wrap in Update goes
    // unseen only if the tile's left and right halves match.
    const Rect source(int32_t(scrollX), 0, halfWidth, halfHeight);
    for (int32_t y = top - 1; y < baseHeight; y += halfHeight)
        for (int32_t x = -1; x < baseWidth; x += halfWidth)
            if (area.Intersects(Rect(x, y, halfWidth, halfHeight))) g->DrawImageRect(waterTile, x, y, source);
    g->PopState();
}

} // namespace Kit
