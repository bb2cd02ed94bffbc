// The particle device.
#include "pyro/CGraphics_DuzEze.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <cstring>

namespace PyroParticles {

CTexture_DuzEze::~CTexture_DuzEze() { delete mImage; }

// The size is widened to size_t before the multiplication, so large counts do not wrap at 32 bits.
// The bytes are not zeroed, so vertices must be written before they are drawn.
CVertexBuffer_DuzEze::CVertexBuffer_DuzEze(uint32_t vertexCount, uint32_t vertexSize, uint32_t flags)
    : mMemory(new uint8_t[size_t(vertexCount) * vertexSize]), mFlags(flags), mVertexSize(vertexSize)
{
}

CVertexBuffer_DuzEze::~CVertexBuffer_DuzEze() { delete[] mMemory; }

CGraphics_DuzEze::~CGraphics_DuzEze() = default;

int32_t CGraphics_DuzEze::SetRenderState(int32_t state, int32_t value)
{
    mAdditive = (state == PyroGraphics::kRenderStateBlend && value == 1) ? 1 : 0;
    return 0;
}

int32_t CGraphics_DuzEze::CreateVertexBuffer(PyroGraphics::IVertexBuffer** out, uint32_t vertexCount,
                                             uint32_t vertexSize, uint32_t flags, uint32_t fifth)
{
    (void)fifth;
    *out = new CVertexBuffer_DuzEze(vertexCount, vertexSize, flags);
    return 0;
}

int32_t CGraphics_DuzEze::CreateTexture(PyroGraphics::ITexture** out, PyroGraphics::CBitmap* bitmap, uint32_t third)
{
    (void)third;
    Kit::MemoryImage* image = nullptr;
    if (mApp && mApp->mDisplay)
        image = new Kit::DDImage(mApp->mDisplay);
    else
        image = new Kit::MemoryImage();
    image->CreateBlank(static_cast<int32_t>(bitmap->width), static_cast<int32_t>(bitmap->height));
    uint32_t* dst = image->GetPixels();
    const size_t count = size_t(bitmap->width) * size_t(bitmap->height);
    // Without source or destination pixels the copy is skipped, and the texture keeps its blank
    // image.
    if (dst && bitmap->pixels) {
        const auto* src = reinterpret_cast<const uint8_t*>(bitmap->pixels);
        auto* bytes = reinterpret_cast<uint8_t*>(dst);
        for (size_t i = 0; i < count; ++i) {
            // Red and blue change places: source bytes 10, 20, 30, 255 are stored as 30, 20, 10,
            // 255, which a little-endian machine reads as 0xFF0A141E.
            bytes[i * 4 + 0] = src[i * 4 + 2];
            bytes[i * 4 + 1] = src[i * 4 + 1];
            bytes[i * 4 + 2] = src[i * 4 + 0];
            bytes[i * 4 + 3] = src[i * 4 + 3];
        }
    }
    // Has to follow the copy, since it looks at the alpha values just written.
    image->RescanAlpha();
    *out = new CTexture_DuzEze(image, this);
    return 0;
}

int32_t CGraphics_DuzEze::CreateBitmap(PyroGraphics::CBitmap** out, uint32_t* pixels, uint32_t width,
                                       uint32_t height, uint32_t format)
{
    auto* bitmap = new PyroGraphics::CBitmap();
    // Only the pointer is kept, so the pixels must stay alive until CreateTexture has read them.
    bitmap->pixels = pixels;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->format = format;
    *out = bitmap;
    return 0;
}

int32_t CGraphics_DuzEze::SetTexture(uint32_t stage, PyroGraphics::ITexture* texture)
{
    (void)stage;
    // A texture of another class becomes null here, and DrawQuads then draws nothing.
    mTexture = dynamic_cast<CTexture_DuzEze*>(texture);
    return 0;
}

int32_t CGraphics_DuzEze::DrawQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                                    uint32_t fourth)
{
    (void)fourth;
    if (!mGraphics)
        return 0;
    if (!mTexture || !mTexture->mImage || !buffer) {
        mGraphics->SetDrawMode(Kit::DRAWMODE_NORMAL);
        return 0;
    }
    // Allocated once, at the first draw: 100 quads of 6 vertices each, which later draws reuse.
    if (mScratch.empty())
        mScratch.resize(size_t(kBatchQuads) * 6);
    uint32_t stride = sizeof(PyroGraphics::QuadVertex);
    // The device's own buffers know their vertex size; for others the QuadVertex layout is
    // assumed.
    if (auto* own = dynamic_cast<CVertexBuffer_DuzEze*>(buffer))
        stride = own->mVertexSize;
    // Four vertices make a quad, so with a stride of 28 quad 2 starts at byte 2 * 4 * 28 = 224.
    const uint8_t* p = static_cast<const uint8_t*>(buffer->GetBuffer()) + size_t(firstQuad) * 4 * stride;
    // Reads x and y at bytes 0 and 4, the colour at 16 and u and v at 20 and 24, so a vertex needs
    // at least 28 bytes. Bytes 8 to 15 are passed over.
    auto read = [stride](const uint8_t* at, Kit::TriVertex& v) {
        std::memcpy(&v.x, at + 0, 4);
        std::memcpy(&v.y, at + 4, 4);
        std::memcpy(&v.color, at + 16, 4);
        std::memcpy(&v.u, at + 20, 4);
        std::memcpy(&v.v, at + 24, 4);
        (void)stride;
    };
    int gathered = 0;
    for (uint32_t q = 0; q < quadCount; ++q) {
        Kit::TriVertex* out = &mScratch[size_t(gathered) * 6];
        read(p, out[0]);
        read(p + stride, out[1]);
        read(p + 2 * stride, out[2]);
        read(p + 3 * stride, out[3]);
        // The second triangle reuses A and C, the diagonal it shares with the first.
        out[4] = out[0];
        out[5] = out[2];
        p += 4 * size_t(stride);
        ++gathered;
        // Flushes a full batch or the last, shorter one: 250 quads go out as 100, 100 and 50.
        if (gathered == kBatchQuads || q + 1 == quadCount) {
            mGraphics->SetDrawMode(mAdditive);
            // The count is in triangles, two for each quad.
            mGraphics->DrawTrianglesTex(mTexture->mImage, mScratch.data(), 2 * gathered);
            gathered = 0;
        }
    }
    mGraphics->SetDrawMode(Kit::DRAWMODE_NORMAL);
    return 0;
}

} // namespace PyroParticles
