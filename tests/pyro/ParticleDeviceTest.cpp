// The particle device: batches of quads as triangle calls, the blend state, the texture bytes, and
// what it does without a texture or a context.
#include "pyro/CGraphics_DuzEze.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace PyroParticles;

// A destination that records each triangle call with the draw mode it came with.
class TriangleRecorder : public Kit::Image
{
public:
    // The vertices are copied because the device fills the same array again for its next batch.
    // `source` keeps the address they came from and is only compared, since its contents change
    // later.
    struct Call
    {
        Kit::Image* texture;
        std::vector<Kit::TriVertex> vertices;
        Kit::DrawMode mode;
        const Kit::TriVertex* source;
    };
    TriangleRecorder()
    {
        mWidth = 64;
        mHeight = 64;
    }
    void DrawTexturedTriangles(Kit::Image* texture, const Kit::TriVertex* v, int32_t count, const Kit::Rect&,
                               const Kit::Color&, Kit::DrawMode mode, float, float, bool) override
    {
        // `count` is in triangles, so three times as many vertices are copied.
        calls.push_back({texture, std::vector<Kit::TriVertex>(v, v + size_t(count) * 3), mode, v});
    }
    std::vector<Call> calls;
};

struct Quads
{
    // n quads; quad i has corners at x = 10 i + 0..3 and colour i + 1.
    explicit Quads(CGraphics_DuzEze& device, uint32_t n)
    {
        PyroGraphics::IVertexBuffer* b = nullptr;
        // Room for one quad more than the n that are filled.
        EXPECT_EQ(device.CreateVertexBuffer(&b, n * 4 + 4, 28, 0, 0), 0);
        buffer.reset(b);
        auto* v = static_cast<PyroGraphics::QuadVertex*>(buffer->GetBuffer());
        for (uint32_t i = 0; i < n * 4; ++i) {
            std::memset(&v[i], 0xEE, sizeof(v[i])); // bytes 8 to 15 are never read
            // Vertex 5 is corner 1 of quad 1, so its x is 11. Distinct values per corner and quad
            // let a test tell which vertex reached the destination.
            v[i].x = float(i / 4 * 10 + i % 4);
            v[i].y = float(i % 4);
            v[i].color = i / 4 + 1;
            v[i].u = float(i % 4) / 4.0f;
            v[i].v = 0.5f;
        }
    }
    std::unique_ptr<PyroGraphics::IVertexBuffer> buffer;
};

// A device ready to draw: a 1 x 1 white texture is set, and a graphics context over the recorder
// is attached. DrawQuads needs both, so the tests that want nothing drawn take one of them away.
class ParticleDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uint32_t pixel = 0xFFFFFFFFu;
        PyroGraphics::CBitmap* bitmap = nullptr;
        device.CreateBitmap(&bitmap, &pixel, 1, 1, 0);
        PyroGraphics::ITexture* t = nullptr;
        device.CreateTexture(&t, bitmap, 0);
        // The bitmap only points at the local `pixel`, so it must go before SetUp returns. The
        // texture stays for the whole test.
        delete bitmap;
        texture.reset(t);
        device.SetTexture(0, texture.get());
        device.mGraphics = &g;
    }

    // Members are destroyed from the last to the first: the texture, which keeps a pointer to the
    // device, goes before the device, and the context goes before the recorder it draws on.
    CGraphics_DuzEze device{nullptr};
    TriangleRecorder dst;
    Kit::Graphics g{&dst};
    std::unique_ptr<PyroGraphics::ITexture> texture;
};

