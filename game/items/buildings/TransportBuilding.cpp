/*
 * Keeps a station's board cells, its picture and its single vehicle in step. An upgrade to the
 * normal status turns the building's cells into station cells, and drawing then shows the vehicle
 * for as long as docked is set. A trip runs in a fixed order: OccupyStartCell holds the start
 * cell, Depart hides the vehicle, and VehicleBack frees the cell and shows the vehicle again.
 * Accessibility is recomputed after each change to the start cell, so routes follow the trip.
 */
#include "game/items/buildings/TransportBuilding.h"

#include "game/BoardCell.h"
#include "game/LevelBoard.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

// For row 3, column 5 the cell's centre is (88, 56). A cel of 60 x 80 is drawn at (58, 16) as a
// boat and at (38, 28) as a balloon, whose lower edge is then 28 + 80 = 108, or 56 + 52.
std::pair<int32_t, int32_t> VehiclePosition(bool balloon, int32_t row, int32_t column, int32_t w, int32_t h)
{
    const int32_t centreX = column * 16 + 8;
    const int32_t centreY = row * 16 + 8;
    if (balloon) return {centreX - 20 - w / 2, centreY + 52 - 2 * (h / 2)};
    return {centreX - w / 2, centreY - h / 2};
}

void TransportBuilding::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    boat = templateSubtype == "boatstation";
    balloon = templateSubtype == "balloonstation";
    vehicleImage = nullptr;
    if (boat) vehicleImage = LookupImage("EP01_BOAT_ALONE", true);
    if (balloon) vehicleImage = LookupImage("EP01_BALLOON_ALONE", true);
}

void TransportBuilding::Upgrade()
{
    Building::Upgrade();
    if (status != BuildingNormal || !board) return;
    // The cells store a shared pointer, so the board must supply the one it holds for this object.
    SharedPtr<LevelItem> self = board->GetItemPtr(this);
    if (!self) return;
    // The old marks go first; otherwise they would mix with the station marks set below.
    board->FreeItemCells(self);
    // Cells on water keep blocking the way but carry the station, as the level start marks a
    // working station; the board's marking below leaves blocked ground as it finds it.
    for (const auto& [dc, dr] : tiles) {
        SharedPtr<BoardCell> cell = board->GetCell(cellColumn + dc, cellRow + dr);
        if (!cell || !BoardCell::IsBlockedGround(cell->kind)) continue;
        cell->item = self;
        cell->kind = CellStationOnBlocked;
    }
    board->MarkItemCells(true, CellStation, self);
}

void TransportBuilding::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    if (status == BuildingNormal) animRunning = true;
}

void TransportBuilding::Draw(Graphics& g)
{
    std::pair<int32_t, int32_t> drawCell;
    GetDrawCell(drawCell);
    const bool behind = boat && startRow < drawCell.first;
    if (behind) DrawVehicle(g);
    // The base item is drawn directly instead of through Building::Draw, because the effects must
    // come after a vehicle in front.
    LevelItem::Draw(g);
    if (!behind) DrawVehicle(g);
    if (!enabled) return;
    buildProgressEffect.Draw(&g);
    for (NPyroEffect* effect : {&brokenFlashEffect, &brokenSmokeEffect, &endEffect})
        if (effect->loaded && effect->active) effect->DrawEmitters(&g);
}

void TransportBuilding::DrawVehicle(Graphics& g)
{
    if (!enabled || status != BuildingNormal || !docked || !vehicleImage) return;
    const auto [atX, atY] = VehiclePosition(balloon, startRow, startColumn, vehicleImage->GetCelWidth(),
                                            vehicleImage->GetCelHeight());
    g.DrawImageCel(vehicleImage, atX, atY, 0);
}

void TransportBuilding::DrawAnimations(Graphics& g)
{
    if (status == BuildingNormal) LevelItem::DrawAnimations(g);
}

void TransportBuilding::DrawTopLayer(Graphics& g)
{
    if (!balloon || !enabled || status != BuildingNormal || !image) return;
    g.DrawImageCel(image, x + imageOffsetX, y + imageOffsetY, frame + 1);
}

void TransportBuilding::MarkStartCell(bool occupied)
{
    if (!board) return;
    // The pair is (row, column) while GetCell takes the column first, so the order is swapped in
    // the next call.
    const auto [row, column] = GetStartCell();
    SharedPtr<BoardCell> cell = board->GetCell(column, row);
    if (!cell) return;
    // Read before the kind is overwritten, since the new kind depends on the ground.
    const bool blocked = BoardCell::IsBlockedGround(cell->kind);
    // The station stays the cell's item in both cases; only the kind changes when the cell is
    // freed.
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
    // Only the vehicle's picture is affected; the start cell stays held until VehicleBack.
    docked = false;
    NPlayer::Instance()->PlaySound(balloon ? "SND_OUT_BALLOON" : "SND_OUT_BOAT");
}

void TransportBuilding::VehicleBack()
{
    MarkStartCell(false);
    docked = true;
}

} // namespace Kit
