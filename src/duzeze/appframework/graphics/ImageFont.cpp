// Image fonts: construction, layer choice and scaling, tags and measuring.
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/detail/InlineImage.h"

#include <algorithm>
#include <cmath>

namespace Kit {

namespace detail {

int32_t ClampToInt(double v)
{
    // Only NaN differs from itself. It would pass through the clamp, and converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The size factor N / D of a layer for the font's point size and scale.
struct SizeFactor
{
    double num = 1.0;
    double den = 1.0;

    SizeFactor(const FontLayerRecord& layer, int32_t pointSize, double scale)
    {
        // A layer with point size 0 follows the scale alone. Otherwise the ratio of sizes counts
        // too: a 12 point layer at size 18 and scale 1 has the factor 18 / 12, which turns 10
        // pixels into 15 and 5 into 7.
        if (layer.mPointSize == 0) {
            num = scale;
        } else {
            num = pointSize * scale;
            den = layer.mPointSize;
        }
    }
    SizeFactor() = default;

    // The product first, in doubles, truncated toward zero (and kept within 32 bits).
    int32_t operator()(int64_t value) const { return ClampToInt(std::trunc(double(value) * num / den)); }
};

} // namespace detail

ImageFont::ImageFont(AppServices* app, const std::string& fileName)
{
    mFontData = KIT_NEW FontData();
    // The font holds one reference to its data, which the destructor gives back.
    mFontData->AddRef();
    mFontData->LoadDescriptor(app, fileName);
    Prepare();
}

ImageFont::ImageFont(Image* image, const std::string& fileName)
{
    mFontData = KIT_NEW FontData();
    mFontData->AddRef();
    mFontData->LoadFromImageStrip(image, fileName);
    Prepare();
}

// Has to follow loading, since the starting point size comes from the loaded data. Layers are
// built at once, so a new font is ready without EnsureLayers.
void ImageFont::Prepare()
{
    mPointSize = mFontData->mDefaultPointSize;
    BuildActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid), mScale(other.mScale)
{
    // Both fonts now share one FontData, so the layer pointers in the copied list stay good. If
    // the list was out of date it is left empty, and the copy builds its own on first use.
    mFontData->AddRef();
    if (mActiveListValid)
        for (const ActiveFontLayer& layer : other.mActiveLayerList)
            mActiveLayerList.push_back(layer);
}

ImageFont::~ImageFont()
{
    // Active layers point at records inside the font data, so they go before the reference to it
    // is released.
    mActiveLayerList.clear();
    mFontData->Release();
}

Font* ImageFont::Clone()
{
    return KIT_NEW ImageFont(*this);
}

// Chooses the layers that suit the current point size and tags, gives each one glyph images at the
// right size, and recomputes the font's measures from them. If the data was never initialized,
// everything is left as it was.
void ImageFont::BuildActiveLayers()
{
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    bool first = true;

    // Taken by reference because the address of the record is stored in the active layer.
    for (FontLayerRecord& layer : mFontData->mFontLayerList) {
        if (mPointSize < layer.mMinPointSize)
            continue;
        // A maximum of -1 means no upper limit; both limits are inclusive.
        if (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize)
            continue;
        // A layer that requires no tags passes this test, as all_of is true for an empty list.
        const bool hasRequired = std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(),
                                             [this](const std::string& t) { return HasTag(t); });
        // The font's tags are kept in upper case and compared exactly here, so an excluded tag
        // matches only if it is in upper case too.
        const bool hasExcluded = std::any_of(mTagVector.begin(), mTagVector.end(), [&layer](const std::string& t) {
            return std::find(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), t) !=
                   layer.mExcludedTags.end();
        });
        if (!hasRequired || hasExcluded)
            continue;

        mActiveLayerList.emplace_back();
        ActiveFontLayer& active = mActiveLayerList.back();
        active.mBaseFontLayer = &layer;
        detail::SizeFactor factor;
        // At its own size a layer uses its original image and rectangles directly, and the factor
        // stays 1 for the measures below.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
            active.mScaledImage = layer.mImage.GetImage();
            for (int c = 0; c < 256; ++c)
                active.mScaledCharImageRects[c] = layer.mCharData[c].mImageRect;
        } else {
            factor = detail::SizeFactor(layer, mPointSize, mScale);
            auto* image = KIT_NEW MemoryImage(mFontData->mApp);
            // Glyphs are kept within the largest image size, so a hostile size factor cannot
            // overflow the strip.
            int32_t x = 0, tallest = 0;
            // Lays the 256 scaled glyphs side by side in one strip: widths of 8, 6 and 10 start at
            // 0, 8 and 14. The strip is as high as the tallest glyph.
            for (int c = 0; c < 256; ++c) {
                const Rect& src = layer.mCharData[c].mImageRect;
                const int32_t w = std::clamp(factor(src.mWidth), 0, kMaxGlyphSide);
                const int32_t h = std::clamp(factor(src.mHeight), 0, kMaxGlyphSide);
                active.mScaledCharImageRects[c] = Rect(x, 0, w, h);
                x += w;
                tallest = std::max(tallest, h);
            }
            // The area is worked out in 64 bits before anything is allocated. A strip that is too
            // large becomes an empty image with no glyphs drawn, but text can still be measured,
            // since CharWidthKerned does not read the strip.
            const bool fits = int64_t(x) * tallest <= kMaxScaledPixels;
            image->CreateBlank(fits ? x : 0, fits ? tallest : 0);
            if (layer.mImage.GetImage() && fits) {
                Graphics g(image);
                for (int c = 0; c < 256; ++c)
                    g.DrawImageStretchedRect(layer.mImage.GetImage(), active.mScaledCharImageRects[c],
                                             layer.mCharData[c].mImageRect);
            }
            image->Palettise();
            active.mScaledImage = image;
            // Marks the strip as belonging to this layer, unlike the shared image used in the
            // other branch.
            active.mOwnsImage = true;
        }

