/*
 * Marks a list of items with a sign until each is clicked for the first time. SetHelpList turns
 * tags into items through the board, so Init must come first. FirstClick events take items off the
 * list, and Draw stops the sign once it is empty.
 */
#include "game/managers/HelpManager.h"

#include "game/LevelBoard.h"
#include "game/items/LevelItem.h"

#include "duzeze/appframework/app/AppBase.h"
#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/TagEvent.h"

#include <algorithm>

namespace Kit {

HelpManager::HelpManager() = default;
HelpManager::~HelpManager() = default;

void HelpManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    sign.SetImage(LookupImage("IMAGE_II_SIGN_ARROW_2", true));
    GetEventsManager()->AddListener(this);
}

void HelpManager::SetHelpList(const std::vector<std::string>& tags)
{
    helpTags = tags;
    ResolveHelpItems();
}

void HelpManager::ResolveHelpItems()
{
    helpItems.clear();
    if (!board) return;
    // Tags without an item on the board are left out, so Draw never meets an empty entry.
    for (const std::string& itemTag : helpTags)
        if (SharedPtr<LevelItem> item = board->FindItemByTag(itemTag)) helpItems.push_back(item);
}

void HelpManager::RemoveHelpItem(const std::string& itemTag)
{
    const auto found = std::find_if(helpItems.begin(), helpItems.end(),
                                    [&](const SharedPtr<LevelItem>& item) { return item->tag == itemTag; });
    // Takes off one entry at most; an unknown tag changes nothing.
    if (found != helpItems.end()) helpItems.erase(found);
}

void HelpManager::OnEvent(Event* event)
{
    if (event->type != EventCode::FirstClick) return;
    if (auto* tagged = dynamic_cast<TagEvent*>(event))
        RemoveHelpItem(tagged->text);
    else if (auto* complete = dynamic_cast<CompleteEvent*>(event))
        RemoveHelpItem(complete->text);
}

void HelpManager::Update(int32_t elapsedMs)
{
    sign.Update(elapsedMs);
}

void HelpManager::Draw(Graphics& g)
{
    if (helpItems.empty()) {
        sign.Stop();
        return;
    }
    sign.EnsureRunning();
    // One sign serves all items, so they animate in step. It sits at the item's upper edge: centre
    // 200 and half height 30 give 170.
    for (const auto& item : helpItems)
        sign.Draw(&g, float(item->centerX), float(item->centerY - item->halfHeight));
}

} // namespace Kit
