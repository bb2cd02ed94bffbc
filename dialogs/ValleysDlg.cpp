// The valleys screen.
#include "dialogs/ValleysDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/NValleyField.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NButton.h"

namespace Kit {

ValleysDlg::ValleysDlg(AppBase* app, int32_t mode, bool expert) : NDialog(app, "ValleysMenu", nullptr), mMode(mode), mExpert(expert)
{
    SetupFromXml();
    mBack = &dynamic_cast<NButton&>(*FindControl("idBack"));
    mNext = &dynamic_cast<NButton&>(*FindControl("idNext"));
}

ValleysDlg::~ValleysDlg() = default;

void ValleysDlg::SetShown(bool shown)
{
    // The base call changes the visibility of the controls, so the state of both buttons is read
    // before it and put back after it. For example, a Back hidden for the after-level mode stays
    // hidden when the screen is shown again.
    const bool back = mBack && mBack->mVisible;
    const bool next = mNext && mNext->mVisible;
    NDialog::SetShown(shown);
    if (mBack)
        mBack->SetShown(back);
    if (mNext)
        mNext->SetShown(next);
}

void ValleysDlg::Prepare()
{
    mField = nullptr;
    // The field receives this dialog while mField is still null; the member is set once the field
    // is built.
    auto* field = new NValleyField(mMode == ValleyAfterLevel, mExpert, this, "idValleyField");
    mField = field;
    // The shared pointer takes over the field, and mField only borrows it.
    AddControl(SharedPtr<NControl>(static_cast<NControl*>(field)), "idValleyField");
    NPlayer* player = NPlayer::Instance();
    player->SetBackgroundSound("SND_FON");
    if (!player->mMenu)
        player->PlayMenuMusic();
}

void ValleysDlg::OnBecameCurrent()
{
    // A mode other than browsing hides Back, but only ValleyAfterLevel makes the field an
    // after-level one.
    if (mMode == ValleyBrowsing) {
        if (mNext)
            mNext->SetShown(false);
    } else if (mBack) {
        mBack->SetShown(false);
    }
}

void ValleysDlg::Release()
{
    // A null field means there is nothing to release, so a second call does nothing.
    if (!mField)
        return;
    mField->Clear();
    mControlsById.clear();
    WidgetManager* manager = mApp ? mApp->mWidgetManager : nullptr;
    // The widgets leave the manager while the controls still exist, because clearing the list may
    // destroy them.
    for (const SharedPtr<NControl>& control : mControls)
        if (Widget* widget = control->GetControlWidget(); widget && manager && manager->HasChild(widget))
            manager->RemoveChild(widget);
    mControls.clear();
    // These pointers were borrowed from the controls just dropped; the null checks in SetShown and
    // OnBecameCurrent rely on the reset.
    mField = nullptr;
    mBack = nullptr;
    mNext = nullptr;
}

void ValleysDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    const std::string& id = button->mName;
    if (id == "idNext" || id == "idBack") {
        NPlayer::Instance()->StopBackgroundSound();
        GetDialogManager()->ShowMap(false);
    }
}

} // namespace Kit
