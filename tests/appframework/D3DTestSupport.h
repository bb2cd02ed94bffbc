// Helpers for the 3-D tests: a display running the software 3-D device with its call log, images of
// given pixels, and reading the log and the draw surface.
#pragma once

#include "AppTestSupport.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/D3DInterface.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/IDirectDrawSurface.h"
#include "platform/ddraw/Presenter.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace d3dtest {

// An application with a windowed display in 3-D on the software device (log on).
struct D3DFixture
{
    plat::DesktopMode desktop;
    Kit::AppBase app;
    plat::NullWindow window;
    std::unique_ptr<Kit::DDInterface> display;

    explicit D3DFixture(int width = 320, int height = 240, int depth = 32, bool init = true)
    {
        plat::ResetSoftD3DConfig();
        plat::SetSoftD3DEnabled(true);
        desktop.width = 1280;
        desktop.height = 1024;
        desktop.bitsPerPixel = depth;
        plat::SetDesktopModeOverride(&desktop);
        app.mWidth = width;
        app.mHeight = height;
        app.mColourDepth = depth;
        app.m3DWanted = true;
        app.m3DTestRequested = true;
        window.Create("d3d", width, height, true);
        display = std::make_unique<Kit::DDInterface>(&app);
        // The application's own display: images ask it whether 3-D runs and for their textures.
        app.mDisplay = display.get();
        if (init) Init();
    }
    ~D3DFixture()
    {
        app.mDisplay = nullptr;
        display.reset();
        plat::SetDesktopModeOverride(nullptr);
        plat::ResetSoftD3DEnabled();
        plat::ResetSoftD3DConfig();
    }
    void Init()
    {
        // As the application does: 3-D unless the test fails.
        display->mIs3D = true;
        ASSERT_EQ(display->InitDisplay(&window, true), 0) << display->mErrorString;
        ASSERT_TRUE(display->mIs3D);
        plat::GetSoftD3DConfig().logCalls = true;
        plat::ClearSoftD3DLog();
    }
    Kit::D3DInterface& R() { return *display->mD3DInterface; }
    Kit::DDImage& Screen() { return *display->GetScreenImage(); }

    // The logged calls of one operation.
    static std::vector<plat::SoftD3DCall> Calls(const std::string& op)
    {
        std::vector<plat::SoftD3DCall> out;
        for (const auto& c : plat::GetSoftD3DLog())
            if (c.op == op) out.push_back(c);
        return out;
    }
    // The last value set for a render state (0 when never set since the log was cleared).
    static uint32_t LastState(uint32_t state)
    {
        uint32_t value = 0;
        for (const auto& c : plat::GetSoftD3DLog())
            if (c.op == "SetRenderState" && c.a == state) value = c.b;
        return value;
    }
    // A draw-surface pixel as 0xRRGGBB (the presented frame after EndScene).
    uint32_t Pixel(int x, int y)
    {
        plat::DDSURFACEDESC desc;
        plat::IDirectDrawSurface* s = display->mDrawSurface;
        if (plat::Failed(s->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_READONLY, nullptr))) return 0xDEADBEEF;
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch) + size_t(x) * 4, 4);
        s->Unlock(nullptr);
        return v & 0xFFFFFF;
    }
};

// An application whose display is made by its own start-up (3-D when the device is switched on).
class App3D : public apptest::LoopApp
{
public:
    plat::NullWindow* window = nullptr;
    // Its own settings folder unless the test chose one: the 3-D set-up stores its failures in the
    // settings, which another test process running at the same time must not read.
    std::filesystem::path dataFolder;
    App3D()
    {
        static int count = 0;
        if (GetAppDataFolder().empty()) {
            dataFolder = std::filesystem::temp_directory_path() /
                         ("app3d_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
            std::filesystem::create_directories(dataFolder);
            SetAppDataFolder(dataFolder.string() + "/");
        }
        mWidth = 320;
        mHeight = 240;
        auto made = std::make_unique<plat::NullWindow>();
        window = made.get();
        window->SetFullScreenClientSize(1280, 1024);
        mMainWindow = std::move(made);
        mWidgetManager->SetDrawAndWindowRects(Kit::Rect(0, 0, mWidth, mHeight), Kit::Rect(0, 0, mWidth, mHeight));
        MakeWindow();
        mInitialised = true;
        mActive = true;
    }
    ~App3D() override
    {
        if (dataFolder.empty()) return;
        SetAppDataFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
};

// A memory image of the given pixels.
inline std::unique_ptr<Kit::MemoryImage> MakeImage(int w, int h, const std::vector<uint32_t>& pixels)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// Pixels whose value tells their position: alpha a, red x, green y, blue x ^ y (all bytes).
inline std::vector<uint32_t> PositionPixels(int w, int h, uint32_t alpha = 0xFF)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * size_t(w) + size_t(x)] =
                alpha << 24 | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255);
    return p;
}

} // namespace d3dtest
