// The game application: its settings, the order of its start-up and of its destruction, the
// loading thread's work and progress, and the level, pause, cursor and music operations.
#include "app/GameApp.h"

#include "dialogs/BlastDlg.h"
#include "dialogs/DialogManager.h"
#include "dialogs/LoadingScreen.h"
#include "dialogs/LogoDlg.h"
#include "dialogs/ProfileManager.h"
#include "game/Game.h"
#include "game/LevelData.h"
#include "game/NPlayer.h"
#include "effects/NPyroEffect.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"
#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"

#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/particles/ParticleLibrary.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/MessageBox.h"
#include "platform/win/NullWindow.h"
#include "tavro/EventsManager.h"
#include "tavro/XmlDialogManager.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Steps = std::vector<std::string>;

// Root of the tests' own data: the small resource manifests under app/ and the dialog router that
// TestGameApp reads by default are found from here.
const std::string kData = QUORVALE_TEST_DATA;

// Writes the name and group of a load or unload into the shared step list, then hands the call to
// the real manager, so the resources are really loaded and the tests can look up their images
// afterwards.
class RecordingResources : public Kit::ResourceManager
{
public:
    // Not owned. The list must outlive the application, because unloads are still noted while the
    // application is being destroyed.
    Steps* steps;
    RecordingResources(Kit::AppBase* app, Steps* s) : ResourceManager(app), steps(s) {}
    bool LoadResources(const std::string& group) override
    {
        // Noted before the call goes on, so the line of a group load stands ahead of the
        // StartLoadResources line that the load itself causes.
        steps->push_back("LoadResources " + group);
        return ResourceManager::LoadResources(group);
    }
    void StartLoadResources(const std::string& group) override
    {
        steps->push_back("StartLoadResources " + group);
        ResourceManager::StartLoadResources(group);
    }
    void UnloadGroup(const std::string& group) override
    {
        steps->push_back("UnloadGroup " + group);
        ResourceManager::UnloadGroup(group);
    }
};

// Selecting a user is noted and then really done, while the two loads of the loading thread are
// noted and read nothing. The destructor's line lets a test place the manager's deletion among the
// other destruction steps.
class RecordingProfiles : public Kit::ProfileManager
{
public:
    Steps* steps;
    explicit RecordingProfiles(Steps* s) : steps(s) {}
    ~RecordingProfiles() override { steps->push_back("delete ProfileManager"); }
    void SetUser(const std::wstring& name) override
    {
        steps->push_back("SetUser " + plat::WideToUtf8(name));
        ProfileManager::SetUser(name);
    }
    void LoadAchievements() override { steps->push_back("LoadAchievements"); }
    void LoadLevelTexts() override { steps->push_back("LoadLevelTexts"); }
};

// A music player without sound: the calls become text in the step list. std::to_string writes six
// decimals, so a volume of 0 is noted as "0.000000", and expected lines must be spelled the same
// way.
class RecordingMusic : public Kit::MusicInterface
{
public:
    Steps* steps;
    int isPlayingCalls = 0;
    explicit RecordingMusic(Steps* s) : steps(s) {}
    bool LoadMusic(Kit::SongId id, const std::string& file) override
    {
        steps->push_back("LoadMusic " + std::to_string(id) + " " + file);
        // Reports success without opening the file, so the loading work goes through its whole
        // song list without needing a sound device.
        return true;
    }
    void SetSongVolume(Kit::SongId id, double volume) override
    {
        steps->push_back("SetSongVolume " + std::to_string(id) + " " + std::to_string(volume));
    }
    void FadeIn(Kit::SongId id, int offset, double speed, bool noLoop) override
    {
        steps->push_back("FadeIn " + std::to_string(id) + " " + std::to_string(offset) + " " + std::to_string(speed) +
                         (noLoop ? " true" : " false"));
    }
    void FadeOutAll(bool stop, double speed) override
    {
        steps->push_back(std::string("FadeOutAll ") + (stop ? "true " : "false ") + std::to_string(speed));
    }
    // Counted instead of noted, so the per-update questions don't flood the step list. The answer
    // is true for whatever song is asked about.
    bool IsPlaying(Kit::SongId) override
    {
        ++isPlayingCalls;
        return true;
    }
};

// Wraps a screen or manager so that its deletion shows up in the step list under the given name.
// The first two constructor arguments are for the note, the rest are forwarded unchanged to Base.
// Base needs a virtual destructor: the override depends on it, and so does the note when the
// object is deleted through a pointer to Base.
template <class Base>
class Noted : public Base
{
public:
    Steps* steps;
    std::string name;
    template <class... Args>
    Noted(Steps* s, std::string n, Args&&... args) : Base(std::forward<Args>(args)...), steps(s), name(std::move(n))
    {
    }
    // A derived destructor's body runs before the base's destructor, so this line comes ahead of
    // any step that tearing down Base itself would note.
    ~Noted() override { steps->push_back("delete " + name); }
};

