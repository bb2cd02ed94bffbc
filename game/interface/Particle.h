// The game's own sprite particle: one picture (or one cel row of it) that moves with a velocity
// and an acceleration, turns, grows or shrinks, sways sideways, fades in, fades out at the end of
// its lifetime and dies. Times are milliseconds in, seconds inside; positions are screen pixels;
// angles are radians.
#pragma once

#include "effects/IMoveItem.h"

#include <cstdint>

namespace Kit {

class Image;
class IParticleDeathListener;

// An owner sets the start values and the other parameters, then calls Reset (or Start) to bring
// the particle to life; a dead particle keeps its values and is revived the same way.
class Particle : public IMoveItem
{
public:
    Particle() = default;
    ~Particle() override = default;

    // Nothing when dead, without an image, or when alpha or scale is 0 or less: the image scaled,
    // turned by wobble + angle, at the colour alpha of the particle, centred on the position (plus
    // the sway when it sways).
    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;
    bool IsActive() override { return !dead; }
    // Reset: revives the particle.
    void Start() override { Reset(); }
    // Alive, with the start values restored.
    virtual void Reset();
    // Dead at once with alpha 0; the listener is not told.
    virtual void Kill();
    // Angle, position, scale and velocity from their start values; alpha, wobble and age 0.
    virtual void RestoreStartValues();
    // Tells the death listener, when there is one.
    virtual void NotifyDeath();

    Image* image = nullptr; // not owned
    float startX = 0.0f, startY = 0.0f;
    float x = 0.0f, y = 0.0f;
    float swayAmplitude = 0.0f;  // pixels
    float swayFrequency = 0.0f;  // radians per second; 0: no sway
    float swayPhase = 0.0f;      // radians; the plain particle's sway only
    float startVx = 0.0f, startVy = 0.0f;
    float vx = 0.0f, vy = 0.0f;  // pixels per second
    float ax = 0.0f, ay = 0.0f;  // pixels per second squared
    int32_t lifetime = 0;        // ms; the fade-out starts 500 ms before it
    float angularVelocity = 0.0f;
    float angle = 0.0f;
    float startAngle = 0.0f;
    float wobbleAmplitude = 0.0f; // radians
    float wobbleFrequency = 0.0f; // radians per second; 0: no wobble
    float startScale = 1.0f;
    float scale = 1.0f;
    float scaleSpeed = 0.0f;      // per second
    float alpha = 0.0f;           // 0 to 1
    float fadeInSpeed = 1.0f;     // alpha per second
    float fadeOutSpeed = 1.0f;    // alpha per second
    bool dead = true;
    bool diesWhenShrunk = false;
    int32_t celRow = 0;           // the kinds draw this row of column 0
    float wobble = 0.0f;          // current rotation offset
    int32_t age = 0;              // ms lived
    float swayOffset = 0.0f;      // current sideways offset
    IParticleDeathListener* deathListener = nullptr; // not owned

protected:
    // Dead, alpha 0, and the listener told.
    void Die();
    // The fade-in: alpha up by the fade-in speed, at most 1.
    void FadeIn(float dt);
    // The colour alpha of the drawing: alpha x 255 truncated below 1, else 255.
    int32_t DrawAlpha() const;
    // The sway across the direction of motion (the kinds' drawn position).
    void CrossSwayPosition(float& drawX, float& drawY) const;
    // The image (cel row of column 0, or the whole image for a negative row) scaled, then turned,
    // centred on (x, y), in opaque white at the colour alpha, colourised; the drawing context's
    // colour and colourising flag are restored afterwards.
    static void DrawSprite(Graphics* g, Image* image, int32_t row, float angle, float scale, int32_t alpha,
                           float x, float y);
};

} // namespace Kit
