// The software 3-D device beside the 2-D routes and pixman on a 1024 x 768 X8R8G8B8 target:
// 200 alpha sprites of 64 x 64 at integer positions (device, the display's 2-D surface blend,
// pixman OVER), and 2,000 additive 16 x 16 textured quads with linear filtering at fractional
// positions (device, the software triangle rasteriser on the surface, pixman ADD through a
// bilinear transform).
#include "bench/BenchMain.h"
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include "platform/d3d/IDirect3D7.h"
#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawDevice.h"
#include "platform/ddraw/Presenter.h"
#include "platform/win/NullWindow.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Six benchmarks draw two workloads, each on three sides, and report throughput in a shared
// "MPix/s" counter. The sides of a workload take their texels from one generator and their
// positions from the same index formulas, so they cover the same places in the same order. Set-up
// stays outside the timed loops, and targets are not cleared between iterations. Each benchmark is
// registered under a "side/case" name; the reporter splits that name to file the counter, and main
// prints one row per case with the device's ratios to the other two.
constexpr int kW = 1024, kH = 768;
constexpr int kSprites = 200, kSprite = 64;
constexpr int kQuads = 2000, kQuad = 16;
constexpr double kSpritePixels = double(kSprites) * kSprite * kSprite;
constexpr double kQuadPixels = double(kQuads) * kQuad * kQuad;

// A disc with a soft edge, colours across it.
std::vector<uint32_t> MakeTexels(int size)
{
    std::vector<uint32_t> px(size_t(size) * size_t(size));
    const double r = size / 2.0 - 1.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The edge ramp is two pixels wide. With size 64, r is 31: below a distance of 29
            // alpha is 255, at 29 it is 2 * 127 = 254, at 30 it is 127, and from 31 outwards it is
            // 0.
            const uint32_t a = d < r - 2 ? 255u : d < r ? uint32_t((r - d) * 127.0) : 0u;
            px[size_t(y) * size_t(size) + size_t(x)] =
                a << 24 | uint32_t(x * 255 / size) << 16 | uint32_t(y * 255 / size) << 8 | 0x60u;
        }
    return px;
}

// The modulus keeps a whole sprite on the target: x stays in 0..959 and y in 0..703, so no side
// has to clip. Sprite 10 lands at x = 970 % 960 = 10 and y = 530.
int SpriteX(int i) { return (i * 97) % (kW - kSprite); }
int SpriteY(int i) { return (i * 53) % (kH - kSprite); }
float QuadX(int i) { return float((i * 37) % (kW - kQuad - 1)) + 0.25f; }
float QuadY(int i) { return float((i * 29) % (kH - kQuad - 1)) + 0.625f; }

// The DirectDraw-like device with its software 3-D device on a 1024 x 768 target.
struct Device3D
{
    plat::IDirectDraw7* dd = nullptr;
    plat::IDirect3D7* d3d = nullptr;
    plat::IDirectDrawSurface7* target = nullptr;
    plat::IDirectDrawSurface7* texture = nullptr;
    plat::IDirect3DDevice7* device = nullptr;

