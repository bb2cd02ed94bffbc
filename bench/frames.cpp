// The whole program in real time: level 1 as leveldemo plays it (--level 1 --click-start) for 600
// updates after the click, and the game from its start through the logo and the loading screen to
// the main menu, then 600 updates on the menu, and the first comics opened from the menu (its
// pages zoomed by the filtered stretch), 600 updates from its first page; headless, each once more
// with the screen drawn by the per-pixel surface routines (the route before the row routines), for
// comparison; then all three again in a window for 2000 updates (20 s), as a player sees them (under
// xvfb-run, 1280x1024x24, when no display is set). Each run is a child process.
// Prints the draw time per frame (median and 95th percentile of AppBase::DrawFrame, draw and
// present, in wall time and in the main thread's CPU time), the share of updates drawn, the CPU per
// second of the measured updates of the main thread and of all the process's threads together (the
// presenter's and the sound's included), the loop's Draw Count and Sleep Count over the measured
// updates, the pixels the kept frames drew again per draw (a figure the machine's load does not
// move), and the time from the loading screen's start to the main menu. Run it from any folder;
// it reads the content of the source tree. The machine is shared: read the figures as one sample.
#include "app/GameApp.h"
#include "bench/BenchMain.h"
#include "bench/Clocks.h"

#include "dialogs/ComicsDlg.h"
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
#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kHeadlessUpdates = 600;
constexpr int kWindowUpdates = 2000;

// Set when a run printed its figures.
bool gFinished = false;

using benchsupport::Now;
using benchsupport::ThreadCpu;

// User and system time of every thread of the process, in seconds.
double ProcessCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

enum class Screen
{
    Level,
    Menu,
    Comics
};

const char* ScreenName(Screen screen)
{
    return screen == Screen::Level ? "level 1" : screen == Screen::Menu ? "main menu" : "comics";
}

std::string RunName(Screen screen, bool perPixel, bool window)
{
    return std::string(ScreenName(screen)) + (perPixel ? ", per-pixel" : "") + (window ? ", window" : "");
}

// Times every frame of the measured window and ends the run after it.
class FramesApp : public Kit::GameApp
{
public:
    FramesApp(Screen screen, bool perPixel, bool window)
        : mScreen(screen), mLevel(screen == Screen::Level), mPerPixel(perPixel), mWindow(window), mMeasuredUpdates(window ? kWindowUpdates : kHeadlessUpdates)
    {
    }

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
        if (!InitWithoutMenu())
            return;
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
            Kit::DDImage* screen = mDisplay ? mDisplay->GetScreenImage() : nullptr;
            if (screen && screen->mFrameRecord) mDrawnArea += screen->mFrameRecord->GetLastDrawnArea();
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
            if (mScreen == Screen::Comics && !OnTheComics()) {
                std::fprintf(stderr, "the comics ended after %d measured updates\n", mUpdates);
                mDone = true;
                Shutdown();
                return;
            }
            if (++mUpdates >= mMeasuredUpdates)
                Finish();
            return;
        }
        if (mLevel)
            WaitForTheLevel();
        else if (mScreen == Screen::Comics && mMenuAt >= 0)
            WaitForTheComics();
        else
            WaitForTheMenu();
        if (mUpdateCount > 20000) {
            std::fprintf(stderr, "the %s was not reached\n", ScreenName(mScreen));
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
            if (mScreen == Screen::Comics)
                ShowComics("comics_01"); // as the menu opens it for a new player
            else
                Start();
        }
    }

    bool OnTheComics() const
    {
        Kit::DialogManager* router = mDialogManager.Get();
        return router && dynamic_cast<Kit::ComicsDlg*>(router->GetCurrentScreen());
    }

    // Measures from the comics' first page, once the screen's fade has ended.
    void WaitForTheComics()
    {
        if (OnTheComics() && mWidgetManager->mFadeAlpha == 0.0f && mWidgetManager->mFadeTweener.GetTweenCount() == 0)
            Start();
    }

    void Start()
    {
        // The comparison run draws the screen with the per-pixel surface routines the row routines replaced.
        if (mPerPixel && mDisplay && mDisplay->GetScreenImage())
            mDisplay->GetScreenImage()->mPerPixelRoutines = true;
        mMeasuring = true;
        mWallStart = Now();
        mCpuStart = ThreadCpu();
        mProcessCpuStart = ProcessCpu();
        mDrawCountStart = mDrawCount.load();
        mSleepCountStart = mSleepCount;
    }

    void Finish()
    {
        const double wall = Now() - mWallStart, cpu = ThreadCpu() - mCpuStart;
        const double allCpu = ProcessCpu() - mProcessCpuStart;
        std::sort(mDrawMs.begin(), mDrawMs.end());
        std::sort(mDrawCpuMs.begin(), mDrawCpuMs.end());
        auto at = [](const std::vector<double>& v, double q) {
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
        };
        const std::string name = RunName(mScreen, mPerPixel, mWindow);
        std::printf("%-26s %8.2f %8.2f %8.2f %8.2f %9.1f %%  %9.1f %%  %9.1f %%  %6d %6d", name.c_str(),
                    at(mDrawMs, 0.5), at(mDrawMs, 0.95), at(mDrawCpuMs, 0.5), at(mDrawCpuMs, 0.95),
                    100.0 * mDraws / double(mUpdates), 100.0 * cpu / wall, 100.0 * allCpu / wall,
                    mDrawCount.load() - mDrawCountStart, mSleepCount - mSleepCountStart);
        std::printf("  %9.0fk", mDraws > 0 ? double(mDrawnArea) / double(mDraws) / 1000.0 : 0.0);
        if (mScreen == Screen::Menu && mLoadingStart >= 0)
            std::printf("  %8.2f s", mMenuAt - mLoadingStart);
        std::printf("\n");
        std::fflush(stdout);
        gFinished = true;
        mDone = true;
        Shutdown();
    }

    Screen mScreen;
    bool mLevel;
    bool mPerPixel;
    bool mWindow;
    int mMeasuredUpdates;
    double mProcessCpuStart = 0;
    int mDrawCountStart = 0, mSleepCountStart = 0;
    bool mClicked = false;
    bool mMeasuring = false;
    bool mDone = false;
    int mUpdates = 0;
    int mDraws = 0;
    int64_t mDrawnArea = 0; // pixels the kept frames drew again, over the measured draws
    std::vector<double> mDrawMs, mDrawCpuMs;
    double mWallStart = 0, mCpuStart = 0;
    double mLoadingStart = -1, mMenuAt = -1;
};

