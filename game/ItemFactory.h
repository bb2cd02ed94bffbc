// Turns an item record (or a template) into a level item of the class its template's type names.
#pragma once

#include "game/ItemTemplate.h"

#include "tavro/SharedPtr.h"

class LevelData;

namespace Kit {
class LevelBoard;
class LevelItem;
} // namespace Kit

// The item of the record's template, set up from the template and the record. The board may be
// null (the world map). A template missing from the level's table, or one whose type the factory
// does not know, is a fatal data error; an empty record throws yasper::NullPointerException.
Kit::SharedPtr<Kit::LevelItem> ItemFactory(Kit::LevelBoard* board, LevelData& levelData, bool inLevel,
                                           const Kit::SharedPtr<ItemTemplate>& record);

namespace detail {
// The object of the class the template's type and subtype name; null for a type outside the table.
Kit::LevelItem* MakeItemOfType(const std::string& type, const std::string& subtype);
} // namespace detail
