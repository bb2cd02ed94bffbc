/*
 * Checks that a fatal data error passes its text to the installed hook, and that the process ends
 * when there is no hook or the hook returns. The hook is process-wide state, so a guard puts the
 * earlier one back. The ending cases run as death tests in a child process. The last case reports
 * from a loading thread and polls on the main thread until the error is shown there.
 */
#include "tavro/FatalDataError.h"

#include "duzeze/appframework/app/AppBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Setting a hook returns the one before it, which the destructor reinstalls even if an exception
// leaves the scope.
struct HookGuard
{
    explicit HookGuard(Kit::FatalDataErrorHook hook) : previous(Kit::SetFatalDataErrorHook(hook)) {}
    ~HookGuard() { Kit::SetFatalDataErrorHook(previous); }
    Kit::FatalDataErrorHook previous;
};

TEST(FatalData, HookReceivesTheExactMessage)
{
    HookGuard guard(&Kit::ThrowFatalDataError);
    const std::string messages[] = {"Style not found: dlgBlue", "", "line 12: bad \"rect\" 100%"};
    for (const std::string& m : messages) {
        try {
            Kit::FatalDataError(m);
        } catch (const Kit::FatalDataException& e) {
            EXPECT_EQ(m, e.what());
            continue;
        }
        // Reached only when nothing was thrown, since the handler continues with the next message.
        ADD_FAILURE() << "no exception for " << m;
    }
}

TEST(FatalDataDeathTest, DefaultEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Kit::SetFatalDataErrorHook(nullptr);
    EXPECT_DEATH(Kit::FatalDataError("Effect block not found: sparkle"), "Effect block not found: sparkle");
}

TEST(FatalDataDeathTest, AHookThatReturnsStillEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static auto quiet = [](const std::string&) {};
    HookGuard guard(+quiet);
    // The empty pattern matches whatever is printed, so only the ending itself is checked.
    EXPECT_DEATH(Kit::FatalDataError("x"), "");
}

} // namespace

namespace {

// An application whose error box is a line on stderr, and whose main thread can be stepped to the
// point where it shows what the loading thread reported.
class ErrorBoxApp : public Kit::AppBase
{
public:
    void ShowFatalError(const std::string& text) override { std::fprintf(stderr, "BOX[%s]\n", text.c_str()); }
    // Overriding just one overload would hide the other by name, so this one forwards to the base.
    void ShowFatalError(const std::wstring& text) override { AppBase::ShowFatalError(text); }
    void ShowReportedErrors() { ShowPendingLoadingError(); }
};

TEST(FatalDataDeathTest, FromTheLoadingThreadTheMainThreadShowsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Kit::SetFatalDataErrorHook(nullptr);
    EXPECT_DEATH(
        {
            ErrorBoxApp app;
            std::atomic<bool> returned{false};
            std::thread loader([&] {
                Kit::FatalDataError("dialogs.xml: line 3");
                returned = true; // never reached
            });
            loader.detach();
            for (int i = 0; i < 500 && !returned; ++i) {
                app.ShowReportedErrors(); // shows and ends the program once the report is there
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::fprintf(stderr, "loading thread went on\n");
            std::exit(0);
        },
        "BOX\\[dialogs.xml: line 3\\]");
}

} // namespace
