// The ribbon banner: a moving item that shows one text in a ribbon image.
#pragma once

#include "effects/IMoveItem.h"

#include "duzeze/appframework/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

class Font;

class RibbonTip : public IMoveItem
{
public:
    RibbonTip() = default;

    // Keeps the text and the placement (as whole numbers) and shows it with the mode's sequence.
    void Show(int32_t showMode, float placeX, float placeY, const std::wstring& tipText)
    {
        mode = showMode;
        x = int32_t(placeX);
        y = int32_t(placeY);
        text = tipText;
        shown = true;
    }
    void Draw(Graphics* /*g*/) override {}
    void Update(int /*elapsedMs*/) override {}
    bool IsActive() override { return shown; }
    void Start() override { shown = true; }
    void ClearImage() { renderedImage.reset(); }

    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    Font* font = nullptr;
    std::unique_ptr<Image> renderedImage;
    bool shown = false;
    int32_t mode = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::wstring text;
};

} // namespace Kit
