// The board's tooltip: an area, a font, two background images and the text it shows.
#pragma once

#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

class Font;
class Graphics;

class Tooltip
{
public:
    Tooltip() = default;
    virtual ~Tooltip() = default;

    void Update(int /*elapsedMs*/) {}
    void Draw(Graphics* /*g*/) {}
    // Shows the text centred above the rectangle.
    void ShowAtRect(const Rect& rect, int32_t tipKind, const std::wstring& tipText)
    {
        anchor = rect;
        kind = tipKind;
        text = tipText;
        shown = true;
    }
    // Shows the text centred 16 pixels above the point.
    void ShowAt(int32_t atX, int32_t atY, int32_t tipKind, const std::wstring& tipText)
    {
        ShowAtRect(Rect(atX, atY, 0, 0), tipKind, tipText);
    }
    void ClearImage() { renderedImage.reset(); }

    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    Font* font = nullptr;             // owned by the resource manager
    Image* backgroundImage = nullptr; // owned by the resource manager
    Image* redBackgroundImage = nullptr;
    std::unique_ptr<Image> renderedImage;
    Rect anchor;
    int32_t kind = 0;
    std::wstring text;
    bool shown = false;
};

} // namespace Kit