int RunChild(Screen screen, bool perPixel, bool window)
{
    std::filesystem::current_path(QUORVALE_SOURCE_DIR);
    if (window)
        unsetenv("QUORVALE_HEADLESS");
    else
        setenv("QUORVALE_HEADLESS", "1", 1);
    // Settings and player files of the run stay out of the user's own.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "quorvale-frames-bench";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // A copy of the game running elsewhere (another window run) holds the single-instance lock in the
    // runtime folder: the run takes a folder of its own, and one that ends without figures fails.
    const std::filesystem::path runtime = data / ("runtime-" + std::to_string(getpid()));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int result =
        Kit::AppMain([screen, perPixel, window] { return new FramesApp(screen, perPixel, window); }, {});
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    if (result == 0 && !gFinished) std::fprintf(stderr, "the run ended before its figures\n");
    return result != 0 ? result : (gFinished ? 0 : 1);
}

struct Run
{
    Screen screen;
    bool perPixel, window;
};

// The runs whose names contain the word (all of them when it is empty).
std::vector<Run> Picked(const std::vector<Run>& runs, const std::string& word)
{
    std::vector<Run> picked;
    for (const Run& run : runs)
        if (RunName(run.screen, run.perPixel, run.window).find(word) != std::string::npos) picked.push_back(run);
    return picked;
}

// How fast the machine copies a frame-sized block now, in GB/s (the best of a few tries): the
// window figures follow the memory's speed, which the host varies.
double CopySpeed()
{
    std::vector<uint8_t> from(3u << 20, 1), to(3u << 20, 2);
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        const double start = Now();
        for (int i = 0; i < 64; ++i) {
            std::memcpy(to.data(), from.data(), from.size());
            from[size_t(i)] = to[size_t(i) + 1];
        }
        best = std::max(best, 64.0 * double(from.size()) / (Now() - start) / 1e9);
    }
    return best;
}

int RunAll(const std::vector<Run>& runs)
{
    int failed = 0;
    for (const Run& run : runs) {
        const pid_t child = fork();
        if (child == 0)
            _exit(RunChild(run.screen, run.perPixel, run.window));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the %s run failed\n", RunName(run.screen, run.perPixel, run.window).c_str());
            ++failed;
        }
    }
    return failed;
}

const std::vector<Run> kHeadlessRuns = {{Screen::Level, false, false},  {Screen::Level, true, false},
                                        {Screen::Menu, false, false},   {Screen::Menu, true, false},
                                        {Screen::Comics, false, false}, {Screen::Comics, true, false}};
const std::vector<Run> kWindowRuns = {{Screen::Menu, false, true}, {Screen::Comics, false, true},
                                      {Screen::Level, false, true}};

// No display: the window runs go to a virtual X server of the size of a common desktop.
bool RunWindowRunsOnVirtualDisplay(const std::string& word)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self.c_str(), "--window-runs",
               word.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the window runs failed (is xvfb-run installed?)\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The window runs alone, when a display was made for them below.
    if (argc > 1 && std::string(argv[1]) == "--window-runs")
        return RunAll(Picked(kWindowRuns, argc > 2 ? argv[2] : "")) ? 1 : 0;
    // `frames WORD` runs only the runs whose names contain WORD.
    const std::string word = benchsupport::PickedWord(argc, argv);
    if (Picked(kHeadlessRuns, word).empty() && Picked(kWindowRuns, word).empty())
        benchsupport::NothingMatched("frames", word);

    std::printf("%-26s %8s %8s %8s %8s %11s  %11s  %11s  %6s %6s  %10s  %10s\n", "run", "draw p50", "draw p95",
                "cpu p50", "cpu p95", "drawn", "main CPU", "all CPU", "draws", "sleeps", "pixels", "load->menu");
    std::printf("%-26s %8s %8s %8s %8s %11s  %11s  %11s  %6s %6s  %10s  %10s\n", "", "wall ms", "wall ms", "ms", "ms",
                "of updates", "per second", "per second", "", "", "per draw", "");
    std::fflush(stdout);
    const double copyBefore = CopySpeed();
    int failed = RunAll(Picked(kHeadlessRuns, word));
    const char* display = std::getenv("DISPLAY");
    if (!Picked(kWindowRuns, word).empty()) {
        if (display && *display)
            failed += RunAll(Picked(kWindowRuns, word));
        else if (!RunWindowRunsOnVirtualDisplay(word))
            ++failed;
    }
    std::printf("memory yardstick: a 3 MB copy at %.1f GB/s before the runs, %.1f after\n", copyBefore, CopySpeed());
    std::printf("goals: level drawn on every update headless (full screen, one frame per vertical blank); in a "
                "window, all threads under 15 %% on the menu and under 30 %% on the level over 20 s, the comics no dearer "
                "than the menu; loading to menu within 1 s beyond the content's own timings\n");
    return failed ? 1 : 0;
}
