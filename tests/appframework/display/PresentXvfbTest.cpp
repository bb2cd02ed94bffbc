// Presenting into a real window on a virtual X server: the window shows the screen image.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"

#include "platform/ddraw/Presenter.h"
#include "platform/ddraw/Sdl2Presenter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DebugOutput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/VideoStart.h"
#include "platform/win/Window.h"

#include "XScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// GCC names the address sanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define WITH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WITH_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(WITH_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#define DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS() __lsan::ScopedDisabler desktopLibraries
#else
#define DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS()
#endif

namespace {

struct NoMessages : plat::WindowListener
{
    intptr_t OnWindowMessage(plat::Window& window, const plat::WindowMessage& message) override
    {
        return window.DefaultProc(message);
    }
};

// A window on the virtual X server, shown and settled, with a display of 320 x 240 in it: windowed
// the client area has the display's size, full screen the frame is scaled to fit the screen.
struct ShownWindow
{
    Kit::AppBase app;
    std::unique_ptr<plat::Window> window = plat::CreateWindow();
    std::unique_ptr<Kit::DDInterface> display;

    // softwareRenderer: SDL's own software renderer, for exact pixels and no GL driver in the test;
    // otherwise the presenter's own choice.
    bool Open(bool windowed, bool softwareRenderer = true)
    {
        if (softwareRenderer)
            setenv("SDL_RENDER_DRIVER", "software", 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        app.mWidth = 320;
        app.mHeight = 240;
        app.mColourDepth = 32;
        app.m3DWanted = false;
        app.m3DTestRequested = false;
        if (!window->Create("present", 320, 240, windowed, 40, 40)) return false;
        window->Show(true);
        NoMessages listener;
        for (int i = 0; i < 20; ++i) {
            window->PumpMessages(listener);
            plat::SleepMs(10);
        }
        display = std::make_unique<Kit::DDInterface>(&app);
        return display->InitDisplay(window.get(), windowed) == 0;
    }
    std::string Error() const { return display ? display->mErrorString : "no window"; }
    ~ShownWindow()
    {
        if (display) display->Cleanup();
        display.reset();
        window->Destroy();
    }
};

// The program's mappings of a GL driver's files: the GL dispatch libraries, a DRI driver, LLVM.
std::vector<std::string> GlDriverMappings()
{
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    std::string line;
    while (std::getline(maps, line))
        for (const char* part : {"/libGL", "/libEGL", "/dri/", "libLLVM"})
            if (line.find(part) != std::string::npos) {
                found.push_back(line.substr(line.find('/')));
                break;
            }
    return found;
}

// Runs first, before any test asks SDL for a renderer: without a graphics card no renderer is
// made, so no GL driver (whose software rasteriser alone is tens of megabytes) comes into the
// program, and the frames go into the window's own surface.
// The route is said to the debugger output (an ordinary start writes no trace file).
TEST(PresentXvfb, NoGlDriverIsLoadedWithoutAGraphicsCard)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    static std::string debugOutput;
    debugOutput.clear();
    plat::SetDebugOutputSink([](std::string_view text, void*) { debugOutput += text; }, nullptr);
    ShownWindow shownWindow;
    const bool opened = shownWindow.Open(true, false);
    plat::SetDebugOutputSink(nullptr, nullptr);
    ASSERT_TRUE(opened) << shownWindow.Error();
    Kit::DDInterface& display = *shownWindow.display;
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    screen->FillRect(Kit::Rect(0, 0, 320, 240), Kit::Color(30, 200, 30, 255), 0);
    ASSERT_TRUE(display.Redraw(nullptr)) << display.mErrorString;
    plat::Presenter* presenter = display.GetPresenter();
    ASSERT_NE(presenter, nullptr);
    const std::string route = presenter->DescribeRoute();
    EXPECT_NE(debugOutput.find("Screen presented by " + route.substr(0, route.find(' '))), std::string::npos)
        << debugOutput;
    if (!plat::Sdl2Presenter::GraphicsCardPresent("/dev")) {
        EXPECT_EQ(route.rfind("window surface", 0), 0u) << route;
        EXPECT_NE(route.find("no graphics card"), std::string::npos) << route;
        EXPECT_EQ(GlDriverMappings(), std::vector<std::string>{});
    } else {
        // With a card the renderer decides; either way the debugger output names the route.
        EXPECT_TRUE(route.rfind("window surface", 0) == 0 || route.rfind("texture through", 0) == 0) << route;
    }
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(presenter->ReadBack(shown, w, h));
    ASSERT_EQ(size_t(w) * size_t(h), shown.size());
    const uint32_t* pixels = screen->GetPixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(shown[size_t(h / 2) * size_t(w) + size_t(w / 2)], pixels[120 * 320 + 160] | 0xFF000000u);
    EXPECT_NE(pixels[120 * 320 + 160] & 0xFFFFFFu, 0u);
}

TEST(PresentXvfb, WindowShowsTheScreenImage)
{
    // The X libraries that SDL loads and unloads keep a few blocks of their own.
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    ShownWindow shownWindow;
    ASSERT_TRUE(shownWindow.Open(true)) << shownWindow.Error();
    Kit::DDInterface& display = *shownWindow.display;
    ASSERT_EQ(display.mBitsPerPixel, 32);
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    // Bands of colours, and a white square.
    const Kit::Color colours[] = {Kit::Color(200, 30, 30, 255), Kit::Color(30, 200, 30, 255),
                                  Kit::Color(30, 30, 200, 255), Kit::Color(90, 90, 90, 255)};
    for (int i = 0; i < 4; ++i)
        screen->FillRect(Kit::Rect(i * 80, 0, 80, 240), colours[i], 0);
    screen->FillRect(Kit::Rect(100, 100, 40, 40), Kit::Color(255, 255, 255, 255), 0);
    ASSERT_TRUE(display.Redraw(nullptr)) << display.mErrorString;

    plat::Presenter* presenter = display.GetPresenter();
    ASSERT_NE(presenter, nullptr);
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(presenter->ReadBack(shown, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const uint32_t* pixels = screen->GetPixels();
    ASSERT_NE(pixels, nullptr);
    int differing = 0;
    for (int i = 0; i < w * h; ++i)
        differing += shown[size_t(i)] != (pixels[i] | 0xFF000000u);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(shown[size_t(120) * 320 + 120], 0xFFFEFEFEu);
    // Only a software renderer: the frame goes into the window's own surface.
    EXPECT_EQ(presenter->DescribeRoute().rfind("window surface", 0), 0u) << presenter->DescribeRoute();
    EXPECT_FALSE(presenter->WaitsForVerticalBlank());

    // A changed square presented alone reaches the window; the rest stays as it was.
    screen->FillRect(Kit::Rect(10, 200, 20, 20), Kit::Color(250, 200, 0, 255), 0);
    const Kit::Rect square(10, 200, 20, 20);
    ASSERT_TRUE(display.Redraw(&square)) << display.mErrorString;
    ASSERT_TRUE(presenter->ReadBack(shown, w, h));
    pixels = screen->GetPixels();
    ASSERT_NE(pixels, nullptr);
    differing = 0;
    for (int i = 0; i < w * h; ++i)
        differing += shown[size_t(i)] != (pixels[i] | 0xFF000000u);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(shown[size_t(205) * 320 + 15], pixels[205 * 320 + 15] | 0xFF000000u);
    EXPECT_NE(shown[size_t(205) * 320 + 15], shown[size_t(100) * 320 + 15]);
}

// The loop's presents send the window only the parts that changed: windowed 1:1, and full screen
// scaled (with bars), the window then shows what a present of the whole frame shows.
TEST(PresentXvfb, ChangedPartsAloneShowWhatTheWholeFrameShows)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    for (const bool windowed : {true, false}) {
        ShownWindow shownWindow;
        ASSERT_TRUE(shownWindow.Open(windowed)) << shownWindow.Error();
        Kit::DDInterface& display = *shownWindow.display;
        Kit::DDImage* screen = display.GetScreenImage();
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < 16; ++i)
            screen->FillRect(Kit::Rect(i * 20, 0, 20, 240), Kit::Color(i * 16, 255 - i * 16, (i * 77) % 256, 255), 0);
        ASSERT_TRUE(display.RedrawChanges()) << display.mErrorString;
        plat::Presenter* presenter = display.GetPresenter();
        ASSERT_NE(presenter, nullptr);
        std::vector<uint32_t> before;
        int w = 0, h = 0;
        ASSERT_TRUE(presenter->ReadBack(before, w, h));
        int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
        presenter->GetPresentationRect(frameX, frameY, frameWidth, frameHeight);
        EXPECT_EQ(frameWidth == 320, windowed) << frameWidth;

        // Two squares far apart, then only what changed.
        screen->FillRect(Kit::Rect(30, 20, 24, 16), Kit::Color(255, 255, 255, 255), 0);
        screen->FillRect(Kit::Rect(250, 180, 40, 40), Kit::Color(250, 200, 0, 255), 0);
        ASSERT_TRUE(display.RedrawChanges()) << display.mErrorString;
        std::vector<uint32_t> parts;
        ASSERT_TRUE(presenter->ReadBack(parts, w, h));
        ASSERT_TRUE(display.Redraw(nullptr)) << display.mErrorString;
        std::vector<uint32_t> whole;
        ASSERT_TRUE(presenter->ReadBack(whole, w, h));
        ASSERT_EQ(parts.size(), whole.size());
        int differing = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differing += parts[i] != whole[i];
        EXPECT_EQ(differing, 0) << windowed;
        // The squares' middles show their colours; the corner far from both kept its picture.
        const uint32_t* pixels = screen->GetPixels();
        ASSERT_NE(pixels, nullptr);
        auto shown = [&](const std::vector<uint32_t>& picture, int x, int y) {
            return picture[size_t(frameY + y * frameHeight / 240) * size_t(w) + size_t(frameX + x * frameWidth / 320)];
        };
        for (const auto& [x, y] : {std::pair{42, 28}, std::pair{270, 200}})
            EXPECT_EQ(shown(parts, x, y), pixels[y * 320 + x] | 0xFF000000u) << windowed << " " << x;
        EXPECT_NE(shown(parts, 42, 28), shown(before, 42, 28));
        EXPECT_EQ(shown(parts, 5, 230), shown(before, 5, 230)) << windowed;
        if (windowed) {
            differing = 0;
            for (int i = 0; i < w * h; ++i)
                differing += parts[size_t(i)] != (pixels[i] | 0xFF000000u);
            EXPECT_EQ(differing, 0);
        }
    }
}

// Full screen a frame is shown at the display's vertical blank, as a flip shows it: the window's
// surface has no blank of its own, so the presenter keeps them by the clock and the loop's frames
// come no faster than the display's rate. Windowed, presents do not wait.
TEST(PresentXvfb, FullScreenFramesComeAtTheVerticalBlank)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    for (const bool windowed : {true, false}) {
        ShownWindow shownWindow;
        ASSERT_TRUE(shownWindow.Open(windowed)) << shownWindow.Error();
        Kit::DDInterface& display = *shownWindow.display;
        plat::Presenter* presenter = display.GetPresenter();
        ASSERT_NE(presenter, nullptr);
        EXPECT_EQ(presenter->WaitsForVerticalBlank(), !windowed) << presenter->DescribeRoute();
        EXPECT_EQ(display.mPresentWaitsForVerticalBlank, !windowed);
        EXPECT_EQ(presenter->DescribeRoute().find("vertical blanks kept by the clock") != std::string::npos, !windowed)
            << presenter->DescribeRoute();
        if (windowed) continue;
        Kit::DDImage* screen = display.GetScreenImage();
        ASSERT_NE(screen, nullptr);
        ASSERT_GT(display.mRefreshRate, 0);
        // Twelve frames go to twelve blanks, so from before the first to after the last at least
        // eleven periods of the display pass (only the least time is checked: a busy machine may
        // take longer).
        const double period = 1000.0 / display.mRefreshRate;
        const double start = double(plat::GetClock().NowMicros()) / 1000.0;
        for (int i = 0; i < 12; ++i) {
            screen->FillRect(Kit::Rect(i * 20, 0, 20, 20), Kit::Color(255, 255, 255, 255), 0);
            ASSERT_TRUE(display.RedrawChanges()) << display.mErrorString;
        }
        EXPECT_GE(double(plat::GetClock().NowMicros()) / 1000.0 - start, 11 * period - 0.01);
    }
}

