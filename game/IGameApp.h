// What the game's screens, board and player reach of the game application: level start, close and
// pause, the cursor images, the developer flag, music fades, the router and the player data.
#pragma once

#include "duzeze/appframework/sound/MusicInterface.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>

class LevelData;

namespace Kit {

class DialogManager;
class IDialogResult;
class Image;
class ProfileManager;
struct LevelResult;

// The game application implements it; lower layers (the board, the player, the router and the
// dialogs) call up through it and never include the application. Tests install a recording fake.
class IGameApp
{
public:
    virtual ~IGameApp() = default;

    // ----- level screen -----
    // Creates the level screen once, adds it with the focus and starts the level on it.
    virtual void StartLevel(int32_t levelIndex) = 0;
    // Ends the running level (discardLevelData also clears the level data) and takes the level
    // screen out of the tree; a current blast screen is removed too.
    virtual void CloseRunningGame(bool discardLevelData) = 0;
    // Pauses or resumes the blast screen or the level; resuming gives it the keyboard focus.
    virtual void SetGamePaused(bool paused) = 0;
    // Pauses the blast screen or the level and asks for its pause menu.
    virtual void PauseWithMenu() = 0;

    // ----- cursors -----
    // Every cursor kind gets "IMAGE_CURSOR".
    virtual void SetCursorImage() = 0;
    // Every cursor kind gets "IMAGE_CURSOR_BUSY" when busy, else "IMAGE_CURSOR".
    virtual void SetBusyCursor(bool busy) = 0;
    // The setting "CustomCursors"; callers change cursor images only while it is on.
    virtual bool HasCustomCursors() = 0;

    // ----- developer flag -----
    virtual bool IsDeveloperMode() = 0;
    virtual void SetDeveloperMode(bool on) = 0;

    // ----- music -----
    // The song from volume 0, faded in at 0.02 per update, played once.
    virtual void FadeInMusic(SongId song) = 0;
    // Every song faded out at 0.02 per update and stopped.
    virtual void FadeOutMusic() = 0;

    // ----- shared objects -----
    // A copy of the router's shared pointer (empty before it exists).
    virtual SharedPtr<DialogManager> GetDialogManager() = 0;
    // A copy of the level-data shared pointer.
    virtual SharedPtr<LevelData> GetLevelData() = 0;
    // The player data; null before it exists.
    virtual ProfileManager* GetProfileManager() = 0;

    // ----- start-up screens -----
    // The splash screen has played: the loading screen replaces it and loading starts.
    virtual void ShowLoadingScreen() = 0;
    // The loading screen has faded to black: it leaves and the main menu is requested.
    virtual void ShowMainMenuFirstTime() = 0;

    // ----- router requests of the lower layers -----
    // The level's or the blast game's pause menu.
    virtual void ShowGameMenu() = 0;
    // The tutorial popup with the image of imageId and the text of the string id textId.
    virtual void ShowTutorial(const std::string& imageId, const std::string& textId) = 0;
    // The level's time-out popup.
    virtual void ShowTimeOut() {}
    // The item-info popup with a text and a cel of an image (a cave's content).
    virtual void ShowItemInfo(const std::wstring& /*text*/, Image* /*image*/, int32_t /*cel*/) {}
    // The statistics of the won level with that index.
    virtual void ShowStatistics(int32_t /*levelIndex*/) {}
    // The blast game's time-out popup; its answer goes to the receiver.
    virtual void ShowTimeOutMini(IDialogResult* /*result*/) {}
    // The world map (stopMusic: the music stops at once).
    virtual void ShowMap(bool /*stopMusic*/) {}
    // The same level or blast game again.
    virtual void ReplayLevel() {}
    // The comics of that name.
    virtual void ShowComics(const std::string& /*comicsName*/) {}

    // ----- player data -----
    // Reads the current player's profile again.
    virtual void LoadProfile() = 0;
    // Makes the level the current result's level, loads its stored record, writes the result's
    // fields into it and keeps the better of the stored and the new record (then saves).
    virtual void StoreLevelResult(int32_t /*levelIndex*/, const LevelResult& /*result*/) {}
    // A blast game's result: the level's stored record with the state, the score, the gems (as
    // resources), the bombs (as the first counter) and the game time; the second counter and the
    // flag keep their stored values. The better record is kept, then saved.
    virtual void StoreBlastResult(int32_t /*levelIndex*/, int32_t /*state*/, int32_t /*score*/, int32_t /*gems*/,
                                  int32_t /*bombs*/, int32_t /*gameTimeMs*/)
    {
    }
    // The finished-level count as the last progress summary stored it, and as it is now.
    virtual int32_t GetStoredFinishedLevelCount() { return 0; }
    virtual int32_t GetFinishedLevelCount() { return 0; }
};

// The game application in use, or null (before it exists, and in tests that install none).
IGameApp* GetGameApp();
// Installs the game application (null removes it); the caller keeps ownership.
void SetGameApp(IGameApp* app);

} // namespace Kit
