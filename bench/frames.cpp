// The whole program, headless, in real time: level 1 as leveldemo plays it (--level 1
// --click-start) for 600 updates after the click, and the game from its start through the logo and
// the loading screen to the main menu, then 600 updates on the menu; each once more with the screen
// drawn by the per-pixel surface routines (the route before the row routines), for comparison.
// Each run is a child process.
// Prints the draw time per frame (median and 95th percentile of AppBase::DrawFrame, draw and
// present, in wall time and in the main thread's CPU time), the share of updates drawn, the main thread's CPU per second of the measured updates,
// and the time from the loading screen's start to the main menu. Run it from any folder; it reads
// the content of the source tree. The machine is shared: read the figures as one sample.
#include "app/GameApp.h"

#include "dialogs/DialogManager.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/NDialog.h"
#include "game/Game.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "tavro/XmlDialogManager.h"

#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMeasuredUpdates = 600;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times every frame of the measured window and ends the run after it.
class FramesApp : public Kit::GameApp
{
public:
    FramesApp(bool level, bool perPixel) : mLevel(level), mPerPixel(perPixel) {}

    bool OnChangeDirectory(const std::string&) override
    {
        std::error_code error;
        return std::filesystem::is_regular_file("res/xml/resources.xml", error);
    }

    // The level run sets up as leveldemo does: the start-up groups on the main thread, no logo,
    // no menu, then level 1.
    void InitApplication() override
    {
        if (!mLevel) {
            GameApp::InitApplication();
            return;
        }
        InitFramework();
        if (mShuttingDown.load())
            return;
        LoadResourceManifest();
        mResourceManager->LoadResources("INIT");
        mProfileManager = CreateProfileManager();
        mDialogManager = Kit::SharedPtr<Kit::DialogManager>(CreateDialogManager());
        if (Kit::XmlDialogManager* descriptions = CreateDialogDescriptions())
            mDialogDescriptions = Kit::SharedPtr<Kit::XmlDialogManager>(descriptions);
        for (const std::string& group : LoadingGroups())
            mResourceManager->LoadResources(group);
        mGameLoaded.store(true);
        if (!LoadLevelData(*mLevelData, 1, "01")) {
            std::fprintf(stderr, "level 01 does not load\n");
            Shutdown();
            return;
        }
        for (const std::string& group : {mLevelData->resSection, mLevelData->episodeSection})
            if (!group.empty())
                mResourceManager->LoadResources(group);
        StartLevel(1);
    }

    bool DrawFrame() override
    {
        const double start = Now(), cpuStart = ThreadCpu();
        const bool presented = GameApp::DrawFrame();
        if (mMeasuring && presented) {
            mDrawMs.push_back((Now() - start) * 1000.0);
            mDrawCpuMs.push_back((ThreadCpu() - cpuStart) * 1000.0);
            ++mDraws;
        }
        return presented;
    }

    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mDone)
            return;
        if (mMeasuring) {
            if (++mUpdates >= kMeasuredUpdates)
                Finish();
            return;
        }
        if (mLevel)
            WaitForTheLevel();
        else
            WaitForTheMenu();
        if (mUpdateCount > 20000) {
            std::fprintf(stderr, "the %s was not reached\n", mLevel ? "level" : "main menu");
            mDone = true;
            Shutdown();
        }
    }

private:
    void WaitForTheLevel()
    {
        Kit::LevelBoard* board = mLevelScreen ? mLevelScreen->board.Get() : nullptr;
        if (board && !mClicked && board->HasChild(board->clickWidget.get())) {
            const Kit::Rect area = board->GetBounds();
            const int x = area.mX + area.mWidth / 2, y = area.mY + area.mHeight / 2;
            mWidgetManager->OnMouseMove(x, y);
            mWidgetManager->OnMouseDown(x, y, 1);
            mWidgetManager->OnMouseUp(x, y, 1);
            mClicked = true;
            Start();
        }
    }

    void WaitForTheMenu()
    {
        if (mLoadingScreen && mLoadingStart < 0)
            mLoadingStart = Now();
        Kit::DialogManager* router = mDialogManager.Get();
        auto* menu = router ? dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen()) : nullptr;
        if (menu && mWidgetManager->mFadeAlpha == 0.0f && mWidgetManager->mFadeTweener.GetTweenCount() == 0) {
            mMenuAt = Now();
            Start();
        }
    }

    void Start()
    {
        // The comparison run draws the screen with the per-pixel surface routines the row routines replaced.
        if (mPerPixel && mDisplay && mDisplay->GetScreenImage())
            mDisplay->GetScreenImage()->mPerPixelRoutines = true;
        mMeasuring = true;
        mWallStart = Now();
        mCpuStart = ThreadCpu();
    }

    void Finish()
    {
        const double wall = Now() - mWallStart, cpu = ThreadCpu() - mCpuStart;
        std::sort(mDrawMs.begin(), mDrawMs.end());
        std::sort(mDrawCpuMs.begin(), mDrawCpuMs.end());
        auto at = [](const std::vector<double>& v, double q) {
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
        };
        const std::string name = std::string(mLevel ? "level 1" : "main menu") + (mPerPixel ? ", per-pixel" : "");
        std::printf("%-26s %8.2f %8.2f %8.2f %8.2f %9.1f %%  %9.1f %%", name.c_str(),
                    at(mDrawMs, 0.5), at(mDrawMs, 0.95), at(mDrawCpuMs, 0.5), at(mDrawCpuMs, 0.95),
                    100.0 * mDraws / double(mUpdates), 100.0 * cpu / wall);
        if (!mLevel && mLoadingStart >= 0)
            std::printf("  %8.2f s", mMenuAt - mLoadingStart);
        std::printf("\n");
        std::fflush(stdout);
        mDone = true;
        Shutdown();
    }

    bool mLevel;
    bool mPerPixel;
    bool mClicked = false;
    bool mMeasuring = false;
    bool mDone = false;
    int mUpdates = 0;
    int mDraws = 0;
    std::vector<double> mDrawMs, mDrawCpuMs;
    double mWallStart = 0, mCpuStart = 0;
    double mLoadingStart = -1, mMenuAt = -1;
};

int RunChild(bool level, bool perPixel)
{
    std::filesystem::current_path(QUORVALE_SOURCE_DIR);
    setenv("QUORVALE_HEADLESS", "1", 1);
    // Settings and player files of the run stay out of the user's own.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quorvale-frames-bench";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return Kit::AppMain([level, perPixel] { return new FramesApp(level, perPixel); }, {});
}

} // namespace

int main()
{
    std::printf("%-26s %8s %8s %8s %8s %11s  %11s  %10s\n", "run (600 updates)", "draw p50", "draw p95",
                "cpu p50", "cpu p95", "drawn", "main CPU", "load->menu");
    std::printf("%-26s %8s %8s %8s %8s %11s  %11s  %10s\n", "", "wall ms", "wall ms", "ms", "ms", "of updates",
                "per second", "");
    std::fflush(stdout);
    int failed = 0;
    for (const auto& [level, perPixel] : {std::pair{true, false}, std::pair{true, true}, std::pair{false, false},
                                          std::pair{false, true}}) {
        const pid_t child = fork();
        if (child == 0)
            _exit(RunChild(level, perPixel));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the %s run failed\n", level ? "level" : "menu");
            ++failed;
        }
    }
    std::printf("goals: level drawn on every update with the main thread under 40 %%; the menu under 10 %%; "
                "loading to menu within 1 s beyond the content's own timings\n");
    return failed ? 1 : 0;
}
