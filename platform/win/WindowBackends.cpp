// The window backends in the order they are tried. The headless one is used only when asked for.
#include "platform/sys/Headless.h"
#include "platform/win/NullWindow.h"
#include "platform/win/Sdl2Window.h"

namespace plat {
namespace {

struct WindowBackend
{
    const char* name;
    bool headless;
    std::unique_ptr<Window> (*create)();
};

const WindowBackend kWindowBackends[] = {
    {"sdl2", false, [] { return std::unique_ptr<Window>(new Sdl2Window()); }},
    {"null", true, [] { return std::unique_ptr<Window>(new NullWindow()); }},
};

} // namespace

std::unique_ptr<Window> CreateWindow()
{
    const bool headless = IsHeadless();
    for (const WindowBackend& backend : kWindowBackends)
        if (backend.headless == headless) return backend.create();
    return std::unique_ptr<Window>(new NullWindow());
}

std::unique_ptr<Window> CreateInvisibleWindow()
{
    return std::unique_ptr<Window>(new NullWindow());
}

} // namespace plat
