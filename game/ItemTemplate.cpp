/*
 * Reads item descriptions from XML into string tables and derives numbers from them. ReadTemplate
 * and ReadItem first fill the tables, then call ReadBounds for the click box and CacheGameValues
 * for yields, costs and action time. Those derived fields are copies: a later change to the tables
 * does not reach them unless the two methods run again. Missing numbers read as 0.
 */
#include "game/ItemTemplate.h"

#include "tavro/XmlAttribute.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace detail {
namespace {

// Box arithmetic runs in 64 bits and is stored clamped, so absurd numbers in a file saturate
// instead of overflowing.
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t ElementInt(pugi::xml_node element, const char* name)
{
    pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? Kit::XmlAttribute::ParseInt(attribute.value()) : 0;
}

// Searches without inserting, so asking for an unknown key leaves the table as it was.
std::string Lookup(const ItemTemplate::Table& table, const std::string& key)
{
    auto it = table.find(key);
    return it == table.end() ? std::string() : it->second;
}

} // namespace
} // namespace detail

int32_t ItemTemplate::TextToInt(const std::string& text)
{
    return Kit::XmlAttribute::ParseInt(text.c_str(), 10);
}

bool ItemTemplate::ReadTemplate(pugi::xml_node element)
{
    if (!element) return false;
    for (pugi::xml_attribute a : element.attributes()) {
        const char* key = a.name();
        if (std::strcmp(key, "name") == 0) name = a.value();
        if (std::strcmp(key, "type") == 0) type = a.value();
        if (std::strcmp(key, "subtype") == 0) subtype = a.value();
        // emplace keeps the entry already present, which is how the first of two equal keys wins.
        attributes.emplace(key, a.value());
    }
    if (pugi::xml_node list = element.child("tiles")) {
        for (pugi::xml_node tile = list.child("tile"); tile; tile = tile.next_sibling("tile")) {
            int32_t sx = detail::ElementInt(tile, "sx");
            int32_t sy = detail::ElementInt(tile, "sy");
            // A tile without a pattern yields an empty string and so adds no cells.
            const char* pattern = tile.attribute("pattern").value();
            for (size_t i = 0; pattern[i] != '\0'; ++i) {
                // Each '1' marks a cell, counted to the right from sx in row sy. With sx = -1, sy
                // = 2 and "0110" the cells are (0, 2) and (1, 2).
                if (pattern[i] == '1') tiles.emplace_back(detail::ClampToInt32(int64_t{sx} + int64_t(i)), sy);
            }
        }
    }
    if (pugi::xml_node values = element.child("gamevalues")) {
        for (pugi::xml_attribute a : values.attributes())
            gameValues.emplace(a.name(), a.value());
    }
    // Must come after the tiles are read, because the box is built from them when there is no
    // "bounds" child.
    ReadBounds(element);
    CacheGameValues();
    return true;
}

// Reads no tiles: a fresh record without a "bounds" child therefore gets the anchor cell alone as
// its box, 16 x 16 pixels with its centre at (8, 8).
bool ItemTemplate::ReadItem(pugi::xml_node element)
{
    if (!element) return false;
    for (pugi::xml_attribute a : element.attributes()) {
        if (std::strcmp(a.name(), "name") == 0) name = a.value();
        attributes.emplace(a.name(), a.value());
    }
    // Assignment overwrites, so the last of two equal keys wins, unlike in ReadTemplate. Without a
    // "gamevalues" child the loop has nothing to visit.
    for (pugi::xml_attribute a : element.child("gamevalues").attributes())
        gameValues[a.name()] = a.value();
    ReadBounds(element);
    CacheGameValues();
    return true;
}

void ItemTemplate::ReadBounds(pugi::xml_node element)
{
    int64_t x, y, halfW, halfH;
    if (pugi::xml_node bounds = element.child("bounds")) {
        x = detail::ElementInt(bounds, "x");
        y = detail::ElementInt(bounds, "y");
        // Halving drops the odd pixel: a width of 33 gives a half width of 16.
        halfW = detail::ElementInt(bounds, "w") >> 1;
        halfH = detail::ElementInt(bounds, "h") >> 1;
    } else {
        // Starting from 0 keeps the anchor cell inside the box even when no tile covers it: a
        // single tile at column 2 gives a box from 0 to 48.
        int64_t minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
        for (const auto& [column, row] : tiles) {
            minColumn = std::min<int64_t>(minColumn, column);
            maxColumn = std::max<int64_t>(maxColumn, column);
            minRow = std::min<int64_t>(minRow, row);
            maxRow = std::max<int64_t>(maxRow, row);
        }
        x = minColumn * 16;
        y = minRow * 16;
        // The + 1 takes in the full width of the last cell. Columns -1 to 1 give x = -16 and halfW
        // = (32 + 16) / 2 = 24, so centerX is 8.
        halfW = ((maxColumn + 1) * 16 - x) >> 1;
        halfH = ((maxRow + 1) * 16 - y) >> 1;
    }
    left = detail::ClampToInt32(x);
    top = detail::ClampToInt32(y);
    halfWidth = detail::ClampToInt32(halfW);
    halfHeight = detail::ClampToInt32(halfH);
    centerX = detail::ClampToInt32(x + halfW);
    centerY = detail::ClampToInt32(y + halfH);
    // Multiplied in 64 bits and then clamped: from a half width of 46341 on, the square no longer
    // fits 32 bits and stays at the maximum.
    halfWidthSq = detail::ClampToInt32(int64_t{halfWidth} * halfWidth);
    halfHeightSq = detail::ClampToInt32(int64_t{halfHeight} * halfHeight);
}

// Has to run after the game values are filled in; a key that is absent caches as 0.
void ItemTemplate::CacheGameValues()
{
    givesFood = GetGameValueInt("gives_food");
    givesWood = GetGameValueInt("gives_wood");
    givesGold = GetGameValueInt("gives_gold");
    givesStones = GetGameValueInt("gives_stones");
    needFood = GetGameValueInt("need_food");
    needWood = GetGameValueInt("need_wood");
    needGold = GetGameValueInt("need_gold");
    needStones = GetGameValueInt("need_stones");
    timeForActionMs = GetGameValueInt("time_for_action_ms");
}

std::string ItemTemplate::GetAttribute(const std::string& key) const
{
    return detail::Lookup(attributes, key);
}

int32_t ItemTemplate::GetAttributeInt(const std::string& key) const
{
    return TextToInt(GetAttribute(key));
}

std::string ItemTemplate::GetGameValue(const std::string& key) const
{
    return detail::Lookup(gameValues, key);
}

int32_t ItemTemplate::GetGameValueInt(const std::string& key) const
{
    return TextToInt(GetGameValue(key));
}
