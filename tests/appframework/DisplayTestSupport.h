// Helpers for the display tests: an initialised display on a forced desktop, images with given
// pixels, surface pixel access and a surface that counts the blits made onto it.
#pragma once

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"

#include "platform/ddraw/Presenter.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace displaytest {

// An application with a display set up on a desktop of the given depth.
struct DisplayFixture
{
    Kit::AppBase app;
    plat::NullWindow window;
    std::unique_ptr<Kit::DDInterface> display;

    explicit DisplayFixture(int depth, bool windowed = true, int width = 64, int height = 48,
                            int desktopW = 1280, int desktopH = 1024)
    {
        plat::DesktopMode mode;
        mode.width = desktopW;
        mode.height = desktopH;
        mode.bitsPerPixel = depth;
        plat::SetDesktopModeOverride(&mode);
        app.mWidth = width;
        app.mHeight = height;
        app.mColourDepth = depth;
        app.m3DWanted = false;
        app.m3DTestRequested = false;
        window.Create("display", width, height, windowed);
    }
    ~DisplayFixture()
    {
        display.reset();
        plat::SetDesktopModeOverride(nullptr);
    }
    // Builds the display (a subclass may be given).
    template <typename D = Kit::DDInterface> D& Init(bool windowed = true)
    {
        auto* d = new D(&app);
        display.reset(d);
        const int result = display->InitDisplay(&window, windowed);
        EXPECT_EQ(result, 0) << display->mErrorString;
        return *d;
    }
};

// An image of the display holding the given pixels.
inline std::unique_ptr<Kit::DDImage> MakeImage(Kit::DDInterface& display, int w, int h,
                                               const std::vector<uint32_t>& pixels)
{
    auto image = std::make_unique<Kit::DDImage>(&display);
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

inline std::unique_ptr<Kit::DDImage> MakeFilled(Kit::DDInterface& display, int w, int h, uint32_t argb)
{
    return MakeImage(display, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb));
}

// A pixel of a surface as stored (16 or 32 bits).
inline uint32_t SurfacePixel(plat::IDirectDrawSurface* s, int x, int y)
{
    plat::DDSURFACEDESC desc;
    if (plat::Failed(s->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_READONLY, nullptr)))
        return 0xDEADBEEF;
    const int bytes = int(desc.pixelFormat.rgbBitCount / 8);
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch) + size_t(x * bytes),
                size_t(bytes));
    s->Unlock(nullptr);
    return v;
}

inline void SetSurfacePixel(plat::IDirectDrawSurface* s, int x, int y, uint32_t v)
{
    plat::DDSURFACEDESC desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr), plat::DD_OK);
    const int bytes = int(desc.pixelFormat.rgbBitCount / 8);
    std::memcpy(static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch) + size_t(x * bytes), &v,
                size_t(bytes));
    s->Unlock(nullptr);
}

inline void FillSurface(plat::IDirectDrawSurface* s, uint32_t v)
{
    plat::DDBLTFX fx;
    fx.fillColor = v;
    ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, plat::DDBLT_COLORFILL, &fx), plat::DD_OK);
}

// Forwards to a real surface and counts the blits made onto it.
class CountingSurface : public plat::IDirectDrawSurface
{
public:
    explicit CountingSurface(plat::IDirectDrawSurface* real) : mReal(real) { mReal->AddRef(); }
    int blits = 0;
    uint32_t lastFlags = 0;
    std::function<void()> afterBlt;

    plat::HRESULT QueryInterface(plat::InterfaceId iid, void** object) override
    {
        return mReal->QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        const uint32_t left = --mRefs;
        if (left == 0) {
            mReal->Release();
            delete this;
        }
        return left;
    }
    plat::HRESULT Blt(const plat::DDRect* d, plat::IDirectDrawSurface* s, const plat::DDRect* sr,
                      uint32_t flags, const plat::DDBLTFX* fx) override
    {
        ++blits;
        lastFlags = flags;
        const plat::HRESULT hr = mReal->Blt(d, s, sr, flags, fx);
        if (afterBlt) afterBlt();
        return hr;
    }
    plat::HRESULT Flip(plat::IDirectDrawSurface* t, uint32_t f) override { return mReal->Flip(t, f); }
    plat::HRESULT GetAttachedSurface(const plat::DDSurfaceCaps* c, plat::IDirectDrawSurface** s) override
    {
        return mReal->GetAttachedSurface(c, s);
    }
    plat::HRESULT GetSurfaceDesc(plat::DDSURFACEDESC* d) override { return mReal->GetSurfaceDesc(d); }
    plat::HRESULT Lock(const plat::DDRect* r, plat::DDSURFACEDESC* d, uint32_t f, void* e) override
    {
        return mReal->Lock(r, d, f, e);
    }
    plat::HRESULT Unlock(void* r) override { return mReal->Unlock(r); }
    plat::HRESULT SetClipper(plat::IDirectDrawClipper* c) override { return mReal->SetClipper(c); }
    plat::HRESULT SetColorKey(uint32_t f, const plat::DDColorKey* k) override
    {
        return mReal->SetColorKey(f, k);
    }
    plat::HRESULT SetPalette(plat::IDirectDrawPalette* p) override { return mReal->SetPalette(p); }

private:
    ~CountingSurface() override = default;
    plat::IDirectDrawSurface* mReal;
    uint32_t mRefs = 1;
};

// Puts a counting surface in front of the image's own surface; the image keeps one reference.
inline CountingSurface* CountBlitsOn(Kit::DDImage& image)
{
    plat::IDirectDrawSurface* real = image.GetSurface();
    EXPECT_NE(real, nullptr);
    auto* counting = new CountingSurface(real);
    image.mSurface = counting;
    real->Release(); // the image's reference moves to the counting surface
    return counting;
}

} // namespace displaytest
