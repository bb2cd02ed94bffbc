// Least forms of the level task and the tutorial step until the level simulation provides them.
#pragma once

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace detail {

// The string-table lookup the tasks use: "" for an unknown id. Until the string table is there
// it finds nothing unless a lookup is installed (tests install one). Null restores the default.
using StringLookup = std::wstring (*)(const std::string& id);
StringLookup SetStringLookup(StringLookup lookup);
std::wstring LookupString(const std::string& id);

// One task of the level.
struct LevelTask
{
    bool done = false;
    std::wstring text; // the looked-up display text
    std::string tag;
    int32_t requiredCount = 0;
    int32_t remainingCount = 0;
    bool resourceTask = false;

    // The display text of the string id, the tag, a required count of at least 1 (also the
    // remaining count), not done; a resource task when the tag begins with "resource_".
    void Set(int32_t count, const std::string& textId, const std::string& completeTag);
};

// One condition of a tutorial step.
struct TutorialCondition
{
    std::string type;
    std::string tag;
    std::string value;
};

// One tutorial step: its conditions, the seven texts and whether it has fired.
struct TutorialTask
{
    std::vector<Kit::SharedPtr<TutorialCondition>> conditions;
    std::string image;
    std::string text;
    std::string roadTag;
    std::string arrowTag;
    std::string arrowSide;
    std::string arrowTag2;
    std::string arrowSide2;
    bool fired = false;

    void Setup(const std::vector<Kit::SharedPtr<TutorialCondition>>& conditionList,
               const std::string& imageId, const std::string& textId, const std::string& arrowTagText,
               const std::string& arrowSideText, const std::string& arrowTag2Text,
               const std::string& arrowSide2Text, const std::string& roadTagText);
};

} // namespace detail
