// The valley field's placeholder texts, the legate's score and the hover tooltips.
#include "dialogs/NValleyField.h"

#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"
#include "game/items/buildings/Building.h"

#include "duzeze/appframework/app/AppBase.h"

#include <string>

namespace Kit {

// Prepares the valley's items once and then serves their hover tooltips. PrepareItems passes over
// the items, recording starting cells under each item's name and giving the legate its score text.
// On each mouse move GetItemAtPoint picks an item, and ShowItemTooltip or HideTooltip follows.
// tooltipItem and tooltipText remember what is shown, so that moving within one item does not show
// it again.
void NValleyField::PrepareItems()
{
    // Iterating over a copy keeps the loop valid, and its items referenced, even if `items`
    // changes during the pass.
    const std::vector<SharedPtr<LevelItem>> list = items;
    for (const SharedPtr<LevelItem>& item : list) {
        // The level file's items keep their own names: a ruin says it is a ruined house.
        const std::string& type = item->templateType;
        const std::string& subtype = item->templateSubtype;
        if (subtype == "legate")
            SetLegateTooltip(item);
        if (type == "building" || type == "bridge" || type == "artefakt")
            startingCells[item->name] = StartingCell{item->name, item->cellColumn, item->cellRow};
        // GetItemAtPoint skips items that are not enabled.
        if (type == "artefakt")
            item->SetEnabled(false);
    }
}

void NValleyField::SetLegateTooltip(const SharedPtr<LevelItem>& legate)
{
    IGameApp* game = GetGameApp();
    ProfileManager* profiles = game ? game->GetProfileManager() : nullptr;
    const int32_t score = profiles ? profiles->GetTotalScore() : 0;
    const std::wstring text = LookupString("HEAD_COLOR") + LookupString(legate->GetAttribute("text")) + L"\n" +
                              LookupString("LINES_COLOR") + LookupString("VALLEY_SCORE") + std::to_wstring(score);
    // A score of 0, which a missing game or profile manager also gives, leaves the legate's
    // tooltip as it was.
    if (score > 0)
        legate->SetTooltipText(text);
}

SharedPtr<LevelItem> NValleyField::GetItemAtPoint(int32_t atX, int32_t atY)
{
    // Runs from the back, so that of two overlapping items the later one wins. Indexing with i - 1
    // keeps the unsigned counter from wrapping at 0.
    for (size_t i = items.size(); i > 0; --i) {
        const SharedPtr<LevelItem>& item = items[i - 1];
        if (item && item->enabled && item->HitTest(atX, atY))
            return item;
    }
    return SharedPtr<LevelItem>();
}

void NValleyField::OnMouseMove(int32_t atX, int32_t atY)
{
    if (SharedPtr<LevelItem> item = GetItemAtPoint(atX, atY))
        ShowItemTooltip(item);
    else
        HideTooltip();
}

void NValleyField::ShowItemTooltip(const SharedPtr<LevelItem>& item)
{
    const std::string& type = item->templateType;
    const bool sculpture = item->templateSubtype == "sculpture";
    if (!(type == "building" || type == "bridge" || type == "artefakt" || type == "animation" || sculpture))
        return;
    std::wstring text = item->GetTooltip(false).text;
    if (item == tooltipItem || text == tooltipText)
        return;
    bool red = false;
    if (type == "building")
        if (auto* building = dynamic_cast<Building*>(item.Get()))
            red = building->status == BuildingPlace;
    // A bridge is red until its action is done, a building only while its status is BuildingPlace.
    if (type == "bridge")
        red = !item->actionDone;
    if (sculpture) {
        // Returns before tooltipText and tooltipItem are set, so a sculpture at frame 0 is never
        // remembered as shown.
        if (item->frame == 0)
            return;
        const std::wstring name = LookupString(item->GetAttribute("text"));
        text = item->frame >= kLastStage ? name : name + L" " + LookupString("GAME_SCULPTURE_INPROGRESS");
    }
    tooltipText = text;
    tooltipItem = item;
    // Turns centre and half sizes into corner and full sizes: centre 100 with half width 20 gives
    // left 80, width 40.
    const Rect area(item->centerX - item->halfWidth, item->centerY - item->halfHeight, 2 * item->halfWidth,
                    2 * item->halfHeight);
    ShowTooltip(area, red, std::wstring(red ? L"^ff0000^" : L"^157800^") + text);
}

void NValleyField::HideTooltip()
{
    // Forgetting both lets the same item show its tooltip again when the mouse returns.
    tooltipText.clear();
    tooltipItem.Reset();
    valleyTooltip.Hide();
}

void NValleyField::ShowTooltip(const Rect& area, bool red, const std::wstring& text)
{
    valleyTooltip.ShowAtRect(area, red ? 1 : 0, text);
}

} // namespace Kit
