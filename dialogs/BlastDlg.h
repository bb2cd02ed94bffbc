// The blast game screen.
#pragma once

#include "dialogs/NDialog.h"

#include <cstdint>

namespace Kit {

// A screen built from "BlastMenu" when the router brings it; the game on it pauses while popups
// cover it.
class BlastDlg : public NDialog
{
public:
    BlastDlg(AppBase* app, int32_t levelIndex);
    ~BlastDlg() override;

    void Prepare() override;
    // Asks the router for the blast game's pause menu.
    void OpenGameMenu();

    int32_t mLevelIndex = 0;
    bool mPaused = false;
    // The paused flag of the blast field.
    bool mFieldPaused = false;
};

} // namespace Kit
