#include "game/detail/LevelStandIns.h"

#include <algorithm>

namespace detail {

namespace {
std::wstring FindNothing(const std::string&)
{
    return std::wstring();
}
StringLookup gStringLookup = &FindNothing;
} // namespace

StringLookup SetStringLookup(StringLookup lookup)
{
    StringLookup previous = gStringLookup;
    gStringLookup = lookup ? lookup : &FindNothing;
    return previous;
}

std::wstring LookupString(const std::string& id)
{
    return gStringLookup(id);
}

void LevelTask::Set(int32_t count, const std::string& textId, const std::string& completeTag)
{
    text = LookupString(textId);
    tag = completeTag;
    requiredCount = std::max<int32_t>(count, 1);
    remainingCount = requiredCount;
    done = false;
    resourceTask = completeTag.rfind("resource_", 0) == 0;
}

void TutorialTask::Setup(const std::vector<Kit::SharedPtr<TutorialCondition>>& conditionList,
                         const std::string& imageId, const std::string& textId,
                         const std::string& arrowTagText, const std::string& arrowSideText,
                         const std::string& arrowTag2Text, const std::string& arrowSide2Text,
                         const std::string& roadTagText)
{
    conditions = conditionList;
    image = imageId;
    text = textId;
    arrowTag = arrowTagText;
    arrowSide = arrowSideText;
    arrowTag2 = arrowTag2Text;
    arrowSide2 = arrowSide2Text;
    roadTag = roadTagText;
}

} // namespace detail
