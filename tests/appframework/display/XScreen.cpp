// The virtual X server seen from outside the program.
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace xscreen {
namespace {

// The class holds the connection as void*, so Xlib calls go through this cast; it checks nothing,
// and callers test mDisplay for null first.
Display* Of(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

// A null name makes Xlib take the display from DISPLAY. If opening fails the object still stands
// with a null mDisplay: sizes are 0, Read is empty and the window calls do nothing.
XScreen::XScreen() : mDisplay(XOpenDisplay(nullptr)) {}

XScreen::~XScreen()
{
    if (mDisplay) XCloseDisplay(Of(mDisplay));
}

int XScreen::Width() const
{
    return mDisplay ? DisplayWidth(Of(mDisplay), DefaultScreen(Of(mDisplay))) : 0;
}

int XScreen::Height() const
{
    return mDisplay ? DisplayHeight(Of(mDisplay), DefaultScreen(Of(mDisplay))) : 0;
}

std::vector<uint32_t> XScreen::Read(const Area& area)
{
    std::vector<uint32_t> pixels;
    // The area must lie within the screen: X answers a rectangle reaching outside the root window
    // with a protocol error, not with a clipped image.
    if (!mDisplay || area.width <= 0 || area.height <= 0) return pixels;
    Display* d = Of(mDisplay);
    XImage* image = XGetImage(d, DefaultRootWindow(d), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(size_t(area.width) * size_t(area.height));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The 24-bit visual's masks, whatever they are, to 0xRRGGBB.
            auto channel = [p](unsigned long mask) {
                // With mask 0xFF00 and pixel 0x123456 the shift stops at 8 and the channel is
                // 0x34. A zero mask has no set bit to stop the loop, hence the early return.
                if (!mask) return 0u;
                int shift = 0;
                while (!((mask >> shift) & 1))
                    ++shift;
                return unsigned((p & mask) >> shift) & 0xFFu;
            };
            pixels[size_t(y) * size_t(area.width) + size_t(x)] = (channel(image->red_mask) << 16) |
                                                                 (channel(image->green_mask) << 8) |
                                                                 channel(image->blue_mask);
        }
    XDestroyImage(image);
    return pixels;
}

// Looks at the root's direct children and takes the first viewable one whose name equals the title
// exactly. Xlib lists them bottom first, so of two windows with one title the lower wins.
unsigned long XScreen::FindWindow(const std::string& title)
{
    if (!mDisplay) return 0;
    Display* d = Of(mDisplay);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    unsigned long found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name) found = children[i];
            // Xlib allocates the name and the child list, so both are handed back to XFree here.
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

Area XScreen::Place(unsigned long window)
{
    Area area;
    if (!mDisplay) return area;
    Display* d = Of(mDisplay);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes)) return area;
    ::Window child = 0;
    // The window's attributes give a position relative to its parent, so its own corner (0, 0) is
    // translated to root coordinates instead. When the window cannot be queried the area stays all
    // zeros.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &area.x, &area.y, &child);
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
}

void XScreen::Move(unsigned long window, int x, int y)
{
    if (!mDisplay) return;
    XMoveWindow(Of(mDisplay), window, x, y);
    // Xlib buffers requests; XSync sends them and waits until the server has handled them. False
    // keeps queued events. The program's own reaction may still come later.
    XSync(Of(mDisplay), False);
}

void XScreen::Resize(unsigned long window, int width, int height)
{
    if (!mDisplay) return;
    XResizeWindow(Of(mDisplay), window, unsigned(width), unsigned(height));
    XSync(Of(mDisplay), False);
}

void XScreen::CoverAndUncover()
{
    if (!mDisplay) return;
    Display* d = Of(mDisplay);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps a window manager from placing or framing the cover.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    const ::Window cover =
        XCreateWindow(d, DefaultRootWindow(d), 0, 0, unsigned(Width()), unsigned(Height()), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, cover);
    XSync(d, False);
    const Area corner{Width() / 2, Height() / 2, 1, 1};
    // Polls the centre pixel for at most 200 times 10 ms, about two seconds, then goes on either
    // way so that the cover is removed.
    for (int i = 0; i < 200 && Read(corner) != std::vector<uint32_t>{0xFFFFFF}; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XDestroyWindow(d, cover);
    XSync(d, False);
}

void XScreen::AskToClose(unsigned long window)
{
    if (!mDisplay) return;
    Display* d = Of(mDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, which
    // decides itself whether to close.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

} // namespace xscreen
