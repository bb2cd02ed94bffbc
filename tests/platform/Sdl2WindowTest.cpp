#include "platform/win/Sdl2Window.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"
#include "platform/win/DrawnMessageBox.h"
#include "platform/win/MessageBox.h"
#include "platform/win/VideoStart.h"
#include "platform/win/VirtualKeys.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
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

// SIGTERM while a box is up answers it as Escape would; the program is then ending, and a box
// asked for after that takes its escape answer at once, without a window that would wait for the
// player. (Last in this program: the quit request stays for the process's life.)
TEST(MessageBoxXvfb, AfterAQuitUnderABoxALaterBoxTakesItsEscapeAnswerAtOnce)
{
    ASSERT_FALSE(plat::IsHeadless());
    ASSERT_TRUE(plat::StartSdlVideo());
    // SDL's handler turns the signal into a quit request at its next look at the events, which is
    // the box's.
    ::raise(SIGTERM);
    ::testing::internal::CaptureStderr();
    int first = 0, later = 0;
    const bool firstShown = plat::ShowDrawnMessageBox(
        nullptr, plat::ClassicBoxRequest("First box", "A question?", plat::MB_YESNO | plat::MB_ICONQUESTION), first);
    const bool quitTaken = plat::QuitRequestedInBox();
    const bool laterShown = plat::ShowDrawnMessageBox(
        nullptr, plat::ClassicBoxRequest("Later box", "Go on?", plat::MB_OKCANCEL), later);
    const std::string said = ::testing::internal::GetCapturedStderr();
    plat::StopSdlVideo();
    ASSERT_TRUE(firstShown);
    EXPECT_NE(said.find("message box: First box"), std::string::npos) << said;
    EXPECT_EQ(first, plat::IDNO);
    EXPECT_TRUE(quitTaken);
    ASSERT_TRUE(laterShown);
    EXPECT_EQ(later, plat::IDCANCEL);
    EXPECT_EQ(said.find("message box: Later box"), std::string::npos) << "the later box was shown\n" << said;
}

} // namespace
