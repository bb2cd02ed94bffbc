// The question popup.
#include "dialogs/YesNoDlg.h"

#include "dialogs/IDialogResult.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NText.h"

namespace Kit {

YesNoDlg::YesNoDlg(AppBase* app, IDialogResult* result, const std::string& purpose, const std::string& textId)
    : NDialog(app, "YesNoMenu", result), mPurpose(purpose)
{
    SetupFromXml();
    // The header control is looked up even when the text id is empty, so the description must have
    // it as an NText.
    mHeaderText = &dynamic_cast<NText&>(*FindControl("idHeaderText"));
    if (!textId.empty())
        mHeaderText->SetText(LookupString(textId));
}

YesNoDlg::~YesNoDlg() = default;

void YesNoDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    // A copy, not a reference, so the name stays valid whatever the listener does to the button.
    const std::string id = button->mName;
    if (id != "idYesBtn" && id != "idNoBtn")
        return;
    // The listener hears the answer while the dialog is still open; the purpose tells it which
    // question was answered.
    if (mResult)
        mResult->OnDialogResult(this, mPurpose, id == "idYesBtn" ? "yes" : "no");
    CloseAndReturn();
}

void YesNoDlg::OnKeyDown(int32_t /*key*/) {}

} // namespace Kit
