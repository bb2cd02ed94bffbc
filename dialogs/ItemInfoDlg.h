// The information popup about an item of the level.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class Image;
class NImage;
class NText;

class ItemInfoDlg : public NDialog
{
public:
    // Built from "ItemInfoMenu": "idTask" gets the text unless it is empty, "idImage" the image
    // and its cel (no image: none drawn).
    ItemInfoDlg(AppBase* app, Image* image, int32_t cel, const std::wstring& text);
    ~ItemInfoDlg() override;
    // "idContinueBtn" closes, then sends event 58 with the popup as its sender.
    void OnButtonClicked(ButtonWidget* button) override;
    // Escape and Enter as "idContinueBtn".
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;

private:
    void Continue();
};

} // namespace Kit
