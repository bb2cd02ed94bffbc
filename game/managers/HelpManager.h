// The help signs of a level: a bobbing sign over each item of the level's help list until the
// player first sends a worker there.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"
#include "tavro/effects/SignEffect.h"

#include <string>
#include <vector>

namespace Kit {

class LevelItem;

class HelpManager : public BaseManager
{
public:
    HelpManager();
    ~HelpManager() override;
    // Stores the board, gives the sign its picture "IMAGE_II_SIGN_ARROW_2" and registers for events.
    void Init(LevelBoard* owner) override;
    // Replaces the help list and looks its items up again.
    virtual void SetHelpList(const std::vector<std::string>& tags);
    // Event 17 (a worker sent to an item) takes one entry of that item's tag off the list.
    void OnEvent(Event* event) override;
    // The sign bobs on.
    void Update(int32_t elapsedMs) override;
    // The sign at the top middle of each help item's click box; with no help item left the sign
    // stops and nothing is drawn.
    void Draw(Graphics& g) override;

    // For each tag in order, the first item of the board with that tag; tags naming none are skipped.
    void ResolveHelpItems();
    // The first help item with the tag leaves the list.
    void RemoveHelpItem(const std::string& itemTag);

    std::vector<std::string> helpTags;
    SignEffect sign{5.0f};
    std::vector<SharedPtr<LevelItem>> helpItems;
};

} // namespace Kit
