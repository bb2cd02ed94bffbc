// kitdemo: a small application on the framework, for smoke tests and for trying the framework
// before the game's own application exists.
//   --frames N         end after N fixed updates
//   --headless         no window, no audio device
#include "duzeze/appframework/AppBase.h"
#include "duzeze/appframework/AppMain.h"
#include "duzeze/appframework/Widget.h"

#include "platform/sys/Clock.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/TextCodec.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A widget that asks to be drawn again every tenth update.
class PulseWidget : public Kit::Widget
{
public:
    void OnUpdate() override
    {
        if (++mUpdates % 10 == 0)
            Invalidate();
    }

private:
    int mUpdates = 0;
};

class KitDemoApp : public Kit::AppBase
{
public:
    explicit KitDemoApp(int frames) : mFrames(frames)
    {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "KitDemo";
        mWindowTitle = L"Kit demo";
    }

    ~KitDemoApp() override
    {
        if (mWidgetManager)
            mWidgetManager->RemoveChild(&mPulse);
    }

    // The demo runs in the folder it was started from.
    bool OnChangeDirectory(const std::string&) override { return true; }

    void OnInitDone() override
    {
        mPulse.SetBounds(0, 0, mWidth, mHeight);
        mWidgetManager->AddChild(&mPulse);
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

    void OnContentLoaded() override { std::fprintf(stderr, "content loaded after %d updates\n", mUpdateCount); }

    void UpdateFrames() override
    {
        AppBase::UpdateFrames();
        if (mFrames > 0 && mUpdateCount >= mFrames)
            Shutdown();
    }

private:
    int mFrames;
    PulseWidget mPulse;
};

// The demo shows the debugger output (load time, run statistics) on stderr.
void DebugToStderr(std::string_view text, void*)
{
    const std::string utf8 = plat::Cp1251ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

int Usage()
{
    std::fprintf(stderr, "usage: kitdemo [--headless] [--frames N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv);
    int frames = 0;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames") {
            if (i + 1 >= args.size())
                return Usage();
            char* end = nullptr;
            long n = std::strtol(args[++i].c_str(), &end, 10);
            if (!end || *end != '\0' || n <= 0 || n > 100000000)
                return Usage();
            frames = int(n);
        } else {
            rest.push_back(args[i]);
        }
    }
    plat::SetDebugOutputSink(DebugToStderr, nullptr);
    return Kit::AppMain([frames] { return new KitDemoApp(frames); }, rest);
}
