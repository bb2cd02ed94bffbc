// The particle library's graphics device on the framework's drawing context.
#pragma once

#include "platform/particles/ParticleLibrary.h"

namespace Kit {
class AppBase;
class Graphics;
class Image;
} // namespace Kit

namespace PyroParticles {

// Made by the game application; particle effects draw through the context set here.
class CGraphics_DuzEze : public IPyroGraphicsDevice
{
public:
    explicit CGraphics_DuzEze(Kit::AppBase* app) : mApp(app) {}
    ~CGraphics_DuzEze() override;

    Kit::AppBase* mApp = nullptr;
    Kit::Graphics* mGraphics = nullptr;
    Kit::Image* mTexture = nullptr;
    bool mAdditive = false;
};

} // namespace PyroParticles