// A level screen that keeps what it is asked (the real one needs a loaded level).
class LevelScreenStub : public Kit::Game
{
public:
    using Kit::Game::Game;
    // The last index passed to StartLevel; the stub starts nothing, so this is how a test sees
    // which level was asked for.
    int32_t levelIndex = 0;
    bool paused = false;
    void StartLevel(int32_t index) override { levelIndex = index; }
    void FinishLevel(bool) override {}
    void SetPaused(bool p) override { paused = p; }
    // As the real screen: the menu opens only when not paused, and the menu pauses.
    void PauseWithMenu() override
    {
        // Goes through the application as the real screen does, so a second call while the menu is
        // up finds paused already set and opens nothing. The reference cast throws if the screen
        // belongs to an application that is not a GameApp.
        if (!paused)
            dynamic_cast<Kit::GameApp&>(*app).ShowGameMenu();
    }
};

// Records the game application's own steps of start-up and what it makes.
class TestGameApp : public Kit::GameApp
{
public:
    Steps* steps;
    // Initialised before the constructor body, and also read directly by tests that build the
    // dialog descriptions themselves instead of letting the loading work do it.
    std::string dialogsFile = kData + "/frontend/router.xml";

    explicit TestGameApp(Steps* s) : steps(s)
    {
        // The base constructor has already made an ordinary resource manager, and virtual calls
        // made there could not reach this class. So it is swapped here, before a manifest is
        // parsed: groups parsed into the old manager would be lost with it.
        delete mResourceManager;
        mResourceManager = new RecordingResources(this, steps);
    }
    using AppBase::ShowPendingLoadingError;

    // Accepts the folder without changing to it, so the current folder stays the source tree that
    // the fixture chose and relative res/ paths go on resolving there.
    bool OnChangeDirectory(const std::string&) override { return true; }
    void HandleAlreadyRunning() override {}
    void InitFramework() override
    {
        // The noted text is a label that the expected lists repeat, not the method's name. As in
        // the other overrides it is pushed before the base runs, so steps caused inside the base
        // call follow it.
        steps->push_back("InitApplication");
        GameApp::InitFramework();
    }
    void SetWindowIcon() override
    {
        steps->push_back("SetWindowIcon");
        GameApp::SetWindowIcon();
    }
    void SetCursorImage() override
    {
        steps->push_back("SetCursorImage");
        GameApp::SetCursorImage();
    }
    Kit::ProfileManager* CreateProfileManager() override
    {
        steps->push_back("CreateProfileManager");
        // Replaces the real manager with the recording one; the application owns it and deletes
        // it, which is where "delete ProfileManager" in the destruction test comes from.
        return new RecordingProfiles(steps);
    }
    Kit::LogoDlg* CreateLogoScreen() override
    {
        steps->push_back("CreateLogoScreen");
        return new Noted<Kit::LogoDlg>(steps, "splash", this);
    }
    // Making this screen is not noted, just its deletion, and the same holds for the level screen
    // below. Expected lists therefore have no creation line for either.
    Kit::LoadingScreen* CreateLoadingScreen() override { return new Noted<Kit::LoadingScreen>(steps, "loading", this); }
    Kit::DialogManager* CreateDialogManager() override
    {
        steps->push_back("CreateDialogManager");
        return new Noted<Kit::DialogManager>(steps, "DialogManager", this);
    }
    Kit::Game* CreateLevelScreen() override { return new Noted<LevelScreenStub>(steps, "level", this); }
    Kit::XmlDialogManager* CreateDialogDescriptions() override
    {
        // Stands in the list at the point where the loading work builds the dialog descriptions,
        // between the level texts and the first song.
        steps->push_back("dialogs");
        return new Noted<Kit::XmlDialogManager>(steps, "dialog descriptions", this, dialogsFile);
    }
};

