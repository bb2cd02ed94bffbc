/*
 * Turns a dialog's type name into a control type by searching a fixed table from the top. Several
 * names may share one type, as the progress bar's do.
 */
#include "tavro/ControlType.h"

namespace Kit {

ControlType ControlTypeFromName(const std::string& name)
{
    static const struct
    {
        const char* name;
        ControlType type;
    } kNames[] = {
        {"button", ControlType::Button},   {"checkbox", ControlType::Checkbox},
        {"slider", ControlType::Slider},   {"text", ControlType::Text},
        {"image", ControlType::Image},     {"vpanel", ControlType::ColumnPanel},
        {"edit", ControlType::Edit},       {"list", ControlType::List},
        {"progressbar", ControlType::ProgressBar}, {"pbar", ControlType::ProgressBar},
        {"progress", ControlType::ProgressBar},
    };
    for (const auto& entry : kNames) {
        // Compares characters, not pointers, and case matters: "Button" matches no entry and ends
        // as None.
        if (name == entry.name) return entry.type;
    }
    return ControlType::None;
}

} // namespace Kit
