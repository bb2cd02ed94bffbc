// quorvale: the game.
//   --frames N          end after N fixed updates
//   --run-until NAME    end (exit code 0) 100 updates after the screen NAME has faded in; when
//                       the update cap of --frames comes first, "screen NAME not reached" and 1
//   --screenshot FILE   write the last screen image to FILE (PNG) at the end
//   --keys-after NAME   hold the keys of --keys until the screen NAME has faded in; --run-until
//                       then counts its 100 updates from the last key
//   --fast              run on a manual clock that each wait of the main loop advances: the same
//                       game time per update as in real time, as fast as the work allows (while
//                       the content still loads, each update also waits its 10 ms for real: the
//                       loading thread works in real time), so
//                       every update is drawn and runs in step however busy the machine is
//   --headless          no window, no audio device
//   --keys LIST         chords sent to the main window, one every 10 updates from update 10
//   --dump-frames DIR   every presented frame written to DIR as frame-NNNNNN.png
//   --steps FILE        run the steps of FILE in order (app/QuorvaleSteps.h), each starting 10
//                       updates after the one before ended; the run ends 100 updates after the
//                       last (exit code 0), or with "step K not reached: LINE" and 1 when --frames
//                       ends it first (without --frames, when one step other than "wait" takes
//                       30000 updates); a click by id whose control does not take the click at its
//                       centre within 100 updates: "step K failed: LINE: WHY" and 1; a file that is
//                       not steps: "FILE:LINE: FAULT" and 2
// A line "screen: <name>" goes to stderr whenever the shown screen changes ("splash", "loading",
// then the router's screens by dialog id); "popup: <name>" whenever another popup is on top of
// the router's stack; "name: <text>" whenever the text of a name popup on top changes;
// "message: <text>" whenever a message popup comes on top with its text; "greeting: <text>"
// whenever the main menu's greeting changes; "screen: level N" when the level screen of level N
// runs, and "map: level N open K" whenever a world map is built (N the current
// level, K its open points); "valley: frames F1 F2 F3 F4 current C" whenever a valley field is
// built (the four sculptures' frames, the current sculpture or -1).
#include "app/GameApp.h"
#include "app/QuorvaleSteps.h"

#include "dialogs/DialogManager.h"
#include "dialogs/EnterNameDlg.h"
#include "dialogs/LoadingScreen.h"
#include "dialogs/LogoDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/MapDlg.h"
#include "dialogs/MsgDlg.h"
#include "dialogs/NMapField.h"
#include "dialogs/NDialog.h"
#include "dialogs/NValleyField.h"
#include "dialogs/ValleysDlg.h"

#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/KeyChord.h"
#include "platform/win/NullWindow.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "tavro/NText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct RunOptions
{
    int frames = 0;
    std::string runUntil;
    std::string screenshot;
    std::string keysAfter;
    std::vector<Kit::RunStep> steps;
    bool withSteps = false;
    bool fast = false;
};

// Where the manual clock of --fast starts: 1000 s, the same in every run, so that two runs draw
// the same random numbers.
constexpr uint64_t kFastClockStartMicros = 1000000000ull;

// Updates to run on after the awaited screen has faded in.
constexpr int kUpdatesAfterScreen = 100;

