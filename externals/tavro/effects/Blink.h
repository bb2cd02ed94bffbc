// A value between 0 and 255 that pulses along a cosine; owners draw an image a second time with it
// as alpha to make the image flash.
#pragma once

#include "duzeze/appframework/core/Color.h"

#include <cstdint>

namespace Kit {

class Graphics;

class Blink
{
public:
    // Range 0..160, speed 1.5 pi per second, at the bottom of the pulse.
    Blink();
    virtual ~Blink() = default;

    // Centre and amplitude of the pulse from its lowest and highest value, cut so the pulse stays
    // within 0..255.
    void SetRange(float minimum, float maximum);
    // Active: the phase advances and the value follows the cosine. Inactive: the value falls by the
    // threshold per update, then rests at 0 with the phase back at the bottom.
    void Update(int32_t elapsedMs, bool active);
    // Saves the colour and draw mode of g, then white at the value as alpha (additive when set).
    void BeginDraw(Graphics* g);
    // Restores what BeginDraw saved.
    void EndDraw(Graphics* g);
    bool IsVisible() const { return value > threshold; }
    // Cycles 0, phase at the bottom of the pulse.
    void ResetPhase();

    Color savedColor;
    int32_t savedDrawMode = 0;
    // Whole periods since the phase was last reset.
    int32_t cycles = 0;
    float minimum = 0.0f;
    float maximum = 160.0f;
    float amplitude = 80.0f;
    float centre = 80.0f;
    float speed; // radians per second
    float phase; // radians, never wrapped
    int32_t value = 0;
    int32_t threshold = 1;
    bool additive = true;
    // Set: owners may draw the image whitened at the value; clear: only its alpha follows the value.
    // The level items' blink colourises with white, which keeps the image's own colours, so both
    // draw the same there.
    bool colorize = true;
};

} // namespace Kit
