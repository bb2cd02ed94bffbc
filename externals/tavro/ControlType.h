// The control types of the dialog file by their "type" names.
#pragma once

#include <string>

namespace Kit {

enum class ControlType
{
    None,
    Button,
    Checkbox,
    Slider,
    Text,
    Image,
    ColumnPanel,
    Edit,
    List,
    ProgressBar,
};

// The type of a "type" value, compared exactly ("button", "checkbox", "slider", "text", "image",
// "vpanel", "edit", "list", and "progressbar", "pbar" or "progress"); None for anything else.
ControlType ControlTypeFromName(const std::string& name);

} // namespace Kit
