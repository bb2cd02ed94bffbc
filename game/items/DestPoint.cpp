/*
 * Links a point on the board to the transport building whose tag it carries, and draws that
 * building's vehicle while one waits here. Init stores the tag, and the drawing and sound methods
 * reach the building through GetStation. Until tag and board are both set, no vehicle is drawn and
 * no sound plays.
 */
#include "game/items/DestPoint.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/items/buildings/TransportBuilding.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

namespace Kit {

void DestPoint::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    destTag = GetAttribute("dest_tag");
}

TransportBuilding* DestPoint::GetStation()
{
    // A failed search is not kept, so the next call tries again; an item of another type under the
    // tag counts as not found.
    if (!station && !destTag.empty() && board)
        station = dynamic_cast<TransportBuilding*>(board->FindItemByTag(destTag).Get());
    return station;
}

Image* DestPoint::GetVehicleImage()
{
    if (destTag.empty()) return nullptr;
    TransportBuilding* found = GetStation();
    if (!found) return nullptr;
    if (!vehicleImage) vehicleImage = found->vehicleImage;
    return vehicleImage;
}

void DestPoint::Draw(Graphics& g)
{
    LevelItem::Draw(g);
    DrawVehicle(g);
}

void DestPoint::DrawVehicle(Graphics& g)
{
    if (!vehiclePresent) return;
    Image* vehicle = GetVehicleImage();
    if (!vehicle) return;
    // A picture returned above means GetStation has already filled station, so it needs no null
    // test here.
    const bool balloon = station->balloon;
    const auto [atX, atY] =
        VehiclePosition(balloon, cellRow, cellColumn, vehicle->GetCelWidth(), vehicle->GetCelHeight());
    g.DrawImageCel(vehicle, atX, atY, balloon ? 0 : 2);
}

void DestPoint::PlayLeaveSound()
{
    if (TransportBuilding* found = GetStation())
        NPlayer::Instance()->PlaySound(found->balloon ? "SND_OUT_BALLOON" : "SND_OUT_BOAT");
}

} // namespace Kit
