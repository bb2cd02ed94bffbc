// A single moving picture: position, velocity, turn, scale and alpha, stepped in 10 ms updates.
// The plain form the blast game needs; the in-level effects' particle engine replaces it.
#pragma once

#include "effects/IMoveItem.h"

namespace Kit {

class Image;
class IParticleDeathListener;

class Particle : public IMoveItem
{
public:
    Particle() = default;
    ~Particle() override = default;

    // Takes the settings as the start state and makes it active.
    virtual void Reset();
    void Start() override { Reset(); }
    bool IsActive() override { return active; }
    void Draw(Graphics* g) override;
    void Update(int elapsedMs) override;

    Image* image = nullptr; // not owned
    float x = 0.0f, y = 0.0f;
    float startX = 0.0f, startY = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float rotation = 0.0f, rotationSpeed = 0.0f;
    float scale = 1.0f, scaleSpeed = 0.0f;
    float alpha = 1.0f, fadeInSpeed = 0.0f;
    float swayXAmplitude = 0.0f, swayXFrequency = 0.0f, swayXPhase = 0.0f;
    float swayYAmplitude = 0.0f, swayYFrequency = 0.0f, swayYPhase = 0.0f;
    float ageSeconds = 0.0f;
    bool active = false;
    IParticleDeathListener* deathListener = nullptr; // not owned

protected:
    // Ends it and tells the listener.
    void Die();
    // The drawn position: the position plus the sway.
    float DrawX() const;
    float DrawY() const;
};

} // namespace Kit
