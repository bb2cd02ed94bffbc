// The software 3-D device: reached through the DirectDraw-like device, its fill convention, line
// convention, blending and texture arithmetic, sampling, clipping to the viewport, and refusals.
#include "platform/d3d/IDirect3D7.h"
#include "platform/d3d/IDirect3D8.h"
#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawDevice.h"
#include "platform/sys/ModuleTable.h"
#include "platform/sys/SystemInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace plat;

// Makes a vertex already in screen space, measured in pixels with pixel centres at whole
// coordinates. Opaque white is the default because modulating by it leaves a texel unchanged.
D3DTLVERTEX V(float x, float y, uint32_t color = 0xFFFFFFFFu, float u = 0.0f, float v = 0.0f)
{
    D3DTLVERTEX t;
    t.sx = x;
    t.sy = y;
    t.color = color;
    t.tu = u;
    t.tv = v;
    return t;
}

// A DirectDraw device with the 3-D side switched on, a render target and a device on it.
class SoftD3D : public ::testing::Test
{
protected:
    // The fixture owns one reference through each of these four pointers, and TearDown releases
    // those that are not null.
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3DDevice7* device = nullptr;

    // The device must be switched on before the QueryInterface below, which answers E_NOINTERFACE
    // while it is off. The configuration is reset first so that nothing set by an earlier test
    // applies.
    void SetUp() override
    {
        ResetSoftD3DConfig();
        SetSoftD3DEnabled(true);
        void* object = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(object);
        void* three = nullptr;
        ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, &three), DD_OK);
        d3d = static_cast<IDirect3D7*>(three);
    }
    // Releases in the reverse order of creation, the device before its target and the interfaces
    // last. The switch and the configuration outlive the objects, so they are put back for the
    // next test.
    void TearDown() override
    {
        if (device) device->Release();
        if (target) target->Release();
        if (d3d) d3d->Release();
        if (dd) dd->Release();
        ResetSoftD3DEnabled();
        ResetSoftD3DConfig();
    }

    // Creates a surface that the caller must release. The result is checked with EXPECT because
    // ASSERT returns without a value and cannot be used in a function that returns one.
    IDirectDrawSurface7* Surface(int w, int h, const DDPixelFormat& format, uint32_t caps = DDSCAPS_OFFSCREENPLAIN)
    {
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = uint32_t(w);
        desc.height = uint32_t(h);
        desc.caps.caps = caps;
        desc.pixelFormat = format;
        IDirectDrawSurface7* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
        return s;
    }
    // Overwrites target and device without releasing what they held, so a test that calls it in a
    // loop must release both first.
    void MakeDevice(int w, int h, uint32_t bits = 32)
    {
        target = Surface(w, h, PixelFormatOfDepth(bits), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), DD_OK);
    }
    // Every pixel of the target set to the raw value.
    void FillTarget(uint32_t value)
    {
        DDSURFACEDESC2 desc;
        ASSERT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        // The pixel size comes from the locked surface, so the same loop fills 16-bit and 32-bit
        // targets; on 16 bits the low half of the value is copied.
        const int bytes = int(desc.pixelFormat.rgbBitCount / 8);
        for (uint32_t y = 0; y < desc.height; ++y)
            for (uint32_t x = 0; x < desc.width; ++x)
                std::memcpy(static_cast<uint8_t*>(desc.surface) + y * size_t(desc.pitch) + x * size_t(bytes), &value,
                            size_t(bytes));
        target->Unlock(nullptr);
    }
    // Reads one pixel back through a lock of its own, so the target must not be locked by the
    // caller.
    uint32_t Pixel(int x, int y)
    {
        DDSURFACEDESC2 desc;
        // The marker cannot be mistaken for a pixel: 32-bit results are cut to 24 bits below and
        // 16-bit ones fit in 16.
        if (Failed(target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return 0xDEADBEEF;
        uint32_t v = 0;
        const int bytes = int(desc.pixelFormat.rgbBitCount / 8);
        std::memcpy(&v, static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch) + size_t(x) * bytes,
                    size_t(bytes));
        target->Unlock(nullptr);
        // The top byte of a 32-bit pixel is dropped, so expected values are written as plain RGB.
        return bytes == 4 ? (v & 0xFFFFFF) : v;
    }
    // A texture of the format whose texels are given row by row as raw values.
    IDirectDrawSurface7* Texture(int w, int h, const DDPixelFormat& format, const std::vector<uint32_t>& texels)
    {
        // The list must hold at least w x h values; the caller releases the texture.
        IDirectDrawSurface7* t = Surface(w, h, format, DDSCAPS_TEXTURE);
        DDSURFACEDESC2 desc;
        EXPECT_EQ(t->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        const int bytes = int(format.rgbBitCount / 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch) + size_t(x) * bytes,
                            &texels[size_t(y * w + x)], size_t(bytes));
        t->Unlock(nullptr);
        return t;
    }
    // These states stay on the device until changed, so they hold for every later draw of the
    // test.
    void Blend(uint32_t src, uint32_t dest)
    {
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, src);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest);
    }
    HRESULT Draw(D3DPRIMITIVETYPE type, const std::vector<D3DTLVERTEX>& v)
    {
        // The last count is of vertices, not of primitives: a quad drawn as a strip passes 4.
        return device->DrawPrimitive(type, D3DFVF_TLVERTEX, v.data(), uint32_t(v.size()), 0);
    }
    // A w x h textured quad covering pixels (x, y) to (x + w - 1, y + h - 1), texels one to one.
    std::vector<D3DTLVERTEX> Quad(float x, float y, float w, float h, uint32_t color, float u1 = 1.0f, float v1 = 1.0f)
    {
        // Moving the corners by half a pixel puts the edges midway between pixel centres, so
        // coverage does not depend on the rule for ties. With x = 0 and w = 64 the edges lie at
        // -0.5 and 63.5. Pixel i then samples u = (i + 0.5) / 64, the centre of texel i. The
        // corners go top left, bottom left, top right, bottom right, as a strip needs.
        return {V(x - 0.5f, y - 0.5f, color, 0, 0), V(x - 0.5f, y - 0.5f + h, color, 0, v1),
                V(x - 0.5f + w, y - 0.5f, color, u1, 0), V(x - 0.5f + w, y - 0.5f + h, color, u1, v1)};
    }
};

