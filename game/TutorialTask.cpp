/*
 * Holds one tutorial step and tests events against it. Matches only reads the step, so it keeps
 * answering true for a fitting event until fired is set elsewhere; Setup leaves fired as it was.
 */
#include "game/TutorialTask.h"

namespace Kit {

void TutorialTask::Setup(const std::vector<SharedPtr<TutorialCondition>>& conditionList, const std::string& imageId,
                         const std::string& textId, const std::string& arrowTagText,
                         const std::string& arrowSideText, const std::string& arrowTag2Text,
                         const std::string& arrowSide2Text, const std::string& roadTagText)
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

bool TutorialTask::Matches(int32_t number, const std::string& name, const std::string& eventTag) const
{
    if (fired) return false;
    // Empty pointers in the list are skipped, and an empty list matches no event.
    for (const auto& condition : conditions)
        if (condition && condition->Check(number, name, eventTag)) return true;
    return false;
}

} // namespace Kit