// The source tree as the program's folder and a fresh per-user folder.
class GameAppTest : public ::testing::Test
{
protected:
    // Taken before the constructor changes the current folder, so the destructor can return to
    // where the test program was started.
    fs::path previous = fs::current_path();
    // The test's name and the process id keep runs that go on at the same time out of each other's
    // settings.
    fs::path userData = fs::path(QUORVALE_BINARY_DIR) / "test_content" /
                        ("gameapp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         "_" + std::to_string(::getpid()));
    // The message boxes raised during the test, as "caption|text", in the order they came.
    std::vector<std::string> boxes;
    // Lives in the fixture, so it outlasts applications made inside a test body and also the one
    // that GameOperations holds as a member.
    Steps steps;

    // Prepares the surroundings before an application exists: an empty per-user folder, the
    // variable that points to it, and the source tree as current folder. An application built
    // earlier could read settings left by another run.
    GameAppTest()
    {
        fs::remove_all(userData);
        fs::create_directories(userData);
        ::setenv("XDG_DATA_HOME", userData.c_str(), 1);
        fs::current_path(QUORVALE_SOURCE_DIR);
        // Answers OK at once, so an error box is kept for checking and does not stop the test. The
        // handler captures this fixture and must not stay installed after it.
        plat::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, unsigned) {
            boxes.push_back(caption + "|" + text);
            return plat::IDOK;
        });
    }
    ~GameAppTest() override
    {
        // Taken out first, since the handler writes into this fixture's boxes. The current folder
        // is moved back before the per-user folder is deleted.
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
        fs::remove_all(userData);
    }
    // Replaces the whole settings file, so a second call leaves nothing of the first. Call it
    // before InitApplication, which reads the user name from these settings.
    void WriteConfig(const std::string& text)
    {
        fs::create_directories(userData / "Quorvale");
        std::ofstream(userData / "Quorvale" / "config.ini") << text;
    }
    static size_t IndexOf(const Steps& steps, const std::string& step)
    {
        return size_t(std::find(steps.begin(), steps.end(), step) - steps.begin());
    }
};

TEST_F(GameAppTest, TheGamesSettingsAndObjects)
{
    TestGameApp app(&steps);
    EXPECT_EQ(app.mProductName, "Quorvale");
    EXPECT_EQ(app.mProductVersion, "1.0");
    // This is the title from construction, before the string table is read; after InitApplication
    // the title comes from TITLE_TEXT, which the start-up test checks.
    EXPECT_EQ(app.mWindowTitle, L"Quorvale - 1.0");
    EXPECT_EQ(app.mRegistryKey, "Quorvale");
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_EQ(app.mColourDepth, 32);
    EXPECT_EQ(app.mMusicVolume, 0.35);
    EXPECT_EQ(app.mEffectsVolume, 0.95);
    EXPECT_TRUE(app.mCustomCursors);
    EXPECT_TRUE(app.mSmoothUpdates);
    EXPECT_TRUE(app.mMuteOnFocusLoss);
    EXPECT_TRUE(app.mKeepAspect);
    EXPECT_TRUE(app.m3DWanted);
    // Compares the aspect as a cross product, so an unreduced fraction passes too: 4/3 gives 4 * 3
    // = 3 * 4, and 1024/768 gives 3072 on both sides.
    EXPECT_EQ(app.mWindowAspect.numerator * 3, app.mWindowAspect.denominator * 4);
    EXPECT_NE(app.mLevelData.Get(), nullptr);
    EXPECT_NO_THROW(Kit::GetEventsManager());
    EXPECT_EQ(Kit::GetGameApp(), &app);
    ASSERT_NE(app.mParticleLibrary, nullptr);
    EXPECT_EQ(app.mParticleLibrary->GetVersion(), 0x1010Au);
    EXPECT_EQ(app.mParticleLibrary->GetDevice(), static_cast<PyroParticles::PyroGraphics::IDevice*>(app.mParticleDevice));
    EXPECT_FALSE(app.mGameLoaded.load());
    EXPECT_FALSE(app.mDeveloperMode);
}

TEST_F(GameAppTest, StartUpRunsItsElevenStepsInOrder)
{
    WriteConfig("UserName=ANNA\r\n");
    TestGameApp app(&steps);
    app.InitApplication();
    const Steps expected = {"InitApplication",      "SetWindowIcon",  "LoadResources INIT",
                            "SetCursorImage",       "CreateProfileManager", "SetUser ANNA",
                            "LoadResources LOADING_SCREEN", "CreateLogoScreen", "CreateDialogManager"};
    // A group load also notes its inner StartLoadResources. Those lines are dropped here, so the
    // comparison covers the application's own steps and not how the resource manager carries out a
    // load.
    Steps own;
    for (const std::string& step : steps)
        if (step.rfind("StartLoadResources", 0) != 0) // the group loads' own first step
            own.push_back(step);
    EXPECT_EQ(own, expected);
    EXPECT_EQ(app.mWindowTitle, LookupString("TITLE_TEXT"));
    EXPECT_EQ(app.mProductVersion, plat::WideToUtf8(LookupString("TITLE_VERSION")));
    // In this test the main window is the one without a display, which keeps the title and icon it
    // was given and so lets both be read back.
    auto* window = dynamic_cast<plat::NullWindow*>(app.mMainWindow.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), plat::WideToUtf8(LookupString("TITLE_TEXT")));
    EXPECT_GT(window->GetIconWidth(), 0) << "the icon reaches the window";
    for (int kind = 0; kind < Kit::NUM_CURSORS; ++kind)
        EXPECT_EQ(app.mCursorImages[kind], LookupImage("IMAGE_CURSOR")) << kind;
    ASSERT_NE(app.mLogoScreen, nullptr);
    EXPECT_EQ(app.mLogoScreen->GetBounds(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, app.mLogoScreen);
    EXPECT_NE(app.mDialogManager.Get(), nullptr);
    // The total is in place once start-up ends, before the loading screen starts the thread, so
    // progress has its full count from the first task on.
    EXPECT_EQ(app.mLoadingTaskCount.load(), app.CountLoadingTasks());
}

