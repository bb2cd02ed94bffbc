/*
 * Builds level items from records in two steps: the record's name finds a template in the level's
 * table, and the template's type and subtype choose the class. The new object is then given its
 * board, initialised from template table and record, and finished with extra set-up for buildings
 * and destination points. Data that cannot be resolved stops at a fatal error instead of yielding
 * an empty item.
 */
#include "game/ItemFactory.h"

#include "game/LevelData.h"
#include "game/items/Animation.h"
#include "game/items/Artefakt.h"
#include "game/items/Bonus.h"
#include "game/items/Bridge.h"
#include "game/items/DestPoint.h"
#include "game/items/FoodHelper.h"
#include "game/items/GoldHelper.h"
#include "game/items/Obstacle.h"
#include "game/items/ResGenerator.h"
#include "game/items/ResourceItem.h"
#include "game/items/Tree.h"
#include "game/items/WoodHelper.h"
#include "game/items/buildings/Castle.h"
#include "game/items/buildings/Farm.h"
#include "game/items/buildings/Fisher.h"
#include "game/items/buildings/Fortress.h"
#include "game/items/buildings/Goldmine.h"
#include "game/items/buildings/Sawmill.h"
#include "game/items/buildings/Stonepit.h"
#include "game/items/buildings/Store.h"
#include "game/items/buildings/TransportBuilding.h"

#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"

#include <tuple>

namespace detail {

// Returns a plain new object that the caller must take over; ItemFactory puts it straight into a
// shared pointer. Matching is exact and case-sensitive, and the subtype is looked at only for
// "building" and "res_generator".
Kit::LevelItem* MakeItemOfType(const std::string& type, const std::string& subtype)
{
    using namespace Kit;
    if (type == "tree") return new Tree();
    if (type == "obstacle") return new Obstacle();
    if (type == "building") {
        if (subtype == "boatstation" || subtype == "balloonstation") return new TransportBuilding();
        if (subtype == "castle") return new Castle();
        if (subtype == "farm") return new Farm();
        if (subtype == "fisher") return new Fisher();
        if (subtype == "goldmine") return new Goldmine();
        if (subtype == "sawmill") return new Sawmill();
        if (subtype == "stonepit") return new Stonepit();
        if (subtype == "storehouse") return new Store();
        if (subtype == "fortress") return new Fortress();
        // A building subtype without a class of its own is still valid and becomes a plain
        // Building.
        return new Building();
    }
    if (type == "resource") return new ResourceItem();
    if (type == "destpoint") return new DestPoint();
    if (type == "bonus") return new Bonus();
    if (type == "bridge") return new Bridge();
    if (type == "res_generator") {
        if (subtype == "goldhelper") return new GoldHelper();
        if (subtype == "foodhelper") return new FoodHelper();
        if (subtype == "woodhelper") return new WoodHelper();
        // Likewise, an unlisted generator subtype falls back to the general class.
        return new ResGenerator();
    }
    if (type == "artefakt") return new Artefakt();
    if (type == "animation") return new Animation();
    // Only an unknown type gives null, which ItemFactory turns into a fatal error.
    return nullptr;
}

} // namespace detail

Kit::SharedPtr<Kit::LevelItem> ItemFactory(Kit::LevelBoard* board, LevelData& levelData, bool inLevel,
                                           const Kit::SharedPtr<ItemTemplate>& record)
{
    const std::string name = record->GetName();
    Kit::SharedPtr<ItemTemplate> found = levelData.templates.Find(name);
    // The code below dereferences the template, so it relies on FatalDataError not returning.
    if (!found) Kit::FatalDataError("Template '" + plat::ExcerptCp1251(name) + "' was not found in XML");
    // Type and subtype come from the template, not from the record, so a record cannot change the
    // class of its item.
    const std::string subtype = found->GetAttribute("subtype");
    Kit::SharedPtr<Kit::LevelItem> item(detail::MakeItemOfType(found->type, subtype));
    if (!item)
        Kit::FatalDataError("Template '" + plat::ExcerptCp1251(name) + "' has the unknown type '" +
                            plat::ExcerptCp1251(found->type) + "'");
    // Board and level flag are set before Init, so they are already in place while the item sets
    // itself up.
    item->SetBoard(board);
    item->inLevel = inLevel;
    item->Init(levelData.templates, record);
    // The cast also matches classes derived from Building. This block reads the item's name and
    // attributes, so it has to stay after Init.
    if (auto* building = dynamic_cast<Kit::Building*>(item.Get())) {
        building->SetBaseTemplate(TemplateMap::FindBaseLevel(levelData, building->name));
        // The offsets go straight into the fields the drawing passes read; a level that leaves
        // one out takes it from the lower levels of its upgrade chain.
        std::tie(building->imageOffsetX, building->imageOffsetY) =
            GetImageOffset(building->attributes, building->name, levelData);
        std::tie(building->animOffsetX, building->animOffsetY) =
            GetAnimOffset(building->attributes, building->name, levelData);
        std::tie(building->unitAnimOffsetX, building->unitAnimOffsetY) =
            GetItemOffset(building->attributes, building->name, levelData, "uanim_x", "uanim_y");
    }
    // Destination points start inactive and disabled, whatever Init has set; other code has to
    // switch them on.
    if (dynamic_cast<Kit::DestPoint*>(item.Get())) {
        item->SetActive(false);
        item->SetEnabled(false);
    }
    return item;
}
