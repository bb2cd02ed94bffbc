// The bar or button row that a building draws on itself.
#pragma once

#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit {

class Graphics;
class Image;

// 0 nothing, 1 a button, 2 a bar.
enum ProgressButtonBarMode : int32_t
{
    BarModeNone = 0,
    BarModeButton = 1,
    BarModeBar = 2
};

class ProgressButtonBar
{
public:
    ProgressButtonBar() = default;
    virtual ~ProgressButtonBar() = default;

    // Stores the images; the fill is a copy of cel 1 of the fill source.
    void Setup(Image* strip, Image* buttons, Image* fillSourceImage);
    // Mode 1: row (button kind x 3 + button state) of the buttons at the scale; mode 2: the strip's
    // frame row at scale 1 and the fill cut to the progress; both centred at (x, y).
    void Draw(Graphics& g, int32_t x, int32_t y, float scale);
    // The cel of the row, column 0, centred at (x, y) at the scale.
    void DrawCelScaled(Graphics& g, Image* image, int32_t row, float x, float y, float scale);
    // The left part of the fill image, the progress of its width, centred at (x, y).
    void DrawFill(Graphics& g, float x, float y);

    Image* buttonImage = nullptr; // owned by the resource manager
    SharedPtr<MemoryImage> fillImage;
    Image* stripImage = nullptr;
    int32_t frameCel = 0;
    Image* fillSource = nullptr;
    int32_t fillCel = 1;
    int32_t buttonKind = 0;
    int32_t buttonState = 0;
    int32_t mode = BarModeNone;
    float progress = 0.0f;
    Transform2D transform;
};

} // namespace Kit
