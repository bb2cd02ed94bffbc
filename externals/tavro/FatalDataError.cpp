#include "tavro/FatalDataError.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Kit {

namespace detail {
std::atomic<FatalDataErrorHook>& FatalDataErrorHookSlot()
{
    static std::atomic<FatalDataErrorHook> hook{nullptr};
    return hook;
}

// Until the application's error box is there, the message goes to stderr.
void ShowFatalErrorStandIn(const std::string& message)
{
    std::fprintf(stderr, "FATAL ERROR: %s\n", message.c_str());
    std::fflush(stderr);
}
} // namespace detail

void FatalDataError(const std::string& message)
{
    if (FatalDataErrorHook hook = detail::FatalDataErrorHookSlot().load()) {
        hook(message);
    } else {
        detail::ShowFatalErrorStandIn(message);
    }
    std::abort();
}

FatalDataErrorHook SetFatalDataErrorHook(FatalDataErrorHook hook)
{
    return detail::FatalDataErrorHookSlot().exchange(hook);
}

void ThrowFatalDataError(const std::string& message)
{
    throw FatalDataException(message);
}

} // namespace Kit
