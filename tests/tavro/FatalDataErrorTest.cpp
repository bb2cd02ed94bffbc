#include "tavro/FatalDataError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    EXPECT_DEATH(Kit::FatalDataError("x"), "");
}

} // namespace
