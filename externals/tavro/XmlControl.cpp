/*
 * Reads a control element and, recursively, its nested controls into description objects that
 * share one manager. Named styles are looked up during parsing, so the manager must hold them
 * before a control that uses them is read.
 */
#include "tavro/XmlControl.h"

#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlDialogManager.h"

#include <cstring>

namespace Kit {

XmlControl::XmlControl(XmlDialogManager* manager) : XmlControl(manager, "control") {}

XmlControl::XmlControl(XmlDialogManager* manager, const char* kind)
    : mKind(kind), mManager(manager), mAttributes(MakeShared<XmlStyle>(manager))
{
}

bool XmlControl::Parse(pugi::xml_node element)
{
    return Parse(element, 0);
}

bool XmlControl::Parse(pugi::xml_node element, int depth)
{
    if (std::strcmp(element.name(), mKind) != 0) return false;
    pugi::xml_attribute id = element.attribute("id");
    if (!id) return false;
    mId = id.value();
    if (std::strcmp(mKind, "control") == 0) {
        if (pugi::xml_attribute type = element.attribute("type")) mType = type.value();
    }
    if (pugi::xml_attribute style = element.attribute("style")) {
        const std::string name = style.value();
        if (!mManager || !mManager->HasStyle(name))
            FatalDataError("Control style '" + plat::ExcerptCp1251(name) + "' was not found");
        // Merged before the element's own entries are read; the order matters because a style's
        // entry is to win over the element's.
        mAttributes->ApplyTo(mManager->GetStyle(name));
    }
    mAttributes->ReadEntries(element);

    pugi::xml_node controls = element.child("controls");
    // The dialog is at depth 0, so a control at depth 64 is still kept but its own children are
    // not read.
    if (controls && depth < kMaxDepth) {
        for (pugi::xml_node node = controls.first_child(); node; node = node.next_sibling()) {
            if (!node.attribute("id")) continue;
            SharedPtr<XmlControl> child = MakeShared<XmlControl>(mManager);
            // Children are built with the kind "control", so Parse drops elements of another name.
            if (child->Parse(node, depth + 1)) mChildren.push_back(child);
        }
    }
    return true;
}

} // namespace Kit
