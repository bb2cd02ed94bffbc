// The options popup.
#include "dialogs/OptionsDlg.h"

#include "dialogs/DialogManager.h"
#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "tavro/NCheckbox.h"
#include "tavro/NSlider.h"

namespace Kit {
namespace {

// 1 - v with both values in single precision.
double VolumeOfSlider(double value)
{
    // Rounding to float comes before the subtraction and again after it; 0.25 gives 0.75.
    const float v = static_cast<float>(value);
    return static_cast<float>(1.0 - v);
}

} // namespace

OptionsDlg::OptionsDlg(AppBase* app) : NDialog(app, "OptionsDlg", nullptr)
{
    SetupFromXml();
    SetColourEntry(0, Color(0, 0, 0));
    SetColourEntry(1, Color(0, 0, 0));
    mContentInsets = Insets(0, 0, 0, 0);
    mSpaceAfterHeader = 30;
}

OptionsDlg::~OptionsDlg() = default;

void OptionsDlg::OnAttached(WidgetManager* manager)
{
    NDialog::OnAttached(manager);
    // Sliders run opposite to the volume: 0.75 puts the slider at 0.25, and OnSliderValueChanged
    // turns it back. The reference casts throw std::bad_cast if a control is of another class.
    dynamic_cast<Slider&>(*FindControl("idSound")).SetSliderValue(1.0 - mApp->GetSfxVolume());
    dynamic_cast<Slider&>(*FindControl("idMusic")).SetSliderValue(1.0 - mApp->GetMusicVolume());
    // The box says fullscreen while the application stores windowed, hence the negation here and
    // in Apply.
    dynamic_cast<Checkbox&>(*FindControl("idFullscreenBox")).SetTicked(!mApp->mWindowedRequested, false);
    dynamic_cast<Checkbox&>(*FindControl("idMuteSoundBox")).SetTicked(mApp->IsMuted(), false);
    dynamic_cast<Checkbox&>(*FindControl("idCursorBox")).SetTicked(mApp->mCustomCursors, false);
}

bool OptionsDlg::IsTicked(const std::string& id) { return dynamic_cast<Checkbox&>(*FindControl(id)).IsTicked(); }

void OptionsDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        Apply();
}

void OptionsDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idOk")
        Apply();
    else if (button->mName == "idCancel")
        Cancel();
}

// Only redraws; the boxes take effect when Apply reads them.
void OptionsDlg::OnCheckboxChecked(Checkbox* /*checkbox*/, bool /*checked*/) { Invalidate(); }

void OptionsDlg::OnSliderValueChanged(Slider* slider, double value)
{
    if (!slider)
        return;
    // The volume changes while the slider moves, without waiting for Apply.
    if (slider->mName == "idSound")
        mApp->SetSfxVolume(VolumeOfSlider(value));
    else if (slider->mName == "idMusic")
        mApp->SetMusicVolume(VolumeOfSlider(value));
}

void OptionsDlg::Apply()
{
    mApp->SetWindowedMode(!IsTicked("idFullscreenBox"));
    // The box is a state: the player's own mute (not the automatic one) follows it.
    const int32_t ownMute = mApp->mMuteCount - mApp->mAutomaticMuteCount;
    // With a mute count of 3, of which 2 are automatic, ownMute is 1: a ticked box then adds no
    // second mute, and a cleared one calls Unmute once. With ownMute 0 a cleared box does nothing,
    // so automatic mutes are not undone from here.
    if (IsTicked("idMuteSoundBox")) {
        if (ownMute == 0)
            mApp->Mute(false);
    } else if (ownMute > 0) {
        mApp->Unmute(false);
    }
    const bool custom = IsTicked("idCursorBox");
    mApp->mCustomCursors = custom;
    // The flag is stored either way, but the cursor image is set from here only when the box is
    // ticked.
    if (custom)
        if (IGameApp* game = GetGameApp())
            game->SetCursorImage();
    GetDialogManager()->Back();
    // Comes last because it is handed this very dialog; no member is used after it.
    mApp->KillDialog(this);
}

void OptionsDlg::Cancel()
{
    // The boxes are dropped unread, but volumes already set through the sliders stay.
    GetDialogManager()->Back();
    mApp->KillDialog(this);
}

} // namespace Kit
