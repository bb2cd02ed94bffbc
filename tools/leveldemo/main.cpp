// leveldemo: plays one level of the game without the logo and the menus.
//   --level N          the level to play (1 to 40; default 1)
//   --frames N         end after N fixed updates (default 300)
//   --click-start      press on the click-to-start overlay once it shows
//   --cheat-win        (with the clock running) cheat mode on, then the key V: the level is won
//   --screenshot FILE  write the last screen image to FILE (PNG) at the end
//   --events           every event of the queue on stderr: "event <update> <code> <name>"
//   --close-popups     press the continue button of the tutorial and item-info popups once they show
//   --fast             run on a manual clock that each wait of the main loop advances: the same
//                      level time as in real time, as fast as the work allows
// A won level's stored result is printed on stdout: "result <level> state <state> score <score>".
//   --headless         no window, no audio device
//   --keys LIST        chords sent to the main window, one every 10 updates from update 10
//   --dump-frames DIR  every presented frame written to DIR as frame-NNNNNN.png
// It builds the game's application object, loads the start-up groups as the game does (on the
// main thread), reads the level file with its tutorial steps, loads the level's own group and its
// episode's, and starts the level through the application. It runs from a folder that holds the
// game's content (the source tree, say).
#include "app/GameApp.h"

#include "dialogs/DialogManager.h"
#include "dialogs/ItemInfoDlg.h"
#include "dialogs/TutorialDlg.h"
#include "tavro/XmlDialogManager.h"

#include "game/Game.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/LevelResult.h"

#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/EventCode.h"
#include "tavro/EventListener.h"
#include "tavro/EventsManager.h"
#include "platform/sys/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RunOptions
{
    int level = 1;
    int frames = 300;
    bool clickStart = false;
    bool cheatWin = false;
    bool events = false;
    bool fast = false;
    bool closePopups = false;
    std::string screenshot;
};

int gExitCode = 0;

// The manual clock of --fast: only the main loop's waits advance it. Other threads (the cursor
// thread) sleep in real time, so that their waits neither race the level's time ahead nor leave
// the sound mixer an ever-growing stretch to catch up with.
class MainThreadClock : public plat::ManualClock
{
public:
    explicit MainThreadClock(uint64_t startMicros) : plat::ManualClock(startMicros) {}
    void SleepMicros(uint64_t micros) override
    {
        if (std::this_thread::get_id() == mMainThread)
            Advance(micros);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
    }

private:
    std::thread::id mMainThread = std::this_thread::get_id();
};

// Writes every delivered event to stderr.
class EventLog : public Kit::EventListener
{
public:
    const int* updateCount = nullptr;
    void OnEvent(Kit::Event* event) override
    {
        const char* name = Kit::EventCodeName(event->type);
        std::fprintf(stderr, "event %d %d %s\n", updateCount ? *updateCount : 0, int(event->type),
                     name ? name : "?");
    }
};

class LevelDemoApp : public Kit::GameApp
{
public:
    explicit LevelDemoApp(const RunOptions& options) : mOptions(options) { mEventLog.updateCount = &mUpdateCount; }

    bool OnChangeDirectory(const std::string&) override
    {
        std::error_code error;
        return std::filesystem::is_regular_file("res/xml/resources.xml", error);
    }

    // The framework, the manifest and the start-up groups; no logo, no loading thread, no menu.
    void InitApplication() override
    {
        InitFramework();
        if (mShuttingDown.load())
            return;
        LoadResourceManifest();
        mResourceManager->LoadResources("INIT");
        if (mCustomCursors)
            SetCursorImage();
        mProfileManager = CreateProfileManager();
        mDialogManager = Kit::SharedPtr<Kit::DialogManager>(CreateDialogManager());
        // The popups of the level (the tutorial's, the time-out) are built from the dialog file.
        if (Kit::XmlDialogManager* descriptions = CreateDialogDescriptions())
            mDialogDescriptions = Kit::SharedPtr<Kit::XmlDialogManager>(descriptions);
        for (const std::string& group : LoadingGroups())
            if (!mResourceManager->LoadResources(group))
                std::fprintf(stderr, "group %s: %s\n", group.c_str(), mResourceManager->GetErrorText().c_str());
        mGameLoaded.store(true);
        if (!StartDemoLevel())
            End(1);
    }

    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mEnded)
            return;
        Kit::LevelBoard* board = mLevelScreen ? mLevelScreen->board.Get() : nullptr;
        if (board && mOptions.clickStart && !mClicked && board->HasChild(board->clickWidget.get())) {
            // A press in the middle of the overlay, through the widget tree as the mouse gives it.
            const Kit::Rect area = board->GetBounds();
            const int x = area.mX + area.mWidth / 2;
            const int y = area.mY + area.mHeight / 2;
            mWidgetManager->OnMouseMove(x, y);
            mWidgetManager->OnMouseDown(x, y, 1);
            mWidgetManager->OnMouseUp(x, y, 1);
            mClicked = true;
        }
        if (mOptions.closePopups)
            ClosePopups();
        if (board && mOptions.cheatWin && !mCheated && board->running) {
            // Straight to the board: a popup of the level (the tutorial's) may hold the focus.
            SetDeveloperMode(true);
            board->OnChar(L'V');
            mCheated = true;
        }
        if (mUpdateCount >= mOptions.frames)
            End(0);
    }

    void StoreLevelResult(int32_t levelIndex, const Kit::LevelResult& result) override
    {
        std::printf("result %d state %d score %d\n", int(levelIndex), int(result.state), int(result.score));
        std::fflush(stdout);
        GameApp::StoreLevelResult(levelIndex, result);
    }

