// One set of attributes of the dialog file: a named style, or the own set of a dialog or control.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/XmlAttribute.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace Kit {

class Image;
class Widget;
class XmlDialogManager;

class XmlStyle
{
public:
    using AttributeMap = std::map<std::string, SharedPtr<XmlAttribute>>;

    explicit XmlStyle(XmlDialogManager* manager);
    virtual ~XmlStyle() = default;

    // Reads a "style" element: its name, its "images", "font" and "rect" children and its other
    // attributes. False (and nothing kept) for another element or one without "name".
    bool Parse(pugi::xml_node element);
    // Copies every entry of the style that this set lacks and takes the style's name; an empty
    // pointer does nothing. The attribute entries are shared with the style.
    void ApplyTo(const SharedPtr<XmlStyle>& style);
    // The entries an element adds itself: the first "images", "font" and "rect" children, then the
    // element's attributes except "name". A name already present keeps its entry.
    void ReadEntries(pugi::xml_node element);

    std::string GetName() const { return mName; }
    bool HasAttribute(const std::string& name) const;
    // The image resource id of a role, "" when absent.
    std::string GetImage(const std::string& name) const;
    SharedPtr<XmlAttribute> GetAttribute(const std::string& name) const;
    std::string GetAttributeString(const std::string& name) const;
    int32_t GetAttributeInt(const std::string& name) const;
    bool GetAttributeBool(const std::string& name) const;
    SharedPtr<XmlAttribute> GetFontAttribute(const std::string& name) const;
    std::string GetFontString(const std::string& name) const;
    SharedPtr<XmlAttribute> GetRectAttribute(const std::string& name) const;
    std::string GetRectString(const std::string& name) const;

    // The rectangle of the "rect" entries against the application's logical screen, the parent's
    // size (none: the screen words only) and one cel of the reference image (none: 0 x 0). x and y
    // are relative to the parent; the caller adds the parent's position.
    void ResolveControlRect(Widget* parent, Image* reference, int32_t& x, int32_t& y, int32_t& w,
                            int32_t& h) const;

    const std::map<std::string, std::string>& GetImages() const { return mImages; }
    const AttributeMap& GetAttributes() const { return mAttributes; }
    const AttributeMap& GetFontAttributes() const { return mFont; }
    const AttributeMap& GetRectAttributes() const { return mRect; }
    XmlDialogManager* GetManager() const { return mManager; }

private:
    XmlDialogManager* mManager;
    std::map<std::string, std::string> mImages;
    AttributeMap mAttributes;
    AttributeMap mFont;
    AttributeMap mRect;
    std::string mName;
};

} // namespace Kit
