// The quit confirmation.
#include "dialogs/ExitDlg.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "platform/sys/Clock.h"

namespace Kit {

// Turns the player's answer straight into an action: yes shuts the application down, no or Escape
// closes the popup. It passes a null result receiver to the base, so nobody is told the choice.
ExitDlg::ExitDlg(AppBase* app) : NDialog(app, "ExitMenu", nullptr) { SetupFromXml(); }

ExitDlg::~ExitDlg() = default;

void ExitDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idYesBtn") {
        // Blocks the calling thread, so nothing else runs on it until the shutdown begins.
        plat::SleepMs(100);
        if (mApp)
            mApp->Shutdown();
    } else if (button->mName == "idNoBtn") {
        CloseAndReturn();
    }
}

void ExitDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && value == "escape")
        CloseAndReturn();
}

} // namespace Kit
