// The board's cell grid: passability, occupying, freeing and marking the cells of items, the tests.
#include "game/LevelBoard.h"

#include "game/items/buildings/Building.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <cstdio>

namespace Kit {

namespace detail {
namespace {

// Keeps one cell object per grid square in a row-major list and records in it the item standing
// there and the kind of ground. CreateGrid builds the list, ReadPassabilities sets the ground, and
// occupying, freeing or marking then walks the cells FootprintCells finds for an item. Blocked
// ground is remembered through the "OnBlocked" kinds, so freeing a cell can restore it. CreateGrid
// has to run before the other steps, since they write into existing cells.
bool IsWorkingStation(const LevelItem& item)
{
    if (item.subKind != "TRANSPORT") return false;
    const auto* building = dynamic_cast<const Building*>(&item);
    return building && building->status == BuildingNormal;
}

} // namespace
} // namespace detail

void LevelBoard::CreateGrid(int32_t count)
{
    // Row-major order: with 10 columns, index 23 becomes row 2, column 3. GetCell and the path
    // states rely on the same formula. With no columns, row and column fall back to 0 to avoid
    // dividing by zero.
    cells.clear();
    cells.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        auto cell = MakeShared<BoardCell>();
        cell->kind = CellFree;
        cell->row = columns > 0 ? i / columns : 0;
        cell->column = columns > 0 ? i % columns : 0;
        cells.push_back(cell);
    }
    itemsContainer.Reset(rows, this);
    pathSolver->Reset();
}

SharedPtr<BoardCell> LevelBoard::GetCell(int32_t column, int32_t row) const
{
    // The arguments come as column, row, while InGrid takes row, column. A position off the grid,
    // or one past the cells created, gives an empty pointer.
    if (!InGrid(row, column)) return SharedPtr<BoardCell>();
    const size_t index = size_t(row) * size_t(columns) + size_t(column);
    if (index >= cells.size()) return SharedPtr<BoardCell>();
    return cells[index];
}

void LevelBoard::ReadPassabilities(LevelData& data)
{
    // Both sizes are checked before the text is indexed by row and column below.
    if (int64_t(data.passabilityRows.size()) != rows)
        FatalDataError("LevelBoard: error in levelXX.xml - wrong passabilities rows count");
    for (int32_t r = 0; r < rows; ++r) {
        const std::string& text = data.passabilityRows[size_t(r)];
        if (int64_t(text.size()) != columns) {
            char line[16];
            std::snprintf(line, sizeof line, "%02d", r);
            FatalDataError("LevelBoard: error in levelXX.xml - wrong passabilities columns count in line '" +
                           std::string(line) + "'");
        }
        for (int32_t c = 0; c < columns; ++c) {
            SharedPtr<BoardCell> cell = GetCell(c, r);
            // Only the character '0' blocks a cell; every other character makes it free.
            if (cell) cell->kind = text[size_t(c)] == '0' ? CellBlocked : CellFree;
        }
    }
}

std::vector<SharedPtr<BoardCell>> LevelBoard::FootprintCells(const LevelItem& item) const
{
    std::vector<SharedPtr<BoardCell>> found;
    found.reserve(item.tiles.size());
    for (const auto& [dc, dr] : item.tiles) {
        // Tiles are offsets (column, row) from the item's own cell. The sums are made in 64 bits
        // so that an extreme offset cannot overflow before the range test. Tiles off the board are
        // traced and skipped, so the result can be shorter than the tile list.
        const int64_t row = int64_t(item.cellRow) + dr;
        const int64_t column = int64_t(item.cellColumn) + dc;
        SharedPtr<BoardCell> cell;
        if (row >= 0 && row < rows && column >= 0 && column < columns) cell = GetCell(int32_t(column), int32_t(row));
        if (cell) {
            found.push_back(cell);
        } else {
            DebugPrint(L"LevelBoard: item %s has a cell outside the board (row %d, column %d)\n",
                       ToWide(item.name).c_str(), int(row), int(column));
        }
    }
    return found;
}

void LevelBoard::OccupyCells(const SharedPtr<LevelItem>& item)
{
    // An item whose action is done claims no cells.
    if (item->actionDone) return;
    const bool station = detail::IsWorkingStation(*item);
    for (const auto& cell : FootprintCells(*item)) {
        // The ground is read before the kind is overwritten, because the new kind has to carry it
        // on.
        const bool blocked = BoardCell::IsBlockedGround(cell->kind);
        cell->item = item;
        if (station)
            cell->kind = blocked ? CellStationOnBlocked : CellStation;
        else
            cell->kind = blocked ? CellItemOnBlocked : CellItem;
    }
}

void LevelBoard::FreeItemCells(const SharedPtr<LevelItem>& item)
{
    if (hoveredItem == item) hoveredItem.Reset();
    for (const auto& cell : FootprintCells(*item)) {
        // The cell is cleared without asking whose it is, so call this only while the item still
        // holds its footprint. Unlike MarkItemCells, it sends no event and leaves accessibility as
        // it was.
        cell->item.Reset();
        cell->kind = BoardCell::IsBlockedGround(cell->kind) ? CellBlocked : CellFree;
    }
}

void LevelBoard::MarkItemCells(bool reoccupy, int32_t kind, const SharedPtr<LevelItem>& item)
{
    for (const auto& cell : FootprintCells(*item)) {
        const bool blocked = BoardCell::IsBlockedGround(cell->kind);
        // Without reoccupy, the whole footprint is claimed and the kind argument is ignored. With
        // it, blocked ground is left untouched and the other cells take the given kind.
        if (!reoccupy) {
            cell->item = item;
            cell->kind = blocked ? CellItemOnBlocked : CellItem;
        } else if (!blocked) {
            cell->item = item;
            cell->kind = kind;
        }
    }
    GetEventsManager()->Send(EventCode::CellsChanged, this, 0, 0);
    RecomputeAccessibility();
}

SharedPtr<LevelItem> LevelBoard::GetCellItem(int32_t row, int32_t column)
{
    return GetCell(column, row)->item;
}

bool LevelBoard::IsCellKind(int32_t row, int32_t column, int32_t kind)
{
    SharedPtr<BoardCell> cell = GetCell(column, row);
    // Off the grid the answer is false for every kind, which makes IsBlocked true there.
    return cell && cell->kind == kind;
}

bool LevelBoard::IsCellOfItem(int32_t row, int32_t column, const SharedPtr<LevelItem>& item)
{
    SharedPtr<BoardCell> cell = GetCell(column, row);
    // A null item never matches, not even an empty cell.
    return cell && cell->item && item && cell->item == item;
}

bool LevelBoard::IsCellFreeOfUnits(int32_t row, int32_t column)
{
    return unitsManager->IsCellFree(row, column);
}

bool LevelBoard::IsCellPassableByFlags(int32_t index) const
{
    // The index must already be in range; the path code checks InGrid first. Resources and
    // transport items open up only while a search has set passResources.
    if (IsCellOpenGround(index)) return true;
    if (!passResources) return false;
    const BoardCell& cell = *cells[size_t(index)];
    return cell.item && (cell.item->kind == "RESOURCE" || cell.item->subKind == "TRANSPORT");
}

} // namespace Kit
