// Start-up in its fixed order, the destructor's order, ending the process during start-up, and the
// framework's entry that every program passes.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/BassMusicInterface.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "duzeze/appframework/sound/FModMusicInterface.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/widgets/Dialog.h"

#include "platform/sys/Files.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Records each overridable step of start-up with what it can see of the state at that point.
class RecordingApp : public Kit::AppBase
{
public:
    // Holds the step names in call order. StepsRunInTheirOrder compares the whole list, so a step
    // that runs twice or too early fails just like a missing one.
    std::vector<std::string> steps;
    bool alreadyRunningSeen = false;

    RecordingApp()
    {
        // 800 x 600 is below the headless desktop's 1920 x 1080 in both directions, so an app that
        // keeps this size starts windowed. Tests that need another size set it before
        // InitApplication.
        mWidth = 800;
        mHeight = 600;
    }

    void OnInitStart() override { steps.push_back("OnInitStart"); }
    void ReadCommandLine() override
    {
        // The name is noted before the base method runs, so the list shows the order in which
        // steps are entered, even if a base method were to call another recorded step.
        steps.push_back("ReadCommandLine");
        AppBase::ReadCommandLine();
    }
    bool OnChangeDirectory(const std::string&) override
    {
        steps.push_back("OnChangeDirectory");
        return true; // the test keeps its working folder
    }
    void LoadSettings() override
    {
        steps.push_back("LoadSettings");
        AppBase::LoadSettings();
    }
    void HandleAlreadyRunning() override
    {
        steps.push_back("HandleAlreadyRunning");
        alreadyRunningSeen = true;
        // With mSingleInstance set, the override only records the call and the base handling stays
        // out of the test process. With it cleared, as in screensaver mode, the base method is
        // called and has to return for start-up to go on.
        if (!mSingleInstance)
            AppBase::HandleAlreadyRunning(); // returns: this copy runs on
    }
    void OnBeforeCreateWindow() override
    {
        steps.push_back("OnBeforeCreateWindow");
        EXPECT_NE(mInvisibleWindow, nullptr) << "the invisible window exists before the main one";
        EXPECT_EQ(mMainWindow, nullptr);
    }
    void MakeWindow() override
    {
        steps.push_back("MakeWindow");
        // Checked before the base method makes the window, so both rectangles must already have
        // been set by an earlier part of start-up.
        EXPECT_EQ(mWidgetManager->mDrawRect, Kit::Rect(0, 0, mWidth, mHeight));
        EXPECT_EQ(mWidgetManager->mWindowRect, Kit::Rect(0, 0, mWidth, mHeight));
        AppBase::MakeWindow();
    }
    void SetSfxVolume(double volume) override
    {
        steps.push_back("SetSfxVolume");
        EXPECT_NE(mSoundManager, nullptr) << "the sound manager exists before its volume is set";
        EXPECT_NE(mDisplay, nullptr);
        AppBase::SetSfxVolume(volume);
    }
    Kit::MusicInterface* CreateMusicInterface(plat::Window* window) override
    {
        steps.push_back("CreateMusicInterface");
        // The window is compared by address. OnBeforeCreateWindow has already checked that the
        // invisible window exists, so a match here is not null against null.
        EXPECT_EQ(window, mInvisibleWindow.get()) << "music is bound to the invisible window";
        return AppBase::CreateMusicInterface(window);
    }
    void SetMusicVolume(double volume) override
    {
        steps.push_back("SetMusicVolume");
        EXPECT_NE(mMusicInterface, nullptr) << "the music interface exists before its volume is set";
        AppBase::SetMusicVolume(volume);
    }
    void OnInitDone() override
    {
        steps.push_back("OnInitDone");
        // The flag is still false inside this hook and true once InitApplication has returned, so
        // code in OnInitDone must not rely on it.
        EXPECT_FALSE(mInitialised);
    }
};

