// The presenter backends in the order they are tried. The headless one is used only when asked for.
#include "platform/ddraw/NullPresenter.h"
#include "platform/sys/Headless.h"

namespace plat {
namespace {

struct PresenterBackend
{
    const char* name;
    bool headless;
    std::unique_ptr<Presenter> (*create)();
};

const PresenterBackend kPresenterBackends[] = {
    {"null", true, [] { return std::unique_ptr<Presenter>(new NullPresenter()); }},
};

} // namespace

std::unique_ptr<Presenter> CreatePresenter()
{
    const bool headless = IsHeadless();
    for (const PresenterBackend& backend : kPresenterBackends)
        if (backend.headless == headless)
            return backend.create();
    // No real presenter is built in yet: frames go nowhere.
    return std::unique_ptr<Presenter>(new NullPresenter());
}

} // namespace plat
