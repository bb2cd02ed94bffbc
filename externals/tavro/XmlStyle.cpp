/*
 * Holds the image, font, rect and plain entries of one XML element and turns the rect entries into
 * pixel numbers. ReadEntries and ApplyTo insert only names not yet present, so what is read first
 * wins: an element's own entries must be read before a style is applied if they are to override
 * it. The getters look names up without adding any, and ResolveControlRect takes its words through
 * GetRectString.
 */
#include "tavro/XmlStyle.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <cstring>

namespace Kit {

namespace detail {

// The entries refer to attributes inside the pugixml document, so the document must outlive the
// map and whoever shares its entries.
void ReadAttributeMap(pugi::xml_node element, XmlStyle::AttributeMap& map)
{
    if (!element) return;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        map.emplace(a.name(), MakeShared<XmlAttribute>(a));
}

SharedPtr<XmlAttribute> FindEntry(const XmlStyle::AttributeMap& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? SharedPtr<XmlAttribute>() : it->second;
}

std::string EntryText(const XmlStyle::AttributeMap& map, const std::string& name)
{
    // An absent name, a null entry and an empty text all come back as "", so callers that must
    // tell them apart need the entry itself.
    auto it = map.find(name);
    return it == map.end() || !it->second ? std::string() : it->second->GetString();
}

// Which corner x and y name.
enum class RectAnchor
{
    Top,
    Bottom,
    TopRight,
};

// The application's logical screen, in which dialogs are laid out.
void ScreenSize(int32_t& width, int32_t& height)
{
    AppBase* app = gApp;
    // Without an application the screen counts as 0 x 0, so "center_screen" then gives minus half
    // the control's size.
    width = app ? app->mWidth : 0;
    height = app ? app->mHeight : 0;
}

} // namespace detail

XmlStyle::XmlStyle(XmlDialogManager* manager) : mManager(manager) {}

bool XmlStyle::Parse(pugi::xml_node element)
{
    // Both checks come before the first write, so a refused element leaves the set as it was. Only
    // the presence of "name" is tested; an empty name passes.
    if (std::strcmp(element.name(), "style") != 0) return false;
    pugi::xml_attribute name = element.attribute("name");
    if (!name) return false;
    mName = name.value();
    ReadEntries(element);
    return true;
}

void XmlStyle::ReadEntries(pugi::xml_node element)
{
    if (pugi::xml_node images = element.child("images")) {
        // Image ids are copied as strings, while the other three maps hold entries that refer back
        // to the document.
        for (pugi::xml_attribute a = images.first_attribute(); a; a = a.next_attribute())
            mImages.emplace(a.name(), a.value());
    }
    detail::ReadAttributeMap(element.child("font"), mFont);
    detail::ReadAttributeMap(element.child("rect"), mRect);
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        // The name is kept in mName only, so HasAttribute("name") is false for a set filled here
        // and ApplyTo does not pass it on as an attribute.
        if (std::strcmp(a.name(), "name") != 0) mAttributes.emplace(a.name(), MakeShared<XmlAttribute>(a));
    }
}

void XmlStyle::ApplyTo(const SharedPtr<XmlStyle>& style)
{
    if (!style) return;
    // map::insert skips keys already present. A set with rect w "50", given a style with w "80"
    // and h "20", ends with w "50" and h "20".
    mImages.insert(style->mImages.begin(), style->mImages.end());
    mFont.insert(style->mFont.begin(), style->mFont.end());
    mAttributes.insert(style->mAttributes.begin(), style->mAttributes.end());
    mRect.insert(style->mRect.begin(), style->mRect.end());
    // The name is replaced even when the set had one, so after several styles it is that of the
    // last one applied.
    mName = style->mName;
}

bool XmlStyle::HasAttribute(const std::string& name) const
{
    return mAttributes.count(name) != 0;
}

std::string XmlStyle::GetImage(const std::string& name) const
{
    auto it = mImages.find(name);
    return it == mImages.end() ? std::string() : it->second;
}

SharedPtr<XmlAttribute> XmlStyle::GetAttribute(const std::string& name) const
{
    return detail::FindEntry(mAttributes, name);
}

std::string XmlStyle::GetAttributeString(const std::string& name) const
{
    return detail::EntryText(mAttributes, name);
}

