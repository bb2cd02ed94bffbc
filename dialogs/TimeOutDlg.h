// The popup of a level whose clock ran out: replay, or back to the world map.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class TimeOutDlg : public NDialog
{
public:
    // Built from "TimeOutMenu". Escape and Enter do nothing.
    explicit TimeOutDlg(AppBase* app);
    ~TimeOutDlg() override;
    // "idReplayBtn" closes and replays at once; "idExitBtn" waits 100 ms, closes and shows the map.
    void OnButtonClicked(ButtonWidget* button) override;
};

} // namespace Kit
