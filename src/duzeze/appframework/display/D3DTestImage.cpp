// The 3-D capability test's picture: fills, the upload into the test texture, drawing through the
// device, the comparisons and the read-back of the render target.
#include "duzeze/appframework/display/D3DTestImage.h"

#include "duzeze/appframework/display/D3DTester.h"

#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/ddraw/IDirectDrawSurface7.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Kit {

namespace detail {

// The highest set bit of bits 31 down to 1; 0 when none of them is set.
int HighestSetBit(uint32_t mask)
{
    // Bit 0 is left out of the loop, so a mask of 1 and an empty mask both give 0.
    for (int bit = 31; bit >= 1; --bit)
        if (mask & (1u << bit)) return bit;
    return 0;
}

uint32_t ShiftBy(uint32_t value, int distance)
{
    // Shifting by a negative count is undefined in C++, so the sign picks the direction. A
    // distance of 0 takes the right-hand shift and leaves the value as it is.
    return distance > 0 ? value << distance : value >> -distance;
}

// Word must be as wide as one pixel of the locked surface; the channel positions come from the
// surface's own masks, so 565 and 555 layouts both work.
template <typename Word> void CopySurfaceToTestImage(D3DTestImage& image, const plat::DDSURFACEDESC2& desc)
{
    const uint32_t masks[3] = {desc.pixelFormat.redMask, desc.pixelFormat.greenMask, desc.pixelFormat.blueMask};
    const int tops[3] = {23, 15, 7};
    int distance[3];
    // For a 565 surface the masks 0xF800, 0x07E0 and 0x001F have top bits 15, 10 and 4, so the
    // distances are 8, 5 and 3. With 8888 masks all three are 0.
    for (int i = 0; i < 3; ++i) distance[i] = tops[i] - HighestSetBit(masks[i]);
    const auto* bits = static_cast<const uint8_t*>(desc.surface);
    // Never past the surface, should the picture be larger.
    const int32_t height = std::min<int32_t>(image.mHeight, int32_t(desc.height));
    const int32_t width = std::min<int32_t>(image.mWidth, int32_t(desc.width));
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be longer than width
        // times the pixel size.
        const uint8_t* row = bits + size_t(y) * size_t(desc.pitch);
        for (int32_t x = 0; x < width; ++x) {
            Word p;
            // memcpy reads the pixel without assuming that the row is aligned for Word.
            std::memcpy(&p, row + size_t(x) * sizeof(Word), sizeof(Word));
            uint32_t out = 0xFF000000u;
            // The low bits stay zero instead of being filled up: full 565 white arrives as
            // 0xF8FCF8, a squared distance of 49 + 9 + 49 = 107 from true white, well within the
            // 768 the comparisons allow.
            for (int i = 0; i < 3; ++i) out |= ShiftBy(uint32_t(p) & masks[i], distance[i]);
            image.mPixels[size_t(y) * size_t(image.mWidth) + size_t(x)] = out;
        }
    }
}

} // namespace detail

D3DTestImage::~D3DTestImage()
{
    Free();
}

void D3DTestImage::Create(int32_t width, int32_t height)
{
    // Freeing first means that a repeated call does not leak, and that both early returns below
    // leave an empty picture with zero sides.
    Free();
    if (width <= 0 || height <= 0) return;
    // The sides are widened to size_t before multiplying, so the product is not formed in 32-bit
    // int.
    mPixels = static_cast<uint32_t*>(std::malloc(size_t(width) * size_t(height) * sizeof(uint32_t)));
    if (!mPixels) return;
    // The sides are set only once the memory exists. A null mPixels therefore goes with zero
    // sides, and loops bounded by mWidth and mHeight do not touch it.
    mWidth = width;
    mHeight = height;
}

void D3DTestImage::Free()
{
    // free accepts null, and the pointer is cleared afterwards, so calling this on an empty
    // picture or twice in a row does nothing more.
    std::free(mPixels);
    mPixels = nullptr;
    mWidth = 0;
    mHeight = 0;
}

void D3DTestImage::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color)
{
    // The right and bottom ends are exclusive, and mWidth is the row stride whatever the width of
    // the rectangle.
    for (int32_t r = y; r < y + height; ++r)
        for (int32_t c = x; c < x + width; ++c) mPixels[size_t(r) * size_t(mWidth) + size_t(c)] = color;
}

