// The message popup.
#include "dialogs/MsgDlg.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NText.h"

namespace Kit {

MsgDlg::MsgDlg(AppBase* app, const std::string& textId) : NDialog(app, "MessageMenu", nullptr)
{
    SetupFromXml();
    mHeaderText = &dynamic_cast<NText&>(*FindControl("idHeaderText"));
    mHeaderText->SetText(LookupString(textId));
}

MsgDlg::~MsgDlg() = default;

void MsgDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idOkBtn")
        CloseAndReturn();
}

void MsgDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        CloseAndReturn();
}

} // namespace Kit