// The capability test's scenes: a 64 x 64 texture drawn twice over black.
struct Scene
{
    const char* name;
    // Blend factors for both quads of the scene.
    uint32_t src, dest;
    // Multiplies the texel's alpha by the vertex's; needed where the transparency comes from the
    // vertex colour.
    bool modulate;
    // Texel colour and vertex colour of each quad, as ARGB.
    uint32_t first, firstVertex, second, secondVertex;
    uint32_t expected; // (a x b + 127) / 255 products and (s Fs + d Fd + 127) / 255 blends
};

// The first quad has alpha 255 in each scene and lies over black, so it lands as its own colour.
// The second quad is the one that tests the blend.
const Scene kScenes[] = {
    // red 255 x 128 -> 128; blue 255 x 127 -> 127
    {"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF, 0x80007F},
    // 0x40 + 0x40
    {"additive", D3DBLEND_ONE, D3DBLEND_ONE, false, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080},
    // (128 x 128 + 64 x 255 + 127) / 255 = 128
    {"alphaAdd", D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080},
    // texel alpha 255 x vertex alpha 128 -> 128, then as the first scene
    {"modulated", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0x80FFFFFF,
     0x80007F},
};

TEST_F(SoftD3D, CapabilityScenesReadBackExactlyOn32BitAndWithinToleranceOn565)
{
    // Each scene gets a new device and target, so the blend and stage states of one scene cannot
    // reach the next.
    for (uint32_t bits : {32u, 16u}) {
        for (const Scene& s : kScenes) {
            SCOPED_TRACE(std::string(s.name) + (bits == 32 ? " 32" : " 565"));
            MakeDevice(100, 100, bits);
            IDirectDrawSurface7* t1 = Texture(64, 64, SoftD3DFormatA8R8G8B8(), std::vector<uint32_t>(64 * 64, s.first));
            IDirectDrawSurface7* t2 = Texture(64, 64, SoftD3DFormatA8R8G8B8(), std::vector<uint32_t>(64 * 64, s.second));
            ASSERT_EQ(device->BeginScene(), DD_OK);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            Blend(s.src, s.dest);
            if (s.modulate) device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->SetTexture(0, t1);
            ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 64, 64, s.firstVertex)), DD_OK);
            device->SetTexture(0, t2);
            ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 64, 64, s.secondVertex)), DD_OK);
            ASSERT_EQ(device->EndScene(), DD_OK);
            // The strip's diagonal runs from bottom left to top right, so (0, 0) and (63, 63) lie
            // in different triangles.
            for (auto [x, y] : {std::pair{0, 0}, {9, 9}, {63, 63}}) {
                const uint32_t p = Pixel(x, y);
                if (bits == 32) {
                    EXPECT_EQ(p, s.expected);
                } else {
                    // 16 bits: the blend read widened and the result truncated to 5-6-5.
                    const int r = int(p >> 11) << 3, g = int((p >> 5) & 63) << 2, b = int(p & 31) << 3;
                    const int er = int(s.expected >> 16 & 255), eg = int(s.expected >> 8 & 255), eb = int(s.expected & 255);
                    // The bound is on the squared colour distance, 3 x 16 x 16 = 768, or 16 off in
                    // each channel. In the alpha scene the expected blue 127 is stored in five
                    // bits as 15 and reads back as 120, which adds 49.
                    EXPECT_LE((r - er) * (r - er) + (g - eg) * (g - eg) + (b - eb) * (b - eb), 768);
                }
            }
            EXPECT_EQ(Pixel(64, 64), 0u); // the quad ends at pixel 63
            t1->Release();
            t2->Release();
            device->Release();
            // Cleared at once so that TearDown does not release it a second time if an ASSERT ends
            // a later pass early.
            device = nullptr;
            target->Release();
            target = nullptr;
        }
    }
}

