// The description of one "control" element of the dialog file, and the base of a dialog's.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/XmlStyle.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Kit {

class XmlDialogManager;

class XmlControl
{
public:
    using ControlList = std::vector<SharedPtr<XmlControl>>;

    explicit XmlControl(XmlDialogManager* manager);
    virtual ~XmlControl() = default;

    // Reads an element of this description's kind: its id, type and style, its own entries (a
    // style's entry wins over the element's own) and its child controls. False, with nothing kept,
    // for an element of another name or without "id". A style the manager lacks is fatal.
    bool Parse(pugi::xml_node element);

    std::string GetId() const { return mId; }
    std::string GetType() const { return mType; }
    // The merged images, font, rect and attribute entries; never empty.
    SharedPtr<XmlStyle> GetAttributes() const { return mAttributes; }
    // The child descriptions in document order.
    const ControlList& GetChildren() const { return mChildren; }

    // Controls nested deeper than this (counting from the dialog) are dropped, so that a hostile
    // file cannot exhaust the stack of the reader or of the code that walks the descriptions.
    static constexpr int kMaxDepth = 64;

protected:
    XmlControl(XmlDialogManager* manager, const char* kind);
    bool Parse(pugi::xml_node element, int depth);

    // The element name this description accepts: "control" or "dialog".
    const char* mKind;
    XmlDialogManager* mManager;
    SharedPtr<XmlStyle> mAttributes;
    ControlList mChildren;
    std::string mId;
    std::string mType;
};

} // namespace Kit
