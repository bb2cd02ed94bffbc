// The help signs of a level: the tags of the items that get a help arrow.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/EventsManager.h"

#include <string>
#include <vector>

namespace Kit {

class HelpManager : public BaseManager
{
public:
    HelpManager() = default;
    // Stores the board and registers for events.
    void Init(LevelBoard* owner) override
    {
        BaseManager::Init(owner);
        GetEventsManager()->AddListener(this);
    }
    // Replaces the help list.
    virtual void SetHelpList(const std::vector<std::string>& tags) { helpTags = tags; }

    std::vector<std::string> helpTags;
};

} // namespace Kit