TEST_F(ParticleDevice, DrawsQuadsInBatchesOfAHundredAsTwoTriangles)
{
    // The draw starts at quad 1 and takes 250 quads, so it ends with quad 250 of 0 to 250. They
    // split into 100, 100 and 50, at six vertices a quad: 600, 600 and 300.
    Quads quads(device, 251);
    EXPECT_EQ(device.DrawQuads(quads.buffer.get(), 1, 250, 0), 0);
    ASSERT_EQ(dst.calls.size(), 3u);
    EXPECT_EQ(dst.calls[0].vertices.size(), 600u);
    EXPECT_EQ(dst.calls[1].vertices.size(), 600u);
    EXPECT_EQ(dst.calls[2].vertices.size(), 300u);
    EXPECT_EQ(dst.calls[0].texture, static_cast<CTexture_DuzEze*>(texture.get())->mImage);
    // The first drawn quad is quad 1: (A, B, C) and (D, A, C), every field copied unchanged.
    const std::vector<Kit::TriVertex>& v = dst.calls[0].vertices;
    // Corner numbers of the two triangles: A, B, C are 0, 1, 2 and D, A, C are 3, 0, 2. Quad 1 has
    // its corners at x = 10 to 13, so 10 + order[k] is the expected x.
    const int order[6] = {0, 1, 2, 3, 0, 2};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[size_t(k)].x, float(10 + order[k])) << k;
        EXPECT_EQ(v[size_t(k)].y, float(order[k])) << k;
        EXPECT_EQ(v[size_t(k)].u, float(order[k]) / 4.0f) << k;
        EXPECT_EQ(v[size_t(k)].v, 0.5f) << k;
        EXPECT_EQ(v[size_t(k)].color, 2u) << k;
    }
    // Quad i has colour i + 1, so quad 250 shows 251.
    EXPECT_EQ(dst.calls[2].vertices.back().color, 251u) << "the last quad";
}

TEST_F(ParticleDevice, TheRenderStateSelectsAdditiveOrNormalDrawing)
{
    Quads quads(device, 1);
    struct Row
    {
        int32_t state, value;
        Kit::DrawMode mode;
    };
    // Only state 4 with the value exactly 1 gives additive drawing; the value 2 does not. The rows
    // share one device, which keeps its state, so their order matters: the row for state 3 runs
    // after state 4 was set back to 0.
    for (const Row& row : {Row{4, 1, Kit::DRAWMODE_ADDITIVE}, Row{4, 0, Kit::DRAWMODE_NORMAL},
                           Row{3, 1, Kit::DRAWMODE_NORMAL}, Row{4, 2, Kit::DRAWMODE_NORMAL}}) {
        // The recorder keeps its calls over the rows, so without this the count below would grow
        // and calls[0] would be the first row's draw.
        dst.calls.clear();
        EXPECT_EQ(device.SetRenderState(row.state, row.value), 0);
        device.DrawQuads(quads.buffer.get(), 0, 1, 0);
        ASSERT_EQ(dst.calls.size(), 1u);
        EXPECT_EQ(dst.calls[0].mode, row.mode) << row.state << " " << row.value;
        EXPECT_EQ(g.GetDrawMode(), Kit::DRAWMODE_NORMAL) << "back to normal after the draw";
    }
}

TEST_F(ParticleDevice, ACountOfZeroOrAMissingTextureOrContextDrawsNothing)
{
    Quads quads(device, 1);
    device.SetRenderState(4, 1);
    // The context is put into additive mode by hand, so the check for normal mode shows that
    // DrawQuads resets it even when it draws nothing.
    g.SetDrawMode(Kit::DRAWMODE_ADDITIVE);
    device.DrawQuads(quads.buffer.get(), 0, 0, 0);
    EXPECT_TRUE(dst.calls.empty());
    EXPECT_EQ(g.GetDrawMode(), Kit::DRAWMODE_NORMAL);

    g.SetDrawMode(Kit::DRAWMODE_ADDITIVE);
    device.SetTexture(0, nullptr);
    device.DrawQuads(quads.buffer.get(), 0, 1, 0);
    EXPECT_TRUE(dst.calls.empty());
    EXPECT_EQ(g.GetDrawMode(), Kit::DRAWMODE_NORMAL);

    // The texture is put back so that the missing context is the only reason left for drawing
    // nothing.
    device.SetTexture(0, texture.get());
    device.mGraphics = nullptr;
    EXPECT_EQ(device.DrawQuads(quads.buffer.get(), 0, 1, 0), 0);
    EXPECT_TRUE(dst.calls.empty());
}