private:
    // The topmost tutorial or item-info popup in the widget tree gets a press at the centre of its
    // continue button, through the widget manager as the mouse gives it. A popup is pressed once;
    // should it still be open 10 updates later, once more. No other popup is touched.
    void ClosePopups()
    {
        Kit::DialogManager* router = Kit::DialogManager::Instance();
        if (!router)
            return;
        for (size_t i = router->GetStackSize(); i-- > 0;) {
            Kit::NDialog* dialog = router->GetStackDialog(i);
            if (!dialog || !mWidgetManager->HasChild(dialog))
                continue;
            if (!dynamic_cast<Kit::TutorialDlg*>(dialog) && !dynamic_cast<Kit::ItemInfoDlg*>(dialog))
                return; // another popup lies on top
            if (dialog == mPressedPopup && mUpdateCount - mPressedAt < 10)
                return;
            Kit::SharedPtr<Kit::NControl> button = dialog->FindControl("idContinueBtn");
            Kit::Widget* widget = button ? button->GetControlWidget() : nullptr;
            if (!widget)
                return;
            const Kit::Rect area = widget->GetBounds();
            const int x = area.mX + area.mWidth / 2;
            const int y = area.mY + area.mHeight / 2;
            mWidgetManager->OnMouseMove(x, y);
            mWidgetManager->OnMouseDown(x, y, 1);
            mWidgetManager->OnMouseUp(x, y, 1);
            mPressedPopup = dialog;
            mPressedAt = mUpdateCount;
            return;
        }
    }

    bool StartDemoLevel()
    {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", mOptions.level);
        if (!LoadLevelData(*mLevelData, mOptions.level, name)) {
            std::fprintf(stderr, "level %s does not load\n", name);
            return false;
        }
        for (const std::string& group : {mLevelData->resSection, mLevelData->episodeSection})
            if (!group.empty() && !mResourceManager->LoadResources(group)) {
                std::fprintf(stderr, "group %s: %s\n", group.c_str(), mResourceManager->GetErrorText().c_str());
                return false;
            }
        StartLevel(mOptions.level);
        // The level start empties the queue's listeners: the log listens again.
        if (mOptions.events)
            Kit::GetEventsManager()->AddListener(&mEventLog);
        return true;
    }

    void End(int code)
    {
        mEnded = true;
        gExitCode = code;
        if (!mOptions.screenshot.empty() && !SaveScreenImage(mOptions.screenshot)) {
            std::fprintf(stderr, "could not write %s\n", mOptions.screenshot.c_str());
            gExitCode = 1;
        }
        Shutdown();
    }

    RunOptions mOptions;
    EventLog mEventLog;
    bool mClicked = false;
    bool mCheated = false;
    bool mEnded = false;
    const Kit::NDialog* mPressedPopup = nullptr;
    int mPressedAt = 0;
};

int Usage()
{
    std::fprintf(stderr, "usage: leveldemo [--headless] [--level N] [--frames N] [--click-start] [--cheat-win] "
                         "[--screenshot FILE] [--events] [--fast] [--close-popups] [--keys LIST] [--dump-frames DIR]\n");
    return 2;
}

// A level number: 1 to 40.
bool ReadLevel(const std::string& text, int& level)
{
    int n = 0;
    if (!Kit::ParseFrameCount(text, n) || n > 40)
        return false;
    level = n;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv);
    RunOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--level") {
            if (i + 1 >= args.size() || !ReadLevel(args[++i], options.level))
                return Usage();
        } else if (arg == "--frames") {
            if (i + 1 >= args.size() || !Kit::ParseFrameCount(args[++i], options.frames))
                return Usage();
        } else if (arg == "--click-start") {
            options.clickStart = true;
        } else if (arg == "--cheat-win") {
            options.cheatWin = true;
        } else if (arg == "--events") {
            options.events = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--close-popups") {
            options.closePopups = true;
        } else if (arg == "--screenshot") {
            if (i + 1 >= args.size())
                return Usage();
            options.screenshot = args[++i];
        } else {
            rest.push_back(arg);
        }
    }
    Kit::SendDebugOutputToStderr();
    // Installed before the application starts, so that every part of it reads the same time.
    static MainThreadClock manualClock(plat::GetClock().NowMicros());
    if (options.fast)
        plat::SetClock(&manualClock);
    const int code = Kit::AppMain([options] { return new LevelDemoApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