int32_t XmlStyle::GetAttributeInt(const std::string& name) const
{
    // An absent attribute reads as 0, the same as a written "0"; HasAttribute tells the two apart.
    SharedPtr<XmlAttribute> a = GetAttribute(name);
    return a ? a->GetInt() : 0;
}

bool XmlStyle::GetAttributeBool(const std::string& name) const
{
    SharedPtr<XmlAttribute> a = GetAttribute(name);
    return a ? a->GetBool() : false;
}

SharedPtr<XmlAttribute> XmlStyle::GetFontAttribute(const std::string& name) const
{
    return detail::FindEntry(mFont, name);
}

std::string XmlStyle::GetFontString(const std::string& name) const
{
    return detail::EntryText(mFont, name);
}

SharedPtr<XmlAttribute> XmlStyle::GetRectAttribute(const std::string& name) const
{
    return detail::FindEntry(mRect, name);
}

std::string XmlStyle::GetRectString(const std::string& name) const
{
    return detail::EntryText(mRect, name);
}

// Works in three steps that depend on each other: sizes from w and h, positions from x and y using
// those sizes, then the anchor shift. Missing rect entries give 0.
void XmlStyle::ResolveControlRect(Widget* parent, Image* reference, int32_t& x, int32_t& y, int32_t& w,
                                  int32_t& h) const
{
    x = y = w = h = 0;
    const std::string xs = GetRectString("x"), ys = GetRectString("y");
    const std::string ws = GetRectString("w"), hs = GetRectString("h");
    const std::string anchorText = GetRectString("anchor");

    detail::RectAnchor anchor = detail::RectAnchor::Top;
    // Any other anchor text, a missing one included, keeps Top, where x and y name the top left
    // corner.
    if (anchorText == "bottom") anchor = detail::RectAnchor::Bottom;
    else if (anchorText == "top_right") anchor = detail::RectAnchor::TopRight;

    int32_t imageW = 0, imageH = 0;
    if (reference) {
        imageW = reference->GetCelWidth();
        imageH = reference->GetCelHeight();
    }
    int32_t screenW, screenH;
    detail::ScreenSize(screenW, screenH);

    // Sizes first, so that centring uses the final size. Differences are taken in 64 bits and
    // narrowed back, as the 32-bit arithmetic of the layout wraps.
    auto size = [&](const std::string& text, int32_t image, int32_t screen, int32_t parentSize) -> int32_t {
        if (text.empty()) return 0;
        // A word whose reference is missing, such as "image" without an image, is not treated
        // specially and goes on to the number parser below.
        if (text == "image" && reference) return image;
        if (text == "screen") return screen;
        if (text == "parent" && parent) return parentSize;
        return XmlAttribute::ParseInt(text.c_str());
    };
    w = size(ws, imageW, screenW, parent ? parent->mWidth : 0);
    h = size(hs, imageH, screenH, parent ? parent->mHeight : 0);

    // Centring halves the space left over: a screen 800 wide and a control 200 wide give x = 300.
    // A control larger than the space gets a negative position, as 100 - 204 gives -52.
    auto place = [&](const std::string& text, int32_t screen, int32_t parentSize, int32_t extent) -> int32_t {
        if (text.empty()) return 0;
        if (text == "center_screen") return static_cast<int32_t>((int64_t(screen) - extent) / 2);
        if (text == "center_parent" && parent) return static_cast<int32_t>((int64_t(parentSize) - extent) / 2);
        if (text == "parent" && parent) return parentSize;
        if (text == "screen") return screen;
        return XmlAttribute::ParseInt(text.c_str());
    };
    x = place(xs, screenW, parent ? parent->mWidth : 0, w);
    y = place(ys, screenH, parent ? parent->mHeight : 0, h);

    // The anchored edge was placed above and is now turned into the top or left one: y "screen" on
    // a 600 high screen with h 100 gives 500. The unsigned subtraction wraps where a signed one
    // would be undefined.
    if (anchor == detail::RectAnchor::Bottom) y = static_cast<int32_t>(uint32_t(y) - uint32_t(h));
    else if (anchor == detail::RectAnchor::TopRight) x = static_cast<int32_t>(uint32_t(x) - uint32_t(w));
}

} // namespace Kit
