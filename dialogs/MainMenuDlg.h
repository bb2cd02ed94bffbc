// The main menu: the animated scene, a greeting with the player's name on a ribbon, and the
// buttons to start, change the player, options, high scores and exit.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class NImage;
class NMainField;
class NText;

class MainMenuDlg : public NDialog
{
public:
    // With showHighscores the menu opens the high-score popup by itself once, 100 ms after it
    // first updates.
    MainMenuDlg(AppBase* app, bool showHighscores);
    // Releases, then unloads "MAIN_MENU_ONLY" unless another prepared menu still shows it.
    ~MainMenuDlg() override;

    // Loads "MAIN_MENU_ONLY", builds the controls with the scene below them, starts the
    // background sound and, unless music was started, the menu song.
    void Prepare() override;
    // Drops the scene and every control.
    void Release() override;
    // The greeting for the current player and the ribbon behind it.
    void UpdateGreeting();
    void SetHelloText(const std::wstring& text);

    void OnButtonClicked(ButtonWidget* button) override;
    // Escape opens the exit question.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    // The box, drawn only above the rows that the scene (drawn right over it) covers with its
    // landscape's opaque pixels.
    void DrawBox(Graphics* g) override;
    // The landscape's opaque rows and, right above them, the box's rows that come from rows of its
    // picture without a see-through pixel, when both span the area, are drawn as they are (on the
    // software route) and are certain to be drawn after the backdrop in this frame.
    Rect HidesBackdropRows(const Graphics& g, const Rect& area) override;

    NText* mHelloText = nullptr;
    NImage* mRibbon = nullptr;
    NMainField* mScene = nullptr;
    bool mShowHighscores = false;

private:
    // This menu loaded the scene's group.
    bool mHoldsGroup = false;
};

} // namespace Kit