// Two ways of having no user: a settings file without the key, and the key with an empty value.
// Both must leave SetUser uncalled; turning custom cursors off must likewise leave the cursor
// images null.
TEST_F(GameAppTest, OnlyAPresentNonEmptyUserNameIsSelectedAndCursorsOnlyWhenCustom)
{
    for (const char* config : {"", "UserName=\r\n"}) {
        // The application of the previous round noted its destruction after that round's checks,
        // so the list is emptied before the next one starts.
        steps.clear();
        WriteConfig(config);
        TestGameApp app(&steps);
        app.mCustomCursors = false;
        app.InitApplication();
        for (const std::string& step : steps)
            EXPECT_TRUE(step.rfind("SetUser", 0) != 0 && step != "SetCursorImage") << step;
        EXPECT_EQ(app.mCursorImages[0], nullptr);
    }
}

TEST_F(GameAppTest, WithoutTheCursorPictureTheCursorsCannotBeSet)
{
    TestGameApp app(&steps);
    app.InitApplication();
    // Takes away the group that holds the cursor picture after start-up has used it, so that
    // setting the cursor again has to fail by name.
    app.mResourceManager->UnloadGroup("INIT");
    try {
        app.SetCursorImage();
        ADD_FAILURE() << "no error";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_CURSOR");
    }
}

TEST_F(GameAppTest, TheTaskCountIsTheLoadingGroupsResourcesWithoutProgramSuppliedOnes)
{
    TestGameApp app(&steps);
    ASSERT_TRUE(app.mResourceManager->ParseManifestFile(kData + "/app/tasks.xml"));
    // The same manifest is loaded in TheLoadingThreadsWorkInOrder, where the finished tasks must
    // also come to 5; the two numbers have to change together.
    EXPECT_EQ(app.CountLoadingTasks(), 5);
}

TEST_F(GameAppTest, DestructionGoesInItsOrder)
{
    // The counter covers the whole process, so earlier tests have already raised it. The check is
    // for one more than this starting value, not for a fixed number.
    const int destroyed = PyroParticles::GetParticleLibraryCounts().destroyed;
    {
        TestGameApp app(&steps);
        app.InitApplication();
        // Start-up does not build the dialog descriptions, the loading work does, and that does
        // not run here. They are put in by hand so that their place in the destruction order can
        // be seen.
        app.mDialogDescriptions = Kit::SharedPtr<Kit::XmlDialogManager>(
            new Noted<Kit::XmlDialogManager>(&steps, "dialog descriptions", &app, app.dialogsFile));
        // The level screen's panel needs its pictures and fonts, as after the start-up groups.
        app.mResourceManager->LoadResources("INGAME_INTERFACE");
        app.StartLevel(1);
        // Emptied as the last act of the block, so what follows in the list comes from the
        // application's destructor alone.
        steps.clear();
    }
    EXPECT_EQ(PyroParticles::GetParticleLibraryCounts().destroyed, destroyed + 1);
    // The profiles and the screens go first, then the resource groups, and the dialog manager and
    // the descriptions after them. There is no line for a loading screen, because this test never
    // shows one.
    const Steps expected = {"delete ProfileManager", "delete splash", "delete level",
                            "UnloadGroup EP01", "UnloadGroup LEVELS_SHARED", "UnloadGroup INGAME_INTERFACE",
                            "UnloadGroup MAIN_MENU", "UnloadGroup MAP_MENU", "UnloadGroup INIT",
                            "UnloadGroup TUTORIAL", "UnloadGroup COMICS", "UnloadGroup SOUNDS",
                            "UnloadGroup BLAST", "delete DialogManager", "delete dialog descriptions"};
    // Checked before the list is cut to the expected length, since the cut would otherwise run
    // past the end. Steps noted after the expected ones are allowed.
    ASSERT_GE(steps.size(), expected.size());
    EXPECT_EQ(Steps(steps.begin(), steps.begin() + long(expected.size())), expected);
}

