// The dialog viewer's host for one dialog of the dialog file: its id, "modal" and "movable", its
// "bg" image as its box and as the reference of its rectangle, and its controls from the factory,
// which join the widget manager beside it in list order. Every listener call is written down.
#pragma once

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/Slider.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/IDialog.h"
#include "tavro/NControl.h"
#include "tavro/XmlDialogData.h"

#include <cstdio>
#include <functional>
#include <string>

namespace dialogviewer {

class ViewerDialog : public Kit::IDialog, public Kit::NControl
{
public:
    using Log = std::function<void(const std::string&)>;

    bool mMovable = false;
    // The "bg" image, or null; a resource.
    Kit::Image* mBackground = nullptr;

    // Building needs the dialog's images and fonts loaded: an unknown one raises the resource
    // manager's error.
    ViewerDialog(const Kit::SharedPtr<Kit::XmlDialogData>& data, Log log)
        : IDialog(data->GetId(), data->GetAttributes()->GetAttributeBool("modal")), NControl(data, nullptr),
          mLog(std::move(log))
    {
        const Kit::SharedPtr<Kit::XmlStyle> set = data->GetAttributes();
        mMovable = set->GetAttributeBool("movable");
        const std::string bg = set->GetImage("bg");
        mBackground = bg.empty() ? nullptr : LookupImage(bg, true);
        mComponentImage = mBackground;
        int32_t x, y, w, h;
        set->ResolveControlRect(nullptr, mBackground, x, y, w, h);
        SetBounds(x, y, w, h);
        CreateChildren(data->GetChildren(), this);
    }

    Kit::Widget* GetWidget() override { return this; }
    void OnControlSignal(Kit::NControl*, const std::string& signal, const std::string& value) override
    {
        mLog("signal " + signal + " " + value);
    }

    void OnAttached(Kit::WidgetManager* manager) override
    {
        IDialog::OnAttached(manager);
        for (const Kit::SharedPtr<Kit::NControl>& control : GetChildControls()) {
            Kit::Widget* widget = control->GetControlWidget();
            if (widget && !widget->mParent) manager->AddChild(widget);
        }
    }
    void OnDetached(Kit::WidgetManager* manager) override
    {
        IDialog::OnDetached(manager);
        for (const Kit::SharedPtr<Kit::NControl>& control : GetChildControls()) {
            Kit::Widget* widget = control->GetControlWidget();
            if (widget && widget->mParent == manager) manager->RemoveChild(widget);
        }
    }
    // Only a movable dialog is dragged.
    using IDialog::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override
    {
        if (mMovable) IDialog::OnMouseDown(x, y, clickCode);
    }

    void OnButtonClicked(Kit::ButtonWidget* button) override { mLog("button " + button->mName + " clicked"); }
    void OnCheckboxChecked(Kit::Checkbox* box, bool checked) override
    {
        mLog("checkbox " + box->mName + " checked " + (checked ? "1" : "0"));
    }
    void OnSliderValueChanged(Kit::Slider* slider, double value) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        mLog("slider " + slider->mName + " value " + text);
    }
    void OnListClicked(std::string id, int line, int) override { mLog("list " + id + " line " + std::to_string(line)); }
    void OnEditEnter(std::string name, std::wstring&) override { mLog("edit " + name + " enter"); }

private:
    Log mLog;
};

} // namespace dialogviewer