// A strip over white in (255, 0, 0, 128): blended once, a pixel becomes (255, 127, 127).
TEST_F(SoftD3D, TrianglesCoverPixelCentresByTheTopLeftRuleAndBlendSharedEdgesOnce)
{
    struct Case
    {
        const char* name;
        std::vector<D3DTLVERTEX> strip;
        int right, bottom; // covered: x < right, y < bottom
    };
    // Alpha 128 leaves 127/255 of the white: green and blue become 127. A pixel blended twice
    // would drop to (127 x 127 + 127) / 255 = 63, so an overlap along the shared edge shows as a
    // different colour.
    const uint32_t red = 0x80FF0000u;
    // In the first strip the edges fall between centres: -0.5 to 3.5 takes in x = 0 to 3. In the
    // second they run through centres, where the left and top edges at 0 are covered and the right
    // and bottom edges at 4 are not, which again gives four columns and four rows.
    const Case cases[] = {
        {"rect strip", {V(-0.5f, -0.5f, red), V(-0.5f, 1.5f, red), V(3.5f, -0.5f, red), V(3.5f, 1.5f, red)}, 4, 2},
        // The shared diagonal passes through the centres (1, 3), (2, 2) and (3, 1).
        {"diagonal", {V(0, 0, red), V(0, 4, red), V(4, 0, red), V(4, 4, red)}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDevice(8, 8);
        FillTarget(0xFFFFFFFFu);
        ASSERT_EQ(device->BeginScene(), DD_OK);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, c.strip), DD_OK);
        device->EndScene();
        // The whole target is checked, so a gap, a double blend and a stray pixel outside the
        // shape are each caught.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(Pixel(x, y), (x < c.right && y < c.bottom) ? 0xFF7F7Fu : 0xFFFFFFu) << x << "," << y;
        device->Release();
        device = nullptr;
        target->Release();
        target = nullptr;
    }
}

