// The blast game screen and the popup that introduces the mini-game.
#pragma once

#include "dialogs/NDialog.h"

#include <cstdint>

namespace Kit {

class BlastField;
struct BlastLevel;

// A screen built from "BlastMenu" when the router brings it: it hosts the blast field, loads the
// blast level, sets the music and shows the level's task text. The game on it pauses while popups
// cover it.
class BlastDlg : public NDialog
{
public:
    BlastDlg(AppBase* app, int32_t levelIndex);
    ~BlastDlg() override;

    // The field, the progress summary, the sounds, the level and its task text; the game starts.
    void Prepare() override;
    // Stops the music.
    void Release() override;
    // Escape shows the pause menu; other keys do nothing.
    void OnKeyDown(int32_t key) override;
    // To the field (its developer key).
    void OnChar(wchar_t ch) override;
    // "idMenu" opens the pause menu once until the game resumes.
    void OnButtonClicked(ButtonWidget* button) override;
    // Asks the router for the blast game's pause menu.
    void OpenGameMenu();

    // The field's paused flag (false before the field exists).
    bool IsFieldPaused() const;
    void SetFieldPaused(bool paused);
    BlastField* GetField() const { return mField; }
    // The level record the screen prepares before loading: the defaults, with the level number
    // as its index.
    static BlastLevel DefaultLevel(int32_t levelIndex);

    int32_t mLevelIndex = 0;
    bool mPaused = false;

private:
    BlastField* mField = nullptr; // owned through the control list
};

// The popup that introduces the mini-game before the first one: it waits to be dismissed.
class BlastBeforeDlg : public NDialog
{
public:
    // Built from "BlastBeforeMenu"; the router's introduction flag is set.
    explicit BlastBeforeDlg(AppBase* app);
    ~BlastBeforeDlg() override;

    void OnButtonClicked(ButtonWidget* button) override;
    // Enter and Escape dismiss it too.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // Clears the flag, closes and returns to the briefing.
    void Continue();
};

} // namespace Kit