// One frame a blank, as a flip shows them: on a 30 Hz display a blank falls a third of a
// microsecond past a whole one every other period, and a frame that comes right after the one
// before still waits a whole period, never showing at the blank the last frame went to.
TEST(PresentXvfb, EveryFrameWaitsForABlankOfItsOwn)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    plat::ManualClock clock(1'000'000);
    plat::SetClock(&clock);
    {
        ShownWindow shownWindow;
        ASSERT_TRUE(shownWindow.Open(false)) << shownWindow.Error();
        plat::Presenter* presenter = shownWindow.display->GetPresenter();
        ASSERT_NE(presenter, nullptr);
        ASSERT_TRUE(presenter->WaitsForVerticalBlank()) << presenter->DescribeRoute();
        presenter->WaitForVerticalBlank(30);
        for (int i = 0; i < 6; ++i) {
            const uint64_t before = clock.NowMicros();
            presenter->WaitForVerticalBlank(30);
            const double waited = double(clock.NowMicros() - before);
            EXPECT_NEAR(waited, 1e6 / 30, 1.0) << i;
        }
    }
    plat::SetClock(nullptr);
}

// On the stepped clock of --fast no blank is kept: a wait for one would be game time without an
// update. Full screen, the frames then take no time of that clock, and every update is drawn, as
// headless.
TEST(PresentXvfb, FullScreenOnASteppedClockKeepsNoBlank)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    plat::InstallManualClockForThisThread(1'000'000);
    {
        ShownWindow shownWindow;
        ASSERT_TRUE(shownWindow.Open(false)) << shownWindow.Error();
        Kit::DDInterface& display = *shownWindow.display;
        plat::Presenter* presenter = display.GetPresenter();
        ASSERT_NE(presenter, nullptr);
        EXPECT_FALSE(presenter->WaitsForVerticalBlank());
        EXPECT_FALSE(display.mPresentWaitsForVerticalBlank);
        EXPECT_NE(presenter->DescribeRoute().find("full screen on a stepped clock, no vertical blank kept"),
                  std::string::npos)
            << presenter->DescribeRoute();
        Kit::DDImage* screen = display.GetScreenImage();
        ASSERT_NE(screen, nullptr);
        const uint64_t start = plat::GetClock().NowMicros();
        for (int i = 0; i < 12; ++i) {
            screen->FillRect(Kit::Rect(i * 20, 0, 20, 20), Kit::Color(255, 255, 255, 255), 0);
            ASSERT_TRUE(display.RedrawChanges()) << display.mErrorString;
        }
        EXPECT_EQ(plat::GetClock().NowMicros(), start);
    }
    plat::SetClock(nullptr);
    // Back on the real clock the blanks are kept again.
    ShownWindow shownWindow;
    ASSERT_TRUE(shownWindow.Open(false)) << shownWindow.Error();
    EXPECT_TRUE(shownWindow.display->GetPresenter()->WaitsForVerticalBlank());
}

