// The pause menu over a running level or blast game; it also watches the typed keys for the
// code that turns the developer mode on.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class GameMenuDlg : public NDialog
{
public:
    // Built from "GameMenu".
    explicit GameMenuDlg(AppBase* app);
    ~GameMenuDlg() override;

    // Every key goes into the typed-key history; the code turns the developer mode on; Escape
    // continues the game. Enter does nothing.
    void OnKeyDown(int32_t key) override;
    // Continue, replay, settings, back to the map, exit.
    void OnButtonClicked(ButtonWidget* button) override;

    void Continue();
};

} // namespace Kit
