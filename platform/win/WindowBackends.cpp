// The window backends in the order they are tried. The headless one is used only when asked for.
#include "platform/sys/Headless.h"
#include "platform/win/NullWindow.h"

namespace plat {
namespace {

struct WindowBackend
{
    const char* name;
    bool headless;
    std::unique_ptr<Window> (*create)();
};

const WindowBackend kWindowBackends[] = {
    {"null", true, [] { return std::unique_ptr<Window>(new NullWindow()); }},
};

} // namespace

std::unique_ptr<Window> CreateWindow()
{
    const bool headless = IsHeadless();
    for (const WindowBackend& backend : kWindowBackends)
        if (backend.headless == headless)
            return backend.create();
    // No real window backend is built in yet: run without a window.
    return std::unique_ptr<Window>(new NullWindow());
}

} // namespace plat
