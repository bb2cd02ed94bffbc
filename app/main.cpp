// quorvale: the game.
//   --frames N          end after N fixed updates
//   --run-until NAME    end (exit code 0) 100 updates after the screen NAME has faded in; when
//                       the update cap of --frames comes first, "screen NAME not reached" and 1
//   --screenshot FILE   write the last screen image to FILE (PNG) at the end
//   --headless          no window, no audio device
// A line "screen: <name>" goes to stderr whenever the shown screen changes ("splash", "loading",
// then the router's screens by dialog id).
#include "app/GameApp.h"

#include "dialogs/DialogManager.h"
#include "dialogs/LoadingScreen.h"
#include "dialogs/LogoDlg.h"
#include "dialogs/NDialog.h"

#include "duzeze/appframework/AppMain.h"
#include "duzeze/appframework/DDInterface.h"
#include "duzeze/appframework/ImageLib.h"
#include "duzeze/appframework/MemoryImage.h"
#include "duzeze/appframework/WidgetManager.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct RunOptions
{
    int frames = 0;
    std::string runUntil;
    std::string screenshot;
};

// Updates to run on after the awaited screen has faded in.
constexpr int kUpdatesAfterScreen = 100;

int gExitCode = 0;

class QuorvaleApp : public Kit::GameApp
{
public:
    explicit QuorvaleApp(const RunOptions& options) : mOptions(options) {}

    // Started from a folder that holds the game's content (the source tree, say), the game stays
    // there; otherwise it changes to its own folder.
    bool OnChangeDirectory(const std::string&) override
    {
        std::error_code error;
        return std::filesystem::is_regular_file("res/xml/resources.xml", error);
    }

    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mEnded)
            return;
        NoteShownScreen();
        if (!mOptions.runUntil.empty()) {
            if (mReachedAt < 0 && ScreenFadedIn(mOptions.runUntil))
                mReachedAt = mUpdateCount;
            if (mReachedAt >= 0 && mUpdateCount - mReachedAt >= kUpdatesAfterScreen) {
                End(0);
                return;
            }
        }
        if (mOptions.frames > 0 && mUpdateCount >= mOptions.frames) {
            if (!mOptions.runUntil.empty()) {
                std::fprintf(stderr, "screen %s not reached\n", mOptions.runUntil.c_str());
                End(1);
            } else {
                End(0);
            }
        }
    }

private:
    std::string ShownScreen()
    {
        if (mLogoScreen && mLogoScreen->mVisible && mLogoScreen->mParent)
            return "splash";
        if (mLoadingScreen)
            return "loading";
        if (Kit::DialogManager* router = mDialogManager.Get())
            if (Kit::NDialog* screen = router->GetCurrentScreen())
                return screen->mName;
        return std::string();
    }

    void NoteShownScreen()
    {
        const std::string shown = ShownScreen();
        if (!shown.empty() && shown != mShown) {
            mShown = shown;
            std::fprintf(stderr, "screen: %s\n", shown.c_str());
        }
    }

    // The router's current screen has that id and its fade to black and back has ended.
    bool ScreenFadedIn(const std::string& name)
    {
        Kit::DialogManager* router = mDialogManager.Get();
        Kit::NDialog* screen = router ? router->GetCurrentScreen() : nullptr;
        return screen && screen->mName == name && mWidgetManager->mFadeAlpha == 0.0f &&
               mWidgetManager->mFadeTweener.GetTweenCount() == 0;
    }

    void End(int code)
    {
        mEnded = true;
        gExitCode = code;
        WriteScreenshot();
        Shutdown();
    }

    void WriteScreenshot()
    {
        if (!mOptions.screenshot.empty() && !SaveScreenImage(mOptions.screenshot))
            std::fprintf(stderr, "could not write %s\n", mOptions.screenshot.c_str());
    }

    RunOptions mOptions;
    std::string mShown;
    int mReachedAt = -1;
    bool mEnded = false;
};

int Usage()
{
    std::fprintf(stderr, "usage: quorvale [--headless] [--frames N] [--run-until SCREEN] [--screenshot FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv);
    RunOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames") {
            if (i + 1 >= args.size())
                return Usage();
            if (!Kit::ParseFrameCount(args[++i], options.frames))
                return Usage();
        } else if (args[i] == "--run-until") {
            if (i + 1 >= args.size())
                return Usage();
            options.runUntil = args[++i];
        } else if (args[i] == "--screenshot") {
            if (i + 1 >= args.size())
                return Usage();
            options.screenshot = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    Kit::SendDebugOutputToStderr();
    const int code = Kit::AppMain([options] { return new QuorvaleApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
