/*
 * Holds item templates in a vector that fixes their order, with a hash index from name to vector
 * position. Upgrade chains are linked upwards only, through "next_level", so going down means
 * scanning the table for the template that names the current one. FindBaseLevel and GetItemOffset
 * repeat that scan step by step and remember the templates passed, so a chain that loops still
 * ends. FindTemplate joins a lookup by name to the item factory, or to the maker set in its place.
 */
#include "game/TemplateMap.h"

#include "game/ItemFactory.h"
#include "game/LevelData.h"

#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"

#include <algorithm>

namespace detail {
namespace {
ItemMaker gItemMaker = nullptr;

bool Seen(const std::vector<const ItemTemplate*>& visited, const ItemTemplate* t)
{
    return std::find(visited.begin(), visited.end(), t) != visited.end();
}
} // namespace

ItemMaker SetItemMaker(ItemMaker maker)
{
    ItemMaker previous = gItemMaker;
    gItemMaker = maker;
    return previous;
}
} // namespace detail

bool TemplateMap::Add(const std::string& name, const Kit::SharedPtr<ItemTemplate>& itemTemplate)
{
    // The index receives the position the entry is about to take, so the third name gets 2. A
    // duplicate name fails here, before the vector is touched, and the first template stays.
    if (!mIndex.emplace(name, mEntries.size()).second) return false;
    mEntries.emplace_back(name, itemTemplate);
    return true;
}

Kit::SharedPtr<ItemTemplate> TemplateMap::Find(const std::string& name) const
{
    auto it = mIndex.find(name);
    return it == mIndex.end() ? Kit::SharedPtr<ItemTemplate>() : mEntries[it->second].second;
}

void TemplateMap::Clear()
{
    // Both are emptied together, since the index holds positions in the vector.
    mEntries.clear();
    mIndex.clear();
}

Kit::SharedPtr<ItemTemplate> TemplateMap::Get(const LevelData& data, const std::string& name)
{
    return data.templates.Find(name);
}

Kit::SharedPtr<ItemTemplate> TemplateMap::FindPreviousLevel(const LevelData& data, const std::string& name)
{
    for (const Entry& entry : data.templates) {
        const ItemTemplate* t = entry.second.Get();
        if (t && t->GetGameValue("next_level") == name && t->GetGameValue("status") != "broken")
            return entry.second;
    }
    return Kit::SharedPtr<ItemTemplate>();
}

Kit::SharedPtr<ItemTemplate> TemplateMap::FindBaseLevel(const LevelData& data, const std::string& name)
{
    Kit::SharedPtr<ItemTemplate> current = FindPreviousLevel(data, name);
    std::vector<const ItemTemplate*> visited;
    while (current) {
        visited.push_back(current.Get());
        // With "hut1" leading to "hut2" and that to "hut3", a start from "hut3" goes to "hut2",
        // then "hut1", and returns it because nothing upgrades to it.
        Kit::SharedPtr<ItemTemplate> previous = FindPreviousLevel(data, current->name);
        if (!previous || detail::Seen(visited, previous.Get())) return current;
        current = previous;
    }
    return current;
}

std::pair<int32_t, int32_t> GetItemOffset(const ItemTemplate::Table& itemAttributes,
                                          const std::string& templateName, const LevelData& data,
                                          const std::string& keyX, const std::string& keyY)
{
    auto own = [&](const std::string& key) {
        auto it = itemAttributes.find(key);
        return it == itemAttributes.end() ? std::string() : it->second;
    };
    // Only keyX decides whose pair is used; keyY then comes from the same place even when it is
    // empty. A keyX of "0" counts as set and stops the search.
    if (!own(keyX).empty()) return {ItemTemplate::TextToInt(own(keyX)), ItemTemplate::TextToInt(own(keyY))};

    std::vector<const ItemTemplate*> visited;
    Kit::SharedPtr<ItemTemplate> current = TemplateMap::FindPreviousLevel(data, templateName);
    while (current && current->GetAttribute(keyX).empty()) {
        visited.push_back(current.Get());
        current = TemplateMap::FindPreviousLevel(data, current->name);
        // The templates passed had no keyX, so meeting one again means none in the circle has it.
        if (current && detail::Seen(visited, current.Get())) return {0, 0};
    }
    if (!current) return {0, 0};
    return {ItemTemplate::TextToInt(current->GetAttribute(keyX)),
            ItemTemplate::TextToInt(current->GetAttribute(keyY))};
}

std::pair<int32_t, int32_t> GetImageOffset(const ItemTemplate::Table& itemAttributes,
                                           const std::string& templateName, const LevelData& data)
{
    return GetItemOffset(itemAttributes, templateName, data, "image_sx", "image_sy");
}

std::pair<int32_t, int32_t> GetAnimOffset(const ItemTemplate::Table& itemAttributes,
                                          const std::string& templateName, const LevelData& data)
{
    return GetItemOffset(itemAttributes, templateName, data, "anim_x", "anim_y");
}

Kit::SharedPtr<Kit::LevelItem> FindTemplate(LevelData& data, Kit::LevelBoard* owner, bool flag,
                                            const std::string& name)
{
    Kit::SharedPtr<ItemTemplate> found = data.templates.Find(name);
    if (!found) Kit::FatalDataError("Template '" + plat::ExcerptCp1251(name) + "' was not found");
    if (!detail::gItemMaker) return ItemFactory(owner, data, flag, found);
    return detail::gItemMaker(owner, data, flag, found);
}
