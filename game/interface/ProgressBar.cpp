/*
 * Shows a value from 0 to 1 as the visible part of an image. SetTarget chooses the target and the
 * pulse state, OnUpdate moves the pulse, and the three drawing methods each step the value towards
 * its target before they draw. The bar therefore glides per draw call rather than by elapsed time,
 * and drawing it twice in a frame moves it twice.
 */
#include "game/interface/ProgressBar.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <cmath>

namespace Kit {

ProgressBar::ProgressBar(const std::string& imageId) : image(LookupImage(imageId, true))
{
    // The value advances only while drawing, so the bar has to be redrawn continually to keep
    // gliding.
    redrawEveryUpdate = true;
    Init();
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::Init()
{
    if (image) SetBounds(0, 0, image->GetWidth(), image->GetHeight());
    value.target = 0.0f;
    value.current = 0.0f;
    value.riseStep = 0.01f;
    value.fallStep = 0.02f;
    // DrawRotated draws at half scale, so half of the drawn length is a quarter of the image
    // width: 200 pixels give 50.
    value.halfLength = image ? float(image->GetWidth()) * 0.25f : 0.0f;
    mClip = false;
    mMouseVisible = false;
    pulseOn = false;
    full = false;
    pulseDirection = 0;
    vertical = false;
    pulseLevel = 80;
}

void ProgressBar::OnUpdate()
{
    Widget::OnUpdate();
    if (pulseOn) {
        // The level runs back and forth between 0 and 200 in steps of 4, so a full sweep one way
        // takes 50 updates.
        if (pulseDirection == 1) {
            pulseLevel += 4;
            if (pulseLevel >= 200) {
                pulseLevel = 200;
                pulseDirection = 0;
            }
        } else {
            pulseLevel -= 4;
            if (pulseLevel <= 0) {
                pulseLevel = 0;
                pulseDirection = 1;
            }
        }
    }
    if (redrawEveryUpdate) Invalidate();
}

void ProgressBar::OnDraw(Graphics* g)
{
    StepBarValue(value);
    if (!image) return;
    if (vertical) {
        const int32_t h = int32_t(value.current * float(image->GetHeight()) + 0.5f);
        // The source rows start at the top of the image, so its top edge rises with the fill;
        // DrawVerticalGlow takes the bottom rows instead.
        g->DrawImageRect(image, 0, mHeight - h, Rect(0, 0, mWidth, h));
    } else {
        const int32_t w = int32_t(float(image->GetWidth()) * value.current + 0.5f);
        g->DrawImageRect(image, 0, 0, Rect(0, 0, w, mHeight));
    }
}

void ProgressBar::DrawRotated(Graphics* g, float x, float y, float angle)
{
    StepBarValue(value);
    if (!image) return;
    const int32_t w = int32_t(float(image->GetWidth()) * value.current + 0.5f);
    Transform2D transform;
    transform.Scale(0.5f, 0.5f);
    transform.RotateRad(angle + 1.57f);
    // The cut image is placed by its centre, which must shift as the bar shortens to hold one end
    // still. With a half length of 50 and a value of 0.5, the drawn part is 50 long and its centre
    // moves by 25.
    const float length = value.halfLength * (1.0f - value.current);
    const float a = angle - 1.57f;
    g->DrawImageTransformedRect(image, transform, Rect(0, 0, w, image->GetHeight()), x - length * std::cos(a),
                                y + length * std::sin(a));
}

void ProgressBar::DrawVerticalGlow(Graphics* g)
{
    StepBarValue(value);
    if (!image) return;
    const int32_t h = int32_t(float(image->GetHeight()) * value.current + 0.5f);
    const Rect src(0, mHeight - h, mWidth, h);
    g->DrawImageRect(image, 0, mHeight - h, src);
    if (pulseOn) {
        const Color saved = g->GetColor();
        g->SetDrawMode(DRAWMODE_ADDITIVE);
        g->SetColorizeImages(true);
        // A full bar glows in grey up to near white; a low one keeps red at 255, so its glow
        // swings between red and a pale tint.
        g->SetColor(Color(full ? pulseLevel : 255, pulseLevel, pulseLevel));
        g->DrawImageRect(image, 0, mHeight - h, src);
        g->SetColor(saved);
    }
    // Both settings are forced to these values, not restored, so a caller that had others must set
    // them again.
    g->SetDrawMode(DRAWMODE_NORMAL);
    g->SetColorizeImages(false);
}

void ProgressBar::Reset()
{
    value.target = value.current = 0.0f;
}

void ProgressBar::SetTarget(float v)
{
    if (v > 1.0f) {
        pulseOn = true;
        full = true;
        value.target = 1.0f;
    } else if (v < 0.0f) {
        pulseOn = true;
        full = false;
        value.target = 0.0f;
    } else if (v == 1.0f) {
        pulseOn = true;
        full = true;
        value.target = 1.0f;
    } else if (v <= 0.15f) {
        pulseOn = true;
        full = false;
        value.target = v;
    } else {
        pulseOn = false;
        // The direction is kept. If it was falling, the next pulse's first update stops at 0 and
        // turns it to rising.
        pulseLevel = 0;
        value.target = v;
    }
}

void ProgressBar::SetValue(float v)
{
    SetTarget(v);
    value.current = value.target;
}

} // namespace Kit
