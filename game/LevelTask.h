// One task of a level as the task list shows it: text, tag, counts and whether it is done.
#pragma once

#include <cstdint>
#include <string>

class LevelTask
{
public:
    LevelTask() = default;
    virtual ~LevelTask() = default;

    // The display text of the string id, the tag, a required count of at least 1 (also the
    // remaining count), not done; a resource task when the tag begins with "resource_".
    void Set(int32_t count, const std::string& textId, const std::string& completeTag);

    bool done = false;
    std::wstring text; // the looked-up display text
    std::string tag;
    int32_t requiredCount = 0;
    int32_t remainingCount = 0;
    bool resourceTask = false;
};
