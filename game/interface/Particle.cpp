/*
 * Moves, fades and draws one sprite from parameters its owner sets. Reset copies the start values
 * into the live ones, Update then advances them step by step, and Draw only reads them. A particle
 * that shrinks away or fades out goes through Die, which tells the listener, while Kill ends it
 * silently.
 */
#include "game/interface/Particle.h"

#include "game/interface/IParticleDeathListener.h"

#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/FPoint.h"
#include "tavro/FastMath.h"

namespace Kit {

void Particle::DrawSprite(Graphics* g, Image* image, int32_t row, float angle, float scale, int32_t alpha,
                          float x, float y)
{
    Transform2D transform;
    transform.Scale(scale, scale);
    transform.RotateRad(angle);
    const Color savedColor = g->GetColor();
    const bool savedColorize = g->GetColorizeImages();
    g->SetColor(Color::White);
    // The alpha goes in after the colour, since setting the colour replaces the alpha too.
    g->SetColorAlpha(alpha);
    g->SetColorizeImages(true);
    if (row < 0)
        g->DrawImageTransformed(image, transform, x, y);
    else
        g->DrawImageCelTransformed(image, transform, row, 0, x, y);
    g->SetColorizeImages(savedColorize);
    g->SetColor(savedColor);
}

void Particle::Reset()
{
    dead = false;
    RestoreStartValues();
    wobble = 0.0f;
}

void Particle::Kill()
{
    dead = true;
    alpha = 0.0f;
}

void Particle::RestoreStartValues()
{
    angle = startAngle;
    x = startX;
    y = startY;
    scale = startScale;
    vx = startVx;
    vy = startVy;
    alpha = 0.0f;
    wobble = 0.0f;
    age = 0;
}

void Particle::NotifyDeath()
{
    if (deathListener) deathListener->OnParticleDeath(this);
}

void Particle::Die()
{
    dead = true;
    alpha = 0.0f;
    NotifyDeath();
}

void Particle::FadeIn(float dt)
{
    if (alpha >= 1.0f) return;
    alpha += fadeInSpeed * dt;
    if (alpha > 1.0f) alpha = 1.0f;
}

void Particle::Update(int elapsedMs)
{
    if (dead) return;
    const float dt = float(elapsedMs) / 1000.0f;
    // The age is taken before this step is added, so the first update after a Reset evaluates both
    // sines at time 0.
    const float t = float(age) / 1000.0f;
    if (wobbleFrequency != 0.0f) wobble = FastSin(wobbleFrequency * t) * wobbleAmplitude;
    if (swayFrequency != 0.0f) swayOffset = FastSin(swayFrequency * t + swayPhase) * swayAmplitude;
    angle += angularVelocity * dt;
    // Velocity changes before position, so the new speed already counts in this step: from rest
    // with ax 100 and a 100 ms step, vx becomes 10 and x moves by 1.
    vx += ax * dt;
    vy += ay * dt;
    x += vx * dt;
    y += vy * dt;
    scale += scaleSpeed * dt;
    if (diesWhenShrunk && scale <= 0.0f) {
        Die();
        return;
    }
    // Age only starts the fade; alpha reaching 0 is what ends the particle. From full alpha at
    // fade-out speed 1 that takes a second, about 500 ms past the lifetime.
    if (age >= lifetime - 500) {
        alpha -= fadeOutSpeed * dt;
        if (alpha <= 0.0f) {
            Die();
            return;
        }
    } else {
        FadeIn(dt);
    }
    age += elapsedMs;
}

int32_t Particle::DrawAlpha() const
{
    return alpha < 1.0f ? int32_t(alpha * 255.0f) : 255;
}

void Particle::CrossSwayPosition(float& drawX, float& drawY) const
{
    drawX = x;
    drawY = y;
    if (swayFrequency == 0.0f) return;
    // The offset runs along the perpendicular of the motion: velocity (3, 4) gives n (0.6, 0.8),
    // so an offset of 10 shifts the drawing by (8, -6).
    const FPoint n = FPoint::Normalize(FPoint(vx, vy));
    drawX = x + swayOffset * n.y;
    drawY = y - swayOffset * n.x;
}

void Particle::Draw(Graphics* g)
{
    if (dead || !image || !(alpha > 0.0f) || !(scale > 0.0f)) return;
    const float drawX = swayFrequency != 0.0f ? x + swayOffset : x;
    DrawSprite(g, image, -1, wobble + angle, scale, DrawAlpha(), drawX, y);
}

} // namespace Kit
