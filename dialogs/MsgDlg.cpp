// The message popup.
#include "dialogs/MsgDlg.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NText.h"

namespace Kit {

// Shows one looked-up text until OK, Enter or Escape closes it through CloseAndReturn; the
// constructor already builds the whole dialog.
MsgDlg::MsgDlg(AppBase* app, const std::string& textId, const std::wstring& insert)
    : NDialog(app, "MessageMenu", nullptr)
{
    SetupFromXml();
    mHeaderText = &dynamic_cast<NText&>(*FindControl("idHeaderText"));
    std::wstring text = LookupString(textId);
    // With the insert "Ann", "%s and %s" becomes "Ann and %s". A text without the marker stays as
    // it is and the insert is dropped.
    if (!insert.empty())
        if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
            text.replace(at, 2, insert);
    mHeaderText->SetText(text);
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
