// kitdemo's widget screen: one of each framework control on a plain background, with a status line
// that says what the controls last reported.
#pragma once

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/CheckboxListener.h"
#include "duzeze/appframework/widgets/Dialog.h"
#include "duzeze/appframework/widgets/EditListener.h"
#include "duzeze/appframework/widgets/EditWidget.h"
#include "duzeze/appframework/widgets/ListListener.h"
#include "duzeze/appframework/widgets/ListWidget.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/SliderListener.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <memory>
#include <string>

namespace Kit {
class AppBase;
class Font;
} // namespace Kit

namespace kitdemo {

class WidgetsScreen : public Kit::Widget,
                      public Kit::ButtonListener,
                      public Kit::CheckboxListener,
                      public Kit::SliderListener,
                      public Kit::ListListener,
                      public Kit::EditListener
{
public:
    explicit WidgetsScreen(Kit::AppBase* app);
    ~WidgetsScreen() override;

    // Adds the screen and its controls to the application's widget manager (and removes them).
    void Show();
    void Hide();

    // Where the scripted run clicks, types and drags, in screen coordinates.
    Kit::Rect ButtonRect() const { return mButton.GetBounds(); }
    Kit::Rect EditRect() const { return mEdit.GetBounds(); }
    Kit::Rect SliderRect() const { return mSlider.GetBounds(); }
    int ThumbWidth() const { return mThumbImage.GetCelWidth(); }

    const std::wstring& Status() const { return mStatus; }
    int Clicks() const { return mClicks; }
    const std::wstring& EditText() const { return mEdit.mString; }
    bool Ticked() { return mCheckbox.IsTicked(); }

    void OnDraw(Kit::Graphics* g) override;

    void OnButtonClicked(Kit::ButtonWidget* button) override;
    void OnCheckboxChecked(Kit::Checkbox* checkbox, bool checked) override;
    void OnSliderValueChanged(Kit::Slider* slider, double value) override;
    void OnListClicked(std::string id, int line, int clickCode) override;
    void OnEditEnter(std::string name, std::wstring& text) override;
    bool AcceptText(std::string name, std::wstring& text) override;

private:
    void SetStatus(const std::wstring& status);

    Kit::AppBase* mApp;
    std::unique_ptr<Kit::Font> mFont;
    Kit::MemoryImage mTrackImage;
    Kit::MemoryImage mThumbImage;
    Kit::ButtonWidget mButton;
    Kit::Checkbox mCheckbox;
    Kit::Slider mSlider;
    Kit::ListWidget mList;
    Kit::EditWidget mEdit;
    Kit::Dialog mDialog;
    std::wstring mStatus;
    int mClicks = 0;
};

} // namespace kitdemo
