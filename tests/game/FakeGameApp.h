// A recording stand-in for the game application, for tests of the layers below it: every call is
// logged; the music fades reach the application's music interface as the game application's do.
#pragma once

#include "game/IGameApp.h"
#include "game/LevelResult.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/sound/MusicInterface.h"

#include <string>
#include <utility>
#include <vector>

class LevelData;

namespace gametest {

// Commands append one line to calls, the method name followed by the arguments it records. Queries
// such as GetLevelData or IsDeveloperMode leave no trace and return public fields that a test sets
// beforehand. SetDeveloperMode only changes the field, so a switch of the mode does not show up in
// the log.
class FakeGameApp : public Kit::IGameApp
{
public:
    // One entry per logged call, in order of arrival, parts separated by single blanks. Tests
    // compare these strings literally, so changing a format here breaks the expectations.
    std::vector<std::string> calls;
    bool customCursors = false;
    bool developer = false;
    Kit::SharedPtr<Kit::DialogManager> dialogManager;
    Kit::SharedPtr<LevelData> levelData;
    // Not owned: the fake hands this pointer out as it is and does not delete it.
    Kit::ProfileManager* profileManager = nullptr;

    // Installs itself for its lifetime.
    FakeGameApp() { Kit::SetGameApp(this); }
    ~FakeGameApp() override
    {
        // Another fake may have been installed since. Clearing only its own registration keeps an
        // older fake's end from removing the newer one.
        if (Kit::GetGameApp() == this)
            Kit::SetGameApp(nullptr);
    }

    // The exchange leaves the log empty, so each Take returns just the calls since the last one.
    // Tests also use it with the result ignored, to drop the noise of their preparation.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    void StartLevel(int32_t levelIndex) override { calls.push_back("StartLevel " + std::to_string(levelIndex)); }
    void CloseRunningGame(bool discard) override
    {
        calls.push_back(std::string("CloseRunningGame ") + (discard ? "true" : "false"));
    }
    void SetGamePaused(bool paused) override
    {
        calls.push_back(std::string("SetGamePaused ") + (paused ? "true" : "false"));
    }
    void PauseWithMenu() override { calls.push_back("PauseWithMenu"); }
    void SetCursorImage() override { calls.push_back("SetCursorImage"); }
    void SetBusyCursor(bool busy) override { calls.push_back(std::string("SetBusyCursor ") + (busy ? "true" : "false")); }
    bool HasCustomCursors() override { return customCursors; }
    bool IsDeveloperMode() override { return developer; }
    void SetDeveloperMode(bool on) override { developer = on; }
    void FadeInMusic(Kit::SongId song) override
    {
        calls.push_back("FadeInMusic " + std::to_string(song));
        // The call is logged before this check, so tests without an application or a music
        // interface still see it.
        if (gApp && gApp->mMusicInterface) {
            // The volume goes to zero first, so that the fade rises from silence and not from
            // whatever volume the song had.
            gApp->mMusicInterface->SetSongVolume(song, 0.0);
            gApp->mMusicInterface->FadeIn(song, -1, double(0.02f), true);
        }
    }
    void FadeOutMusic() override
    {
        calls.push_back("FadeOutMusic");
        if (gApp && gApp->mMusicInterface)
            gApp->mMusicInterface->FadeOutAll(true, double(0.02f));
    }
    Kit::SharedPtr<Kit::DialogManager> GetDialogManager() override { return dialogManager; }
    Kit::SharedPtr<LevelData> GetLevelData() override { return levelData; }
    Kit::ProfileManager* GetProfileManager() override { return profileManager; }
    void ShowLoadingScreen() override { calls.push_back("ShowLoadingScreen"); }
    void ShowMainMenuFirstTime() override { calls.push_back("ShowMainMenuFirstTime"); }
    void ShowGameMenu() override { calls.push_back("ShowGameMenu"); }
    void ShowTutorial(const std::string& imageId, const std::string& textId) override
    {
        calls.push_back("ShowTutorial " + imageId + " " + textId);
    }
    void LoadProfile() override { calls.push_back("LoadProfile"); }
    void ShowTimeOut() override { calls.push_back("ShowTimeOut"); }
    void ShowItemInfo(const std::wstring& text, Kit::Image* image, int32_t cel) override
    {
        // The wide text is narrowed character by character, so only plain ASCII comes through
        // intact. The image appears as 1 or 0 for present or null, since its address would differ
        // from run to run.
        calls.push_back("ShowItemInfo " + std::string(text.begin(), text.end()) + " " +
                        std::to_string(image != nullptr) + " " + std::to_string(cel));
    }
    void ShowStatistics(int32_t levelIndex) override { calls.push_back("ShowStatistics " + std::to_string(levelIndex)); }
    void StoreLevelResult(int32_t levelIndex, const Kit::LevelResult& result) override
    {
        calls.push_back("StoreLevelResult " + std::to_string(levelIndex));
        // The log line carries only the level index; the complete result is kept here, in the same
        // order as the calls.
        stored.push_back(result);
    }
    std::vector<Kit::LevelResult> stored;

    void ShowTimeOutMini(Kit::IDialogResult*) override { calls.push_back("ShowTimeOutMini"); }
    void ShowMap(bool stopMusic) override { calls.push_back(std::string("ShowMap ") + (stopMusic ? "true" : "false")); }
    void ReplayLevel() override { calls.push_back("ReplayLevel"); }
    void ShowComics(const std::string& name) override { calls.push_back("ShowComics " + name); }
    // The blast results stored: level, state, score, gems, bombs, game time.
    struct BlastResult
    {
        int32_t level, state, score, gems, bombs, timeMs;
    };
    // Holds all six values of each call, while the log line shows only level and state.
    std::vector<BlastResult> blastResults;
    void StoreBlastResult(int32_t level, int32_t state, int32_t score, int32_t gems, int32_t bombs,
                          int32_t timeMs) override
    {
        calls.push_back("StoreBlastResult " + std::to_string(level) + " " + std::to_string(state));
        blastResults.push_back({level, state, score, gems, bombs, timeMs});
    }
    // The two counts are independent fields, so a test can make them differ.
    int32_t storedFinishedCount = 0;
    int32_t finishedCount = 0;
    int32_t GetStoredFinishedLevelCount() override { return storedFinishedCount; }
    int32_t GetFinishedLevelCount() override { return finishedCount; }
};

} // namespace gametest
