// The tutorial page.
#include "dialogs/TutorialDlg.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

namespace Kit {

TutorialDlg::TutorialDlg(AppBase* app, IDialogResult* result, const std::string& imageId, const std::string& textId)
    : NDialog(app, "TutorialMenu", result)
{
    // The controls come from the description, so this must run before they are looked up.
    SetupFromXml();
    // A control of another type makes the reference cast throw std::bad_cast, so the constructor
    // ends early instead of going on with a wrong control.
    NImage& picture = dynamic_cast<NImage&>(*FindControl("idTutorialImage"));
    NText& text = dynamic_cast<NText&>(*FindControl("idTutorialText"));
    picture.mImage = LookupImage(imageId, true);
    // With an empty id the control keeps the text it got from the description.
    if (!textId.empty())
        text.SetText(LookupString(textId));
}

TutorialDlg::~TutorialDlg() = default;

void TutorialDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idContinueBtn")
        CloseAndReturn();
}

void TutorialDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    // Other signals and other keys are ignored here.
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        CloseAndReturn();
}

} // namespace Kit
