// The item templates of a level by name, kept in file order, and the lookups along upgrade chains.
#pragma once

#include "game/ItemTemplate.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LevelData;

namespace Kit {
class LevelBoard;
class LevelItem;
} // namespace Kit

// Name (exact) to shared template. Iteration runs in the order the templates were added, so
// every walk over the table repeats.
class TemplateMap
{
public:
    using Entry = std::pair<std::string, Kit::SharedPtr<ItemTemplate>>;

    // Adds the template under the name unless the name is present; true when it was added.
    bool Add(const std::string& name, const Kit::SharedPtr<ItemTemplate>& itemTemplate);
    // The template of that name, or empty. Never adds an entry.
    Kit::SharedPtr<ItemTemplate> Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return mIndex.count(name) != 0; }
    void Clear();
    size_t Size() const { return mEntries.size(); }
    bool Empty() const { return mEntries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
    std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

    // The record's template of that name, empty when there is none.
    static Kit::SharedPtr<ItemTemplate> Get(const LevelData& data, const std::string& name);
    // The first template (in table order) whose game value "next_level" is the name and whose
    // "status" is not "broken"; empty when none.
    static Kit::SharedPtr<ItemTemplate> FindPreviousLevel(const LevelData& data, const std::string& name);
    // The lowest level of the upgrade chain below the name; empty when nothing upgrades to it.
    // A chain that runs in a circle ends at the last template met before one repeats.
    static Kit::SharedPtr<ItemTemplate> FindBaseLevel(const LevelData& data, const std::string& name);

private:
    std::vector<Entry> mEntries;
    std::unordered_map<std::string, size_t> mIndex;
};

// An offset pair of an item: its own values of keyX and keyY when keyX is set, else those of the
// nearest lower level (along "next_level") whose keyX is set, else (0, 0). Values read as
// decimal numbers. The item is given by its attribute table and the name of its template.
std::pair<int32_t, int32_t> GetItemOffset(const ItemTemplate::Table& itemAttributes,
                                          const std::string& templateName, const LevelData& data,
                                          const std::string& keyX, const std::string& keyY);
// GetItemOffset with "image_sx", "image_sy".
std::pair<int32_t, int32_t> GetImageOffset(const ItemTemplate::Table& itemAttributes,
                                           const std::string& templateName, const LevelData& data);
// GetItemOffset with "anim_x", "anim_y".
std::pair<int32_t, int32_t> GetAnimOffset(const ItemTemplate::Table& itemAttributes,
                                          const std::string& templateName, const LevelData& data);

// The item made from the named template by the item factory. A name that is not in the record's
// table is a fatal data error: "Template '<name>' was not found".
Kit::SharedPtr<Kit::LevelItem> FindTemplate(LevelData& data, Kit::LevelBoard* owner, bool flag,
                                            const std::string& name);

namespace detail {
// A maker that FindTemplate uses in place of the item factory (tests record the template with
// it); null restores the factory. Returns the maker it replaces.
using ItemMaker = Kit::SharedPtr<Kit::LevelItem> (*)(Kit::LevelBoard* owner, LevelData& data, bool flag,
                                                     const Kit::SharedPtr<ItemTemplate>& itemTemplate);
ItemMaker SetItemMaker(ItemMaker maker);
} // namespace detail