// The bitmap's bytes are red, green, blue, alpha in memory, while the image keeps alpha in the top
// byte of a 32-bit number: 11 22 33 44 becomes 0x44112233.
TEST_F(ParticleDevice, TheBitmapsByteOrderBecomesPackedArgb)
{
    const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    PyroGraphics::CBitmap* bitmap = nullptr;
    ASSERT_EQ(device.CreateBitmap(&bitmap, &pixel, 1, 1, 7), 0);
    EXPECT_EQ(bitmap->pixels, &pixel) << "not copied";
    EXPECT_EQ(bitmap->format, 7u);
    PyroGraphics::ITexture* t = nullptr;
    ASSERT_EQ(device.CreateTexture(&t, bitmap, 0), 0);
    std::unique_ptr<PyroGraphics::ITexture> owned(t);
    // Deleted before the image is looked at, so the pixel read below cannot depend on the bitmap
    // object.
    delete bitmap;
    auto* texture2 = dynamic_cast<CTexture_DuzEze*>(t);
    ASSERT_NE(texture2, nullptr);
    EXPECT_EQ(texture2->mDevice, &device);
    auto* image = dynamic_cast<Kit::MemoryImage*>(texture2->mImage);
    ASSERT_NE(image, nullptr);
    const uint32_t argb = image->GetPixels()[0];
    EXPECT_EQ(argb, 0x44112233u);
    uint8_t out[4];
    std::memcpy(out, &argb, 4);
    // On a little-endian machine the lowest byte comes first in memory, so blue (0x33) is at index
    // 0 and red (0x11) at index 2.
    EXPECT_EQ(out[0], 0x33);
    EXPECT_EQ(out[2], 0x11);
    EXPECT_TRUE(image->mHasAlpha) << "alpha rescanned";
}

TEST_F(ParticleDevice, VertexBuffer2WritesThroughTheAdaptorAndDrawsThroughDrawQuads)
{
    PyroGraphics::IVertexBuffer2* b2 = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer2(&b2, 4, 28, 0, 0), 0);
    std::unique_ptr<PyroGraphics::IVertexBuffer2> owned(b2);
    PyroGraphics::QuadVertex quad[4] = {};
    for (int k = 0; k < 4; ++k) {
        quad[k].x = float(k);
        quad[k].color = 0xFF000000u;
    }
    EXPECT_EQ(b2->Write(quad, 0, sizeof(quad), 0), 0);
    EXPECT_EQ(device.DrawQuads2(b2, 0, 1, 0), 0);
    ASSERT_EQ(dst.calls.size(), 1u);
    // Vertex 3 opens the second triangle (D, A, C), so it is corner 3, whose x was set to 3.
    EXPECT_EQ(dst.calls[0].vertices[3].x, 3.0f);
}

TEST_F(ParticleDevice, DrawingAllocatesNothingAfterTheFirstDraw)
{
    Quads quads(device, 150);
    device.DrawQuads(quads.buffer.get(), 0, 150, 0);
    // Every batch goes through the one scratch array made at the first draw.
    for (int i = 0; i < 10; ++i)
        device.DrawQuads(quads.buffer.get(), 0, 150, 0);
    // 150 quads make two batches, of 100 and 50. One first draw and ten more give 11 * 2 = 22
    // calls.
    ASSERT_EQ(dst.calls.size(), 22u);
    // The same address in every call shows that both batches of every draw were filled into one
    // array.
    for (const TriangleRecorder::Call& call : dst.calls)
        EXPECT_EQ(call.source, dst.calls[0].source);
}

} // namespace
