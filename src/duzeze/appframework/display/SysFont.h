// A font of the system: measured and drawn by the system-font layer, onto surfaces or, for images
// in memory, through two renderings from which colour and coverage are rebuilt.
#pragma once

#include "duzeze/appframework/graphics/Font.h"

#include <memory>
#include <string>

namespace plat {
class SystemFont;
}

namespace Kit {

class AppServices;
class DDImage;

class SysFont : public Font
{
public:
    // On the global application, at 96 dots per inch, default character set.
    SysFont(const std::string& face, int32_t pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    SysFont(AppServices* app, const std::string& face, int32_t pointSize, int32_t charSet, bool bold = false,
            bool italic = false, bool underline = false);
    SysFont(const SysFont& other);
    ~SysFont() override;

    int32_t MeasureString(const std::wstring& text) override;
    void DrawText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                  const Rect& clip) override;
    Font* Clone() override;

    // Draws straight onto a surface's pixels (0xAARRGGBB, pitch in pixels): the top of the text at
    // y - ascent + 1 plus the Graphics' translation, clipped to the clip rectangle; the alpha bytes
    // of the surface stay as they are.
    void DrawOnSurface(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, Graphics* g, int32_t x,
                       int32_t y, const std::wstring& text, const Color& color, const Rect& clip);

    // The surface path of DrawText: the text drawn onto the image's surface (nothing when it has
    // none), which then holds the only copy of the pixels; an outer lock is kept.
    void DrawOnSurfaceImage(DDImage* image, Graphics* g, int32_t x, int32_t y, const std::wstring& text,
                            const Color& color, const Rect& clip);

    // The pixel that text of one colour leaves, rebuilt from its rendering on white (onWhite) and
    // on black (onBlack), both 0x00RRGGBB.
    static uint32_t RebuildPixel(uint32_t onWhite, uint32_t onBlack);

    // The requested character height in pixels.
    int32_t GetPixelHeight() const;
    const plat::SystemFont& GetSystemFont() const { return *mSystemFont; }

    std::unique_ptr<plat::SystemFont> mSystemFont;
    AppServices* mApp = nullptr;
    // A black copy one pixel right and down, under the text.
    bool mDrawShadow = false;
    // The text (and its shadow) drawn a second time one pixel further right.
    bool mSimulateBold = false;

private:
    void Init(const std::string& face, int32_t pointSize, int32_t dotsPerInch, bool bold, bool italic,
              bool underline);
    // The shadow and the text into a buffer with the text's top-left at (x, y).
    void Render(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                const std::wstring& text, uint32_t rgb, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                int32_t clipBottom);
};

} // namespace Kit
