// quorvale: the game.
//   --frames N          end after N fixed updates
//   --run-until NAME    end (exit code 0) 100 updates after the screen NAME has faded in; when
//                       the update cap of --frames comes first, "screen NAME not reached" and 1
//   --screenshot FILE   write the last screen image to FILE (PNG) at the end
//   --keys-after NAME   hold the keys of --keys until the screen NAME has faded in; --run-until
//                       then counts its 100 updates from the last key
//   --headless          no window, no audio device
//   --keys LIST         chords sent to the main window, one every 10 updates from update 10
//   --dump-frames DIR   every presented frame written to DIR as frame-NNNNNN.png
// A line "screen: <name>" goes to stderr whenever the shown screen changes ("splash", "loading",
// then the router's screens by dialog id); "popup: <name>" whenever another popup is on top of
// the router's stack; "name: <text>" whenever the text of a name popup on top changes; and
// "greeting: <text>" whenever the main menu's greeting changes.
#include "app/GameApp.h"

#include "dialogs/DialogManager.h"
#include "dialogs/EnterNameDlg.h"
#include "dialogs/LoadingScreen.h"
#include "dialogs/LogoDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/NDialog.h"

#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/KeyChord.h"
#include "tavro/NText.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RunOptions
{
    int frames = 0;
    std::string runUntil;
    std::string screenshot;
    std::string keysAfter;
};

// Updates to run on after the awaited screen has faded in.
constexpr int kUpdatesAfterScreen = 100;

int gExitCode = 0;

class QuorvaleApp : public Kit::GameApp
{
public:
    explicit QuorvaleApp(const RunOptions& options) : mOptions(options)
    {
        if (!mOptions.keysAfter.empty())
            mHeldKeys = std::exchange(mScriptedKeys, {});
    }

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
        ReleaseHeldKeys();
        if (!mOptions.runUntil.empty()) {
            if (mReachedAt < 0 && ScreenFadedIn(mOptions.runUntil))
                mReachedAt = mUpdateCount;
            if (mReachedAt >= 0 && KeysPending())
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
        Kit::DialogManager* router = mDialogManager.Get();
        if (!router)
            return;
        Kit::NDialog* top = router->GetStackSize() > 0 ? router->GetStackDialog(router->GetStackSize() - 1) : nullptr;
        const bool popup = top && top != router->GetCurrentScreen();
        Note("popup", popup ? top->mName : std::string(), mPopup);
        if (auto* name = popup ? dynamic_cast<Kit::EnterNameDlg*>(top) : nullptr)
            Note("name", plat::WideToUtf8(name->GetName()), mNameText);
        auto* menu = dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
        if (menu && menu->mHelloText)
            Note("greeting", plat::WideToUtf8(menu->mHelloText->mText), mGreeting);
    }

    // Writes "<what>: <text>" when the text is not empty and differs from the last one noted.
    static void Note(const char* what, const std::string& text, std::string& last)
    {
        if (text == last)
            return;
        last = text;
        if (!text.empty())
            std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    }

    // Once the awaited screen has faded in, the held keys follow, one every 10 updates from the
    // next one the key script sends (its entries before that point are never sent).
    void ReleaseHeldKeys()
    {
        if (mHeldKeys.empty() || !ScreenFadedIn(mOptions.keysAfter))
            return;
        mScriptedKeys.assign(size_t(mUpdateCount / 10 + 1), plat::KeyChord{});
        mScriptedKeys.insert(mScriptedKeys.end(), mHeldKeys.begin(), mHeldKeys.end());
        mHeldKeys.clear();
    }

    bool KeysPending() const
    {
        return !mHeldKeys.empty() || (mUpdateCount / 10 >= 1 && size_t(mUpdateCount / 10 - 1) < mScriptedKeys.size());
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
    std::string mPopup;
    std::string mNameText;
    std::string mGreeting;
    std::vector<plat::KeyChord> mHeldKeys;
    int mReachedAt = -1;
    bool mEnded = false;
};

int Usage()
{
    std::fprintf(stderr, "usage: quorvale [--headless] [--frames N] [--run-until SCREEN] [--keys-after SCREEN] [--screenshot FILE] [--keys LIST] [--dump-frames DIR]\n");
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
        } else if (args[i] == "--keys-after") {
            if (i + 1 >= args.size())
                return Usage();
            options.keysAfter = args[++i];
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