TEST_F(SoftD3D, LineSegmentsCoverTheirStartAndNotTheirEnd)
{
    MakeDevice(32, 16);
    FillTarget(0xFFFFFFFFu);
    ASSERT_EQ(device->BeginScene(), DD_OK);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const uint32_t red = 0x80FF0000u;
    // The first segment covers x = 10 to 19. The second starts at 20 and covers that pixel, but
    // not its own end. If segments also drew their ends, the joint at x = 20 would be blended
    // twice and come out darker.
    ASSERT_EQ(Draw(D3DPT_LINESTRIP, {V(10, 10, red), V(20, 10, red), V(20.5f, 10.5f, red)}), DD_OK);
    // The first segment has no length, and the pixel at (5, 5) must still be blended exactly once.
    ASSERT_EQ(Draw(D3DPT_LINESTRIP, {V(5, 5, red), V(5, 5, red), V(5.5f, 5.5f, red)}), DD_OK);
    device->EndScene();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool drawn = (y == 10 && x >= 10 && x <= 20) || (x == 5 && y == 5);
            EXPECT_EQ(Pixel(x, y), drawn ? 0xFF7F7Fu : 0xFFFFFFu) << x << "," << y;
        }
}

TEST_F(SoftD3D, TexelsAreModulatedByTheDiffuseColourAndSampledAsSpecified)
{
    MakeDevice(16, 4);
    // Texels of a 4 x 1 texture: (200, 100, 50) then three others.
    const std::vector<uint32_t> texels = {0xFFC86432, 0xFF102030, 0xFF405060, 0xFFA0B0C0};
    IDirectDrawSurface7* tex = Texture(4, 1, SoftD3DFormatA8R8G8B8(), texels);
    ASSERT_EQ(device->BeginScene(), DD_OK);
    device->SetTexture(0, tex);
    // (200 x 128 + 127) / 255 = 100; 100 x 255 / 255 = 100; 50.
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, Quad(0, 0, 1, 1, 0xFF80FFFF, 0.25f, 1.0f)), DD_OK);
    // The quad spans u from 0 to 0.25, so the pixel centre samples u = 0.125, the middle of the
    // first of four texels.
    EXPECT_EQ(Pixel(0, 0), 0x646432u);
    // Texel centres one to one: point and linear give the texels.
    for (uint32_t filter : {D3DTFG_POINT, D3DTFG_LINEAR}) {
        // Both filters are set so that it does not matter whether a one-to-one scale counts as
        // enlarging or shrinking.
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        // Pixel 4 + i samples u = (i + 0.5) / 4, exactly a texel centre, so linear filtering gives
        // the neighbours no weight.
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, Quad(4, 1, 4, 1, 0xFFFFFFFF)), DD_OK);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(4 + i, 1), texels[size_t(i)] & 0xFFFFFF) << filter << " " << i;
    }
    // u = 1.5 clamps to the last column.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    // The quad covers the single pixel (10, 2), with the same u and v at its four corners.
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, {V(9.5f, 1.5f, 0xFFFFFFFF, 1.5f, 0.5f), V(9.5f, 2.5f, 0xFFFFFFFF, 1.5f, 0.5f),
                                         V(10.5f, 1.5f, 0xFFFFFFFF, 1.5f, 0.5f), V(10.5f, 2.5f, 0xFFFFFFFF, 1.5f, 0.5f)}),
              DD_OK);
    // Wrapping would turn u = 1.5 into 0.5 and read the third texel, 0x405060, so the two ways of
    // addressing cannot be confused.
    EXPECT_EQ(Pixel(10, 2), 0xA0B0C0u);
    device->EndScene();
    tex->Release();
}

