#include "game/items/buildings/TransportBuilding.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"

namespace Kit {

void TransportBuilding::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    boat = templateSubtype == "boatstation";
    balloon = templateSubtype == "balloonstation";
}

void TransportBuilding::MarkStartCell(bool occupied)
{
    if (!board) return;
    const auto [row, column] = GetStartCell();
    SharedPtr<BoardCell> cell = board->GetCell(column, row);
    if (!cell) return;
    const bool blocked = BoardCell::IsBlockedGround(cell->kind);
    cell->item = board->GetItemPtr(this);
    if (occupied)
        cell->kind = blocked ? CellItemOnBlocked : CellItem;
    else
        cell->kind = blocked ? CellBlocked : CellFree;
    board->RecomputeAccessibility();
}

void TransportBuilding::OccupyStartCell()
{
    MarkStartCell(true);
}

void TransportBuilding::Depart()
{
    docked = false;
    NPlayer::Instance()->PlaySound(balloon ? "SND_OUT_BALLOON" : "SND_OUT_BOAT");
}

void TransportBuilding::VehicleBack()
{
    MarkStartCell(false);
    docked = true;
}

} // namespace Kit
