// Puts the primary surface on the screen: one interface, an SDL2 backend (a streaming texture on a
// graphics card, else the window's own surface; scaled to fit the window) and a headless backend
// that keeps the last frame for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Window;

// A rectangle of a frame's pixels.
struct FrameArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The primary's pixels and the part of them that changed since the last present.
struct PresentFrame
{
    static constexpr int kMaxAreas = 64;

    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next
    int bitsPerPixel = 32;
    uint32_t redMask = 0x00FF0000;
    uint32_t greenMask = 0x0000FF00;
    uint32_t blueMask = 0x000000FF;
    int dirtyX = 0;
    int dirtyY = 0;
    int dirtyWidth = 0;
    int dirtyHeight = 0;
    // The changed parts when they are known more finely than the one rectangle above (each lies
    // inside it); with none, all of that rectangle changed.
    FrameArea areas[kMaxAreas];
    int areaCount = 0;
    // The changed parts: `areas`, or the one dirty rectangle; cut to the frame, empty ones left out.
    int ChangedAreas(FrameArea (&out)[kMaxAreas]) const;
};

class Presenter
{
public:
    Presenter() : mGeneration(NextGeneration()) {}
    virtual ~Presenter() = default;

    // Which presenter this is: a number that grows with each presenter made in the process, so a
    // rebuilt presenter is told from the one it replaced even when it takes the freed one's
    // address.
    uint64_t GetGeneration() const { return mGeneration; }

    // Prepares presenting frames of width x height into the window (main thread). Windowed, the
    // frame is the client area; full screen it is scaled to fit the window, keeping its aspect.
    virtual bool Init(Window* window, int width, int height, bool windowed) = 0;
    virtual void Shutdown() = 0;

    // Shows the frame (main thread). False when it could not be shown.
    virtual bool Present(const PresentFrame& frame) = 0;
    // Shows the last frame again, the bars beside it included, where the window lost its picture
    // (uncovered, restored or resized) while the program's loop could not draw: a message box's
    // loop asks for it (main thread). A resized window gets the primary's pixels as they are now.
    // False when nothing was shown yet or it could not be shown.
    virtual bool ShowAgain() { return false; }

    // Where the frame appears in the window's client area. Each present tells the window, which
    // then reports mouse positions in the frame's pixels (Window::SetFrameMapping).
    virtual void GetPresentationRect(int& x, int& y, int& width, int& height) const = 0;

    // What the window shows of the last frame: opaque ARGB pixels of the client area, row by row.
    virtual bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) = 0;

    // True when frames are shown at the display's vertical blank, so that presents pace the
    // caller: Present waits for it, or, full screen, WaitForVerticalBlank does.
    virtual bool WaitsForVerticalBlank() const { return false; }

    // Full screen, a frame is shown at the display's vertical blank, as a flip shows it: waits for
    // the next blank where Present does not (main thread, before the frame goes to the primary).
    // `refreshRate` is the display's rate in Hz as the main loop times its frames.
    virtual void WaitForVerticalBlank(int /*refreshRate*/) {}

    // Milliseconds from `now` to the first blank after it of a display refreshing `refreshRate`
    // times a second (at least 1) whose blanks fall on `origin` and every period from there; 0 at
    // a blank itself, and at or before the origin.
    static double UntilNextBlank(double now, double origin, int refreshRate);

    // How frames reach the screen, in a few words for the trace file (after a successful Init);
    // empty for a presenter that shows nothing.
    virtual std::string DescribeRoute() const { return {}; }

    // Where a frame of width x height lands in a client area of windowWidth x windowHeight: scaled
    // by one factor to fit, centred, with bars where the aspects differ.
    static void FitRect(int width, int height, int windowWidth, int windowHeight, int& x, int& y, int& w,
                        int& h);
    // Where a frame lands in a client area: 1:1 at the corner when a window's client area has the
    // frame's own size, otherwise as FitRect places it.
    static void PlaceFrame(bool windowed, int width, int height, int clientWidth, int clientHeight, int& x, int& y,
                           int& w, int& h);

private:
    static uint64_t NextGeneration()
    {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
    const uint64_t mGeneration;
};

// The desktop the display is shown on.
struct DesktopMode
{
    int width = 1280;
    int height = 1024;
    int bitsPerPixel = 32;
    int refreshRate = 60;             // Hz; 0 when not known
    uint32_t videoMemory = 256u << 20; // bytes surfaces in video memory may take
};

// A new presenter of the selected backend (headless when plat::IsHeadless()).
std::unique_ptr<Presenter> CreatePresenter();
// The desktop: the injected one, else the backend's (main thread).
DesktopMode GetDesktopMode();
// Makes GetDesktopMode answer `mode` (tests force odd desktops); null gives the real one back.
void SetDesktopModeOverride(const DesktopMode* mode);

} // namespace plat
