// kitdemo: a small application on the framework, for smoke tests and for trying the framework
// before the game's own application exists.
//   --frames N         end after N fixed updates (headless runs end after 1000 when not given:
//                      nobody can close their window)
//   --headless         no window, no audio device
//   --widgets          a screen with one of each framework control
//   --script           (with --widgets) clicks the button, types into the edit field and drags the
//                      slider through the window's message queue, as a hand would
//   --screenshot FILE  writes the last frame drawn to FILE (PNG) at the end, also when SIGINT or
//                      SIGTERM ends the run
//   --keys LIST        (every program on the framework) chords such as "Ctrl+Alt+D,F11,Shift+F11",
//                      one every 10 updates from update 10
//   --dump-frames DIR  (every program on the framework) every presented frame written to DIR as
//                      frame-NNNNNN.png
// Without --widgets the screen takes the typed cheat code (QWRT47 unless the "CheatCode" setting
// says otherwise) and reports a match; sounds played by name are reported on stderr.
// It reads the resource manifest and loads the groups "INIT" and "LOADING_SCREEN" (from "main.pak"
// when the folder has one, else from res/); without --widgets it shows the loading screen with the
// logo.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include "WidgetsScreen.h"

#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/Presenter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"

#include "ToolHelp.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Headless runs without --frames end after this many updates.
constexpr int kHeadlessFrames = 1000;

// Set by SIGINT or SIGTERM: the next update ends the run as the frame limit does.
std::atomic<bool> gStopRequested{false};

void RequestStop(int)
{
    gStopRequested.store(true);
}

// Installed before the window layer starts, which then leaves these signals to the demo.
void CatchStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// A widget that asks to be drawn again every tenth update and takes the typed cheat code.
class PulseWidget : public Kit::Widget
{
public:
    void OnUpdate() override
    {
        if (++mUpdates % 10 == 0)
            Invalidate();
    }
    void OnKeyDown(int32_t key) override
    {
        if (Kit::TypeCheatKey(key))
            std::fprintf(stderr, "cheat code typed\n");
    }

private:
    int mUpdates = 0;
};

struct DemoOptions
{
    int frames = 0;
    bool widgets = false;
    bool script = false;
    std::string screenshot;
};

class KitDemoApp : public Kit::AppBase
{
public:
    explicit KitDemoApp(const DemoOptions& options) : mFrames(options.frames), mOptions(options)
    {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "KitDemo";
        mWindowTitle = L"Kit demo";
        // With QUORVALE_3D=1 the display offers its 3-D device and the demo asks for it.
        if (plat::IsSoftD3DEnabled()) m3DWanted = true;
    }

    ~KitDemoApp() override
    {
        mScreen.reset();
        if (mWidgetManager)
            mWidgetManager->RemoveChild(&mPulse);
    }

    // The demo runs in the folder it was started from.
    bool OnChangeDirectory(const std::string&) override { return true; }

    void OnInitDone() override
    {
        // Without content the demo still runs: the error is shown and the screen stays plain.
        if (!mResourceManager->ParseManifestFile("res\\xml\\resources.xml"))
            ShowManifestError(false);
        for (const char* group : {"INIT", "LOADING_SCREEN"})
            mResourceManager->LoadResources(group);
        if (mOptions.widgets) {
            mScreen = std::make_unique<kitdemo::WidgetsScreen>(this);
            mScreen->Show();
        } else {
            mPulse.SetBounds(0, 0, mWidth, mHeight);
            mWidgetManager->AddChild(&mPulse);
            mWidgetManager->SetFocusWidget(&mPulse);
        }
        mLoadingTaskCount.store(10);
        StartLoadingThread();
    }

    void LoadContent() override
    {
        for (int i = 0; i < 10 && !IsShuttingDown(); ++i) {
            plat::SleepMs(5);
            mLoadingTasksDone.fetch_add(1);
        }
    }

    void PlaySoundResource(const std::string& soundId) override
    {
        std::fprintf(stderr, "sound %s\n", soundId.c_str());
        AppBase::PlaySoundResource(soundId);
    }

    void OnContentLoaded() override { std::fprintf(stderr, "content loaded after %d updates\n", mUpdateCount); }

    void UpdateFrames() override
    {
        AppBase::UpdateFrames();
        if (mScreen && mOptions.script)
            RunScript();
        const bool stopped = gStopRequested.load();
        if (stopped || (mFrames > 0 && mUpdateCount >= mFrames)) {
            if (stopped) std::fprintf(stderr, "stopped by a signal after %d updates\n", mUpdateCount);
            if (mScreen)
                std::fprintf(stderr, "widgets: clicks %d, text \"%s\", status \"%s\"\n", mScreen->Clicks(),
                             plat::WideToUtf8(mScreen->EditText()).c_str(),
                             plat::WideToUtf8(mScreen->Status()).c_str());
            WriteScreenshot();
            Shutdown();
        }
    }

