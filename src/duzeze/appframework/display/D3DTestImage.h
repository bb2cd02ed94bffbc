// The ARGB picture of the 3-D capability test: filled with test colours, drawn through the
// device in 64 x 64 pieces, and compared after the render target is read back.
#pragma once

#include "platform/d3d/D3DTypes.h"

#include <cstdint>

namespace plat {
class IDirect3DDevice7;
class IDirectDrawSurface7;
} // namespace plat

namespace Kit {

class D3DTestImage
{
public:
    uint32_t* mPixels = nullptr; // width x height words 0xAARRGGBB, owned
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    D3DTestImage() = default;
    D3DTestImage(const D3DTestImage&) = delete;
    D3DTestImage& operator=(const D3DTestImage&) = delete;
    virtual ~D3DTestImage();

    // Fresh (undefined) pixels when both sides are positive, else empty.
    void Create(int32_t width, int32_t height);
    void Free();
    // No clipping: callers stay inside.
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
    // Even columns 0xFF000000, odd columns 0xFFFFFFFF.
    void FillStripes();
    // Draws every 64 x 64 piece through the texture at (x, y) with the vertex colour.
    void Draw(plat::IDirect3DDevice7* device, plat::IDirectDrawSurface7* texture, int32_t x, int32_t y,
              uint32_t color, bool texture32);
    void DrawPiece(plat::IDirect3DDevice7* device, plat::IDirectDrawSurface7* texture, int32_t x, int32_t y,
                   int32_t pieceX, int32_t pieceY, int32_t width, int32_t height, uint32_t color, bool texture32);
    void CopyToTexture8888(plat::IDirectDrawSurface7* texture, int32_t pieceX, int32_t pieceY);
    void CopyToTexture4444(plat::IDirectDrawSurface7* texture, int32_t pieceX, int32_t pieceY);
    // Counts the pixels of the top-left width x height farther than 768 (squared) from expected;
    // true when they all equal the first.
    bool CheckUniformColor(uint32_t expected, int32_t& count, int32_t width, int32_t height) const;
    // Pixels of the region farther than 768 from their column's stripe (odd white, even black).
    int32_t CountStripeErrors(int32_t width, int32_t height, int32_t x, int32_t y) const;
};

// Squared distance of the red, green and blue bytes; alpha ignored.
int32_t ColorDistanceSquared(uint32_t a, uint32_t b);
// A locked 32- or 16-bit surface into the picture: each channel's top bit moved to the top of its byte.
void CopySurface32ToTestImage(D3DTestImage& image, const plat::DDSURFACEDESC2& desc);
void CopySurface16ToTestImage(D3DTestImage& image, const plat::DDSURFACEDESC2& desc);

} // namespace Kit