void D3DTestImage::FillStripes()
{
    // Colour depends on the column's parity alone; CountStripeErrors expects the same pattern, so
    // the two must change together.
    for (int32_t r = 0; r < mHeight; ++r)
        for (int32_t c = 0; c < mWidth; ++c)
            mPixels[size_t(r) * size_t(mWidth) + size_t(c)] = (c & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

void D3DTestImage::Draw(plat::IDirect3DDevice7* device, plat::IDirectDrawSurface7* texture, int32_t x, int32_t y,
                        uint32_t color, bool texture32)
{
    // The same texture is refilled for each piece. A picture 100 wide takes two pieces per row, at
    // px 0 and 64; the second has 36 columns of picture, and the upload zeroes the rest of the
    // texture while the quad stays 64 wide.
    for (int32_t py = 0; py < mHeight; py += 64)
        for (int32_t px = 0; px < mWidth; px += 64)
            DrawPiece(device, texture, x + px, y + py, px, py, 64, 64, color, texture32);
}

void D3DTestImage::CopyToTexture8888(plat::IDirectDrawSurface7* texture, int32_t pieceX, int32_t pieceY)
{
    plat::DDSURFACEDESC2 desc;
    // A failed lock throws here, before desc.surface is used.
    D3DTester::CheckHr(texture->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_WRITEONLY, nullptr),
                       "Lock Texture");
    auto* bits = static_cast<uint8_t*>(desc.surface);
    const int32_t w = std::min<int32_t>(int32_t(desc.width), mWidth - pieceX);
    const int32_t h = std::min<int32_t>(int32_t(desc.height), mHeight - pieceY);
    // A piece cut off by the picture's edge would otherwise leave texels of the previous upload
    // beside it; zero makes them transparent black.
    if (w < int32_t(desc.width) || h < int32_t(desc.height))
        std::memset(bits, 0, size_t(desc.pitch) * size_t(desc.height));
    // Texture and picture have different strides, so rows are copied one at a time. A negative h
    // skips the loop, and max keeps a negative w from turning into a huge size_t.
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(bits + size_t(r) * size_t(desc.pitch),
                    mPixels + size_t(pieceY + r) * size_t(mWidth) + size_t(pieceX), size_t(std::max(w, 0)) * 4);
    D3DTester::CheckHr(texture->Unlock(nullptr), "Texture Unlock");
}

void D3DTestImage::CopyToTexture4444(plat::IDirectDrawSurface7* texture, int32_t pieceX, int32_t pieceY)
{
    plat::DDSURFACEDESC2 desc;
    D3DTester::CheckHr(texture->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_WRITEONLY, nullptr),
                       "Lock Texture");
    auto* bits = static_cast<uint8_t*>(desc.surface);
    const int32_t w = std::min<int32_t>(int32_t(desc.width), mWidth - pieceX);
    const int32_t h = std::min<int32_t>(int32_t(desc.height), mHeight - pieceY);
    if (w < int32_t(desc.width) || h < int32_t(desc.height))
        std::memset(bits, 0, size_t(desc.pitch) * size_t(desc.height));
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const uint32_t p = mPixels[size_t(pieceY + r) * size_t(mWidth) + size_t(pieceX + c)];
            // The top four bits of each byte are kept and packed as A, R, G, B: 0x80FF0000 becomes
            // 0x8F00, and 0xFF0000FF becomes 0xF00F. The low four bits are dropped, which the
            // comparison tolerance has to absorb.
            const uint16_t t = uint16_t((p >> 16 & 0xF000) | (p >> 12 & 0x0F00) | (p >> 8 & 0x00F0) | (p >> 4 & 0x000F));
            std::memcpy(bits + size_t(r) * size_t(desc.pitch) + size_t(c) * 2, &t, 2);
        }
    }
    D3DTester::CheckHr(texture->Unlock(nullptr), "Texture Unlock");
}

