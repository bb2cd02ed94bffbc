// The item information popup.
#include "dialogs/ItemInfoDlg.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

namespace Kit {

// Shows one item's picture and text, then announces its closing. The button and both keys end in
// the same Continue, so the event goes out whichever way the player leaves.
ItemInfoDlg::ItemInfoDlg(AppBase* app, Image* image, int32_t cel, const std::wstring& text)
    : NDialog(app, "ItemInfoMenu", nullptr)
{
    SetupFromXml();
    NText& task = dynamic_cast<NText&>(*FindControl("idTask"));
    NImage& picture = dynamic_cast<NImage&>(*FindControl("idImage"));
    // An empty text leaves "idTask" with whatever the layout gave it.
    if (!text.empty())
        task.SetText(text);
    picture.mImage = image;
    picture.mCel = cel;
}

ItemInfoDlg::~ItemInfoDlg() = default;

void ItemInfoDlg::Continue()
{
    CloseAndReturn();
    // Sent after the closing call yet still passing this, so the popup object must outlive
    // CloseAndReturn.
    GetEventsManager()->Send(EventCode::ItemInfoClosed, this, 0, 0);
}

void ItemInfoDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idContinueBtn")
        Continue();
}

void ItemInfoDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        Continue();
}

} // namespace Kit