// Without --frames, the updates a step other than "wait" may take before the run ends with it not
// reached (five minutes).
constexpr int kStepUpdateLimit = 30000;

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
    // there; otherwise it changes to its own folder. Anything under the manifest's name counts: a
    // manifest that cannot be read is then told as this folder's, not looked for elsewhere.
    bool OnChangeDirectory(const std::string&) override
    {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status("res/xml/resources.xml", error));
    }

    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mEnded)
            return;
        // The loading thread's time is real: a fast loop must not spend its updates before it ends.
        if (mOptions.fast && !mContentLoaded.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        NoteShownScreen();
        ReleaseHeldKeys();
        if (mOptions.withSteps) {
            RunSteps();
            if (mEnded)
                return;
        }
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
            if (mOptions.withSteps) {
                const size_t k = std::min(mStepIndex, mOptions.steps.size() - 1);
                std::fprintf(stderr, "step %zu not reached: %s\n", k + 1,
                             plat::ExcerptUtf8(mOptions.steps[k].text).c_str());
                End(1);
            } else if (!mOptions.runUntil.empty()) {
                std::fprintf(stderr, "screen %s not reached\n", plat::ExcerptUtf8(mOptions.runUntil).c_str());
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
        if (Kit::DialogManager* router = mDialogManager.Get()) {
            if (Kit::NDialog* screen = router->GetCurrentScreen())
                return screen->mName;
            if (LevelRuns())
                return "level " + std::to_string(router->mLevelIndex);
        }
        return std::string();
    }

    // The router's screen entry is a running level.
    bool LevelRuns()
    {
        Kit::DialogManager* router = mDialogManager.Get();
        return router && router->GetStackSize() > 0 && router->GetStackKind(0) == Kit::DialogKind::Level &&
               mLevelRunning;
    }

    bool FadeOver() const { return mWidgetManager->mFadeAlpha == 0.0f && mWidgetManager->mFadeTweener.GetTweenCount() == 0; }

    // The router's top dialog (a popup, else the screen), or null.
    Kit::NDialog* TopDialog()
    {
        Kit::DialogManager* router = mDialogManager.Get();
        if (!router)
            return nullptr;
        for (size_t i = router->GetStackSize(); i > 0; --i)
            if (Kit::NDialog* dialog = router->GetStackDialog(i - 1))
                return dialog;
        return router->GetCurrentScreen();
    }

    // Draw coordinates to the window's client coordinates.
    int32_t ToWindow(int32_t x, int32_t y) const
    {
        const Kit::Rect& draw = mWidgetManager->mDrawRect;
        const Kit::Rect& window = mWidgetManager->mWindowRect;
        if (draw.mWidth > 0 && draw.mHeight > 0) {
            x = (x - draw.mX) * window.mWidth / draw.mWidth + window.mX;
            y = (y - draw.mY) * window.mHeight / draw.mHeight + window.mY;
        }
        return plat::MakeLParam(x, y);
    }

    void PostClick(int32_t x, int32_t y, bool twice)
    {
        if (!mMainWindow)
            return;
        const int32_t at = ToWindow(x, y);
        if (auto* headless = dynamic_cast<plat::NullWindow*>(mMainWindow.get())) {
            // Headless, the click comes as the mouse's input at the display position where that
            // pixel is shown, and goes back through the display's mapping as a hand's would.
            int cx = plat::LowSigned(uint32_t(at)), cy = plat::HighSigned(uint32_t(at));
            mMainWindow->FrameToClient(cx, cy);
            headless->QueueMove(cx, cy);
            for (int click = 1; click <= (twice ? 2 : 1); ++click) {
                headless->QueueButton(plat::MouseButton::Left, true, click, cx, cy);
                headless->QueueButton(plat::MouseButton::Left, false, click, cx, cy);
            }
            return;
        }
        mMainWindow->PostMessage(plat::WM_MOUSEMOVE, 0, at);
        mMainWindow->PostMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
        mMainWindow->PostMessage(plat::WM_LBUTTONUP, 0, at);
        if (twice) {
            mMainWindow->PostMessage(plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, at);
            mMainWindow->PostMessage(plat::WM_LBUTTONUP, 0, at);
        }
    }

    // Runs the current step; a finished one hands over to the next 10 updates later.
    void RunSteps()
    {
        const std::vector<Kit::RunStep>& steps = mOptions.steps;
        if (mStepIndex >= steps.size()) {
            if (mUpdateCount - mStepEndedAt >= kUpdatesAfterScreen)
                End(0);
            return;
        }
        if (mUpdateCount < mStepStartAt)
            return;
        const Kit::RunStep& step = steps[mStepIndex];
        const int32_t since = mUpdateCount - mStepStartAt;
        // Without an update cap of its own, a run never waits for good on a step.
        if (mOptions.frames == 0 && step.kind != Kit::RunStep::Kind::Wait && since >= kStepUpdateLimit) {
            std::fprintf(stderr, "step %zu not reached: %s\n", mStepIndex + 1,
                         plat::ExcerptUtf8(step.text).c_str());
            End(1);
            return;
        }
        bool done = false;
        switch (step.kind) {
        case Kit::RunStep::Kind::Screen:
            done = step.name == "level" ? LevelRuns() && FadeOver() : ScreenFadedIn(step.name);
            break;
        case Kit::RunStep::Kind::Popup: {
            Kit::DialogManager* router = mDialogManager.Get();
            Kit::NDialog* top = router && router->GetStackSize() > 0 ? router->GetStackDialog(router->GetStackSize() - 1) : nullptr;
            done = top && top != router->GetCurrentScreen() && top->mName == step.name;
            break;
        }
        case Kit::RunStep::Kind::Wait:
            done = since >= step.count;
            break;
        case Kit::RunStep::Kind::Keys:
            if (since % 10 == 0 && size_t(since / 10) < step.chords.size() && mMainWindow)
                for (const plat::WindowMessage& message :
                     plat::KeyChordMessages(step.chords[size_t(since / 10)], mMainWindow->GetHandle()))
                    mMainWindow->PostMessage(message.message, message.wParam, message.lParam);
            done = size_t(since / 10) + 1 >= step.chords.size() && since % 10 == 0;
            break;
        case Kit::RunStep::Kind::ClickControl: {
            // The click goes to the centre of the control where it stands on the screen (a
            // column panel's buttons stand within the panel), and only when the control itself
            // takes a click there; a control that does not within a second fails the step.
            std::string fault;
            if (Kit::Widget* widget = ClickableControl(step.name, fault)) {
                const Kit::Point at = widget->GetAbsolutePos();
                PostClick(at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2, false);
                done = true;
            } else if (since >= kUpdatesAfterScreen) {
                std::fprintf(stderr, "step %zu failed: %s: %s\n", mStepIndex + 1,
                             plat::ExcerptUtf8(step.text).c_str(), fault.c_str());
                End(1);
                return;
            }
            break;
        }
        case Kit::RunStep::Kind::ClickAt:
        case Kit::RunStep::Kind::DoubleClickAt:
            PostClick(step.x, step.y, step.kind == Kit::RunStep::Kind::DoubleClickAt);
            done = true;
            break;
        }
        if (!done)
            return;
        mStepEndedAt = mUpdateCount;
        mStepStartAt = mUpdateCount + 10;
        ++mStepIndex;
    }

    // The widget of the top dialog's control of that id when a click at its centre reaches it;
    // else null, with what stands in the way.
    Kit::Widget* ClickableControl(const std::string& id, std::string& fault)
    {
        Kit::NDialog* top = TopDialog();
        if (!top) {
            fault = "no dialog is shown";
            return nullptr;
        }
        Kit::SharedPtr<Kit::NControl> control = top->FindControl(id);
        Kit::Widget* widget = control ? control->GetControlWidget() : nullptr;
        if (!widget) {
            fault = "the dialog " + top->mName + " has no control " + plat::ExcerptUtf8(id);
            return nullptr;
        }
        const Kit::Point at = widget->GetAbsolutePos();
        const int32_t x = at.mX + widget->mWidth / 2, y = at.mY + widget->mHeight / 2;
        Kit::Widget* hit = mWidgetManager->GetWidgetAt(x, y, nullptr, nullptr);
        bool reached = false;
        for (Kit::WidgetContainer* in = hit; in && !reached; in = in->mParent)
            reached = in == widget;
        if (!reached) {
            fault = "the control " + plat::ExcerptUtf8(id) + " of " + top->mName +
                    " does not take a click at its centre (" + std::to_string(x) + ", " + std::to_string(y) +
                    ")";
            if (!widget->mVisible)
                fault += ": it is hidden";
            else if (widget->mDisabled)
                fault += ": it is disabled";
            else if (hit)
                fault += ": " + (hit->mName.empty() ? std::string("a widget without a name") : hit->mName) +
                         " is there";
            return nullptr;
        }
        return widget;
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
        auto* message = popup ? dynamic_cast<Kit::MsgDlg*>(top) : nullptr;
        Note("message", message && message->mHeaderText ? plat::WideToUtf8(message->mHeaderText->mText) : std::string(),
             mMessageText);
        // A map's field is noted once; leaving the map forgets it (a new one may reuse its memory).
        auto* map = dynamic_cast<Kit::MapDlg*>(router->GetCurrentScreen());
        if (!map || !map->mMapField) {
            mNotedMap = nullptr;
        } else if (map->mMapField != mNotedMap) {
            mNotedMap = map->mMapField;
            std::fprintf(stderr, "map: level %d open %d\n", map->mMapField->currentLevel, map->mMapField->CountOpenDots());
        }
        // Likewise a valley field: its sculptures' frames and current sculpture as it was built.
        auto* valleys = dynamic_cast<Kit::ValleysDlg*>(router->GetCurrentScreen());
        if (!valleys || !valleys->mField) {
            mNotedValley = nullptr;
        } else if (valleys->mField != mNotedValley) {
            mNotedValley = valleys->mField;
            const auto& frames = valleys->mField->builtFrames;
            std::fprintf(stderr, "valley: frames %d %d %d %d current %d\n", frames[0], frames[1], frames[2], frames[3],
                         valleys->mField->builtSculpture);
        }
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
    std::string mMessageText;
    std::string mGreeting;
    std::vector<plat::KeyChord> mHeldKeys;
    const Kit::NMapField* mNotedMap = nullptr;
    const Kit::NValleyField* mNotedValley = nullptr;
    size_t mStepIndex = 0;
    int32_t mStepStartAt = 0;
    int32_t mStepEndedAt = 0;
    int mReachedAt = -1;
    bool mEnded = false;
};

const char kUsage[] = "usage: quorvale [-rus] [--headless] [--frames N] [--run-until SCREEN] [--keys-after SCREEN] "
                      "[--screenshot FILE] [--keys LIST] [--dump-frames DIR] [--steps FILE] [--fast]\n"
                      "  -rus  the texts in Russian (English without it)\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// "--help" among the arguments: the usage on stdout, and the program does not start.
bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help")
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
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
        } else if (args[i] == "--steps") {
            if (i + 1 >= args.size())
                return Usage();
            std::string error;
            if (!Kit::ReadRunStepsFile(args[++i], options.steps, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
            options.withSteps = true;
        } else if (args[i] == "--screenshot") {
            if (i + 1 >= args.size())
                return Usage();
            options.screenshot = args[++i];
        } else if (args[i] == "--fast") {
            options.fast = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    // Installed before the application starts, so that every part of it reads the same time; the
    // loading and cursor threads' sleeps stay real.
    if (options.fast)
        plat::InstallManualClockForThisThread(kFastClockStartMicros);
    const int code = Kit::AppMain([options] { return new QuorvaleApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
