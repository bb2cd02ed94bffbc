// A destination point of a transport station: its cells stay free ground; never enabled. It names
// its station by "dest_tag", and a rider's vehicle waits here between the outward and return legs.
#pragma once

#include "game/items/LevelItem.h"

#include <string>

namespace Kit {

class Image;
class TransportBuilding;

class DestPoint : public LevelItem
{
public:
    DestPoint() { kind = "DESTPOINT"; }
    // The item's set-up, then the station's tag from the attribute "dest_tag".
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // A destination point is never enabled.
    void SetEnabled(bool) override { enabled = false; }
    // The station named by the tag, found on the board once and kept; null while none is found.
    TransportBuilding* GetStation();
    // The station's vehicle picture, read once and kept; null without a station or a tag.
    Image* GetVehicleImage();
    // Nothing of its own (the point is never enabled), then the waiting vehicle.
    void Draw(Graphics& g) override;
    // While a rider's vehicle waits: a boat as cel 2 centred on the point's cell, a balloon as
    // cel 0 placed as at its station.
    void DrawVehicle(Graphics& g);
    // A rider's vehicle waits at the point.
    virtual bool IsReached() const { return vehiclePresent; }
    // The departure sound of the station's vehicle; nothing without a station.
    void PlayLeaveSound();

    bool vehiclePresent = false;
    std::string destTag;
    TransportBuilding* station = nullptr; // not owned
    Image* vehicleImage = nullptr;        // not owned
};

} // namespace Kit