TEST_F(SoftD3D, SixteenBitAndPalettedTexelsWidenAsSpecified)
{
    MakeDevice(8, 2);
    struct Case
    {
        const char* name;
        DDPixelFormat format;
        // The texel as stored, and the colour it must widen to. With a white vertex and no
        // blending the pixel shows that colour directly.
        uint32_t raw;
        uint32_t argb;
    };
    // Replicating bits fills the low end from the high end. In the last case red 2 becomes 2 x 8 +
    // 0 = 0x10, green 3 becomes 3 x 4 + 0 = 0x0C, and blue 4 becomes 4 x 8 + 1 = 0x21. A plain
    // shift would give blue 0x20.
    const Case cases[] = {
        {"4444", SoftD3DFormatA4R4G4B4(), 0xF8C1, 0xFF88CC11},          // each nibble x 17
        {"565", SoftD3DFormatR5G6B5(), 0xF81F, 0xFFFF00FF},             // bits replicated
        {"565 low", SoftD3DFormatR5G6B5(), (2u << 11) | (3u << 5) | 4u, 0xFF100C21},
    };
    ASSERT_EQ(device->BeginScene(), DD_OK);
    // Each case draws to its own pixel of the top row, so one result cannot hide behind another.
    int x = 0;
    for (const Case& c : cases) {
        IDirectDrawSurface7* tex = Texture(1, 1, c.format, {c.raw});
        device->SetTexture(0, tex);
        ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, Quad(float(x), 0, 1, 1, 0xFFFFFFFF)), DD_OK);
        EXPECT_EQ(Pixel(x, 0), c.argb & 0xFFFFFF) << c.name;
        tex->Release();
        ++x;
    }
    // A palettised texel: the entry's colour, its alpha from the flags byte (blended here).
    DDPaletteEntry entries[256] = {};
    entries[3] = DDPaletteEntry{255, 0, 0, 128};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    // The texel is the index 3, the one entry given a colour above.
    IDirectDrawSurface7* tex = Texture(1, 1, SoftD3DFormatPalette8(), {3});
    tex->SetPalette(palette);
    // The test drops its reference before drawing, so the palette lives on through the one the
    // surface took in SetPalette.
    palette->Release();
    FillTarget(0xFFFFFFFF);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, tex);
    ASSERT_EQ(Draw(D3DPT_TRIANGLESTRIP, Quad(5, 1, 1, 1, 0xFFFFFFFF)), DD_OK);
    // Red at alpha 128 over white gives (255, 127, 127). Had the flags byte been ignored, the
    // pixel would be plain red, 0xFF0000.
    EXPECT_EQ(Pixel(5, 1), 0xFF7F7Fu);
    device->EndScene();
    tex->Release();
}