// An X display number no server on this machine holds. The search starts at a number of this
// process's own, so that a suite running beside this one (whose copy of the test looks for a free
// number at the same moment) picks another.
int FreeDisplayNumber()
{
    for (int number = 1000 + int(::getpid() % 20000) * 2;; ++number)
        if (!std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return number;
}

// DISPLAY names another display for the life of the object.
struct NamedDisplay
{
    std::string kept = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    explicit NamedDisplay(int number) { setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1); }
    ~NamedDisplay() { setenv("DISPLAY", kept.c_str(), 1); }
};

// A display named by DISPLAY that cannot be reached: the window is shown nowhere (SDL's offscreen
// driver), and the program says so, on stderr and in the route the trace gives.
TEST(PresentXvfb, ADisplayOutOfReachIsSaidOnStderrAndInTheRoute)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    const int number = FreeDisplayNumber();
    const std::string why = "the display \":" + std::to_string(number) +
                            "\" named by DISPLAY could not be reached: no server listens at /tmp/.X11-unix/X" +
                            std::to_string(number);
    std::string route, said;
    {
        NamedDisplay display(number);
        testing::internal::CaptureStderr();
        ShownWindow shownWindow;
        const bool opened = shownWindow.Open(false);
        said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened) << shownWindow.Error();
        route = shownWindow.display->GetPresenter()->DescribeRoute();
        EXPECT_FALSE(shownWindow.display->GetPresenter()->WaitsForVerticalBlank());
    }
    EXPECT_NE(said.find(why + "; SDL's offscreen driver shows the window nowhere\n"), std::string::npos) << said;
    EXPECT_NE(route.find("no display (SDL's offscreen driver: " + why + "), no vertical blank"), std::string::npos)
        << route;
    // Back on the display that is there, nothing is said.
    testing::internal::CaptureStderr();
    ShownWindow shownWindow;
    ASSERT_TRUE(shownWindow.Open(false)) << shownWindow.Error();
    const std::string saidAfter = testing::internal::GetCapturedStderr();
    EXPECT_EQ(saidAfter.find("could not be reached"), std::string::npos) << saidAfter;
    EXPECT_EQ(plat::DisplayFallbackReason(), "");
    EXPECT_NE(shownWindow.display->GetPresenter()->DescribeRoute().find("vertical blanks kept by the clock"),
              std::string::npos);
}