        mAscent = std::max(mAscent, factor(layer.mAscent));
        mHeight = std::max(mHeight, factor(layer.mHeight == 0 ? layer.mDefaultHeight : layer.mHeight));
        const int32_t padding = factor(layer.mAscentPadding);
        const int32_t lineSpacing = factor(layer.mLineSpacingOffset);
        // The first active layer sets the start value, because the 0 from the reset would distort
        // the result: paddings of 3 and 5 should give 3, but a minimum that began at 0 would stay
        // at 0. Line spacing has the same problem when all its values are negative.
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineSpacing : std::max(mLineSpacingOffset, lineSpacing);
        first = false;
    }
}

// Rebuilds only when something changed since the last build, so several setter calls in a row cost
// one rebuild. Code that reads the active layers has to call this first.
void ImageFont::EnsureLayers()
{
    if (mActiveListValid)
        return;
    BuildActiveLayers();
    mActiveListValid = true;
}

int32_t ImageFont::CharWidth(char c)
{
    return CharWidthKerned(c, 0);
}

// Gives the advance of c after prev, taking the widest result among the active layers. A prev of 0
// means there is no character before it, so spacing and kerning are left out.
int32_t ImageFont::CharWidthKerned(char c, char prev)
{
    EnsureLayers();
    // The cast keeps characters above 127 from becoming negative indexes where char is signed.
    const uint8_t ch = mFontData->mCharMap[static_cast<uint8_t>(c)];
    const uint8_t p = prev != 0 ? mFontData->mCharMap[static_cast<uint8_t>(prev)] : 0;
    int32_t widest = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayerRecord& layer = *active.mBaseFontLayer;
        const detail::SizeFactor factor(layer, mPointSize, mScale);
        int64_t advance = factor(layer.mCharData[ch].mWidth);
        // Spacing and kerning are added together before scaling but apart from the width, so each
        // part is truncated by itself. At a factor of 1.5, a width of 5 with spacing 3 and kerning
        // -2 gives 7 + 1 = 8, not the 9 that scaling the sum of 6 would give.
        if (prev != 0)
            advance += factor(int64_t(layer.mSpacing) + layer.mCharData[p].mKerningOffsets[ch]);
        widest = std::max(widest, detail::ClampToInt(advance));
    }
    return widest;
}

void ImageFont::SetPointSize(int32_t pointSize)
{
    mPointSize = pointSize;
    // Only marks the layers as out of date; the ascent and height keep their old values until
    // EnsureLayers runs.
    mActiveListValid = false;
}

int32_t ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

int32_t ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

void ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return;
    // Stored in upper case and at most once, so lookups ignore case and a single RemoveTag is
    // enough to take a tag away.
    mTagVector.push_back(ToUpper(tag));
    mActiveListValid = false;
}

void ImageFont::RemoveTag(const std::string& tag)
{
    const auto it = std::find(mTagVector.begin(), mTagVector.end(), ToUpper(tag));
    if (it == mTagVector.end())
        return;
    mTagVector.erase(it);
    mActiveListValid = false;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(mTagVector.begin(), mTagVector.end(), ToUpper(tag)) != mTagVector.end();
}

std::string ImageFont::LookUpDefine(const std::string& name)
{
    return mFontData->LookUpDefineText(name);
}

namespace detail {

// The measuring walk shared by MeasureString and MeasureWidestLine.
template <typename OnLineEnd>
int32_t MeasureWalk(ImageFont& font, const std::string& text, bool splitLines, OnLineEnd onLineEnd)
{
    // Summed in 64 bits and clamped only when a line is reported, so long texts cannot overflow.
    int64_t width = 0;
    bool skipping = false;
    char previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // With splitLines off, line breaks are measured like other characters. With it on, "\r\n"
        // reports an extra line of width 0, which does not affect a maximum.
        if (splitLines && (ch == '\r' || ch == '\n')) {
            onLineEnd(ClampToInt(width));
            width = 0;
            continue;
        }
        if (ch == '^')
            skipping = !skipping;
        if (ch == '|') {
            // A name between bars adds the width of an inline image: in "ab|coin|c" the bars are
            // at 2 and 7, the id is "coin", and the walk goes on at 8. Without a closing bar the
            // rest of the text is the id and the walk ends. This comes before the skipping test,
            // so images count even in skipped text.
            const size_t end = text.find('|', i + 1);
            const std::string id = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            if (Image* image = GetInlineImageThrow(id))
                width += image->GetWidth();
            if (end == std::string::npos)
                break;
            i = end;
            continue;
        }
        if (!skipping)
            width += font.CharWidthKerned(ch, previous);
        previous = ch;
    }
    return ClampToInt(width);
}

} // namespace detail

int32_t ImageFont::MeasureString(const std::wstring& text)
{
    if (text.empty())
        return 0;
    return detail::MeasureWalk(*this, ToNarrow(text), false, [](int32_t) {});
}

int32_t ImageFont::MeasureWidestLine(const std::wstring& text)
{
    if (text.empty())
        return 0;
    int32_t widest = 0;
    // The callback sees only lines that end in a break; the last one comes back as the return
    // value and is compared separately. For "ab\nabcd" the callback gets the width of "ab" and
    // last holds that of "abcd".
    const int32_t last = detail::MeasureWalk(*this, ToNarrow(text), true,
                                             [&widest](int32_t line) { widest = std::max(widest, line); });
    return std::max(widest, last);
}

} // namespace Kit
