// The part every control built from the dialog file shares: its description, its parent dialog,
// its own child controls, the control factory and the lookup by id.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/XmlControl.h"

#include <map>
#include <string>
#include <vector>

namespace Kit {

class IDialog;
class Image;
class Widget;

class NControl
{
public:
    using ControlList = std::vector<SharedPtr<NControl>>;

    NControl() = default;
    NControl(const SharedPtr<XmlControl>& description, IDialog* parent);
    // Releases the children and the description.
    virtual ~NControl();
    NControl(const NControl&) = delete;
    NControl& operator=(const NControl&) = delete;

    // Builds the control that the description's type names, with the description and the parent
    // (none allowed); an empty pointer for an unknown or missing type. Adds nothing to the tree.
    static SharedPtr<NControl> CreateControl(const SharedPtr<XmlControl>& description, IDialog* parent);
    // Depth first: a direct child of the id, else the first found in the children's subtrees in
    // order; empty when none.
    SharedPtr<NControl> FindControl(const std::string& id) const;

    // Creates a control for every child description in order (empty results skipped) and keeps
    // it: listed, and under its id unless that id already has a control.
    void CreateChildren(const XmlControl::ControlList& descriptions, IDialog* parent);
    void AddChildControl(const std::string& id, const SharedPtr<NControl>& control);
    // Empties both the list and the map.
    void ClearChildren();

    // The widget this control is (every control derives from a widget first), or null.
    Widget* GetControlWidget();

    IDialog* GetParentDialog() const { return mParentDialog; }
    const SharedPtr<XmlControl>& GetDescription() const { return mDescription; }
    const ControlList& GetChildControls() const { return mControls; }

protected:
    // The parent dialog's widget, or null without a parent dialog.
    Widget* ParentWidget() const;
    // Resolves the description's rectangle against the parent dialog's widget and the reference
    // image, adding the parent widget's position when there is one.
    void ResolveBounds(Image* reference, int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;
    // The description's merged set; an empty set when there is no description.
    SharedPtr<XmlStyle> Attributes() const;

    IDialog* mParentDialog = nullptr;
    SharedPtr<XmlControl> mDescription;
    std::map<std::string, SharedPtr<NControl>> mControlsById;
    ControlList mControls;
};

} // namespace Kit
