// The presenter backends in the order they are tried. The headless one is used only when asked for.
#include "platform/ddraw/NullPresenter.h"
#include "platform/ddraw/Sdl2Presenter.h"
#include "platform/sys/Headless.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>

namespace plat {
namespace {

// Chooses the presenter backend and answers what the desktop looks like, both by walking one table
// for the first entry whose headless flag equals IsHeadless(). An override set through
// SetDesktopModeOverride is answered before any backend is asked, and is shared under
// gDesktopLock. The rest is arithmetic for the presenters without shared state: cutting changed
// areas to the frame, fitting a frame into a client area and timing the next blank.
struct PresenterBackend
{
    const char* name;
    bool headless;
    std::unique_ptr<Presenter> (*create)();
    bool (*desktop)(DesktopMode& mode);
};

bool HeadlessDesktop(DesktopMode& mode)
{
    // Depth, refresh rate and video memory keep the defaults of DesktopMode.
    mode = DesktopMode();
    HeadlessDisplaySize(mode.width, mode.height);
    return true;
}

const PresenterBackend kPresenterBackends[] = {
    {"sdl2", false, [] { return std::unique_ptr<Presenter>(new Sdl2Presenter()); },
     &Sdl2Presenter::QueryDesktop},
    {"null", true, [] { return std::unique_ptr<Presenter>(new NullPresenter()); }, &HeadlessDesktop},
};

std::mutex gDesktopLock;
std::optional<DesktopMode> gDesktopOverride;

} // namespace

int PresentFrame::ChangedAreas(FrameArea (&out)[kMaxAreas]) const
{
    int count = 0;
    auto add = [&](int x, int y, int w, int h) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
        // An area of width 20 at x = -5 becomes x = 0 with width 15; one wholly outside the frame
        // is dropped.
        if (x1 > x0 && y1 > y0 && count < kMaxAreas) out[count++] = FrameArea{x0, y0, x1 - x0, y1 - y0};
    };
    if (areaCount <= 0) {
        add(dirtyX, dirtyY, dirtyWidth, dirtyHeight);
        return count;
    }
    for (int i = 0; i < std::min(areaCount, kMaxAreas); ++i)
        add(areas[i].x, areas[i].y, areas[i].width, areas[i].height);
    return count;
}

void Presenter::FitRect(int width, int height, int windowWidth, int windowHeight, int& x, int& y, int& w, int& h)
{
    // Without a usable size there is no ratio to scale by, and a zero would divide below: the
    // frame keeps its own size at the corner.
    if (width <= 0 || height <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        x = y = 0;
        w = width;
        h = height;
        return;
    }
    // Compares the aspects by cross-multiplying, without rounding. For 640x480 in 1920x1080,
    // 921600 > 691200, so h = 1080, w = 1440 and x = 240.
    if (int64_t(windowWidth) * height > int64_t(windowHeight) * width) {
        // The window is wider: bars left and right.
        h = windowHeight;
        w = int(int64_t(width) * windowHeight / height);
    } else {
        w = windowWidth;
        h = int(int64_t(height) * windowWidth / width);
    }
    x = (windowWidth - w) / 2;
    y = (windowHeight - h) / 2;
}

void Presenter::PlaceFrame(bool windowed, int width, int height, int clientWidth, int clientHeight, int& x, int& y,
                           int& w, int& h)
{
    if (windowed && clientWidth == width && clientHeight == height) {
        x = y = 0;
        w = width;
        h = height;
        return;
    }
    FitRect(width, height, clientWidth, clientHeight, x, y, w, h);
}

double Presenter::UntilNextBlank(double now, double origin, int refreshRate)
{
    if (now <= origin) return 0.0;
    const double period = 1000.0 / double(std::max(refreshRate, 1));
    const double into = std::fmod(now - origin, period);
    // A blank that the doubles put a hair before or after `now` is this blank.
    constexpr double kHair = 1e-6;
    // At 50 Hz the period is 20 ms, so 30 ms after the origin the wait is 10. Without the
    // tolerance, a time a hair past a blank would wait nearly a whole period.
    return into < kHair || period - into < kHair ? 0.0 : period - into;
}

std::unique_ptr<Presenter> CreatePresenter()
{
    const bool headless = IsHeadless();
    for (const PresenterBackend& backend : kPresenterBackends)
        if (backend.headless == headless) return backend.create();
    return std::unique_ptr<Presenter>(new NullPresenter());
}

DesktopMode GetDesktopMode()
{
    {
        // The lock covers only the copy of the override, so it is not held while a backend queries
        // the desktop.
        std::lock_guard<std::mutex> lock(gDesktopLock);
        if (gDesktopOverride) return *gDesktopOverride;
    }
    const bool headless = IsHeadless();
    for (const PresenterBackend& backend : kPresenterBackends) {
        // Each backend fills a fresh mode, so values left by a failed query do not reach the next.
        DesktopMode mode;
        if (backend.headless == headless && backend.desktop(mode)) return mode;
    }
    return DesktopMode();
}

void SetDesktopModeOverride(const DesktopMode* mode)
{
    std::lock_guard<std::mutex> lock(gDesktopLock);
    // The mode is copied, so the caller's object may go away afterwards.
    if (mode)
        gDesktopOverride = *mode;
    else
        gDesktopOverride.reset();
}

} // namespace plat
