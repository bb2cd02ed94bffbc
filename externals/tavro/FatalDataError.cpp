#include "tavro/FatalDataError.h"

#include "duzeze/appframework/app/AppBase.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Kit {

namespace detail {
std::atomic<FatalDataErrorHook>& FatalDataErrorHookSlot()
{
    static std::atomic<FatalDataErrorHook> hook{nullptr};
    return hook;
}

// The exit code of an abnormal end, as abort gives it on the platform the data was made for.
constexpr int kAbnormalExitCode = kLoadErrorExitCode;
} // namespace detail

void FatalDataError(const std::string& message)
{
    if (FatalDataErrorHook hook = detail::FatalDataErrorHookSlot().load()) {
        hook(message);
        std::abort();
    }
    // With an application the message is said once, by the application (its fatal-error box, on
    // stderr headless); without one, here.
    AppBase* app = gApp;
    if (!app) {
        std::fprintf(stderr, "FATAL ERROR: %s\n", message.c_str());
        std::fflush(stderr);
        std::exit(detail::kAbnormalExitCode);
    }
    if (!app->IsMainThread()) {
        // The loading thread (the dialog file): the main thread shows the message at its next
        // update and ends the program; this thread goes no further meanwhile. Should the main
        // thread not take it up (it is not running its loop), the message is said here and the
        // process ends all the same.
        app->ReportLoadingError(message, true, detail::kAbnormalExitCode);
        for (int waited = 0; waited < 10000 && !app->IsShuttingDown(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!app->IsShuttingDown()) {
            std::fprintf(stderr, "FATAL ERROR: %s\n", message.c_str());
            std::fflush(stderr);
        }
        std::abort();
    }
    app->EndWithLoadError(message);
    std::exit(detail::kAbnormalExitCode);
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
