// The valley tutorial page.
#include "dialogs/ValleyTutorialDlg.h"

#include "dialogs/DialogManager.h"

#include "duzeze/appframework/widgets/ButtonWidget.h"

namespace Kit {

ValleyTutorialDlg::ValleyTutorialDlg(AppBase* app) : NDialog(app, "ValleyTutorialMenu", nullptr)
{
    SetupFromXml();
    // Raised after the setup, so an exception thrown while building the page does not leave the
    // flag set.
    GetDialogManager()->mValleyTutorialOpen = true;
}

ValleyTutorialDlg::~ValleyTutorialDlg() = default;

// The button and the keys both come through here, so that the flag and the page go together.
void ValleyTutorialDlg::Continue()
{
    // Cleared first, so code that runs during the close already finds the flag down.
    GetDialogManager()->mValleyTutorialOpen = false;
    CloseAndReturn();
}

void ValleyTutorialDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idContinueBtn")
        Continue();
}

void ValleyTutorialDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        Continue();
}

} // namespace Kit