TEST_F(GameAppTest, TheLoadingThreadsWorkInOrder)
{
    TestGameApp app(&steps);
    RecordingProfiles profiles(&steps);
    // This object lives on the stack while the application deletes its profile manager, so the
    // pointer is set back to null after the work and before the application ends.
    app.mProfileManager = &profiles;
    app.mMusicInterface = new RecordingMusic(&steps);
    ASSERT_TRUE(app.mResourceManager->ParseManifestFile(kData + "/app/tasks.xml"));
    // Called directly on the test's thread, with no loading thread involved, so the order of the
    // steps is the same in every run.
    app.LoadContent();
    app.mProfileManager = nullptr;
    // The texts and dialogs come first, then five songs with ids 0 to 4 that match their places in
    // SongFiles(), then the resource groups in the order of LoadingGroups().
    Steps expected = {"LoadAchievements", "LoadLevelTexts", "dialogs"};
    for (size_t i = 0; i < 5; ++i)
        expected.push_back("LoadMusic " + std::to_string(i) + " " + Kit::GameApp::SongFiles()[i]);
    for (const std::string& group : Kit::GameApp::LoadingGroups())
        expected.push_back("StartLoadResources " + group);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Kit::GameApp::SongFiles()[0], "res/music/menu.ogg");
    EXPECT_EQ(Kit::GameApp::SongFiles()[4], "res/music/game04.ogg");
    EXPECT_EQ(app.mLoadingTasksDone.load(), 5);
    EXPECT_NE(Kit::XmlDialogManager::Instance(), nullptr);
}

TEST_F(GameAppTest, AFailedPictureStopsTheLoadingAndEndsTheProgramWithCodeThree)
{
    // In this style the death test's child starts the test program afresh and runs this test again
    // up to the exit check, instead of going on from a plain fork of a process that may have
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        TestGameApp app(&steps);
        app.mMusicInterface = new RecordingMusic(&steps);
        ASSERT_TRUE(app.mResourceManager->ParseManifestFile(kData + "/app/ep01_error.xml"));
        // InitApplication is not run here, so the total and the started flag that start-up and the
        // loading screen would have set are stored by hand.
        app.mLoadingTaskCount.store(app.CountLoadingTasks());
        app.mLoadingThreadStarted.store(true);
        app.LoadContent();
        // MAIN_MENU 1, EP01 1 of 3; the groups after the failed one are not loaded.
        EXPECT_EQ(app.mLoadingTasksDone.load(), 2);
        EXPECT_EQ(app.mLoadingTaskCount.load(), 5);
        // Tutorial pictures belong to a group after the failed one, and IMAGE_EP_C to the failed
        // group itself, so both show that the work stopped at the failure. Looked up with false, a
        // picture that is not there comes back as null.
        EXPECT_EQ(LookupImage("IMAGE_TUTORIAL_A", false), nullptr);
        EXPECT_EQ(LookupImage("IMAGE_EP_C", false), nullptr);
        // With 2 of 5 tasks done the progress must stay short of full, or a failed load would look
        // like a finished one.
        EXPECT_LT(app.GetLoadingProgress(), 1.0);
        // The failed load shows its error once, naming the file.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "FATAL ERROR|Failed to load image: res/images/no_such_picture.png\n");
        // The main thread then ends the program with the load-error code, without a second box.
        EXPECT_EXIT(
            {
                app.ShowPendingLoadingError();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(3), "");
        EXPECT_EQ(boxes.size(), 1u);
        // The second case counts its own box from zero.
        boxes.clear();
    }
    {
        TestGameApp app(&steps);
        app.mMusicInterface = new RecordingMusic(&steps);
        // The same failure in a different group, this time without a stored total or started flag:
        // the error box and exit code 3 must not depend on them.
        ASSERT_TRUE(app.mResourceManager->ParseManifestFile(kData + "/app/blast_error.xml"));
        app.LoadContent();
        const std::string text = app.mResourceManager->GetErrorText();
        EXPECT_FALSE(text.empty());
        // Shown when it happens; the end of the program follows on the main thread, and the same
        // text is not shown again.
        ASSERT_EQ(boxes.size(), 1u);
        // The _Exit(0) in the child is reached only if ShowPendingLoadingError returns. The exit
        // code would then be 0 and not 3, so a call that fails to end the program is caught.
        EXPECT_EXIT(
            {
                app.ShowPendingLoadingError();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(3), "");
    }
}

TEST_F(GameAppTest, TheLoadingScreenComesOnceAndTheMainMenuAfterItsFade)
{
    TestGameApp app(&steps);
    app.InitApplication();
    // Kept aside because showing the loading screen sets mLogoScreen to null, and the test still
    // has to ask whether the widget manager let go of it.
    Kit::LogoDlg* logo = app.mLogoScreen;
    app.ShowLoadingScreen();
    Kit::LoadingScreen* loading = app.mLoadingScreen;
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(app.mLogoScreen, nullptr);
    EXPECT_FALSE(app.mWidgetManager->HasChild(logo));
    EXPECT_TRUE(app.mLoadingThreadStarted.load());
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, loading);
    // A repeated call must keep the screen that is already up; a second one would mean a second
    // start of the loading.
    app.ShowLoadingScreen();
    EXPECT_EQ(app.mLoadingScreen, loading);
    // The real thread is finished first, so it can't still be loading or touching the flags while
    // the test plays the main thread's part by hand.
    app.WaitForLoadingThread();
    app.mContentLoaded.store(true);
    app.OnContentLoaded();
    EXPECT_TRUE(app.mGameLoaded.load());
    EXPECT_TRUE(loading->mLoadingDone);
    // Only the darkening's end brings the main menu.
    for (int i = 0; i < 40 && app.mLoadingScreen; ++i)
        loading->OnUpdate();
    // The loop above stops after 40 updates, so a fade that never ends fails here and does not
    // hang the test. It also stops as soon as the screen is gone, because loading must not be used
    // after that.
    EXPECT_EQ(app.mLoadingScreen, nullptr);
    EXPECT_EQ(steps.back(), "UnloadGroup LOADING_SCREEN");
    // The main menu is not up yet at this point: the dialog manager's fade is running and the menu
    // is noted as the next dialog.
    EXPECT_TRUE(app.mWidgetManager->mFadeTweener.HasTween(app.mDialogManager->GetFadeIn()));
    EXPECT_EQ(app.mDialogManager->mNextKind, Kit::DialogKind::MainMenu);
}