TEST_F(SoftD3D, ClearAndDrawingStayInsideTheViewportWhateverTheVertices)
{
    MakeDevice(10, 10);
    FillTarget(0xFF123456u);
    // The fields are x, y, width and height, then the depth range: columns 2 to 5 and rows 3 to 7.
    D3DVIEWPORT7 viewport{2, 3, 4, 5, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), DD_OK);
    // With no rectangles given, the clear covers the viewport and not the whole target.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), DD_OK);
    auto inside = [](int x, int y) { return x >= 2 && x < 6 && y >= 3 && y < 8; };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(Pixel(x, y), inside(x, y) ? 0u : 0x123456u) << x << "," << y;

    // Far too large for an integer, so the coordinates have to be clipped as floats before they
    // become pixel positions.
    const float huge = 1e30f, nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_EQ(device->BeginScene(), DD_OK);
    const uint32_t white = 0xFFFFFFFFu;
    EXPECT_EQ(Draw(D3DPT_TRIANGLESTRIP, {V(-huge, -huge, white), V(-huge, huge, white), V(huge, -huge, white),
                                         V(huge, huge, white)}),
              DD_OK);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(Pixel(x, y), inside(x, y) ? 0xFFFFFFu : 0x123456u) << x << "," << y;
    // Lines and triangles with infinite or missing coordinates return and write nothing.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    EXPECT_EQ(Draw(D3DPT_TRIANGLEFAN, {V(nan, 0, white), V(5, 5, white), V(0, 9, white)}), DD_OK);
    EXPECT_EQ(Draw(D3DPT_TRIANGLELIST, {V(inf, 0, white), V(5, -inf, white), V(0, 9, white)}), DD_OK);
    EXPECT_EQ(Draw(D3DPT_LINESTRIP, {V(nan, nan, white), V(5, 5, white)}), DD_OK);
    // Unlike the draws before it this line has finite ends, so it is clipped and drawn: row 4,
    // columns 2 to 5.
    EXPECT_EQ(Draw(D3DPT_LINESTRIP, {V(-huge, 4, white), V(huge, 4, white)}), DD_OK);
    device->EndScene();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Outside the viewport the first fill remains; inside it, row 4 holds the line and the
            // rest the black of the second clear.
            const uint32_t expected = !inside(x, y) ? 0x123456u : (y == 4 ? 0xFFFFFFu : 0u);
            EXPECT_EQ(Pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(SoftD3D, DrawingIsRefusedOutsideASceneWithAnotherFormatAndIntoALockedTarget)
{
    MakeDevice(4, 4);
    // The corner at (0, 0) lies on a pixel centre that the top-left rule covers, so that pixel
    // tells whether a draw took place.
    const D3DTLVERTEX v[3] = {V(0, 0), V(4, 0), V(0, 4)};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(device->BeginScene(), DD_OK);
    // The refused call leaves the scene open, as the successful draw further down needs.
    EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    // This format has no texture coordinates, so its vertices are laid out differently from those
    // in the array.
    EXPECT_TRUE(Failed(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, v, 3, 0)));
    DDSURFACEDESC2 desc;
    ASSERT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(Failed(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0)));
    // Unlocked before the check, since Pixel takes its own lock.
    target->Unlock(nullptr);
    // Still zero, so none of the refused draws left a pixel behind.
    EXPECT_EQ(Pixel(0, 0), 0u);
    // The same call as under the lock now succeeds, so the lock was the reason for the refusal.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), DD_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu);
    // A blend outside the four the device knows is refused and the old one kept.
    EXPECT_TRUE(Failed(device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCCOLOR)));
    uint32_t value = 0;
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_SRCBLEND, &value), DD_OK);
    // This test never sets a source blend, so the value kept is the one a new device starts with.
    EXPECT_EQ(value, uint32_t(D3DBLEND_ONE));
    device->EndScene();
}

