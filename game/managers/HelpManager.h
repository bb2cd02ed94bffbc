// The help signs of a level: the tags of the items that get a help arrow.
#pragma once

#include "game/managers/BaseManager.h"

#include <string>
#include <vector>

namespace Kit {

class HelpManager : public BaseManager
{
public:
    HelpManager() = default;
    // Replaces the help list.
    virtual void SetHelpList(const std::vector<std::string>& tags) { helpTags = tags; }

    std::vector<std::string> helpTags;
};

} // namespace Kit