TEST_F(GameAppTest, ContentLoadedAfterAShutdownRequestOnlyTraces)
{
    TestGameApp app(&steps);
    app.InitApplication();
    app.ShowLoadingScreen();
    app.WaitForLoadingThread();
    Kit::LoadingScreen* loading = app.mLoadingScreen;
    const fs::path folder = userData / "trace";
    fs::create_directories(folder);
    // The trace goes into the current folder, so the test moves into an empty one for this single
    // call and back to the source tree afterwards.
    fs::current_path(folder);
    app.mShutdownRequested.store(true);
    app.OnContentLoaded();
    fs::current_path(QUORVALE_SOURCE_DIR);
    EXPECT_FALSE(app.mGameLoaded.load());
    EXPECT_EQ(app.mLoadingScreen, loading);
    EXPECT_FALSE(loading->mLoadingDone);
    // A finished load would have added the darkening tween. A count of 1 shows that the fade to
    // the main menu was not begun.
    EXPECT_EQ(loading->mTweener.GetTweenCount(), 1u) << "only the clearing tween";
    std::ifstream trace(folder / "trace1.txt");
    std::stringstream text;
    text << trace.rdbuf();
    // The whole file is compared, so a further trace line would fail the test as well.
    EXPECT_EQ(text.str(), "loading failed\n");
}

// The application with a router over the tests' dialogs, for the level and pause operations.
class GameOperations : public GameAppTest
{
protected:
    // Members are destroyed in reverse order: the descriptions, which were built with a pointer to
    // the application, go before it, and the step list in the base fixture goes after it.
    TestGameApp app{&steps};
    std::unique_ptr<Kit::XmlDialogManager> descriptions;
    GameOperations()
    {
        // Builds by hand the part of start-up these tests need, without InitApplication. The order
        // matters: the manifest names the groups, so it is parsed before they are loaded, and the
        // descriptions are ready before a dialog is asked for.
        app.mWidgetManager->SetDrawAndWindowRects(Kit::Rect(0, 0, 1024, 768), Kit::Rect(0, 0, 1024, 768));
        app.LoadStringTable();
        app.mResourceManager->ParseManifestFile("res\\xml\\resources.xml");
        app.mResourceManager->LoadResources("INIT");
        // The level screen's panel and the blast screen's field need their pictures.
        app.mResourceManager->LoadResources("INGAME_INTERFACE");
        app.mResourceManager->LoadResources("BLAST");
        descriptions = std::make_unique<Kit::XmlDialogManager>(&app, app.dialogsFile);
        // Made directly and not through CreateDialogManager, so it adds no lines to the step list.
        app.mDialogManager = Kit::SharedPtr<Kit::DialogManager>(new Kit::DialogManager(&app));
    }
    // Brings up the blast screen and carries its fades to the end: 100 steps of 10 advance the
    // fade tweener by 1000 in all, without waiting in real time.
    void Blast()
    {
        app.mDialogManager->ShowBlast(3);
        for (int i = 0; i < 100; ++i)
            app.mWidgetManager->mFadeTweener.Step(10);
    }
};

