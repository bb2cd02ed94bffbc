// The particle library's drawing device on the framework: textures become display images, quads
// become textured triangles drawn into the current drawing context.
#pragma once

#include "duzeze/appframework/core/TriVertex.h"
#include "platform/particles/ParticleLibrary.h"

#include <cstdint>
#include <vector>

namespace Kit {
class AppBase;
class Graphics;
class MemoryImage;
} // namespace Kit

namespace PyroParticles {

class CGraphics_DuzEze;

// A texture: its image (owned) and the device that made it.
class CTexture_DuzEze : public PyroGraphics::ITexture
{
public:
    CTexture_DuzEze(Kit::MemoryImage* image, CGraphics_DuzEze* device) : mImage(image), mDevice(device) {}
    ~CTexture_DuzEze() override;

    Kit::MemoryImage* mImage;
    CGraphics_DuzEze* mDevice;
};

// A vertex buffer in plain memory.
class CVertexBuffer_DuzEze : public PyroGraphics::IVertexBuffer
{
public:
    CVertexBuffer_DuzEze(uint32_t vertexCount, uint32_t vertexSize, uint32_t flags);
    ~CVertexBuffer_DuzEze() override;
    int32_t Lock() override { return 0; }
    int32_t Unlock() override { return 0; }
    void* GetBuffer() override { return mMemory; }

    uint8_t* mMemory;
    uint32_t mFlags;
    uint32_t mVertexSize;
};

// Made by the game application; particle effects draw through the context set here.
class CGraphics_DuzEze : public PyroGraphics::IDevice
{
public:
    explicit CGraphics_DuzEze(Kit::AppBase* app) : mApp(app) {}
    ~CGraphics_DuzEze() override;

    // Additive drawing is (4, 1); every other state or value selects normal drawing.
    int32_t SetRenderState(int32_t state, int32_t value) override;
    int32_t CreateVertexBuffer(PyroGraphics::IVertexBuffer** out, uint32_t vertexCount, uint32_t vertexSize,
                               uint32_t flags, uint32_t fifth) override;
    // The bitmap's red, green, blue, alpha bytes become the image's packed ARGB.
    int32_t CreateTexture(PyroGraphics::ITexture** out, PyroGraphics::CBitmap* bitmap, uint32_t third) override;
    // Holds the four values; the pixels are not copied.
    int32_t CreateBitmap(PyroGraphics::CBitmap** out, uint32_t* pixels, uint32_t width, uint32_t height,
                         uint32_t format) override;
    int32_t SetTexture(uint32_t stage, PyroGraphics::ITexture* texture) override;
    // Draws in batches of at most 100 quads (A, B, C and D, A, C), then leaves the context in normal
    // drawing. Without a texture or a context nothing is drawn.
    int32_t DrawQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                      uint32_t fourth) override;

    static constexpr int kBatchQuads = 100;

    Kit::AppBase* mApp = nullptr;
    Kit::Graphics* mGraphics = nullptr;
    CTexture_DuzEze* mTexture = nullptr;
    int32_t mAdditive = 0;

private:
    std::vector<Kit::TriVertex> mScratch; // 600 vertices once the first draw has run
};

} // namespace PyroParticles
