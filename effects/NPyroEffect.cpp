#include "effects/NPyroEffect.h"

namespace Kit {

void NPyroEffect::Init(const std::string& effectName, float atX, float atY)
{
    fileName = "./res/fx/" + effectName + ".pyro";
    x = atX;
    y = atY;
    loaded = false;
    active = false;
    emitting = false;
}

void NPyroEffect::LoadFile()
{
    loaded = true;
    particleCount = 0;
}

void NPyroEffect::Start()
{
    if (!loaded) LoadFile();
    active = true;
    emitting = true;
    clockMs = 0.0f;
}

void NPyroEffect::Step(float elapsedMs)
{
    if (!active) return;
    clockMs += elapsedMs;
    if (particleCount == 0) {
        active = false;
        emitting = false;
    }
}

void NPyroEffect::DrawEmitters(Graphics*) {}

} // namespace Kit
