// One tutorial step: its conditions, its popup texts and arrows, and whether it has fired.
#pragma once

#include "game/TutorialCondition.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class TutorialTask
{
public:
    TutorialTask() = default;
    virtual ~TutorialTask() = default;

    // Stores the condition list and the seven texts.
    void Setup(const std::vector<SharedPtr<TutorialCondition>>& conditionList, const std::string& imageId,
               const std::string& textId, const std::string& arrowTagText, const std::string& arrowSideText,
               const std::string& arrowTag2Text, const std::string& arrowSide2Text, const std::string& roadTagText);

    // Not fired yet, and one of its conditions holds for the event (they are alternatives, tested
    // in list order).
    bool Matches(int32_t number, const std::string& name, const std::string& eventTag) const;

    std::vector<SharedPtr<TutorialCondition>> conditions;
    std::string image;
    std::string text;
    std::string roadTag;
    std::string arrowTag;
    std::string arrowSide;
    std::string arrowTag2;
    std::string arrowSide2;
    bool fired = false;
};

} // namespace Kit
