// The game's application object.
#include "app/GameApp.h"

#include "dialogs/BlastDlg.h"
#include "dialogs/DialogManager.h"
#include "dialogs/LoadingScreen.h"
#include "dialogs/LogoDlg.h"
#include "dialogs/NMapField.h"
#include "dialogs/ProfileManager.h"
#include "game/Game.h"
#include "game/LevelData.h"
#include "game/LevelResult.h"
#include "game/NPlayer.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"
#include "duzeze/appframework/files/PakFile.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/BassMusicInterface.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/particles/ParticleLibrary.h"
#include "platform/sys/Clock.h"
#include "platform/sys/TextCodec.h"
#include "tavro/EventsManager.h"
#include "tavro/XmlDialogManager.h"
#include "tavro/XmlLoad.h"

#include <cstdio>
#include <memory>

namespace Kit {
namespace {

// The interface version of the particle library the game is built for.
constexpr uint32_t kParticleLibraryVersion = 0x1010A;

// The window's icon.
constexpr const char* kIconFile = "res/images/icon.png";
// CreateDialogDescriptions parses this file once as a trial and then hands the same path to the
// XmlDialogManager.
constexpr const char* kDialogsFile = "res/xml/dialogs.xml";

} // namespace

// LoadContent loads from this list and CountLoadingTasks sums over it, so the progress total and
// the work done stay in step. The destructor unloads from a list of its own: a group added here
// has to be added there too.
const std::vector<std::string>& GameApp::LoadingGroups()
{
    static const std::vector<std::string> groups = {"MAIN_MENU", "MAP_MENU", "INGAME_INTERFACE",
                                                    "LEVELS_SHARED", "EP01", "TUTORIAL",
                                                    "COMICS", "SOUNDS", "BLAST"};
    return groups;
}

// The position in the list is the song's id: LoadContent loads entry i as SongId(i), so
// "res/music/game01.ogg" is song 1. Reordering the list changes which music an id plays.
const std::vector<std::string>& GameApp::SongFiles()
{
    static const std::vector<std::string> songs = {"res/music/menu.ogg", "res/music/game01.ogg",
                                                   "res/music/game02.ogg", "res/music/game03.ogg",
                                                   "res/music/game04.ogg"};
    return songs;
}

// Only settings and objects that need no resources are made here. The profile manager, the router
// and the first screen wait for InitApplication or InitWithoutMenu, once the framework runs.
GameApp::GameApp()
{
    mProductName = "Quorvale";
    mProductVersion = "1.0";
    // Gives "Quorvale - 1.0" until InitApplication replaces the title and the version with the
    // texts of the string table.
    mWindowTitle = ToWide(mProductName + " - " + mProductVersion);
    mRegistryKey = "Quorvale";
    mMuteOnFocusLoss = true;
    mSmoothUpdates = true;
    mCustomCursors = true;
    mWidth = 1024;
    mHeight = 768;
    mWindowAspect = Ratio{4, 3};
    mMusicVolume = 0.35;
    mEffectsVolume = 0.95;
    mKeepAspect = true;
    mColourDepth = 32;
    m3DWanted = true;
    mStringsNeeded = true;
    mDataFolderNeeded = true;

    mLevelData = SharedPtr<LevelData>(new LevelData());
    // Made before the library, whose Init takes it. This object owns both through raw pointers,
    // and the destructor deletes the device and destroys the library.
    mParticleDevice = new PyroParticles::CGraphics_DuzEze(this);
    mParticleLibrary = PyroParticles::CreateParticleLibrary(kParticleLibraryVersion);
    // The library may be missing: start-up then goes on, and a null library is published below.
    if (mParticleLibrary) {
        mParticleLibrary->Init(mParticleDevice);
        mParticleLibrary->SetFileReader(&PyroParticles::ReadEffectFile);
    }
    PyroParticles::SetApplicationParticles(mParticleLibrary, mParticleDevice);
    new EventsManager(); // publishes itself
    InitTriangleFillTable();
    // Published last, when the members set above are ready for whoever asks for the game
    // application.
    SetGameApp(this);
}

// Teardown follows use: first the loading thread, then the screens, then the particle objects, the
// resource groups and the shared managers.
GameApp::~GameApp()
{
    // The loading thread works on the objects below: it ends first.
    mShuttingDown.store(true);
    // The flag is set before the wait because LoadContent asks IsShuttingDown() after each
    // resource and returns early; otherwise the wait could last for the whole load.
    WaitForLoadingThread();

    delete mProfileManager;
    mProfileManager = nullptr;
    // Takes a widget off its parent before deleting it, so that the parent keeps no pointer to
    // freed memory. The parent is touched only while the widget manager still exists.
    auto dropWidget = [this](Widget* widget) {
        if (!widget)
            return;
        if (mWidgetManager && widget->mParent)
            widget->mParent->RemoveChild(widget);
        delete widget;
    };
    if (mLoadingScreen) {
        dropWidget(static_cast<Widget*>(mLoadingScreen));
        mLoadingScreen = nullptr;
    }
    if (mLogoScreen) {
        dropWidget(static_cast<Widget*>(mLogoScreen));
        mLogoScreen = nullptr;
    }
    if (mLevelScreen) {
        dropWidget(mLevelScreen);
        mLevelScreen = nullptr;
    }
    // The published pointers are cleared before the two objects go, so nobody can fetch a deleted
    // device or library through them.
    PyroParticles::SetApplicationParticles(nullptr, nullptr);
    delete mParticleDevice;
    mParticleDevice = nullptr;
    PyroParticles::DestroyParticleLibrary(mParticleLibrary);
    mParticleLibrary = nullptr;
    if (mResourceManager)
        for (const char* group : {"EP01", "LEVELS_SHARED", "INGAME_INTERFACE", "MAIN_MENU", "MAP_MENU", "INIT",
                                  "TUTORIAL", "COMICS", "SOUNDS", "BLAST"})
            mResourceManager->UnloadGroup(group);
    FlushDeletedWidgets();
    mLevelData.Reset();
    mDialogManager.Reset();
    mDialogDescriptions.Reset();
    if (GetGameApp() == this)
        SetGameApp(nullptr);
}

// ----- start-up -----

void GameApp::InitFramework() { AppBase::InitApplication(); }

// Does nothing without a main window, and leaves the icon as it was when the picture does not load
// or has no pixels. The decoded image is freed when the method returns.
void GameApp::SetWindowIcon()
{
    if (!mMainWindow)
        return;
    std::unique_ptr<MemoryImage> icon(LoadImageFile(kIconFile, false));
    if (icon && icon->GetPixels())
        mMainWindow->SetIcon(icon->mWidth, icon->mHeight, icon->GetPixels());
}

// The caller takes ownership: the result goes into mProfileManager, which the destructor deletes.
ProfileManager* GameApp::CreateProfileManager() { return new ProfileManager(); }

LogoDlg* GameApp::CreateLogoScreen() { return new LogoDlg(this); }

LoadingScreen* GameApp::CreateLoadingScreen() { return new LoadingScreen(this); }

// Both start-up paths wrap the result in mDialogManager at once, so it is owned by the shared
// pointer and never deleted by hand.
DialogManager* GameApp::CreateDialogManager() { return new DialogManager(this); }

// Called by StartLevel for the first level only; the screen is then kept for the later ones.
Game* GameApp::CreateLevelScreen() { return new Game(this); }

// Brings the program as far as the logo. The large groups are only counted here; ShowLoadingScreen
// later starts the thread that loads them.
void GameApp::InitApplication()
{
    // The framework's start may itself end in a shutdown, so the flag is checked before anything
    // is built on it.
    InitFramework();
    if (mShuttingDown.load())
        return;
    SetWindowIcon();
    mWindowTitle = LookupString("TITLE_TEXT");
    mProductVersion = ToNarrow(LookupString("TITLE_VERSION"));
    if (mMainWindow)
        mMainWindow->SetTitle(plat::WideToUtf8(mWindowTitle));
    // Comes before the first LoadResources, since the groups are asked for by their names in the
    // manifest.
    LoadResourceManifest();
    // The start-up groups are needed: one that does not load ends the program.
    if (!mResourceManager->LoadResources("INIT"))
        EndWithLoadError(mResourceManager->GetErrorText());
    // SetCursorImage fetches its picture with a getter that throws, so it runs after the INIT
    // group has loaded.
    if (mCustomCursors)
        SetCursorImage();
    mProfileManager = CreateProfileManager();
    // An empty name counts as none.
    std::string userName;
    ConfigReadString("UserName", userName);
    mProfileManager->StartWithUser(ToWide(userName));
    if (!mResourceManager->LoadResources("LOADING_SCREEN"))
        EndWithLoadError(mResourceManager->GetErrorText());
    mLogoScreen = CreateLogoScreen();
    Widget* logo = static_cast<Widget*>(mLogoScreen);
    logo->SetBounds(0, 0, mWidth, mHeight);
    mWidgetManager->AddChild(logo);
    mWidgetManager->SetFocusWidget(logo);
    // The total has to stand before the loading thread starts, because LoadContent counts
    // mLoadingTasksDone up towards it.
    mLoadingTaskCount.store(CountLoadingTasks());
    mDialogManager = SharedPtr<DialogManager>(CreateDialogManager());
}

// Does the work of InitApplication and LoadContent on the calling thread, but with gaps a caller
// must know: no user is started, no songs, achievements or level texts are loaded, and neither
// icon nor cursor is set. A group that fails does not end the program.
bool GameApp::InitWithoutMenu()
{
    InitFramework();
    if (mShuttingDown.load())
        return false;
    LoadResourceManifest();
    mResourceManager->LoadResources("INIT");
    mProfileManager = CreateProfileManager();
    mDialogManager = SharedPtr<DialogManager>(CreateDialogManager());
    // The popups of a level (the tutorial's, the time-out) are built from the dialog file.
    if (XmlDialogManager* descriptions = CreateDialogDescriptions())
        mDialogDescriptions = SharedPtr<XmlDialogManager>(descriptions);
    for (const std::string& group : LoadingGroups())
        if (!mResourceManager->LoadResources(group))
            std::fprintf(stderr, "group %s: %s\n", group.c_str(), mResourceManager->GetErrorText().c_str());
    mGameLoaded.store(true);
    // Everything was loaded here, on the main thread: the loop paces as after the loading thread.
    mContentLoaded.store(true);
    return true;
}

// Needs the manifest but no loaded group. Two groups of 40 and 25 resources, for example, give 65,
// and LoadContent adds one to the done count for each resource it loads.
int32_t GameApp::CountLoadingTasks()
{
    int32_t total = 0;
    for (const std::string& group : LoadingGroups())
        total += mResourceManager->GetNumResources(group);
    return total;
}

// Swaps the logo for the loading screen and starts the loading thread. While a loading screen
// exists a further call returns early, so no second thread is started over the first.
void GameApp::ShowLoadingScreen()
{
    if (mLogoScreen)
        static_cast<Widget*>(mLogoScreen)->SetShown(false);
    if (mLoadingScreen)
        return;
    if (mLogoScreen) {
        Widget* logo = static_cast<Widget*>(mLogoScreen);
        if (logo->mParent)
            logo->mParent->RemoveChild(logo);
        // The main loop is still running, so the widget is handed to the framework for deletion
        // instead of being deleted on the spot as in the destructor. The pointer is cleared at
        // once, so the destructor does not delete it again.
        SafeDeleteWidget(logo);
        mLogoScreen = nullptr;
    }
    mLoadingScreen = CreateLoadingScreen();
    Widget* screen = static_cast<Widget*>(mLoadingScreen);
    screen->SetBounds(0, 0, mWidth, mHeight);
    mLoadingScreen->AddClearingTween();
    mWidgetManager->AddChild(screen);
    mWidgetManager->SetFocusWidget(screen);
    // Started last, so that OnContentLoaded finds mLoadingScreen already set, however quickly the
    // load ends.
    StartLoadingThread();
}

// ----- the loading thread -----

XmlDialogManager* GameApp::CreateDialogDescriptions()
{
    // A broken file ends the program, from the main thread at its next update.
    pugi::xml_document document;
    // This parse is only a test: the document is dropped on return, and the manager gets the path,
    // not the tree.
    const pugi::xml_parse_result result = LoadXmlDocument(document, kDialogsFile);
    if (!result) {
        ReportLoadingError(XmlLoadErrorText(kDialogsFile, result), true);
        return nullptr;
    }
    return new XmlDialogManager(this, kDialogsFile);
}

// Runs on the loading thread, so a fault is passed to ReportLoadingError rather than ending the
// program here. After a fault that is reported as fatal the method returns at once and the later
// steps are skipped.
void GameApp::LoadContent()
{
    // The pictures of every group are decoded ahead from here on, while the texts, the dialogs and
    // the songs load.
    mResourceManager->DecodeAheadOfGroups(LoadingGroups());
    if (mProfileManager) {
        mProfileManager->LoadAchievements();
        mProfileManager->LoadLevelTexts();
    }
    // The world map is needed: without a point for every level the campaign cannot go on.
    const std::string mapFault = NMapField::CampaignFault(ProfileManager::kLevelCount);
    // An empty text means that the map has no fault.
    if (!mapFault.empty()) {
        ReportLoadingError(mapFault, true);
        return;
    }
    XmlDialogManager* descriptions = CreateDialogDescriptions();
    if (!descriptions)
        return;
    mDialogDescriptions = SharedPtr<XmlDialogManager>(descriptions);
    if (mMusicInterface) {
        const std::vector<std::string>& songs = SongFiles();
        // A song that fails does not stop the load, unlike a group. With mNoSound set nothing is
        // noted; with a device each failed song is noted; without a device only a song whose file
        // fails SongFileLoads is.
        for (size_t i = 0; i < songs.size(); ++i)
            // Without an audio device no song loads (that was said once at start): a song is
            // named only when its own file fails.
            if (!mMusicInterface->LoadMusic(SongId(i), songs[i]) && !mNoSound &&
                (!mNoAudioDevice || !BassMusicInterface::SongFileLoads(songs[i])))
                NoteContentLeftOut("The song " + songs[i] + " did not load; it is not played");
    }
    for (const std::string& group : LoadingGroups()) {
        mResourceManager->StartLoadResources(group);
        // One resource is loaded per pass, so a shutdown is noticed after the current one and the
        // progress count moves in steps of one.
        while (mResourceManager->LoadNextResource()) {
            if (IsShuttingDown())
                return;
            mLoadingTasksDone.fetch_add(1);
            plat::SleepMs(0);
        }
        // Every group loaded here is needed: the first error (it names the file) ends the
        // program from the main thread.
        if (mResourceManager->HadError()) {
            // Passes an exit code of its own, which the faults of the map and the dialog file do
            // not.
            ReportLoadingError(mResourceManager->GetErrorText(), true, kLoadErrorExitCode);
            return;
        }
    }
}

// Ends the loading phase: the loading screen is told to finish and starts to darken, and the game
// counts as loaded. The step to the menu is made separately, by ShowMainMenuFirstTime.
void GameApp::OnContentLoaded()
{
    AppBase::OnContentLoaded();
    // When the load ended in a shutdown request, mGameLoaded stays false, so OnLostFocus does not
    // try to open a pause menu.
    if (mShutdownRequested.load()) {
        TraceToFile("loading failed");
        return;
    }
    if (mLoadingScreen) {
        mLoadingScreen->mLoadingDone = true;
        static_cast<Widget*>(mLoadingScreen)->Invalidate();
        mLoadingScreen->AddDarkeningTween();
    }
    mGameLoaded.store(true);
}

// Works without a loading screen as well; one that exists is detached, handed over for deletion
// and forgotten.
void GameApp::ShowMainMenuFirstTime()
{
    if (mLoadingScreen) {
        Widget* screen = static_cast<Widget*>(mLoadingScreen);
        if (screen->mParent)
            screen->mParent->RemoveChild(screen);
        SafeDeleteWidget(screen);
        mLoadingScreen = nullptr;
    }
    // The group goes only after the loading screen has been taken off its parent, so the screen is
    // no longer in the widget tree when its pictures are released.
    mResourceManager->UnloadGroup("LOADING_SCREEN");
    mDialogManager->ShowMainMenu(false);
}

// ----- the main loop -----

void GameApp::UpdateFrames()
{
    AppBase::UpdateFrames();
    NPlayer::Instance()->UpdateMusic();
}

void GameApp::OnLostFocus()
{
    // CurrentBlastScreen uses the router without a null check. mGameLoaded is set only after
    // start-up has made the router, so this test also guards that call.
    if (mGameLoaded.load())
        PauseWithMenu();
}

// ----- level, pause -----

BlastDlg* GameApp::CurrentBlastScreen()
{
    // The router must exist. The local shared pointer keeps it alive during the call. The name is
    // compared first, and the cast still gives null should a dialog of that name be of another
    // type.
    SharedPtr<DialogManager> router = GetDialogManager();
    NDialog* current = router->GetCurrentScreen();
    if (!current || current->mName != "BlastMenu")
        return nullptr;
    return dynamic_cast<BlastDlg*>(current);
}

// The level screen is made once and reused. It is added to the widget manager each time because
// CloseRunningGame takes it off, and it has its size and the focus before the level starts.
void GameApp::StartLevel(int32_t levelIndex)
{
    if (!mLevelScreen)
        mLevelScreen = CreateLevelScreen();
    mLevelScreen->SetBounds(0, 0, mWidth, mHeight);
    mWidgetManager->AddChild(mLevelScreen);
    mWidgetManager->SetFocusWidget(mLevelScreen);
    mLevelScreen->StartLevel(levelIndex);
    mLevelRunning = true;
}

// Closes whichever is running, a level or the blast screen. The level screen is only detached, not
// deleted, so it may already be without a parent when this is called again.
void GameApp::CloseRunningGame(bool discardLevelData)
{
    if (mLevelScreen) {
        mLevelScreen->FinishLevel(discardLevelData);
        if (mLevelScreen->mParent)
            mLevelScreen->mParent->RemoveChild(mLevelScreen);
        mLevelRunning = false;
    }
    if (BlastDlg* blast = CurrentBlastScreen())
        KillDialog(blast);
}

void GameApp::SetGamePaused(bool paused)
{
    // The blast screen goes first, and the return matters: a level screen left from an earlier
    // level still exists off the widget tree and must not be paused or given the focus.
    if (BlastDlg* blast = CurrentBlastScreen()) {
        blast->mPaused = paused;
        blast->SetFieldPaused(paused);
        // Focus is set only on resuming, so that keys reach the field again; while paused it stays
        // where it is.
        if (!paused)
            mWidgetManager->SetFocusWidget(blast);
        return;
    }
    if (mLevelScreen) {
        mLevelScreen->SetPaused(paused);
        if (!paused)
            mWidgetManager->SetFocusWidget(mLevelScreen);
    }
}

void GameApp::PauseWithMenu()
{
    if (BlastDlg* blast = CurrentBlastScreen()) {
        // Read before mPaused is set, so it tells the state this call found. A field that was
        // already paused gets no second menu, for instance when the focus is lost twice.
        const bool fieldPaused = blast->IsFieldPaused();
        blast->mPaused = true;
        if (!fieldPaused)
            blast->OpenGameMenu();
        return;
    }
    if (mLevelScreen)
        mLevelScreen->PauseWithMenu();
}

// This and the similar one-line methods below pass straight to the router and need it to exist.
void GameApp::ShowGameMenu() { GetDialogManager()->ShowGameMenu(); }

void GameApp::ShowTutorial(const std::string& imageId, const std::string& textId)
{
    GetDialogManager()->ShowTutorial(imageId, textId);
}

void GameApp::ShowTimeOut() { GetDialogManager()->ShowTimeOut(); }

void GameApp::ShowItemInfo(const std::wstring& text, Image* image, int32_t cel)
{
    // The router takes the picture and the cel before the text, the reverse of this method's own
    // order.
    GetDialogManager()->ShowItemInfo(image, cel, text);
}

void GameApp::ShowStatistics(int32_t levelIndex) { GetDialogManager()->ShowStatistics(levelIndex); }

void GameApp::ShowTimeOutMini(IDialogResult* result) { GetDialogManager()->ShowTimeOutMini(result); }

void GameApp::ShowMap(bool stopMusic) { GetDialogManager()->ShowMap(stopMusic); }

void GameApp::ReplayLevel() { GetDialogManager()->ReplayLevel(); }

void GameApp::ShowComics(const std::string& comicsName) { GetDialogManager()->ShowComics(comicsName); }

// Fills the manager's mCurrentResult and lets StoreLevelResult store it. The record starts as a
// copy of the level's stored one, so what is not set here, such as the second counter, keeps its
// stored value.
void GameApp::StoreBlastResult(int32_t levelIndex, int32_t state, int32_t score, int32_t gems, int32_t bombs,
                               int32_t gameTimeMs)
{
    if (!mProfileManager) {
        TraceToFile("A blast result for level " + std::to_string(levelIndex) + " has no player to go to");
        return;
    }
    ProfileManager& profiles = *mProfileManager;
    profiles.mResultLevel = levelIndex;
    // A reference, so the assignment and the setters below write into the profile manager's own
    // record.
    LevelRecord& record = profiles.mCurrentResult;
    if (levelIndex >= 0 && levelIndex <= ProfileManager::kLevelCount)
        record = profiles.mProfile.GetRecord(levelIndex);
    record.SetState(state);
    record.SetScore(score);
    // The counts and the time must not be negative: the cast would turn -1 into 4294967295.
    record.SetResources(uint32_t(gems));
    record.SetFirstCounter(uint32_t(bombs));
    record.SetLevelTime(uint32_t(gameTimeMs));
    profiles.StoreLevelResult();
}

// Reads the count from the profile itself, while GetFinishedLevelCount asks the manager for its
// own. Both give 0 when there is no profile manager.
int32_t GameApp::GetStoredFinishedLevelCount()
{
    return mProfileManager ? int32_t(mProfileManager->mProfile.GetFinishedCount()) : 0;
}

int32_t GameApp::GetFinishedLevelCount() { return mProfileManager ? mProfileManager->GetFinishedLevelCount() : 0; }

void GameApp::LoadProfile()
{
    if (mProfileManager)
        mProfileManager->LoadProfile();
}

// Goes the same way as StoreBlastResult, but also sets the second counter; the first one holds
// buildings here and bombs there.
void GameApp::StoreLevelResult(int32_t levelIndex, const LevelResult& result)
{
    if (!mProfileManager) {
        TraceToFile("A level result for level " + std::to_string(levelIndex) + " has no player to go to");
        return;
    }
    ProfileManager& profiles = *mProfileManager;
    profiles.mResultLevel = levelIndex;
    LevelRecord& record = profiles.mCurrentResult;
    if (levelIndex >= 0 && levelIndex <= ProfileManager::kLevelCount)
        record = profiles.mProfile.GetRecord(levelIndex);
    record.SetResources(uint32_t(result.gathered));
    record.SetFirstCounter(uint32_t(result.buildings));
    record.SetSecondCounter(uint32_t(result.artefacts));
    record.SetScore(result.score);
    record.SetState(result.state);
    record.SetLevelTime(uint32_t(result.levelTimeMs));
    profiles.StoreLevelResult();
}

// ----- cursors and music -----

void GameApp::SetCursorImage()
{
    Image* image = mResourceManager->GetImageThrow("IMAGE_CURSOR");
    // Every cursor kind gets the same picture. The AppBase:: is needed because this class's
    // SetCursorImage without arguments hides the base's version with two.
    for (int kind = 0; kind < NUM_CURSORS; ++kind)
        AppBase::SetCursorImage(kind, image);
}

void GameApp::SetBusyCursor(bool busy)
{
    Image* image = mResourceManager->GetImageThrow(busy ? "IMAGE_CURSOR_BUSY" : "IMAGE_CURSOR");
    for (int kind = 0; kind < NUM_CURSORS; ++kind)
        AppBase::SetCursorImage(kind, image);
}

void GameApp::FadeInMusic(SongId song)
{
    if (!mMusicInterface)
        return;
    // The volume is set to zero first, so the fade starts from silence even if the song was left
    // partly audible.
    mMusicInterface->SetSongVolume(song, 0.0);
    mMusicInterface->FadeIn(song, -1, NPlayer::kFadeSpeed, true);
}

void GameApp::FadeOutMusic()
{
    if (mMusicInterface)
        mMusicInterface->FadeOutAll(true, NPlayer::kFadeSpeed);
}

} // namespace Kit
