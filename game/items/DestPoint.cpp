#include "game/items/DestPoint.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/items/buildings/TransportBuilding.h"

namespace Kit {

void DestPoint::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    destTag = GetAttribute("dest_tag");
}

TransportBuilding* DestPoint::GetStation()
{
    if (!station && !destTag.empty() && board)
        station = dynamic_cast<TransportBuilding*>(board->FindItemByTag(destTag).Get());
    return station;
}

void DestPoint::PlayLeaveSound()
{
    if (TransportBuilding* found = GetStation())
        NPlayer::Instance()->PlaySound(found->balloon ? "SND_OUT_BALLOON" : "SND_OUT_BOAT");
}

} // namespace Kit
