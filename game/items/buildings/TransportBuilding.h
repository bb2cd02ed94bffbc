// A boat or balloon station: once working, its cells on free ground are walkable. Its vehicle lies
// at the start cell (its cell + "start_y" rows, + "start_x" columns), where riders get on and off;
// while a rider is out, the start cell is held so that no second worker is sent through it.
#pragma once

#include "game/items/buildings/Building.h"

#include <cstdint>
#include <utility>

namespace Kit {

class Image;

class TransportBuilding : public Building
{
public:
    TransportBuilding() { subKind = "TRANSPORT"; }

    // The building's set-up; the vehicle's kind from the template subtype and its picture
    // ("EP01_BOAT_ALONE" or "EP01_BALLOON_ALONE", which must exist).
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // The next stage; a station that is working now marks its cells as station cells (walkable on
    // free ground), then event 38 and a new flood follow.
    void Upgrade() override;
    // The building's update; a working station runs its animation.
    void Update(int32_t elapsedMs) override;
    // The station with its docked vehicle: a boat on water above the station behind it, any other
    // vehicle in front; then the building's effects.
    void Draw(Graphics& g) override;
    // The docked vehicle of a working, enabled station: a boat centred on the start cell, a
    // balloon 20 pixels to the left with its lower edge 52 pixels below the cell's centre.
    void DrawVehicle(Graphics& g);
    // The item's animation, only while the station is working.
    void DrawAnimations(Graphics& g) override;
    // A working balloon station's upper part: cel "frame" + 1 of its picture, drawn over the
    // riders and items.
    void DrawTopLayer(Graphics& g) override;

    // (row, column) of the cell where the vehicle lies.
    std::pair<int32_t, int32_t> GetStartCell() const
    {
        return {cellRow + GetGameValueInt("start_y"), cellColumn + GetGameValueInt("start_x")};
    }
    // A worker was sent through the station: the start cell carries the station and is no longer
    // passable; accessibility is recomputed.
    void OccupyStartCell();
    // The rider's outward leg starts here: the vehicle leaves with its sound.
    void Depart();
    // The rider's return leg ended here: the start cell is free ground again and the vehicle docked.
    void VehicleBack();

    bool boat = false;    // subtype "boatstation"
    bool balloon = false; // subtype "balloonstation"
    Image* vehicleImage = nullptr; // owned by the resource manager
    bool docked = true;   // the vehicle lies at the station

private:
    // Gives the start cell the station as its item and the kind (free or occupied ground; blocked
    // ground stays blocked), then recomputes accessibility.
    void MarkStartCell(bool occupied);
};

// Where a vehicle cel of w x h is drawn for the cell (row, column): a boat centred on the cell, a
// balloon 20 pixels to the left with its lower edge 52 pixels below the cell's centre.
std::pair<int32_t, int32_t> VehiclePosition(bool balloon, int32_t row, int32_t column, int32_t w, int32_t h);

} // namespace Kit
