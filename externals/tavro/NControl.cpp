/*
 * Turns XML descriptions into controls and keeps the tree they form. CreateControl picks the class
 * by type; the constructor of a column panel calls CreateChildren, which calls CreateControl
 * again, so nested descriptions build nested controls. Children are stored twice, in a list that
 * keeps their order and in a map by id that FindControl searches. The remaining helpers serve the
 * controls' own set-up with attributes, the parent's widget and bounds.
 */
#include "tavro/NControl.h"

#include "tavro/ControlType.h"
#include "tavro/IDialog.h"
#include "tavro/NButton.h"
#include "tavro/NCheckbox.h"
#include "tavro/NColumnPanel.h"
#include "tavro/NEdit.h"
#include "tavro/NImage.h"
#include "tavro/NList.h"
#include "tavro/NProgressBar.h"
#include "tavro/NSlider.h"
#include "tavro/NText.h"

namespace Kit {

NControl::NControl(const SharedPtr<XmlControl>& description, IDialog* parent)
    : mParentDialog(parent), mDescription(description)
{
}

NControl::~NControl()
{
    ClearChildren();
    mDescription.Reset();
}

SharedPtr<NControl> NControl::CreateControl(const SharedPtr<XmlControl>& description, IDialog* parent)
{
    if (!description) return SharedPtr<NControl>();
    switch (ControlTypeFromName(description->GetType())) {
    case ControlType::Button: return SharedPtr<NControl>(new NButton(description, parent));
    case ControlType::Checkbox: return SharedPtr<NControl>(new NCheckbox(description, parent));
    case ControlType::Slider: return SharedPtr<NControl>(new NSlider(description, parent));
    case ControlType::Text: return SharedPtr<NControl>(new NText(description, parent));
    case ControlType::Image: return SharedPtr<NControl>(new NImage(description, parent));
    case ControlType::ColumnPanel: return SharedPtr<NControl>(new NColumnPanel(description, parent));
    case ControlType::Edit: return SharedPtr<NControl>(new NEdit(description, parent));
    case ControlType::List: return SharedPtr<NControl>(new NList(description, parent));
    case ControlType::ProgressBar: return SharedPtr<NControl>(new NProgressBar(description, parent));
    case ControlType::None: break;
    }
    // The null result makes CreateChildren skip this description and go on with the next.
    return SharedPtr<NControl>();
}

SharedPtr<NControl> NControl::FindControl(const std::string& id) const
{
    auto it = mControlsById.find(id);
    // Ids on this level win over deeper ones; below it the search goes depth first in creation
    // order. The control it is called on is not matched itself.
    if (it != mControlsById.end()) return it->second;
    for (const SharedPtr<NControl>& child : mControls) {
        if (SharedPtr<NControl> found = child->FindControl(id)) return found;
    }
    return SharedPtr<NControl>();
}

void NControl::CreateChildren(const XmlControl::ControlList& descriptions, IDialog* parent)
{
    for (const SharedPtr<XmlControl>& description : descriptions) {
        // The parent passed down is the dialog, not the enclosing panel, so nested controls also
        // resolve their bounds against the dialog's widget.
        SharedPtr<NControl> control = CreateControl(description, parent);
        if (control) AddChildControl(description->GetId(), control);
    }
}

void NControl::AddChildControl(const std::string& id, const SharedPtr<NControl>& control)
{
    // For a repeated id emplace keeps the first control; a later one still joins mControls, so it
    // stays alive but is not found by that id.
    mControlsById.emplace(id, control);
    mControls.push_back(control);
}

void NControl::ClearChildren()
{
    mControlsById.clear();
    mControls.clear();
}

Widget* NControl::GetControlWidget()
{
    // The control classes inherit Widget beside NControl, so it takes a dynamic cast to get
    // across; a control that is no widget gives null.
    return dynamic_cast<Widget*>(this);
}

Widget* NControl::ParentWidget() const
{
    return mParentDialog ? mParentDialog->GetWidget() : nullptr;
}

void NControl::ResolveBounds(Image* reference, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const
{
    Widget* parent = ParentWidget();
    Attributes()->ResolveControlRect(parent, reference, x, y, w, h);
    if (parent) {
        // Moves the rectangle from the parent's coordinates to those the parent itself stands in;
        // unsigned sums wrap instead of overflowing.
        x = static_cast<int32_t>(uint32_t(x) + uint32_t(parent->mX));
        y = static_cast<int32_t>(uint32_t(y) + uint32_t(parent->mY));
    }
}

SharedPtr<XmlStyle> NControl::Attributes() const
{
    if (mDescription) return mDescription->GetAttributes();
    // A style without a description behind it lets the set-up code dereference the result with no
    // null test.
    return MakeShared<XmlStyle>(nullptr);
}

} // namespace Kit
