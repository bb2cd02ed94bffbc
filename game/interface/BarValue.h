// The gliding value of the heads-up bars and the copy of one cel that bar fills are cut from.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/SharedPtr.h"

#include <cstdint>

namespace Kit {

class Graphics;
class Image;
class Rect;

// The value of a widget bar: what it shows glides towards the target once per draw.
struct BarValue
{
    float target = 0.0f;
    float halfLength = 0.0f; // a quarter of the image's width (half the bar drawn at half scale)
    float current = 0.0f;
    float riseStep = 0.0f;
    float fallStep = 0.0f;
};

// One step of current towards target: up by the rise step or down by the fall step, never past it.
void StepBarValue(BarValue& value);

// Draws the part src of a bar's fill image at (x, y): at whole pixels with the exact integer draw,
// else with the float one.
void DrawBarFillPart(Graphics& g, Image* image, float x, float y, const Rect& src);

// A new surface image of the cel's size holding that cel of the image.
SharedPtr<MemoryImage> MakeBarImage(Image* image, int32_t cel);

} // namespace Kit