TEST(Startup, StepsRunInTheirOrder)
{
    // Declared before the app so that it outlives it: locals are destroyed in reverse order, and
    // the app's destructor still runs on the fake clock.
    apptest::FakeClock clock;
    apptest::BoxRecorder boxes;
    RecordingApp app;
    app.InitApplication();

    // HandleAlreadyRunning is absent because this is the only copy alive; the two tests with a
    // second copy cover that step.
    const std::vector<std::string> expected = {
        "OnInitStart",   "ReadCommandLine", "OnChangeDirectory", "LoadSettings",  "OnBeforeCreateWindow",
        "MakeWindow",    "SetSfxVolume",    "CreateMusicInterface", "SetMusicVolume", "OnInitDone",
    };
    EXPECT_EQ(app.steps, expected);
    EXPECT_TRUE(app.mInitialised);
    EXPECT_TRUE(app.mCommandLineRead);
    EXPECT_TRUE(app.IsMainThread());
    EXPECT_EQ(app.mRandomSeed, plat::TickCount()) << "the fake clock did not move during start-up";
    EXPECT_TRUE(app.mUnicodeWindows);
    // The missing strings file is reported once and start-up goes on with the built-in texts.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A recorded box reads as title, bar, text. The size check before it is an ASSERT, which
    // leaves the test before an empty list could be indexed.
    EXPECT_EQ(boxes.boxes[0], "FATAL ERROR|Unable to open properties file res\\xml\\string.xml");
    // The display centres the drawing area (here the display has the application's size).
    EXPECT_EQ(app.mDrawingArea, Kit::Rect(0, 0, 800, 600));
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(app.mDisplay, nullptr);
    EXPECT_TRUE(app.mDisplay->IsInitialised());
    EXPECT_NE(app.mWidgetManager->mScreenImage, nullptr);
    EXPECT_TRUE(app.mWindowedNow);
}

TEST(Startup, NothingHappensOnceShuttingDown)
{
    RecordingApp app;
    // Set before InitApplication, which then has to return ahead of its first hook but after
    // noting the main thread.
    app.mShuttingDown = true;
    app.InitApplication();
    EXPECT_TRUE(app.steps.empty());
    EXPECT_TRUE(app.IsMainThread()) << "the main thread is known even then";
    EXPECT_FALSE(app.mInitialised);
}

TEST(Startup, ASecondCopyIsHandedToHandleAlreadyRunning)
{
    apptest::BoxRecorder boxes;
    RecordingApp first;
    first.InitApplication();
    EXPECT_FALSE(first.alreadyRunningSeen);
    {
        // Both copies live in one process. The inner scope destroys the second while the first is
        // still running.
        RecordingApp second;
        second.InitApplication();
        EXPECT_TRUE(second.alreadyRunningSeen);
    }
    // An app's destructor leaves gApp null, as DestructionOrder checks, so the pointer is set back
    // to the copy that is still alive before that one is torn down.
    gApp = &first;
}

TEST(Startup, ScreensaverModeAllowsASecondCopy)
{
    apptest::BoxRecorder boxes;
    RecordingApp first;
    first.InitApplication();
    {
        RecordingApp second;
        // Has to be set before InitApplication, since start-up is what turns it into a cleared
        // mSingleInstance. That in turn lets HandleAlreadyRunning above call the base method,
        // which returns, and initialisation completes.
        second.mScreensaverMode = true;
        second.InitApplication();
        EXPECT_FALSE(second.mSingleInstance);
        EXPECT_TRUE(second.alreadyRunningSeen);
        EXPECT_TRUE(second.mInitialised) << "the second copy runs on";
        EXPECT_EQ(second.mCursorKind, Kit::CURSOR_NONE) << "the screensaver hides the cursor";
    }
    gApp = &first;
}