TEST_F(SoftD3D, TargetsCapsFormatsAndIdentityAreThoseTheDisplayExpects)
{
    // 24-bit and palettised targets are refused; 565 and 555 are taken.
    for (uint32_t bits : {24u, 8u}) {
        IDirectDrawSurface7* s = Surface(4, 4, PixelFormatOfDepth(bits));
        IDirect3DDevice7* d = nullptr;
        EXPECT_TRUE(Failed(d3d->CreateDevice(IID_IDirect3DHALDevice, s, &d))) << bits;
        // A refused creation must leave the caller's pointer null, so that nothing is released by
        // mistake.
        EXPECT_EQ(d, nullptr);
        s->Release();
    }
    // Starts from the 16-bit format and moves the red and green masks to five bits each; the blue
    // mask is the same in both layouts.
    DDPixelFormat f555 = PixelFormatOfDepth(16);
    f555.redMask = 0x7C00;
    f555.greenMask = 0x03E0;
    IDirectDrawSurface7* s555 = Surface(4, 4, f555);
    IDirect3DDevice7* d555 = nullptr;
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, s555, &d555), DD_OK);
    d555->Release();
    s555->Release();

    MakeDevice(4, 4);
    D3DDEVICEDESC7 caps;
    ASSERT_EQ(device->GetCaps(&caps), DD_OK);
    EXPECT_EQ(caps.dwMinTextureWidth, 1u);
    EXPECT_EQ(caps.dwMaxTextureWidth, 1024u);
    EXPECT_EQ(caps.dwMaxTextureAspectRatio, 8u);
    // The capability bit stays clear, although a palette created with DDPCAPS_ALPHA does supply
    // alpha when drawn.
    EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE, 0u);
    struct Seen
    {
        // Travels through the enumeration as its context pointer, because a lambda used as a plain
        // callback cannot capture.
        std::vector<DDPixelFormat> formats;
        size_t stopAfter;
    };
    // Three formats show the order; stopping after one shows that D3DENUMRET_CANCEL really ends
    // the enumeration.
    for (size_t stop : {size_t(3), size_t(1)}) {
        Seen seen{{}, stop};
        ASSERT_EQ(device->EnumTextureFormats(
                      [](DDPixelFormat* f, void* context) -> HRESULT {
                          auto* s = static_cast<Seen*>(context);
                          s->formats.push_back(*f);
                          return s->formats.size() >= s->stopAfter ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
                      },
                      &seen),
                  DD_OK);
        ASSERT_EQ(seen.formats.size(), stop);
        // The order matters to a caller that takes the first match: 32-bit with alpha, then 565,
        // then 4444.
        EXPECT_EQ(seen.formats[0].alphaMask, 0xFF000000u);
        if (stop == 3) {
            EXPECT_EQ(seen.formats[1].redMask, 0xF800u);
            EXPECT_EQ(seen.formats[2].alphaMask, 0xF000u);
        }
    }

    DDDEVICEIDENTIFIER2 identifier;
    ASSERT_EQ(dd->GetDeviceIdentifier(&identifier, 0), DD_OK);
    // The driver name reported is the path of the running program itself.
    EXPECT_EQ(std::string(identifier.szDriver), GetExecutablePath());
    // The function is found by module and name at run time, as a program that does not link to the
    // library would find it.
    auto create = reinterpret_cast<Direct3DCreate8Proc>(GetModuleProc(LoadModule("d3d8.dll"), "Direct3DCreate8"));
    ASSERT_NE(create, nullptr);
    // The argument is the SDK version, 220 for Direct3D 8; a wrong one yields no object.
    EXPECT_EQ(create(120), nullptr);
    IDirect3D8* eight = create(220);
    ASSERT_NE(eight, nullptr);
    D3DADAPTER_IDENTIFIER8 adapter;
    ASSERT_EQ(eight->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &adapter), DD_OK);
    // Both interfaces must describe the same adapter, so that a program can match what it found
    // through one with the other.
    EXPECT_STREQ(adapter.Description, identifier.szDescription);
    EXPECT_EQ(std::memcmp(&adapter.DeviceIdentifier, &identifier.guidDeviceIdentifier, sizeof(DDGuid)), 0);
    eight->Release();
}

TEST_F(SoftD3D, TheDeviceIsOfferedOnlyWhenSwitchedOnAndInjectedFailuresHappenOnce)
{
    // The switch is read when the interface is asked for; the d3d obtained in SetUp goes on
    // working.
    SetSoftD3DEnabled(false);
    // Starts as a non-null value so that the check below proves the refused query cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(dd->QueryInterface(IID_IDirect3D7, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    SetSoftD3DEnabled(true);
    // Holds the code that the next call of the named method is to return; that call uses it up.
    GetSoftD3DConfig().failNext["CreateDevice"] = E_OUTOFMEMORY;
    target = Surface(4, 4, PixelFormatOfDepth(32));
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), E_OUTOFMEMORY);
    // The same arguments succeed now, so the failed attempt left nothing on the target that stands
    // in the way.
    EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), DD_OK);
}

} // namespace
