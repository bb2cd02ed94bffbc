// The board's items: creation from the level record, placement, the queues of new and removed
// items, removal and the draw-row order.
#include "game/LevelBoard.h"

#include "game/ItemFactory.h"
#include "game/TemplateMap.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <algorithm>

namespace Kit {

namespace detail {
namespace {

// Builds the level's items from its record, puts them on the board and takes them off again.
// PlaceItem adds an item to the lists and claims its cells; RemoveItem undoes this and frees them.
// Additions and removals asked for during play wait in two queues until the matching flush, which
// then sorts the items by draw row and recomputes accessibility. CreateItems has to come first,
// because it stores the level data that CreateLevelItem looks templates up in.
bool IsFishAnimation(const LevelItem& item)
{
    return item.templateType == "animation" && item.templateSubtype == "fishes";
}

} // namespace
} // namespace detail

void LevelBoard::CreateItems(const SharedPtr<LevelData>& data)
{
    levelDataHold = data;
    items.clear();
    remains.clear();
    fishAnimations.clear();
    LevelData& record = *data;
    for (const auto& itemRecord : record.itemRecords) {
        SharedPtr<LevelItem> item = ItemFactory(this, record, !valleyMode, itemRecord);
        item->SetBoard(this);
        PlaceItem(item);
    }
    // Sorting once after the loop is enough, since PlaceItem only appends.
    SortItemsByDrawRow();
}

SharedPtr<LevelItem> LevelBoard::CreateLevelItem(const std::string& templateName)
{
    // Needs the record kept by CreateItems. The item is only created here: it is in no list and
    // holds no cells until it is queued or placed.
    LevelData& record = *levelDataHold;
    SharedPtr<LevelItem> item = FindTemplate(record, this, !valleyMode, templateName);
    if (!item) FatalDataError("LevelBoard::CreateLevelItem Invalid LevelItem in XML");
    item->SetBoard(this);
    return item;
}

void LevelBoard::PlaceItem(const SharedPtr<LevelItem>& item)
{
    LevelItem& placed = *item;
    // Fish animations live in a list of their own and take neither cells nor a place in the draw
    // container, so the searches over items never meet them.
    const bool fish = detail::IsFishAnimation(placed);
    if (fish)
        fishAnimations.push_back(item);
    else
        items.push_back(item);
    if (valleyMode) placed.inLevel = false;
    placed.SetEnabled(true);
    if (!fish) {
        // The flag is read back after SetEnabled(true), and an item still disabled claims nothing
        // unless it is a destination point.
        if (placed.enabled) {
            placed.OnWaveReached(false);
            itemsContainer.Add(item);
            OccupyCells(item);
        } else if (placed.templateType == "destpoint") {
            placed.OnWaveReached(false);
            itemsContainer.Add(item);
            // A destination point is linked to its cells, but they stay free, so it can be found
            // there without standing in the way. Blocked ground under it becomes free too.
            for (const auto& cell : FootprintCells(placed)) {
                cell->item = item;
                cell->kind = CellFree;
            }
        }
    }
    placed.OnTaken();
}

void LevelBoard::QueueNewItem(const SharedPtr<LevelItem>& item)
{
    newItemQueue.push_back(item);
    // The cells are claimed at once, although the item joins the list only at the next
    // FlushNewItems; until then nothing else should see them as free.
    OccupyCells(item);
}

SharedPtr<LevelItem> LevelBoard::GetItemPtr(const LevelItem* item) const
{
    for (const auto& entry : items)
        if (entry.Get() == item) return entry;
    return SharedPtr<LevelItem>();
}

void LevelBoard::QueueItemRemoval(LevelItem* item)
{
    // The raw pointer is exchanged for the list's own shared one, which keeps the item alive until
    // the flush. An item not on the list, or already queued, is ignored.
    SharedPtr<LevelItem> entry = GetItemPtr(item);
    if (!entry) return;
    if (std::find(removalQueue.begin(), removalQueue.end(), entry) != removalQueue.end()) return;
    removalQueue.push_back(entry);
}

void LevelBoard::FlushNewItems()
{
    if (newItemQueue.empty()) return;
    std::vector<SharedPtr<LevelItem>> queued;
    // The queue is swapped out first, so an item queued while these are being placed cannot
    // disturb the loop; it waits for the next flush.
    queued.swap(newItemQueue);
    for (const auto& item : queued)
        PlaceItem(item);
    SortItemsByDrawRow();
    RecomputeAccessibility();
}

void LevelBoard::FlushItemRemovals()
{
    if (removalQueue.empty()) return;
    std::vector<SharedPtr<LevelItem>> queued;
    queued.swap(removalQueue);
    for (const auto& item : queued) {
        // One the worker has removed itself since (a dug-away ground obstacle) is not removed
        // twice: its cells may hold something new by now.
        if (std::find(items.begin(), items.end(), item) == items.end()) continue;
        RemoveItem(item);
    }
    SortItemsByDrawRow();
    RecomputeAccessibility();
}

void LevelBoard::RemoveItem(const SharedPtr<LevelItem>& item)
{
    if (!item) return;
    // The footprint as it is now: the remove-method steps must not change what is freed.
    LevelItem footprint;
    // A temporary item carrying just the fields FootprintCells reads, the name being for its trace
    // message.
    footprint.name = item->name;
    footprint.cellRow = item->cellRow;
    footprint.cellColumn = item->cellColumn;
    footprint.tiles = item->tiles;
    // Method 0 disables the item and takes it out of the draw container; method 1 also takes it
    // out but keeps it among the remains. With other values it stays in the container.
    switch (item->removeMethod) {
    case 0:
        item->SetEnabled(false);
        itemsContainer.Remove(item.Get());
        break;
    case 1:
        itemsContainer.Remove(item.Get());
        remains.push_back(item);
        break;
    default:
        break;
    }
    // A bridge in valley mode stays on the item list, though its cells are freed like those of
    // other items.
    const bool keep = valleyMode && item->kind == "BRIDGE";
    if (!keep) {
        // Pass a separate pointer, not a reference to the list's own entry: erasing shifts the
        // entries, and the argument is read again below.
        auto it = std::find(items.begin(), items.end(), item);
        if (it != items.end()) items.erase(it);
    }
    if (hoveredItem == item) hoveredItem.Reset();
    for (const auto& cell : FootprintCells(footprint)) {
        cell->item.Reset();
        cell->kind = BoardCell::IsBlockedGround(cell->kind) ? CellBlocked : CellFree;
    }
    GetEventsManager()->Send(EventCode::CellsChanged, this, 0, 0);
    RecomputeAccessibility();
}

bool LevelBoard::CompareByDrawRow(const SharedPtr<LevelItem>& a, const SharedPtr<LevelItem>& b)
{
    std::pair<int32_t, int32_t> cellA, cellB;
    a->GetDrawCell(cellA);
    b->GetDrawCell(cellB);
    // Only the draw row counts. The stable sort keeps items of equal row in their list order: rows
    // 4, 2, 4 become 2, 4, 4 with the earlier 4 still ahead.
    return cellA.first < cellB.first;
}

void LevelBoard::SortItemsByDrawRow()
{
    std::stable_sort(items.begin(), items.end(), &LevelBoard::CompareByDrawRow);
}

void LevelBoard::AddUnit(const SharedPtr<BaseElement>& unit)
{
    // Units go into the draw container only; they are not on the item list and claim no cells.
    itemsContainer.Add(unit);
}

} // namespace Kit
