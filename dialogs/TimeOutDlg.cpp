// The level time-out popup.
#include "dialogs/TimeOutDlg.h"

#include "dialogs/DialogManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "platform/sys/Clock.h"

namespace Kit {

// The null listener means nobody is told of the choice; the buttons act on the dialog manager
// themselves.
TimeOutDlg::TimeOutDlg(AppBase* app) : NDialog(app, "TimeOutMenu", nullptr) { SetupFromXml(); }

TimeOutDlg::~TimeOutDlg() = default;

void TimeOutDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    // A button with another name gets the base handling alone.
    if (button->mName == "idReplayBtn") {
        mApp->KillDialog(this);
        GetDialogManager()->ReplayLevel();
    } else if (button->mName == "idExitBtn") {
        // The wait blocks the calling thread, so the popup stays open until it is over.
        plat::SleepMs(100);
        mApp->KillDialog(this);
        GetDialogManager()->ShowMap(true);
    }
}

} // namespace Kit