    // Without the widgets: the loading screen, its picture, the logo in the middle and the bar at the
    // loading progress.
    bool DrawFrame() override
    {
        Kit::MemoryImage* screen = mDisplay ? mDisplay->GetScreenImage() : nullptr;
        if (!mOptions.widgets && screen) {
            Kit::Graphics g(screen);
            g.SetColor(Kit::Color::Black);
            g.FillRect(0, 0, screen->mWidth, screen->mHeight);
            if (Kit::Image* back = LookupImage("IMAGE_LOADING_BG", false))
                g.DrawImage(back, (screen->mWidth - back->mWidth) / 2, (screen->mHeight - back->mHeight) / 2);
            if (Kit::Image* logo = LookupImage("IMAGE_LOGO", false))
                g.DrawImage(logo, (screen->mWidth - logo->mWidth) / 2, (screen->mHeight - logo->mHeight) / 2);
            // The bar's strip: its frame in cel 0, its filling in cel 1.
            if (Kit::Image* bar = LookupImage("IMAGE_LOADING_BAR_LOADING", false)) {
                const int w = bar->GetCelWidth(), h = bar->GetCelHeight();
                const int x = (screen->mWidth - w) / 2;
                const int y = screen->mHeight - 80;
                g.DrawImageCel(bar, x, y, 0);
                const int filled = int(w * GetLoadingProgress());
                g.DrawImageRect(bar, x, y, Kit::Rect(0, h, filled, h));
            }
        }
        return AppBase::DrawFrame();
    }

private:
    // Draw coordinates to the window's client coordinates.
    int32_t ToWindow(int x, int y) const
    {
        const Kit::Rect& draw = mWidgetManager->mDrawRect;
        const Kit::Rect& window = mWidgetManager->mWindowRect;
        if (draw.mWidth > 0 && draw.mHeight > 0) {
            x = (x - draw.mX) * window.mWidth / draw.mWidth + window.mX;
            y = (y - draw.mY) * window.mHeight / draw.mHeight + window.mY;
        }
        return plat::MakeLParam(x, y);
    }
    void Post(uint32_t message, uint32_t wParam, int x, int y)
    {
        mMainWindow->PostMessage(message, wParam, ToWindow(x, y));
    }
    // Each gesture is posted at once, so the whole of it is handled within one pump.
    void RunScript()
    {
        if (!mMainWindow)
            return;
        const int step = mUpdateCount - mScriptStart;
        if (mScriptStart == 0) {
            mScriptStart = mUpdateCount;
            return;
        }
        if (step == 20) {
            const Kit::Rect r = mScreen->ButtonRect();
            const int x = r.mX + r.mWidth / 2, y = r.mY + r.mHeight / 2;
            Post(plat::WM_MOUSEMOVE, 0, x, y);
            Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, x, y);
            Post(plat::WM_LBUTTONUP, 0, x, y);
        } else if (step == 40) {
            const Kit::Rect r = mScreen->EditRect();
            const int x = r.mX + 10, y = r.mY + r.mHeight / 2;
            Post(plat::WM_MOUSEMOVE, 0, x, y);
            Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, x, y);
            Post(plat::WM_LBUTTONUP, 0, x, y);
            for (wchar_t ch : std::wstring(L"Hello, widgets"))
                mMainWindow->PostMessage(plat::WM_CHAR, uint32_t(ch), 0);
        } else if (step == 60) {
            const Kit::Rect r = mScreen->SliderRect();
            const int y = r.mY + r.mHeight / 2;
            const int grab = r.mX + mScreen->ThumbWidth() / 2;
            const int to = grab + (r.mWidth - mScreen->ThumbWidth()) * 3 / 4;
            Post(plat::WM_MOUSEMOVE, 0, grab, y);
            Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, grab, y);
            Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, (grab + to) / 2, y);
            Post(plat::WM_MOUSEMOVE, plat::MK_LBUTTON, to, y);
            Post(plat::WM_LBUTTONUP, 0, to, y);
        }
    }
    void WriteScreenshot()
    {
        if (mOptions.screenshot.empty())
            return;
        if (!SaveScreenImage(mOptions.screenshot))
            std::fprintf(stderr, "could not write %s\n", mOptions.screenshot.c_str());
        else
            std::fprintf(stderr, "screenshot of the frame drawn in %s\n", Is3DAccelerated() ? "3-D" : "2-D");
    }

    int mFrames;
    DemoOptions mOptions;
    int mScriptStart = 0;
    std::unique_ptr<kitdemo::WidgetsScreen> mScreen;
    PulseWidget mPulse;
};

const char kUsage[] = "usage: kitdemo [--headless] [--frames N] [--widgets [--script]] [--screenshot FILE] [--keys LIST] [--dump-frames DIR]\n";

int Usage() { return tools::ShowUsageError(kUsage); }

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv, kUsage);
    DemoOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames") {
            if (i + 1 >= args.size())
                return Usage();
            if (!Kit::ParseFrameCount(args[++i], options.frames))
                return Usage();
        } else if (args[i] == "--widgets") {
            options.widgets = true;
        } else if (args[i] == "--script") {
            options.script = true;
        } else if (args[i] == "--screenshot") {
            if (i + 1 >= args.size())
                return Usage();
            options.screenshot = args[++i];
        } else if (Kit::IsApplicationOption(args[i])) {
            rest.push_back(args[i]);
        } else {
            return Usage();
        }
    }
    if (options.script && !options.widgets)
        return Usage();
    // Headless, nobody can close the window: the run has an end of its own.
    if (options.frames == 0 && plat::IsHeadless()) options.frames = kHeadlessFrames;
    CatchStopSignals();
    return Kit::AppMain([options] { return new KitDemoApp(options); }, rest);
}