void D3DTestImage::DrawPiece(plat::IDirect3DDevice7* device, plat::IDirectDrawSurface7* texture, int32_t x,
                             int32_t y, int32_t pieceX, int32_t pieceY, int32_t width, int32_t height,
                             uint32_t color, bool texture32)
{
    // texture32 must agree with the format the texture was created in, as it decides whether 4 or
    // 2 bytes are written per texel.
    if (texture32)
        CopyToTexture8888(texture, pieceX, pieceY);
    else
        CopyToTexture4444(texture, pieceX, pieceY);
    // Direct3D 7 puts pixel centres at whole coordinates. Moving the quad by half a pixel makes
    // pixel 0 sample u = 0.5 / 64, the centre of texel 0, so texels and pixels match one to one
    // and neighbouring stripes do not mix.
    const float x0 = float(x) - 0.5f, y0 = float(y) - 0.5f;
    const float w = float(width), h = float(height);
    // These are already screen coordinates, and rhw = 1 means no perspective, so no transform
    // matrices are involved.
    auto vertex = [&](float vx, float vy, float u, float v) {
        plat::D3DTLVERTEX t;
        t.sx = vx;
        t.sy = vy;
        t.sz = 0.0f;
        t.rhw = 1.0f;
        t.color = color;
        t.specular = 0;
        t.tu = u;
        t.tv = v;
        return t;
    };
    // The strip order is top left, bottom left, top right, bottom right, giving two triangles that
    // share a diagonal. Dividing by 64 ties the coordinates to the texture's side.
    const plat::D3DTLVERTEX v[4] = {vertex(x0, y0, 0.0f, 0.0f), vertex(x0, y0 + h, 0.0f, h / 64.0f),
                                    vertex(x0 + w, y0, w / 64.0f, 0.0f), vertex(x0 + w, y0 + h, w / 64.0f, h / 64.0f)};
    D3DTester::CheckHr(device->SetTexture(0, texture), "SetTexture theTexture");
    D3DTester::CheckHr(device->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP,
                                             plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_SPECULAR |
                                                 plat::D3DFVF_TEX1,
                                             v, 4, plat::D3DDP_WAIT),
                       "DrawPrimitive");
    // Unbinding makes the device give up its reference to the texture.
    D3DTester::CheckHr(device->SetTexture(0, nullptr), "SetTexture NULL");
}

bool D3DTestImage::CheckUniformColor(uint32_t expected, int32_t& count, int32_t width, int32_t height) const
{
    count = 0;
    bool uniform = true;
    const int32_t w = std::min(width, mWidth), h = std::min(height, mHeight);
    // An empty region gives true with a count of 0; returning here also avoids reading mPixels[0]
    // of an empty picture.
    if (w <= 0 || h <= 0) return true;
    const uint32_t first = mPixels[0];
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const uint32_t p = mPixels[size_t(r) * size_t(mWidth) + size_t(c)];
            // 768 is 3 * 16 * 16, so all three channels may be off by 16. One channel alone may be
            // off by 27 (729) but not by 28 (784). The uniformity check below has no such
            // tolerance.
            if (ColorDistanceSquared(p, expected) > 768) ++count;
            if (p != first) uniform = false;
        }
    return uniform;
}

int32_t D3DTestImage::CountStripeErrors(int32_t width, int32_t height, int32_t x, int32_t y) const
{
    int32_t errors = 0;
    for (int32_t r = 0; r < height && y + r < mHeight; ++r)
        for (int32_t c = 0; c < width && x + c < mWidth; ++c) {
            const uint32_t p = mPixels[size_t(y + r) * size_t(mWidth) + size_t(x + c)];
            // Parity is taken from c, which counts from the region's left edge and not the
            // picture's, so the region's first column is always expected to be black.
            const uint32_t expected = (c & 1) ? 0xFFFFFFu : 0x000000u;
            if (ColorDistanceSquared(p, expected) > 768) ++errors;
        }
    return errors;
}

int32_t ColorDistanceSquared(uint32_t a, uint32_t b)
{
    int32_t sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // The bytes are made signed before subtracting, so a negative difference does not wrap.
        // The largest sum, 3 * 255 * 255 = 195075, fits easily.
        const int32_t d = int32_t((a >> shift) & 255) - int32_t((b >> shift) & 255);
        sum += d * d;
    }
    return sum;
}

void CopySurface32ToTestImage(D3DTestImage& image, const plat::DDSURFACEDESC2& desc)
{
    detail::CopySurfaceToTestImage<uint32_t>(image, desc);
}

void CopySurface16ToTestImage(D3DTestImage& image, const plat::DDSURFACEDESC2& desc)
{
    detail::CopySurfaceToTestImage<uint16_t>(image, desc);
}

} // namespace Kit