// Starts a virtual X server on display `number`; its process id once its socket is there (0 if
// it never came).
pid_t StartServer(int number)
{
    // Only calls that allocate nothing after the fork: other threads may hold the allocator.
    const std::string display = ":" + std::to_string(number);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 6000 && pid > 0; ++i) {
        if (std::filesystem::exists(socket)) return pid;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// A server that comes up while the video starts (as one still starting, or resetting after its
// last client left) is waited for: the window goes to it, and nothing is said.
TEST(PresentXvfb, AServerThatComesUpWhileTheVideoStartsIsUsed)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    const int number = FreeDisplayNumber();
    pid_t server = 0;
    int pauses = 0;
    std::string route, said, reason;
    {
        NamedDisplay display(number);
        testing::internal::CaptureStderr();
        const bool started = plat::StartSdlVideo(30, [&] {
            if (pauses++ == 0) server = StartServer(number);
        });
        reason = plat::DisplayFallbackReason();
        if (started) {
            ShownWindow shownWindow;
            if (shownWindow.Open(false)) route = shownWindow.display->GetPresenter()->DescribeRoute();
            plat::StopSdlVideo();
        }
        said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    ASSERT_GT(server, 0) << "Xvfb did not start";
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(reason, "");
    // (SDL's own drivers may write on the way; the program says nothing.)
    EXPECT_EQ(said.find("could not be reached"), std::string::npos) << said;
    EXPECT_NE(route.find("vertical blanks kept by the clock"), std::string::npos) << route;
}

// A message box over the program's window, and a person at the screen while it is up. The box is
// shown on the test's (main) thread as the program shows one, so nothing of the program draws
// meanwhile; the person's thread finds the box on the screen by its caption, acts, and watches the
// screen. The picture must come back at once (the program's loop is waiting for the box); the
// person waits for it up to kPatience, which a picture left as a dead copy of the box never meets.
constexpr auto kPatience = std::chrono::seconds(5);
constexpr const char* kCaption = "Save failed";

// The program's window procedure as far as painting goes: a paint message presents the whole frame
// again (as the application object's does); every message is kept.
struct PaintingListener : plat::WindowListener
{
    Kit::DDInterface* display = nullptr;
    std::vector<plat::WindowMessage> messages;
    intptr_t OnWindowMessage(plat::Window& window, const plat::WindowMessage& message) override
    {
        messages.push_back(message);
        if (message.message == plat::WM_PAINT) display->Redraw(nullptr);
        return window.DefaultProc(message);
    }
};

// A picture of flat bands and squares in the frame, presented whole.
void PresentBands(Kit::DDInterface& display)
{
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    const Kit::Color colours[] = {Kit::Color(200, 30, 30, 255), Kit::Color(30, 200, 30, 255),
                                  Kit::Color(30, 30, 200, 255), Kit::Color(90, 90, 90, 255)};
    for (int i = 0; i < 4; ++i)
        screen->FillRect(Kit::Rect(i * 80, 0, 80, 240), colours[i], 0);
    screen->FillRect(Kit::Rect(100, 100, 40, 40), Kit::Color(255, 255, 255, 255), 0);
    screen->FillRect(Kit::Rect(250, 20, 30, 200), Kit::Color(250, 200, 0, 255), 0);
    ASSERT_TRUE(display.Redraw(nullptr)) << display.mErrorString;
}

// The screen's pixels outside `leave` that differ from `picture`.
int Differing(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& picture, int width,
              const xscreen::Area& leave)
{
    int differing = 0;
    for (size_t i = 0; i < shown.size() && i < picture.size(); ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        if (x >= leave.x && x < leave.x + leave.width && y >= leave.y && y < leave.y + leave.height) continue;
        differing += shown[i] != picture[i];
    }
    return differing;
}

// Waits until `check` finds nothing wrong on the screen (it returns the pixels still wrong) or
// kPatience has passed; the pixels wrong at the end.
int WaitUntilRight(const std::function<int()>& check)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int wrong = check();
    while (wrong > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wrong = check();
    }
    return wrong;
}

