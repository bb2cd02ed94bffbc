#include "platform/win/Sdl2Window.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"
#include "platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window procedure that keeps every message and leaves it to the system.
struct Recorder : plat::WindowListener
{
    std::vector<plat::WindowMessage> messages;
    intptr_t OnWindowMessage(plat::Window& window, const plat::WindowMessage& message) override
    {
        messages.push_back(message);
        return window.DefaultProc(message);
    }
    bool Saw(uint32_t message, uint32_t wParam) const
    {
        for (const plat::WindowMessage& m : messages)
            if (m.message == message && m.wParam == wParam) return true;
        return false;
    }
};

TEST(WindowMessagesXvfb, RealWindowOpensAndDeliversMessages)
{
    ASSERT_FALSE(plat::IsHeadless());
    plat::Sdl2Window window;
    ASSERT_TRUE(window.Create("Quorvale", 320, 200, true, 100, 120, false));
    window.Show(true);
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    const plat::WindowRect work = window.GetWorkArea();
    EXPECT_GT(work.width, 0);
    EXPECT_LE(work.width, 1280);
    EXPECT_LE(work.height, 1024);

    Recorder recorder;
    // The timer message comes from the pump once its period has passed.
    window.SetTimer(100, 10);
    for (int i = 0; i < 400 && !recorder.Saw(plat::WM_TIMER, 100); ++i) {
        window.PumpMessages(recorder);
        plat::SleepMs(5);
    }
    EXPECT_TRUE(recorder.Saw(plat::WM_TIMER, 100));
    for (const plat::WindowMessage& m : recorder.messages)
        EXPECT_EQ(m.window, window.GetHandle());

    // Alt+F4 left to the system becomes the close command and then the close message.
    recorder.messages.clear();
    window.PostMessage(plat::WM_SYSKEYDOWN, plat::VK_F4, int32_t(1u | (1u << 29)));
    window.PumpMessages(recorder);
    EXPECT_TRUE(recorder.Saw(plat::WM_SYSCOMMAND, plat::SC_CLOSE));
    EXPECT_TRUE(recorder.Saw(plat::WM_CLOSE, 0));

    // Full screen takes the desktop's own mode.
    ASSERT_TRUE(window.Create("Quorvale", 320, 200, false, 0, 0, false));
    window.Show(true);
    window.PumpMessages(recorder);
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    window.Destroy();
    EXPECT_FALSE(window.IsCreated());
}

} // namespace