    explicit Device3D(int textureSize)
    {
        plat::SetSoftD3DEnabled(true);
        void* object = nullptr;
        plat::DirectDrawCreateEx(nullptr, &object, plat::IID_IDirectDraw7, nullptr);
        dd = static_cast<plat::IDirectDraw7*>(object);
        dd->QueryInterface(plat::IID_IDirect3D7, &object);
        d3d = static_cast<plat::IDirect3D7*>(object);
        plat::DDSURFACEDESC2 desc;
        desc.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        desc.width = kW;
        desc.height = kH;
        desc.caps.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_3DDEVICE;
        desc.pixelFormat = plat::PixelFormatOfDepth(32);
        dd->CreateSurface(&desc, &target, nullptr);
        d3d->CreateDevice(plat::IID_IDirect3DHALDevice, target, &device);
        // The descriptor is reused for the texture: size, caps and pixel format are overwritten,
        // while the flags still name the same fields.
        desc.width = uint32_t(textureSize);
        desc.height = uint32_t(textureSize);
        desc.caps.caps = plat::DDSCAPS_TEXTURE;
        desc.pixelFormat = plat::SoftD3DFormatA8R8G8B8();
        dd->CreateSurface(&desc, &texture, nullptr);
        const auto texels = MakeTexels(textureSize);
        plat::DDSURFACEDESC2 locked;
        texture->Lock(nullptr, &locked, plat::DDLOCK_WAIT, nullptr);
        // Rows are copied one at a time because the locked surface's pitch is in bytes and may
        // exceed textureSize * 4.
        for (int y = 0; y < textureSize; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.surface) + size_t(y) * size_t(locked.pitch),
                        texels.data() + size_t(y) * size_t(textureSize), size_t(textureSize) * 4);
        texture->Unlock(nullptr);
        device->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0xFF202020u, 1.0f, 0);
    }
    ~Device3D()
    {
        // The device goes first, as it was created on the target; the two interfaces that created
        // the other objects go last.
        device->Release();
        texture->Release();
        target->Release();
        d3d->Release();
        dd->Release();
        plat::ResetSoftD3DEnabled();
    }
    // The source is weighted by its alpha in both modes; additive keeps the whole destination,
    // otherwise the destination is weighted by the inverse alpha. The fractional flag also picks
    // the position formulas, whose bounds are made for kQuad when it is set and for kSprite when
    // it is not, so a larger size could run past the target's edge.
    void DrawQuads(int count, int size, bool additive, bool linear, bool fractional)
    {
        device->BeginScene();
        device->SetRenderState(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(plat::D3DRENDERSTATE_SRCBLEND, plat::D3DBLEND_SRCALPHA);
        device->SetRenderState(plat::D3DRENDERSTATE_DESTBLEND, additive ? plat::D3DBLEND_ONE : plat::D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, plat::D3DTSS_MAGFILTER, linear ? 2 : 1);
        device->SetTextureStageState(0, plat::D3DTSS_MINFILTER, linear ? 2 : 1);
        device->SetTexture(0, texture);
        for (int i = 0; i < count; ++i) {
            // Direct3D 7 puts pixel centres at whole coordinates, so the half-pixel shift lines
            // texels up with pixels. A sprite at x = 97 spans 96.5 to 160.5, and pixel 97 samples
            // u = 0.5 / 64, the centre of the first texel.
            const float x = (fractional ? QuadX(i) : float(SpriteX(i))) - 0.5f;
            const float y = (fractional ? QuadY(i) : float(SpriteY(i))) - 0.5f;
            const float s = float(size);
            plat::D3DTLVERTEX v[4];
            // Each row is x offset, y offset, u, v. A strip needs this zigzag order, top left,
            // bottom left, top right, bottom right, so that its two triangles share the diagonal
            // and fill the square.
            const float corners[4][4] = {{0, 0, 0, 0}, {0, s, 0, 1}, {s, 0, 1, 0}, {s, s, 1, 1}};
            for (int k = 0; k < 4; ++k) {
                v[k].sx = x + corners[k][0];
                v[k].sy = y + corners[k][1];
                v[k].color = 0xFFFFFFFFu;
                v[k].tu = corners[k][2];
                v[k].tv = corners[k][3];
            }
            device->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, plat::D3DFVF_TLVERTEX, v, 4, 0);
        }
        device->EndScene();
    }
};

