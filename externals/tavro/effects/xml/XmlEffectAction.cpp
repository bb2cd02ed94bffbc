/*
 * Turns an action element into codes and lists. Type and easing names become their positions in
 * fixed arrays, while the params, from and to texts are cut at commas into lists in which equal
 * positions belong together. Parse fills the record once, and SetFrom and SetTo later change
 * single positions. Unknown names and unreadable list numbers become 0 instead of raising an
 * error.
 */
#include "tavro/effects/xml/XmlEffectAction.h"

#include "tavro/XmlAttribute.h"

#include <array>
#include <locale>
#include <sstream>
#include <string_view>

namespace Kit {

namespace detail {

// The order has to match AnimActionType, because the index is the code: "wait" stands at 3, which
// is ANIM_WAIT.
constexpr std::array<std::string_view, 7> kActionTypeNames = {"move", "cycle",    "pingpong", "wait",
                                                              "set",  "setimage", "spline"};
constexpr std::array<std::string_view, 11> kEasingNames = {
    "linear", "sine", "quint", "quart", "quad", "expo", "elastic", "cubic", "circ", "bounce", "back"};
constexpr std::array<std::string_view, 3> kSubtypeNames = {"in", "out", "inout"};

template <size_t N> int IndexOf(const std::array<std::string_view, N>& names, const std::string& text)
{
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<int>(i);
    }
    // The first name of each array thus doubles as the default, also for a missing attribute,
    // which reads as empty text.
    return 0;
}

// Every item between commas, the empty ones included.
template <class Item>
void SplitList(const std::string& text, std::vector<Item>& out, Item (*read)(std::string))
{
    out.clear();
    if (text.empty()) return;
    size_t begin = 0;
    while (true) {
        // For "1,,3" the commas are found at 1 and 2, giving "1", an empty item and "3"; a
        // trailing comma adds an empty last item. Keeping the empty items holds later values at
        // the position of their param.
        const size_t comma = text.find(',', begin);
        out.push_back(
            read(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin)));
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
}

float ReadNumber(std::string item)
{
    std::istringstream in(std::move(item));
    // A stream starts with the global locale, which may expect a decimal comma; the classic one
    // reads "0.5" the same everywhere.
    in.imbue(std::locale::classic());
    float value = 0.0f;
    // Overflow also counts as failure: "1e99" gives 0, not the largest float that the stream would
    // store.
    if (!(in >> value)) return 0.0f;
    return value;
}

std::string ReadName(std::string item)
{
    // Blanks are not trimmed, so "x, y" yields " y", which ResolveParam's exact comparison does
    // not find.
    return item;
}

void SetAt(const std::vector<std::string>& params, std::vector<float>& values, const std::string& param,
           float value)
{
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i] != param) continue;
        // The zeros used for filling count as real values: with params x,y,alpha and an empty to
        // list, SetTo("alpha", 128) gives 0,0,128, so the next binding also tweens x and y to 0.
        if (values.size() <= i) values.resize(i + 1, 0.0f);
        values[i] = value;
        return;
    }
}

} // namespace detail

int32_t XmlEffectAction::ParseType(const std::string& text)
{
    return detail::IndexOf(detail::kActionTypeNames, text);
}

int16_t XmlEffectAction::ParseEasing(const std::string& text)
{
    return static_cast<int16_t>(detail::IndexOf(detail::kEasingNames, text));
}

int16_t XmlEffectAction::ParseSubtype(const std::string& text)
{
    return static_cast<int16_t>(detail::IndexOf(detail::kSubtypeNames, text));
}

void XmlEffectAction::ParseValues(const std::string& text, std::vector<float>& values)
{
    detail::SplitList<float>(text, values, &detail::ReadNumber);
}

void XmlEffectAction::ParseParams(const std::string& text, std::vector<std::string>& names)
{
    detail::SplitList<std::string>(text, names, &detail::ReadName);
}

void XmlEffectAction::Parse(const pugi::xml_node& node)
{
    params.clear();
    fromValues.clear();
    toValues.clear();
    id = node.attribute("id").value();
    const std::string typeText = node.attribute("type").value();
    const std::string paramsText = node.attribute("params").value();
    const std::string fromText = node.attribute("from").value();
    const std::string toText = node.attribute("to").value();
    const std::string timeText = node.attribute("time").value();
    const pugi::xml_node easing = node.child("easing");
    const std::string easingText = easing.attribute("type").value();
    const std::string subtypeText = easing.attribute("subtype").value();

    type = ParseType(typeText);
    time = XmlAttribute::ParseFloat(timeText.c_str());
    transition = ParseEasing(easingText);
    equation = ParseSubtype(subtypeText);
    if (!paramsText.empty()) ParseParams(paramsText, params);
    if (!fromText.empty()) ParseValues(fromText, fromValues);
    if (!toText.empty()) {
        // An image id is kept whole, commas included, and toValues stays empty.
        if (type == ANIM_SETIMAGE)
            imageId = toText;
        else
            ParseValues(toText, toValues);
    }
}

void XmlEffectAction::SetFrom(const std::string& param, float value)
{
    detail::SetAt(params, fromValues, param, value);
}

void XmlEffectAction::SetTo(const std::string& param, float value)
{
    detail::SetAt(params, toValues, param, value);
}

} // namespace Kit
