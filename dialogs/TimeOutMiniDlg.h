// The popup of a lost blast game: replay, skip or exit, decided by the one who opened it.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class TimeOutMiniDlg : public NDialog
{
public:
    // Built from "TimeOutMiniMenu"; the listener (may be none) hears "replay", "skip" or "to_map"
    // under the tag "timeoutmini". Escape and Enter do nothing.
    TimeOutMiniDlg(AppBase* app, IDialogResult* result);
    ~TimeOutMiniDlg() override;
    // "idReplayBtn" answers at once; "idSkipBtn" and "idExitBtn" after a 100 ms wait. Each closes first.
    void OnButtonClicked(ButtonWidget* button) override;
};

} // namespace Kit
