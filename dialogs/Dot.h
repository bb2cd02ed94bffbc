// One level point of the world map: the result picture, the hover ring, the blink of the selected
// point and a rectangular hit area.
#pragma once

#include "tavro/effects/Blink.h"

#include <array>
#include <cstdint>

namespace Kit {

class Graphics;
class Image;

class Dot
{
public:
    // number: the point's place in the map file (level number + 1); x, y: the point in field
    // coordinates, already whole numbers.
    Dot(int32_t number, int32_t x, int32_t y);
    virtual ~Dot() = default;

    // Takes the pictures, then the box and the hit area from the checks picture's cel size.
    void InitGeometry();
    // "IMAGE_II_SEL_SMALL" (cel 2 is the ring) and "IMAGE_MAP_CHECKS"; a missing one throws.
    void LoadImages();
    // Nothing unless open: the cel, a white-tinted copy while the blink shows, the ring when
    // hovered.
    void Draw(Graphics* g);
    // Strictly inside the hit rectangle (and open).
    bool Hits(int32_t atX, int32_t atY) const;

    int32_t x = 0; // top-left corner of the box
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    Image* selectionImage = nullptr; // owned by the resource manager
    int32_t selectionCel = 2;
    Image* checksImage = nullptr;    // owned by the resource manager
    Blink blink;
    bool open = true;
    int32_t cel = 0;
    // The cels of the looks: not finished, expert, finished, expert on a mini-game level.
    std::array<int32_t, 4> lookCels{0, 2, 1, 3};
    bool hovered = false;
    bool selected = false;
    int32_t number = 0;
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    int32_t halfWidthSquared = 0;
    int32_t halfHeightSquared = 0;

private:
    int32_t pointX = 0;
    int32_t pointY = 0;
};

} // namespace Kit