TEST_F(GameOperations, ASecondLevelReusesTheLevelScreenAndAddsItAgain)
{
    app.StartLevel(1);
    auto* level = dynamic_cast<LevelScreenStub*>(app.mLevelScreen);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(app.mLevelRunning);
    EXPECT_EQ(level->GetBounds(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, level);
    // Closing takes the level screen off the widget manager but keeps the object, so the next
    // StartLevel must find it and add it again. The pointer compared below stays valid for that
    // reason.
    app.CloseRunningGame(true);
    EXPECT_FALSE(app.mLevelRunning);
    EXPECT_FALSE(app.mWidgetManager->HasChild(level));
    app.StartLevel(2);
    EXPECT_EQ(app.mLevelScreen, level);
    EXPECT_TRUE(app.mWidgetManager->HasChild(level));
    EXPECT_EQ(level->levelIndex, 2);
}

TEST_F(GameOperations, ClosingWithNoLevelStillRemovesTheBlastScreen)
{
    Blast();
    ASSERT_NE(app.GetDialog("BlastMenu"), nullptr);
    // No level is running, so this checks that closing does not stop early at that and leave the
    // blast screen up.
    app.CloseRunningGame(true);
    EXPECT_EQ(app.GetDialog("BlastMenu"), nullptr);
}

TEST_F(GameOperations, ResumingFocusesTheGamePausingDoesNot)
{
    app.StartLevel(1);
    // Something else to hold the focus, so that a focus moved by resuming can be told from one
    // that never left the game. It lives on the stack and is removed from the widget manager at
    // the end, before it goes out of scope.
    Kit::Widget other;
    app.mWidgetManager->AddChild(&other);
    app.mWidgetManager->SetFocusWidget(&other);
    app.SetGamePaused(true);
    EXPECT_TRUE(dynamic_cast<LevelScreenStub*>(app.mLevelScreen)->paused);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, &other);
    app.SetGamePaused(false);
    EXPECT_FALSE(dynamic_cast<LevelScreenStub*>(app.mLevelScreen)->paused);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, app.mLevelScreen);
    // The level is closed first, so that the pause calls in the second half go to the blast
    // screen.
    app.CloseRunningGame(true);

    Blast();
    auto* blast = dynamic_cast<Kit::BlastDlg*>(app.mDialogManager->GetCurrentScreen());
    ASSERT_NE(blast, nullptr);
    app.mWidgetManager->SetFocusWidget(&other);
    app.SetGamePaused(true);
    // The screen and its field keep separate paused states; both must follow, or the field would
    // run on behind a paused screen.
    EXPECT_TRUE(blast->mPaused && blast->IsFieldPaused());
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, &other);
    app.SetGamePaused(false);
    EXPECT_FALSE(blast->mPaused || blast->IsFieldPaused());
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, blast);
    app.mWidgetManager->RemoveChild(&other);
}

TEST_F(GameOperations, LosingTheFocusPausesOnlyOnceLoaded)
{
    // Started through the dialog manager and not on the application, so the fade and the dialog
    // stack are as in play. The loaded flag is still false, as start-up has not run, and the first
    // loss of focus must change nothing.
    app.mDialogManager->StartLevel(1);
    for (int i = 0; i < 100; ++i)
        app.mWidgetManager->mFadeTweener.Step(10);
    const size_t depth = app.mDialogManager->GetStackSize();
    app.OnLostFocus();
    EXPECT_FALSE(dynamic_cast<LevelScreenStub*>(app.mLevelScreen)->paused);
    EXPECT_EQ(app.mDialogManager->GetStackSize(), depth);
    app.mGameLoaded.store(true);
    app.OnLostFocus();
    EXPECT_TRUE(dynamic_cast<LevelScreenStub*>(app.mLevelScreen)->paused);
}

TEST_F(GameOperations, FocusLossDuringALevelOpensTheGameMenuDlgOnce)
{
    app.mGameLoaded.store(true);
    app.mDialogManager->StartLevel(1);
    for (int i = 0; i < 100; ++i)
        app.mWidgetManager->mFadeTweener.Step(10);
    ASSERT_TRUE(app.mLevelRunning);
    const size_t depth = app.mDialogManager->GetStackSize();
    app.OnLostFocus();
    ASSERT_EQ(app.mDialogManager->GetStackSize(), depth + 1);
    // The stack counts from 0, so the old depth is the index of the dialog just added: with 1
    // dialog before, the menu is at index 1.
    Kit::NDialog* menu = app.mDialogManager->GetStackDialog(depth);
    EXPECT_EQ(menu->mName, "GameMenu");
    // The stub does not pause itself when it opens the menu, so this shows that the menu did the
    // pausing.
    EXPECT_TRUE(dynamic_cast<LevelScreenStub&>(*app.mLevelScreen).paused);
    app.OnLostFocus(); // still paused: no second menu
    EXPECT_EQ(app.mDialogManager->GetStackSize(), depth + 1);
    menu->OnKeyDown(27); // the menu's Escape continues
    EXPECT_EQ(app.mDialogManager->GetStackSize(), depth);
    EXPECT_FALSE(dynamic_cast<LevelScreenStub&>(*app.mLevelScreen).paused);
}

