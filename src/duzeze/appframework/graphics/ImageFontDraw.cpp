// Image-font text drawing: glyph draws of every active layer queued in the shared pool, sorted
// into draw-order buckets and replayed through the Graphics.
#include "duzeze/appframework/core/AutoCrit.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/FontRenderCommand.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/detail/InlineImage.h"

#include <algorithm>
#include <cmath>

namespace Kit {

namespace detail {
namespace {

// One draw-order level: a singly linked list threaded through mNext of the pool commands, so
// queuing allocates nothing. Both pointers are null when it is empty; last lets Append add at the
// tail and keep queue order.
struct Bucket
{
    FontRenderCommand* first = nullptr;
    FontRenderCommand* last = nullptr;
};

// Guarded by gFontDrawLock.
Bucket gFontBuckets[kFontRenderBuckets];

int32_t BucketOf(int32_t order)
{
    // Negative orders are allowed, so they are shifted by 128 before indexing: order 0 lands in
    // bucket 128, and -200 gives -72, which is clamped to bucket 0.
    return std::clamp(order + 128, 0, kFontRenderBuckets - 1);
}

void Append(FontRenderCommand* command, int32_t order)
{
    Bucket& bucket = gFontBuckets[BucketOf(order)];
    // The pool slot may still carry a link from an earlier call, which would splice old commands
    // into this list.
    command->mNext = nullptr;
    if (bucket.last)
        bucket.last->mNext = command;
    else
        bucket.first = command;
    bucket.last = command;
}

int32_t ClampToInt(double v)
{
    // NaN fails the comparison with itself. It is caught first because neither clamp nor the
    // integer cast could turn it into a defined result.
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// Sums of descriptor values are taken in 64 bits and the results kept within 32.
int32_t Scaled(int64_t value, double num, double den)
{
    // A ratio of exactly 1 returns the value unchanged. Otherwise the result is cut toward zero: 7
    // at 12/10 is 8.4 and gives 8, -7 gives -8. The caller keeps den nonzero.
    if (num / den == 1.0)
        return ClampToInt(double(value));
    return ClampToInt(std::trunc(double(value) * num / den));
}

// Restores the Graphics' colorize flag on every way out.
class ColorizeRestore
{
public:
    // The old flag is read in the initialiser list, before the body turns colorizing on; the other
    // order would save the new value.
    explicit ColorizeRestore(Graphics* g) : mGraphics(g), mWas(g->GetColorizeImages()) { g->SetColorizeImages(true); }
    ~ColorizeRestore() { mGraphics->SetColorizeImages(mWas); }

private:
    Graphics* mGraphics;
    bool mWas;
};

} // namespace
} // namespace detail

namespace {

int32_t ClampToIntSum(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void ImageFont::DrawText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                         const Rect& clip)
{
    DrawTextLayers(g, x, y, text, color, clip, nullptr, nullptr);
}

// Works in two passes under one lock: first every character is turned into pool commands sorted by
// order, then the buckets are replayed. The lock covers both because pool and buckets are shared
// by all fonts.
void ImageFont::DrawTextLayers(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                               const Rect&, std::vector<Rect>* rects, int32_t* advance)
{
    AutoCrit lock(gFontDrawLock);
    // The buckets still point at the previous call's commands, which would otherwise be drawn
    // again.
    for (auto& bucket : detail::gFontBuckets)
        bucket = detail::Bucket();
    if (rects)
        rects->clear();
    const std::string narrow = ToNarrow(text);
    if (!mFontData->mInitialized) {
        if (advance)
            *advance = 0;
        return;
    }
    EnsureLayers();
    detail::ColorizeRestore colorize(g);

    int32_t penX = x;
    int32_t used = 0;
    bool poolFull = false;
    for (size_t i = 0; i < narrow.size() && !poolFull; ++i) {
        const uint8_t ch = mFontData->mCharMap[static_cast<uint8_t>(narrow[i])];
        // A next of 0 means there is no following character, so the last glyph gets neither
        // spacing nor kerning.
        const uint8_t next = i + 1 < narrow.size() ? mFontData->mCharMap[static_cast<uint8_t>(narrow[i + 1])] : 0;
        // Layers of one character all start at penX, and the pen then moves to the furthest end
        // among them: from 10, steps of 8 and 11 move it to 21.
        int32_t furthest = penX;
        size_t resumeAt = i;
        bool inlineQueued = false;
        for (const ActiveFontLayer& active : mActiveLayerList) {
            const FontLayerRecord& layer = *active.mBaseFontLayer;
            int32_t layerX = penX;
            double num = mScale, den = 1.0;
            // A layer made for a point size is scaled to the font's: size 18 at scale 1 over a
            // layer of 12 is 1.5. A layer with point size 0 follows mScale alone.
            if (layer.mPointSize != 0) {
                num = mPointSize * mScale;
                den = layer.mPointSize;
            }
            int32_t step = 0;
            // Text between two bars names an inline image. In "a|coin|b" the bar at 1 finds its
            // partner at 6, the id is "coin", and the loop goes on at 7. Without a closing bar the
            // rest of the text is the id.
            if (narrow[i] == '|') {
                const size_t end = narrow.find('|', i + 1);
                const std::string id =
                    narrow.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                resumeAt = end == std::string::npos ? narrow.size() : end;
                Image* image = detail::GetInlineImageThrow(id);
                // Every layer's pass advances over the image; it is queued once, with the first layer.
                if (image && inlineQueued) {
                    step = ClampToIntSum(int64_t(image->GetWidth()) + layer.mSpacing);
                } else if (image && used < kFontRenderPoolSize) {
                    inlineQueued = true;
                    FontRenderCommand& command = gFontRenderPool[used++];
                    command.mImage = image;
                    command.mDest[0] = layerX;
                    const int32_t cw = image->GetCelWidth();
                    const int32_t chh = image->GetCelHeight();
                    // Centres the image on the layer's default height: with y 100, ascent 20, no
                    // offset, cel height 16 and default height 24, the top is 100 - 20 - 8 + 12 =
                    // 84.
                    command.mDest[1] = ClampToIntSum(int64_t(y) - (int64_t(layer.mAscent) - layer.mOffset.mY) -
                                                     chh / 2 + layer.mDefaultHeight / 2);
                    command.mDrawMode = 0;
                    command.mSrc = Rect(0, 0, cw, chh);
                    command.mColor = Color::White;
                    detail::Append(&command, layer.mBaseOrder);
                    step = ClampToIntSum(int64_t(image->GetWidth()) + layer.mSpacing);
                }
            } else {
                const FontCharData& data = layer.mCharData[ch];
                const int32_t drawX = ClampToIntSum(
                    int64_t(layerX) + detail::Scaled(int64_t(layer.mOffset.mX) + data.mOffset.mX, num, den));
                // Offsets lower the glyph from the ascent line: y 100, ascent 20 and offsets 2 and
                // 3 at ratio 1.5 give 15 * 1.5 = 22.5, cut to 22, so the top is 78.
                const int32_t drawY = ClampToIntSum(
                    int64_t(y) -
                    detail::Scaled(int64_t(layer.mAscent) - layer.mOffset.mY - data.mOffset.mY, num, den));
                int64_t advance = detail::Scaled(data.mWidth, num, den);
                // Scaled apart from the width, so each part is cut by itself: width 5 and spacing
                // 1 at 1.5 give 7 + 1 = 8, where a joined sum would give 9.
                if (next != 0)
                    advance += detail::Scaled(int64_t(layer.mSpacing) + data.mKerningOffsets[next], num, den);
                step = ClampToIntSum(advance);
                // A full pool ends the text here, but what is already queued is still drawn and
                // counted in the advance.
                if (used >= kFontRenderPoolSize) {
                    poolFull = true;
                    break;
                }
                FontRenderCommand& command = gFontRenderPool[used++];
                int32_t c[4];
                const int32_t given[4] = {color.mRed, color.mGreen, color.mBlue, color.mAlpha};
                const int32_t mult[4] = {layer.mColorMult.mRed, layer.mColorMult.mGreen, layer.mColorMult.mBlue,
                                         layer.mColorMult.mAlpha};
                const int32_t add[4] = {layer.mColorAdd.mRed, layer.mColorAdd.mGreen, layer.mColorAdd.mBlue,
                                        layer.mColorAdd.mAlpha};
                // The layer's tint is applied per channel: 200 with multiplier 128 and addend 20
                // gives 100 + 20 = 120. Sums above 255 are capped.
                for (int k = 0; k < 4; ++k)
                    c[k] = std::min(given[k] * mult[k] / 255 + add[k], 255);
                command.mImage = active.mScaledImage;
                command.mDest[0] = drawX;
                command.mDest[1] = drawY;
                command.mDrawMode = layer.mDrawMode;
                // Image and rectangle are both already scaled, so the replay draws without
                // stretching.
                command.mSrc = active.mScaledCharImageRects[ch];
                command.mColor = Color(c[0], c[1], c[2], c[3]);
                detail::Append(&command, layer.mBaseOrder + data.mOrder);
                if (rects)
                    rects->push_back(Rect(drawX, drawY, command.mSrc.mWidth, command.mSrc.mHeight));
            }
            layerX = ClampToIntSum(int64_t(layerX) + step);
            furthest = std::max(furthest, layerX);
        }
        penX = furthest;
        i = resumeAt;
    }
    if (advance)
        *advance = ClampToIntSum(int64_t(penX) - x);

    const Color saved = g->GetColor();
    // Buckets run from low to high order, and within one the queue order holds. A low-order layer
    // of the whole text, such as a shadow, therefore lies under the higher layers of neighbouring
    // glyphs too.
    for (const auto& bucket : detail::gFontBuckets) {
        for (FontRenderCommand* command = bucket.first; command; command = command->mNext) {
            // Saved and restored around each command, so that a mode of -1 means the Graphics' own
            // mode and not the one the previous glyph set.
            const DrawMode mode = g->GetDrawMode();
            if (command->mDrawMode != -1)
                g->SetDrawMode(static_cast<DrawMode>(command->mDrawMode));
            g->SetColor(command->mColor);
            if (command->mImage)
                g->DrawImageRect(command->mImage, command->mDest[0], command->mDest[1], command->mSrc);
            g->SetDrawMode(mode);
        }
    }
    g->SetColor(saved);
}

} // namespace Kit