TEST(Startup, AWindowAsLargeAsTheDesktopStartsFullScreen)
{
    struct Case
    {
        int width, height;
        bool windowed;
    };
    // The headless desktop is 1920 x 1080.
    const Case cases[] = {{1024, 768, true}, {1920, 600, false}, {800, 1080, false}, {1919, 1079, true}};
    apptest::BoxRecorder boxes;
    for (const Case& c : cases) {
        // A fresh app for each case, destroyed at the end of the pass, so no two copies are alive
        // at once.
        RecordingApp app;
        app.mWidth = c.width;
        app.mHeight = c.height;
        app.InitApplication();
        EXPECT_EQ(app.mWindowedRequested, c.windowed) << c.width << "x" << c.height;
        EXPECT_EQ(app.mWindowedNow, c.windowed) << c.width << "x" << c.height;
        EXPECT_EQ(app.mDepthFallbackTaken, !c.windowed) << c.width << "x" << c.height;
    }
}

TEST(Startup, MusicInterfaceFollowsTheSoundFlags)
{
    struct Case
    {
        bool noSound, useFMOD;
        const char* kind;
    };
    // mNoSound wins over mUseFMOD, which is why both rows with it set expect "silent". Only with
    // sound on does mUseFMOD choose between the two libraries.
    const Case cases[] = {{true, false, "silent"}, {true, true, "silent"}, {false, true, "fmod"}, {false, false, "bass"}};
    for (const Case& c : cases) {
        Kit::AppBase app;
        app.mNoSound = c.noSound;
        app.mUseFMOD = c.useFMOD;
        // The caller owns the returned object. It is declared after the app and therefore deleted
        // before it.
        std::unique_ptr<Kit::MusicInterface> music(app.CreateMusicInterface(nullptr));
        // Only the two library classes are recognised by type; any other result counts as
        // "silent".
        const char* kind = dynamic_cast<Kit::FModMusicInterface*>(music.get())   ? "fmod"
                           : dynamic_cast<Kit::BassMusicInterface*>(music.get()) ? "bass"
                                                                                 : "silent";
        EXPECT_STREQ(kind, c.kind);
    }
}

// Destruction order, seen through objects that note their own deletion.
std::vector<std::string>* gDeleted = nullptr;

void NoteDeleted(const char* what)
{
    // A null gDeleted means that nothing is being recorded, so objects destroyed outside the
    // measured stretch leave no entry.
    if (gDeleted)
        gDeleted->push_back(what);
}

struct NotingWidgetManager : Kit::WidgetManager
{
    using WidgetManager::WidgetManager;
    // A derived destructor's body runs before its base destructor, so the note marks the start of
    // the deletion, ahead of anything the base releases.
    ~NotingWidgetManager() override { NoteDeleted("widget manager"); }
};
struct NotingResourceManager : Kit::ResourceManager
{
    using ResourceManager::ResourceManager;
    ~NotingResourceManager() override { NoteDeleted("resource manager"); }
};
struct NotingDisplay : Kit::DDInterface
{
    using DDInterface::DDInterface;
    ~NotingDisplay() override { NoteDeleted("display"); }
};
struct NotingMusic : Kit::MusicInterface
{
    ~NotingMusic() override { NoteDeleted("music interface"); }
};
struct NotingSound : Kit::DSoundManager
{
    NotingSound() : DSoundManager(nullptr, false) {}
    ~NotingSound() override { NoteDeleted("sound manager"); }
};
struct NotingDialog : Kit::Dialog
{
    NotingDialog() : Dialog(nullptr, nullptr, "Probe", false, L"", L"", L"", 0) {}
    // mParent is read here, before the Dialog destructor runs. The expected plain "dialog"
    // therefore proves that the dialog was taken out of the widget tree before it was deleted.
    ~NotingDialog() override { NoteDeleted(mParent ? "dialog still in the tree" : "dialog"); }
};
struct NotingWindow : plat::NullWindow
{
    // One class serves both windows and the name tells them apart. Only the pointer is kept, so
    // the text must outlive the window, as string literals do.
    const char* name;
    explicit NotingWindow(const char* n) : name(n) {}
    ~NotingWindow() override { NoteDeleted(name); }
};

