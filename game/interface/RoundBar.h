// The round progress indicator of a level item: images by kind and a clockwise arc of wedges.
#pragma once

#include <cstdint>

namespace Kit {

class Graphics;
class Image;

// 1 first image; 2 second; 3 second and the arc; 4 first and the arc; 5 second then third.
using RoundBarKind = int32_t;

class RoundBar
{
public:
    RoundBar() = default;
    virtual ~RoundBar() = default;

    // The images of the kind, each centred at (x, y); a missing image is skipped.
    void Draw(Graphics& g, int32_t x, int32_t y);
    // The cel with its top-left at (x - cel width / 2, y - cel height / 2).
    void DrawCentredCel(Graphics& g, Image* image, int32_t cel, int32_t x, int32_t y);
    // n wedges of the ellipse inscribed in the image, clockwise from 12 o'clock (at most 64).
    void DrawArc(Graphics& g, Image* image, float x, float y, int32_t wedges);

    Image* thirdImage = nullptr; // all owned by the resource manager
    Image* arcImage = nullptr;
    Image* secondImage = nullptr;
    Image* firstImage = nullptr;
    int32_t thirdCel = 0;
    int32_t secondCel = 0;
    int32_t firstCel = 0;
    RoundBarKind kind = 0;
    float progress = 0.0f;
};

} // namespace Kit