// The person at the screen: waits for the box (shown and drawn), does `act` with it and notes what
// the screen showed after each step in `faults`, then closes the box as a window manager's close
// button would.
void WithTheBox(
    const std::function<void(xscreen::XScreen&, unsigned long box, std::vector<std::string>& faults)>& act,
    std::vector<std::string>& faults)
{
    xscreen::XScreen x;
    if (!x.IsOpen()) {
        faults.push_back("no connection to the display");
        return;
    }
    unsigned long box = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        box = x.FindWindow(kCaption);
        // The box's face at its corner: it has drawn itself.
        if (box) {
            const xscreen::Area place = x.Place(box);
            if (x.Read({place.x + 2, place.y + 2, 1, 1}) == std::vector<uint32_t>{0xF0F0F0}) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!box) {
        faults.push_back("the box never came up");
        return;
    }
    act(x, box, faults);
    x.AskToClose(box);
}

// Full screen, the 4:3 frame stands between black bars on the 5:4 screen. The box is moved away
// twice, each time partly over a bar; then a window covering the whole screen comes and goes. The
// screen outside the box shows the picture as it was before the box each time; after the box and
// the program's own handling of its window's messages, nothing of it is left anywhere.
TEST(PresentXvfb, AWindowUnderABoxKeepsItsPictureAndNothingOfTheBoxIsLeft)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    struct Case
    {
        const char* what;
        std::function<void(xscreen::XScreen&, unsigned long, std::vector<std::string>&)> act;
    };
    std::vector<uint32_t> before;
    int width = 0, height = 0;
    // What the screen shows outside the box where it stands now, against the picture before it.
    const auto keepsPicture = [&](xscreen::XScreen& x, unsigned long box, const std::string& step,
                                  std::vector<std::string>& faults) {
        const int wrong = WaitUntilRight([&] {
            return Differing(x.Read({0, 0, width, height}), before, width, x.Place(box));
        });
        if (wrong > 0)
            faults.push_back(step + ": " + std::to_string(wrong) +
                             " pixels outside the box differ from the picture");
    };
    const Case cases[] = {
        {"the box moved away twice, over the bottom bar and then the top one",
         [&](xscreen::XScreen& x, unsigned long box, std::vector<std::string>& faults) {
             const xscreen::Area first = x.Place(box);
             x.Move(box, 16, height - first.height / 2);
             keepsPicture(x, box, "moved over the bottom bar", faults);
             x.Move(box, width - first.width - 16, 8);
             keepsPicture(x, box, "moved over the top bar", faults);
         }},
        {"a window over the whole screen came and went",
         [&](xscreen::XScreen& x, unsigned long box, std::vector<std::string>& faults) {
             x.CoverAndUncover();
             keepsPicture(x, box, "uncovered", faults);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownWindow shownWindow;
        ASSERT_TRUE(shownWindow.Open(false)) << shownWindow.Error();
        Kit::DDInterface& display = *shownWindow.display;
        PresentBands(display);
        int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
        display.GetPresenter()->GetPresentationRect(frameX, frameY, frameWidth, frameHeight);
        ASSERT_GT(frameY, 0) << "bars above and below the frame";
        xscreen::XScreen x;
        ASSERT_TRUE(x.IsOpen());
        width = x.Width();
        height = x.Height();
        before = x.Read({0, 0, width, height});
        ASSERT_EQ(before[0], 0u) << "the bar is black";

        std::vector<std::string> faults;
        std::thread person(WithTheBox, c.act, std::ref(faults));
        const int answer = plat::ShowMessageBox(kCaption, "The player's file could not be saved.",
                                                plat::MB_OK | plat::MB_ICONERROR, shownWindow.window.get());
        person.join();
        EXPECT_EQ(answer, plat::IDOK);
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;

        // The program's loop handles its window's messages again.
        PaintingListener listener;
        listener.display = &display;
        const int wrong = WaitUntilRight([&] {
            shownWindow.window->PumpMessages(listener);
            return Differing(x.Read({0, 0, width, height}), before, width, xscreen::Area{});
        });
        EXPECT_EQ(wrong, 0) << "pixels left of the box after it closed";
    }
}

// A window resized while a box is up shows its frame fitted to the new size at once, and its
// program hears of the new size once the box is closed.
TEST(PresentXvfb, AWindowResizedUnderABoxShowsItsFrameAndHearsOfIt)
{
    DESKTOP_LIBRARIES_MAY_KEEP_BLOCKS();
    ShownWindow shownWindow;
    ASSERT_TRUE(shownWindow.Open(true)) << shownWindow.Error();
    Kit::DDInterface& display = *shownWindow.display;
    PresentBands(display);
    // Points of the frame inside its flat parts (the bands, the squares), where the frame fitted
    // to a window 1.5 times as large shows the frame's own colour, and their colours.
    const std::pair<int, int> points[] = {{10, 5},    {60, 160},  {120, 120}, {170, 5},
                                          {200, 234}, {265, 120}, {300, 5},   {310, 234}};
    Kit::DDImage* screen = display.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    const uint32_t* frame = screen->GetPixels();
    ASSERT_NE(frame, nullptr);
    std::vector<uint32_t> colours;
    for (const auto& [px, py] : points)
        colours.push_back(frame[py * 320 + px] & 0xFFFFFFu);
    std::vector<std::string> faults;
    std::thread person(
        WithTheBox,
        [&](xscreen::XScreen& x, unsigned long, std::vector<std::string>& seen) {
            const unsigned long window = x.FindWindow("present");
            if (!window) {
                seen.push_back("the window is not on the screen");
                return;
            }
            x.Resize(window, 480, 360);
            const int wrong = WaitUntilRight([&] {
                const xscreen::Area place = x.Place(window);
                int off = 0;
                for (size_t i = 0; i < colours.size(); ++i)
                    off += x.Read({place.x + points[i].first * 3 / 2, place.y + points[i].second * 3 / 2, 1,
                                   1}) != std::vector<uint32_t>{colours[i]};
                return off;
            });
            if (wrong > 0)
                seen.push_back(std::to_string(wrong) + " of " + std::to_string(colours.size()) +
                               " points of the resized window do not show the frame fitted to it");
        },
        std::ref(faults));
    plat::ShowMessageBox(kCaption, "The player's file could not be saved.", plat::MB_OK | plat::MB_ICONERROR,
                         shownWindow.window.get());
    person.join();
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    PaintingListener listener;
    listener.display = &display;
    bool resized = false;
    for (int i = 0; i < 50 && !resized; ++i) {
        shownWindow.window->PumpMessages(listener);
        for (const plat::WindowMessage& m : listener.messages)
            resized = resized || (m.message == plat::WM_SIZE && m.lParam == plat::MakeLParam(480, 360));
        plat::SleepMs(10);
    }
    EXPECT_TRUE(resized) << "the size message the box's loop met reaches the program after it";
}

} // namespace