TEST(Startup, DestructionOrder)
{
    std::vector<std::string> deleted;
    {
        auto* app = new Kit::AppBase();
        // The constructor has already made this manager and the resource manager, so each is
        // deleted before its replacement goes in. gDeleted is still null, so these deletions are
        // not recorded.
        delete app->mWidgetManager;
        app->mWidgetManager = new NotingWidgetManager(app);
        delete app->mResourceManager;
        app->mResourceManager = new NotingResourceManager(app);
        app->mDisplay = new NotingDisplay(app);
        app->mMusicInterface = new NotingMusic();
        app->mSoundManager = new NotingSound();
        app->mMainWindow.reset(new NotingWindow("main window"));
        app->mInvisibleWindow.reset(new NotingWindow("invisible window"));
        auto* dialog = new NotingDialog();
        app->mWidgetManager->AddChild(dialog);
        // The dialog is now known in three places: the widget tree, the map and the list. The
        // expected order has a single "dialog" entry, so the destructor must delete it once only.
        app->mDialogMap["Probe"] = dialog;
        app->mDialogList.push_back(dialog);

        // Recording covers just the delete of the app. The pointer is cleared right after, so
        // later destructors cannot write to this local vector once it is gone.
        gDeleted = &deleted;
        delete app;
        gDeleted = nullptr;
    }
    // The dialog goes while the widget manager still exists, and the main window outlives the
    // display, music and sound objects.
    const std::vector<std::string> expected = {
        "dialog",  "invisible window", "widget manager", "resource manager",
        "display", "music interface",  "sound manager",  "main window",
    };
    EXPECT_EQ(deleted, expected);
    EXPECT_EQ(gApp, nullptr);
}

TEST(StartupDeathTest, MissingDirectXEndsTheProcessWithTheLoadErrorCode)
{
    // The threadsafe style runs the test program again for the child instead of only forking,
    // which matters when threads may be running. The setting ends with this test, so each death
    // test sets it itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Kit::AppBase app;
            app.mDirectDrawLibrary = nullptr;
            app.InitApplication();
        },
        ::testing::ExitedWithCode(Kit::kLoadErrorExitCode), "You need DirectX");
    // The exit check above uses the constant on its own side, so this line is what pins the actual
    // number.
    EXPECT_EQ(Kit::kLoadErrorExitCode, 3);
}

TEST(StartupDeathTest, ExitProgramDuringStartupEndsWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct ExitingApp : RecordingApp
    {
        // Leaves in the fourth recorded step, before either OnBeforeCreateWindow or MakeWindow has
        // run, so ExitProgram must cope with a half-started app.
        void LoadSettings() override { ExitProgram(3); }
    };
    EXPECT_EXIT(
        {
            ExitingApp app;
            app.InitApplication();
        },
        ::testing::ExitedWithCode(3), "");
}

// Every program on the framework lets a write past the file-size limit (ulimit -f) fail with "File
// too large", which its writer handles, rather than be killed by the system for it.
TEST(StartupDeathTest, AWritePastTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    // The child first restores the default action for SIGXFSZ, which kills the process, so
    // surviving depends on EnterFramework changing it. It then writes 1000 bytes against a soft
    // limit of 100. Reading the limits first keeps the hard limit as it was, and the lowered limit
    // stays in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = std::string(QUORVALE_BINARY_DIR) + "/startup_file_limit_" + std::to_string(::getpid());
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            int exitCode = 0;
            Kit::EnterFramework(exitCode);
            rlimit small{};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &small);
            int error = 0;
            const bool written = plat::WriteFileAtomic(file, std::string(1000, 'x'), &error);
            std::fprintf(stderr, "written %d, %s\n", int(written), plat::ErrorText(error).c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "written 0, File too large");
    // Does not throw when there is no file of that name.
    std::filesystem::remove(file);
}

} // namespace