void SpritesDevice(benchmark::State& state)
{
    Device3D d(kSprite);
    for (auto _ : state) {
        d.DrawQuads(kSprites, kSprite, false, false, false);
        benchmark::ClobberMemory();
    }
    // One iteration counts 200 * 64 * 64 = 819,200 pixels, the sprites' clear corners included. As
    // a rate, the counter is divided by the elapsed benchmark time, which is CPU time unless real
    // time is asked for.
    state.counters["MPix/s"] = benchmark::Counter(kSpritePixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// The display in 2-D on a headless window: the screen image's alpha blit onto its surface.
void SpritesSurface2D(benchmark::State& state)
{
    plat::DesktopMode mode;
    mode.width = 1280;
    mode.height = 1024;
    mode.bitsPerPixel = 32;
    plat::SetDesktopModeOverride(&mode);
    {
        // After the timed loop this block closes before the desktop override is cleared, so the
        // display is torn down with the mode it was set up with. The display is declared after the
        // application and the window because it holds on to their addresses during its life and
        // must be destroyed first.
        Kit::AppBase app;
        plat::NullWindow window;
        app.mWidth = kW;
        app.mHeight = kH;
        app.mColourDepth = 32;
        app.m3DWanted = false;
        app.m3DTestRequested = false;
        window.Create("bench", kW, kH, true);
        Kit::DDInterface display(&app);
        if (display.InitDisplay(&window, true) != 0) {
            state.SkipWithError("display set-up failed");
            return;
        }
        auto texels = MakeTexels(kSprite);
        Kit::MemoryImage sprite;
        sprite.SetPixels(texels.data(), kSprite, kSprite, true);
        Kit::DDImage* screen = display.GetScreenImage();
        const Kit::Color white(255, 255, 255, 255);
        for (auto _ : state) {
            for (int i = 0; i < kSprites; ++i)
                screen->Blit(&sprite, SpriteX(i), SpriteY(i), Kit::Rect(0, 0, kSprite, kSprite), white, 0);
            benchmark::ClobberMemory();
        }
    }
    plat::SetDesktopModeOverride(nullptr);
    state.counters["MPix/s"] = benchmark::Counter(kSpritePixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void SpritesPixman(benchmark::State& state)
{
    auto texels = MakeTexels(kSprite);
    std::vector<uint32_t> target(size_t(kW) * kH, 0xFF202020u);
    // pixman works directly on the vectors' memory, so both must outlive the images and must not
    // be resized. The x8 target format ignores the destination's alpha byte.
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, texels.data(), kSprite * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, target.data(), kW * 4);
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, SpriteX(i), SpriteY(i), kSprite,
                                     kSprite);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.counters["MPix/s"] = benchmark::Counter(kSpritePixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void QuadsDevice(benchmark::State& state)
{
    Device3D d(kQuad);
    // Overlapping quads keep adding to what earlier iterations left, so covered pixels climb
    // towards saturation as the run goes on.
    for (auto _ : state) {
        d.DrawQuads(kQuads, kQuad, true, true, true);
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] = benchmark::Counter(kQuadPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// The software triangle rasteriser writing the surface's memory (the 2-D display's transformed blit).
void QuadsRaster(benchmark::State& state)
{
    Kit::InitTriangleFillTable();
    auto texels = MakeTexels(kQuad);
    Kit::MemoryImage quad;
    quad.SetPixels(texels.data(), kQuad, kQuad, true);
    Device3D d(kQuad); // its target stands for the surface
    plat::DDSURFACEDESC2 desc;
    // The lock is held for the whole loop because every blit writes through desc.surface with
    // desc.pitch; the unlock must come after the last blit.
    d.target->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr);
    const Kit::Matrix3 identity;
    const Kit::Rect clip(0, 0, kW, kH);
    const Kit::Color white(255, 255, 255, 255);
    for (auto _ : state) {
        // Quad 0 has its corner at (0.25, 0.625), so the position passed is its centre, (8.25,
        // 8.625).
        for (int i = 0; i < kQuads; ++i)
            // The matrix maps the source rectangle's centre: place it at the quad's centre.
            Kit::MemoryImage::BlitTransformedSoftware(&quad, QuadX(i) + kQuad / 2.0f, QuadY(i) + kQuad / 2.0f, identity,
                                                      clip, white, 1, Kit::Rect(0, 0, kQuad, kQuad), true, desc.surface,
                                                      uint32_t(desc.pitch), 0x888);
        benchmark::ClobberMemory();
    }
    d.target->Unlock(nullptr);
    state.counters["MPix/s"] = benchmark::Counter(kQuadPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void QuadsPixman(benchmark::State& state)
{
    auto texels = MakeTexels(kQuad);
    std::vector<uint32_t> target(size_t(kW) * kH, 0xFF202020u);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kQuad, kQuad, texels.data(), kQuad * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, target.data(), kW * 4);
    // The filter is set once and stays on the image, while the loop replaces only the transform.
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i) {
            // Destination pixel (X, Y) samples the source at (X - x, Y - y): a fractional shift.
            const float x = QuadX(i), y = QuadY(i);
            // The whole part places the rectangle and the fraction goes into the transform: x =
            // 37.25 gives ix = 37 and a shift of -0.25. The span 37.25 to 53.25 touches pixels 37
            // to 53, which is why 17 pixels are composited; samples outside the source are
            // transparent and add nothing.
            const int ix = int(std::floor(x)), iy = int(std::floor(y));
            pixman_transform t;
            pixman_transform_init_translate(&t, pixman_double_to_fixed(ix - x), pixman_double_to_fixed(iy - y));
            pixman_image_set_transform(src, &t);
            pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, ix, iy, kQuad + 1, kQuad + 1);
        }
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.counters["MPix/s"] = benchmark::Counter(kQuadPixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// The part before the slash must match a side that main asks for, and the part after it must be
// the same on all three sides to share a row.
BENCHMARK(SpritesDevice)->Name("Device/Sprites")->Unit(benchmark::kMillisecond);
BENCHMARK(SpritesSurface2D)->Name("Route2D/Sprites")->Unit(benchmark::kMillisecond);
BENCHMARK(SpritesPixman)->Name("Pixman/Sprites")->Unit(benchmark::kMillisecond);
BENCHMARK(QuadsDevice)->Name("Device/AdditiveQuads")->Unit(benchmark::kMillisecond);
BENCHMARK(QuadsRaster)->Name("Route2D/AdditiveQuads")->Unit(benchmark::kMillisecond);
BENCHMARK(QuadsPixman)->Name("Pixman/AdditiveQuads")->Unit(benchmark::kMillisecond);

// Collects MPix/s per case and side for the table at the end.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::map<std::string, double>> figures; // case -> side -> MPix/s

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregate rows such as mean or median are skipped. With repetitions, each run
            // overwrites the last one's figure, so the table shows the final repetition.
            if (r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.str();
            const auto cut = name.find('/');
            const auto it = r.counters.find("MPix/s");
            if (cut == std::string::npos || it == r.counters.end()) continue;
            // "Device/Sprites" has its slash at 6 and is stored as figures["Sprites"]["Device"].
            figures[name.substr(cut + 1)][name.substr(0, cut)] = it->second;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The final 0 leaves a value already in the environment untouched.
    setenv("QUORVALE_HEADLESS", "1", 0);
    benchsupport::Initialize(&argc, argv);
    TableReporter reporter;
    benchsupport::RunSpecified(&reporter, argv);
    std::printf("\n%-14s %10s %10s %10s %12s %12s\n", "case (MPix/s)", "device", "2-D route", "pixman",
                "device/2-D", "device/pixman");
    for (const auto& [name, sides] : reporter.figures) {
        // A side that did not run, for example because a filter left it out, reads as 0, and the
        // ratios below then print 0.00 instead of dividing by zero. A ratio above 1 means the
        // device is faster.
        auto get = [&](const char* side) {
            const auto it = sides.find(side);
            return it == sides.end() ? 0.0 : it->second;
        };
        const double device = get("Device"), route = get("Route2D"), pix = get("Pixman");
        std::printf("%-14s %10.1f %10.1f %10.1f %12.2f %12.2f\n", name.c_str(), device, route, pix,
                    route > 0 ? device / route : 0.0, pix > 0 ? device / pix : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
