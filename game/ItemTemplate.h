// An item template of the templates file, or an item record of a level file.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A named description of an item: type, footprint, click-box bounds, attributes and game values.
// Records are read once and then shared; nothing changes them afterwards.
class ItemTemplate
{
public:
    using Table = std::map<std::string, std::string>;

    std::string name;
    std::string type;    // templates only
    std::string subtype; // templates only
    Table attributes;    // every attribute of the element, "name", "type" and "subtype" included
    std::vector<std::pair<int32_t, int32_t>> tiles; // footprint cells (column, row) from the anchor
    Table gameValues;
    // The click box, relative to the item's position.
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    int32_t halfWidthSq = 0;
    int32_t halfHeightSq = 0;
    int32_t left = 0;
    int32_t top = 0;
    // Game values read once: yields and costs (food, wood, stones, gold) and the action time.
    int32_t givesFood = 0;
    int32_t givesWood = 0;
    int32_t givesStones = 0;
    int32_t givesGold = 0;
    int32_t needFood = 0;
    int32_t needWood = 0;
    int32_t needStones = 0;
    int32_t needGold = 0;
    int32_t timeForActionMs = 0;

    // Reads a "template" element (attributes, "tiles", "gamevalues", "bounds"); false only when
    // the element is missing. Of a repeated attribute or game value the first counts.
    bool ReadTemplate(pugi::xml_node element);
    // Reads an "item" element of a level file (attributes, "gamevalues", "bounds"); a repeated
    // game value takes the last value.
    bool ReadItem(pugi::xml_node element);
    // The click box from the "bounds" child, else around the footprint and the anchor cell.
    void ReadBounds(pugi::xml_node element);
    // Converts the yields, costs and action time from the game values.
    void CacheGameValues();

    std::string GetName() const { return name; }
    std::string GetType() const { return type; }
    std::string GetSubtype() const { return subtype; }
    // "" when the key is absent.
    std::string GetAttribute(const std::string& key) const;
    // The leading decimal number of the text (12abc reads 12), 0 when absent or not a number.
    int32_t GetAttributeInt(const std::string& key) const;
    std::string GetGameValue(const std::string& key) const;
    int32_t GetGameValueInt(const std::string& key) const;

    // The decimal reading of attribute and game-value texts, clamped to 32 bits.
    static int32_t TextToInt(const std::string& text);
};
