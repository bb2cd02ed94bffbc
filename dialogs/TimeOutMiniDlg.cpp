// The blast time-out popup.
#include "dialogs/TimeOutMiniDlg.h"

#include "dialogs/IDialogResult.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "platform/sys/Clock.h"

namespace Kit {

TimeOutMiniDlg::TimeOutMiniDlg(AppBase* app, IDialogResult* result) : NDialog(app, "TimeOutMiniMenu", result)
{
    SetupFromXml();
}

TimeOutMiniDlg::~TimeOutMiniDlg() = default;

void TimeOutMiniDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    const std::string& id = button->mName;
    // An unknown button gives null, and the method returns before the popup is touched.
    const char* result = id == "idReplayBtn" ? "replay" : id == "idSkipBtn" ? "skip" : id == "idExitBtn" ? "to_map" : nullptr;
    if (!result)
        return;
    if (id != "idReplayBtn")
        plat::SleepMs(100);
    // The answer is a string literal, so it outlives the dialog; the name is a reference into the
    // button and is last read before this call.
    mApp->KillDialog(this);
    // Without a listener the popup just closes.
    if (mResult)
        mResult->OnDialogResult(this, "timeoutmini", result);
}

} // namespace Kit
