// The game's application object: the game's framework settings, the game-wide objects (player
// data, router, level data, particle library, level screen), the start-up screens and the loading
// thread's work, and what the screens call to start, close and pause a level.
#pragma once

#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "tavro/SharedPtr.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class LevelData;

namespace PyroParticles {
class CGraphics_DuzEze;
class IPyroParticleLibrary;
} // namespace PyroParticles

namespace Kit {

class DialogManager;
class Game;
class LoadingScreen;
class LogoDlg;
class ProfileManager;
class XmlDialogManager;

class GameApp : public AppBase, public IGameApp
{
public:
    // The groups the loading thread loads, in order.
    static const std::vector<std::string>& LoadingGroups();
    // The songs 0 to 4.
    static const std::vector<std::string>& SongFiles();

    GameApp();
    ~GameApp() override;

    void InitApplication() override;
    void UpdateFrames() override;
    void OnLostFocus() override;
    void LoadContent() override;
    void OnContentLoaded() override;

    // The resources the loading thread will load: those of its groups, without the ones the
    // program fills itself.
    int32_t CountLoadingTasks();

    // ----- the game application's operations -----
    void StartLevel(int32_t levelIndex) override;
    void CloseRunningGame(bool discardLevelData) override;
    void SetGamePaused(bool paused) override;
    void PauseWithMenu() override;
    void SetCursorImage() override;
    void SetBusyCursor(bool busy) override;
    bool HasCustomCursors() override { return mCustomCursors; }
    bool IsDeveloperMode() override { return mDeveloperMode; }
    void SetDeveloperMode(bool on) override { mDeveloperMode = on; }
    void FadeInMusic(SongId song) override;
    void FadeOutMusic() override;
    SharedPtr<DialogManager> GetDialogManager() override { return mDialogManager; }
    SharedPtr<LevelData> GetLevelData() override { return mLevelData; }
    ProfileManager* GetProfileManager() override { return mProfileManager; }
    void ShowLoadingScreen() override;
    void ShowMainMenuFirstTime() override;
    void ShowGameMenu() override;
    void ShowTutorial(const std::string& imageId, const std::string& textId) override;
    void ShowTimeOut() override;
    void ShowItemInfo(const std::wstring& text, Image* image, int32_t cel) override;
    void ShowStatistics(int32_t levelIndex) override;
    void ShowTimeOutMini(IDialogResult* result) override;
    void ShowMap(bool stopMusic) override;
    void ReplayLevel() override;
    void ShowComics(const std::string& comicsName) override;
    void StoreBlastResult(int32_t levelIndex, int32_t state, int32_t score, int32_t gems, int32_t bombs,
                          int32_t gameTimeMs) override;
    int32_t GetStoredFinishedLevelCount() override;
    int32_t GetFinishedLevelCount() override;
    void LoadProfile() override;
    void StoreLevelResult(int32_t levelIndex, const LevelResult& result) override;

    // ----- fields -----
    LoadingScreen* mLoadingScreen = nullptr;
    LogoDlg* mLogoScreen = nullptr;
    ProfileManager* mProfileManager = nullptr;
    Game* mLevelScreen = nullptr;
    bool mLevelRunning = false;
    SharedPtr<XmlDialogManager> mDialogDescriptions;
    SharedPtr<DialogManager> mDialogManager;
    SharedPtr<LevelData> mLevelData;
    std::atomic<bool> mGameLoaded{false};
    bool mDeveloperMode = false;
    PyroParticles::IPyroParticleLibrary* mParticleLibrary = nullptr;
    PyroParticles::CGraphics_DuzEze* mParticleDevice = nullptr;

protected:
    // What start-up makes, one hook each, so that tests can watch or replace a step.
    virtual void InitFramework();
    virtual void SetWindowIcon();
    virtual ProfileManager* CreateProfileManager();
    virtual LogoDlg* CreateLogoScreen();
    virtual LoadingScreen* CreateLoadingScreen();
    virtual DialogManager* CreateDialogManager();
    virtual Game* CreateLevelScreen();
    // Reads "res/xml/dialogs.xml" on the loading thread; null (after reporting) when it does not parse.
    virtual XmlDialogManager* CreateDialogDescriptions();
    // The start-up of a program that goes straight to a level (the level tools, the benchmarks):
    // the framework, the manifest, the start-up groups, the managers and the dialog descriptions,
    // then every loading group on this thread; no logo, no loading thread, no menu. A group that
    // does not load is reported on stderr with its error. False when the framework did not start.
    bool InitWithoutMenu();
    // The blast screen when it is the router's current screen.
    class BlastDlg* CurrentBlastScreen();
};

} // namespace Kit
