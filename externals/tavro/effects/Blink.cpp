/*
 * Produces a pulsing alpha from a cosine and brackets the drawing done with it. The phase starts
 * at pi, where the cosine is -1 and the pulse at its lowest; Update advances it, and BeginDraw
 * uses the resulting value.
 */
#include "tavro/effects/Blink.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <cmath>
#include <numbers>

namespace Kit {

namespace detail {
constexpr float kPi = std::numbers::pi_v<float>;
}

Blink::Blink() : speed(1.5f * detail::kPi), phase(detail::kPi)
{
    SetRange(0.0f, 160.0f);
}

void Blink::SetRange(float minimum_, float maximum_)
{
    minimum = minimum_;
    maximum = maximum_;
    centre = (minimum + maximum) * 0.5f;
    amplitude = maximum - centre;
    // The smaller amplitude wins and the centre stays: -20..100 has centre 40 and amplitude 60,
    // cut to 40, so the pulse runs 0..80.
    if (centre - amplitude < 0.0f) amplitude = centre;
    if (centre + amplitude > 255.0f) amplitude = 255.0f - centre;
}

void Blink::Update(int32_t elapsedMs, bool active)
{
    if (active) {
        phase += static_cast<float>(elapsedMs) / 1000.0f * speed;
        // Adding 0.5 rounds to nearest. At the default range and speed, 1000 ms from the bottom is
        // phase 2.5 pi, cosine 0, value 80.
        value = static_cast<int32_t>(std::cos(phase) * amplitude + centre + 0.5f);
        cycles = static_cast<int32_t>((phase - detail::kPi) / (2.0f * detail::kPi));
        return;
    }
    // The fall is per call, whatever the elapsed time. The phase is kept until the value runs out,
    // so reactivating earlier resumes the old pulse.
    if (value > threshold) {
        value -= threshold;
    } else {
        phase = detail::kPi;
        value = 0;
    }
}

void Blink::BeginDraw(Graphics* g)
{
    savedColor = g->GetColor();
    savedDrawMode = g->GetDrawMode();
    g->SetColor(Color(255, 255, 255, value));
    if (additive) g->SetDrawMode(DRAWMODE_ADDITIVE);
}

void Blink::EndDraw(Graphics* g)
{
    // The additive flag is read again here, so it must not change between BeginDraw and EndDraw.
    if (additive) g->SetDrawMode(savedDrawMode);
    g->SetColor(savedColor);
}

void Blink::ResetPhase()
{
    cycles = 0;
    phase = detail::kPi;
}

} // namespace Kit
