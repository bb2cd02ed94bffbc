/*
 * Steps one picture along its path and draws it centred there, with a sine sway added at draw time
 * only, so x and y stay the plain path. The active flag gates the rest: Reset sets it, Die clears
 * it, and Update and Draw do nothing without it.
 */
#include "effects/Particle.h"

#include "effects/IParticleDeathListener.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <cmath>

namespace Kit {

void Particle::Reset()
{
    x = startX;
    y = startY;
    ageSeconds = 0.0f;
    active = true;
}

void Particle::Update(int elapsedMs)
{
    if (!active) return;
    const float dt = float(elapsedMs) / 1000.0f;
    ageSeconds += dt;
    x += vx * dt;
    y += vy * dt;
    rotation += rotationSpeed * dt;
    scale += scaleSpeed * dt;
    alpha += fadeInSpeed * dt;
    if (alpha > 1.0f) alpha = 1.0f;
}

float Particle::DrawX() const
{
    return x + swayXAmplitude * std::sin(swayXFrequency * ageSeconds + swayXPhase);
}

float Particle::DrawY() const
{
    return y + swayYAmplitude * std::sin(swayYFrequency * ageSeconds + swayYPhase);
}

void Particle::Draw(Graphics* g)
{
    if (!active || !image) return;
    // Alpha may start below zero to delay the fade: from -0.5 at a fadeInSpeed of 1, the picture
    // stays invisible for half a second.
    const float a = alpha < 0.0f ? 0.0f : alpha;
    const Color saved = g->GetColor();
    const bool colourise = g->GetColorizeImages();
    g->SetColor(Color(255, 255, 255, int(a * 255.0f)));
    g->SetColorizeImages(true);
    const float w = float(image->GetCelWidth());
    const float h = float(image->GetCelHeight());
    g->DrawImageF(image, DrawX() - w / 2.0f, DrawY() - h / 2.0f);
    g->SetColorizeImages(colourise);
    g->SetColor(saved);
}

void Particle::Die()
{
    if (!active) return;
    // Cleared before the listener runs, so a nested Die returns at once.
    active = false;
    if (deathListener) deathListener->OnParticleDeath(this);
}

} // namespace Kit
