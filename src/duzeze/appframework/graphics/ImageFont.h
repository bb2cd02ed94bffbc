// The layered bitmap font: layers chosen by point size and tags, scaled on demand, measured with
// spacing and kerning and drawn in draw order.
#pragma once

#include "duzeze/appframework/graphics/ActiveFontLayer.h"
#include "duzeze/appframework/graphics/Font.h"

#include <list>
#include <string>
#include <vector>

namespace Kit {

class AppServices;
class FontData;
class Image;

class ImageFont : public Font
{
public:
    // Scaled glyphs are at most this many pixels on a side, and a scaled layer image at most
    // kMaxScaledPixels in all (larger layers are drawn as empty).
    static constexpr int32_t kMaxGlyphSide = 16384;
    static constexpr int64_t kMaxScaledPixels = int64_t(1) << 26;

    // From a font descriptor; the font exists even when the descriptor failed (see GetFontData).
    ImageFont(AppServices* app, const std::string& fileName);
    // From a strip image (held, not owned) and its description file.
    ImageFont(Image* image, const std::string& fileName);
    ImageFont(const ImageFont& other);
    ~ImageFont() override;

    int32_t MeasureString(const std::wstring& text) override;
    // The widest line; carriage returns and line feeds end lines.
    int32_t MeasureWidestLine(const std::wstring& text) override;
    void DrawText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                  const Rect& clip) override;
    Font* Clone() override;

    // Chooses and prepares the layers for the point size, scale and tags.
    virtual void BuildActiveLayers();
    // Draws with the left edge at x and the baseline at y. When given, rects receives the
    // destination of every queued glyph and advance the advance of the drawn text.
    virtual void DrawTextLayers(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                                const Rect& clip, std::vector<Rect>* rects, int32_t* advance);
    virtual int32_t CharWidth(char c);
    // The advance of c after prev (0: none); spacing and kerning come only between two characters.
    virtual int32_t CharWidthKerned(char c, char prev);
    virtual void SetPointSize(int32_t pointSize);
    virtual int32_t GetPointSize();
    virtual void SetScale(double scale);
    virtual int32_t GetDefaultPointSize();
    virtual void AddTag(const std::string& tag);
    virtual void RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The text of a descriptor define; empty when undefined.
    virtual std::string LookUpDefine(const std::string& name);
    // Rebuilds the layers when point size, scale or tags changed since the last build.
    virtual void EnsureLayers();

    FontData* GetFontData() const { return mFontData; }
    const std::list<ActiveFontLayer>& GetActiveLayers() const { return mActiveLayerList; }

    FontData* mFontData = nullptr;
    int32_t mPointSize = 0;
    std::vector<std::string> mTagVector;
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;

private:
    void Prepare();
};

} // namespace Kit