TEST_F(GameOperations, CursorImagesAndMusicFades)
{
    app.SetCursorImage();
    for (int kind = 0; kind < Kit::NUM_CURSORS; ++kind)
        EXPECT_EQ(app.mCursorImages[kind], LookupImage("IMAGE_CURSOR")) << kind;
    app.SetBusyCursor(true);
    for (int kind = 0; kind < Kit::NUM_CURSORS; ++kind)
        EXPECT_EQ(app.mCursorImages[kind], LookupImage("IMAGE_CURSOR_BUSY")) << kind;
    app.SetBusyCursor(false);
    EXPECT_EQ(app.mCursorImages[12], LookupImage("IMAGE_CURSOR"));

    auto* music = new RecordingMusic(&steps);
    app.mMusicInterface = music;
    steps.clear();
    app.FadeInMusic(3);
    app.FadeOutMusic();
    // The speed is a float widened to double, written here in the same way the recording player
    // writes it, so both sides round to the same text, "0.020000".
    const std::string speed = std::to_string(double(0.02f));
    // The volume goes to 0 before the fade begins, so the song does not start at an older volume.
    // The true in FadeIn is noLoop, the one in FadeOutAll is stop.
    EXPECT_EQ(steps, (Steps{"SetSongVolume 3 0.000000", "FadeIn 3 -1 " + speed + " true", "FadeOutAll true " + speed}));

    // The player's song checks run once per update.
    Kit::NPlayer* player = Kit::NPlayer::Instance();
    // Gives the player a current song to check on. It is reset to -1 after the updates because the
    // player is reached through a shared instance that other tests may use too.
    player->mCurrentSong = 0;
    for (int i = 0; i < 7; ++i)
        app.UpdateFrames();
    player->mCurrentSong = -1;
    // Seven updates give seven questions, so one update neither skips the check nor repeats it.
    EXPECT_EQ(music->isPlayingCalls, 7);
}

} // namespace

namespace {

// A pak holding one file.
void WriteOneFilePak(const std::string& path, const std::string& name, const std::string& data)
{
    testfiles::WritePak(path, {{name, testfiles::ToBytes(data), 0}});
}

} // namespace

TEST_F(GameAppTest, EffectsReachTheApplicationsParticlesUntilItEnds)
{
    {
        // The inner block ends the application before the last two checks. The effect is declared
        // after it and so is destroyed first, while the library and device it uses still exist.
        TestGameApp app(&steps);
        EXPECT_EQ(PyroParticles::GetApplicationParticleLibrary(), app.mParticleLibrary);
        EXPECT_EQ(PyroParticles::GetApplicationParticleDevice(), app.mParticleDevice);
        EXPECT_EQ(app.mParticleDevice->mApp, &app);
        EXPECT_EQ(app.mParticleDevice->mGraphics, nullptr);
        EXPECT_EQ(app.mParticleDevice->mTexture, nullptr);
        EXPECT_EQ(app.mParticleDevice->mAdditive, 0);
        Kit::NPyroEffect effect;
        effect.Init("ExplosionTask", 10, 20);
        // The effect is given no device by the test: Init has to pick up the one the application
        // registered when it was constructed.
        EXPECT_EQ(effect.device, app.mParticleDevice);
        effect.Start();
        EXPECT_TRUE(effect.loaded) << "the shipped file loads through the application's library; " << testing::PrintToString(boxes);
        EXPECT_TRUE(effect.IsActive());
    }
    // Both global pointers must be null again, or an effect made later would reach a library and
    // device that are gone.
    EXPECT_EQ(PyroParticles::GetApplicationParticleLibrary(), nullptr);
    EXPECT_EQ(PyroParticles::GetApplicationParticleDevice(), nullptr);
}

TEST_F(GameAppTest, ItsParticleFileReaderFindsAnEffectPackedInTheArchive)
{
    // The smallest effect that can be recognised again: one emitter whose name is checked after
    // loading.
    const std::string effect = "<effect version=\"1\"><emitter name=\"only\" burst=\"1\" duration=\"0\">"
                               "<color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>";
    const fs::path pak = userData / "fx.pak";
    WriteOneFilePak(pak.string(), "res\\fx\\PackedOnlyForTest.pyro", effect);
    // Makes sure no loose file of that name lies in the source tree; with one there, the effect
    // could load without the archive and the test would prove nothing.
    ASSERT_FALSE(fs::exists("res/fx/PackedOnlyForTest.pyro"));
    PakInterfaceBase* previous = GetSharedPakInterface();
    {
        PakInterface packs;
        ASSERT_TRUE(packs.AddPakFile(pak.string()));
        // Shared before the application is made and given back after it has ended, since packs is
        // a local object and the shared pointer must not outlast it.
        SetSharedPakInterface(&packs);
        {
            TestGameApp app(&steps);
            Kit::NPyroEffect packed;
            packed.Init("PackedOnlyForTest", 0, 0);
            packed.Start();
            EXPECT_TRUE(packed.loaded);
            // The count is asserted before the first emitter is read, so an effect that loaded
            // empty fails here and is not indexed.
            ASSERT_EQ(packed.emitters.size(), 1u);
            EXPECT_STREQ(packed.emitters[0]->GetName(), "only");
        }
        SetSharedPakInterface(previous);
    }
}
