// A boat or balloon station: once working, its cells on free ground are walkable. Its vehicle lies
// at the start cell (its cell + "start_y" rows, + "start_x" columns), where riders get on and off;
// while a rider is out, the start cell is held so that no second worker is sent through it.
#pragma once

#include "game/items/buildings/Building.h"

#include <cstdint>
#include <utility>

namespace Kit {

class TransportBuilding : public Building
{
public:
    TransportBuilding() { subKind = "TRANSPORT"; }

    // The building's set-up; the vehicle's kind from the template subtype.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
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
    bool docked = true;   // the vehicle lies at the station

private:
    // Gives the start cell the station as its item and the kind (free or occupied ground; blocked
    // ground stays blocked), then recomputes accessibility.
    void MarkStartCell(bool occupied);
};

} // namespace Kit
