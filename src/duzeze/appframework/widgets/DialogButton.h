// The button of the framework dialog: a component image drawn as a 3x3 box under the label.
#pragma once

#include "duzeze/appframework/widgets/ButtonWidget.h"

namespace Kit {

class DialogButton : public ButtonWidget
{
public:
    // Not owned; null draws a plain button.
    Image* mComponentImage;

    DialogButton(Image* componentImage, const std::string& id, ButtonListener* listener,
                 int32_t hoverSoundId = -1, int32_t pressSoundId = -1);

    void OnDraw(Graphics* g) override;
    // The plain widget update: no held notices.
    void OnUpdate() override;
};

} // namespace Kit
