/*
 * Turns the text entries of an XmlStyle into images, fonts and colours, treating an absent key and
 * an empty one alike so that a control can keep its default.
 */
#include "tavro/detail/ControlKeys.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"

namespace Kit::detail {

Image* KeyImage(const XmlStyle& set, const std::string& key)
{
    const std::string id = set.GetImage(key);
    return id.empty() ? nullptr : LookupImage(id, true);
}

Font* KeyFont(const XmlStyle& set, const std::string& key)
{
    const std::string id = set.GetFontString(key);
    return id.empty() ? nullptr : LookupFont(id);
}

bool KeyColour(const XmlStyle& set, const std::string& key, Color& colour)
{
    SharedPtr<XmlAttribute> entry = set.GetFontAttribute(key);
    if (!entry || entry->GetString().empty()) return false;
    // The cast keeps the bit pattern: 0x80FF0000 becomes a negative int32_t with the same alpha
    // and colour bytes.
    colour = Color(static_cast<int32_t>(entry->GetUInt()));
    return true;
}

int32_t ImageRows(const Image* image)
{
    return image ? image->mNumRows : 0;
}

} // namespace Kit::detail
