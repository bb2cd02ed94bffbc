/*
 * Builds an item's state from two sources, a shared template and the level's own record, and keeps
 * its position data consistent. Init sets the cell, lets ApplyTemplate merge the tables and derive
 * pictures, amounts and footprint, then reads the remaining flags from the merged tables.
 * ApplyTemplate can run again later to lay another template over the item. SetCell and
 * ApplyTemplate both refresh the draw row and the centre cell, since these depend on the cell as
 * well as on the tiles. The getters read the merged tables, not the template or record.
 */
#include "game/items/LevelItem.h"

#include "game/NPlayer.h"
#include "game/TemplateMap.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/SharedPtr.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace Kit {

namespace detail {
namespace {

// An absent or unknown word gives 0, the small size, so a selection has to be switched off
// explicitly with "none".
int32_t SelectionSize(const std::string& text)
{
    if (text == "none") return -1;
    if (text == "middle") return 1;
    if (text == "big") return 2;
    return 0;
}

int32_t RemoveMethod(const std::string& text)
{
    if (text == "bottom") return 1;
    if (text == "visible") return 2;
    return 0;
}

} // namespace
} // namespace detail

// Trailing text is ignored, so "12px" gives 12. A value such as 3000000000 is clamped to
// 2147483647, while one too large even for long long fails the read and gives 0.
int32_t StringToInt(const std::string& text)
{
    std::istringstream in(text);
    long long value = 0;
    if (!(in >> value)) return 0;
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

LevelItem::LevelItem()
{
    kind = "_none_";
    blink.speed = 14.137167f;
    // The effect reports its completions to this item's OnEffectComplete.
    effect.listener = this;
}

void LevelItem::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    if (!itemRecord) throw yasper::NullPointerException();
    record = itemRecord;
    SharedPtr<ItemTemplate> found = templates.Find(itemRecord->GetName());
    accessibleReported = false;
    const int32_t column = StringToInt(itemRecord->GetAttribute("x"));
    const int32_t row = StringToInt(itemRecord->GetAttribute("y"));
    // The cell comes before the template because ApplyTemplate adds the pixel position x and y to
    // the template's centre.
    SetCell(column, row);
    ApplyTemplate(found, true);
    imageOffsetX = GetAttributeInt("image_sx");
    imageOffsetY = GetAttributeInt("image_sy");
    // ApplyTemplate has just set the template's tag; a tag in the record replaces it.
    const std::string ownTag = itemRecord->GetAttribute("tag");
    if (!ownTag.empty()) tag = ownTag;
    animateImage = GetAttribute("animate_image") == "true";
    // Has to follow ApplyTemplate, which switches animRunning off.
    animRunning = animateImage;
    checkOffsetX = GetAttributeInt("check_x");
    checkOffsetY = GetAttributeInt("check_y");
    checkImage = GetAttribute("has_check") == "true" ? LookupImage("IMAGE_II_RES_CHECK", true) : nullptr;
    // The round indicator: the strip's three cels and the disc its wedges are cut from; a content
    // set without them shows no indicator.
    progressBar.firstImage = progressBar.secondImage = progressBar.thirdImage = LookupImage("IMG_II_ROUND_BAR", false);
    progressBar.firstCel = 0;
    progressBar.secondCel = 1;
    progressBar.thirdCel = 2;
    progressBar.arcImage = LookupImage("IMG_II_ROUND_BAR_ARC", false);
    progressBar.kind = 0;
    actionDone = GetGameValue("action_complete") == "true";
    animCounterMs = 0;
    animFrame = 0;
    invisible = false;
    // Reads actionDone, so it must stay below the line that sets it; a finished item does not
    // blink.
    blinkOnAccess = GetGameValue("blink_on_access") == "true" && !actionDone;
    actionRunning = false;
    progressBarHidden = false;
    breakPending = false;
    swayOn = false;
    celHeight = image ? float(image->GetCelHeight()) : 0.0f;
    swayMax = 5.0f;
    // Random start and speed keep neighbouring items from swaying in step. The rise speed lies
    // within 1 of 6.28, and the fall runs at half of it.
    swayValue = RandomFloat(0.0f, 5.0f);
    swayRiseSpeed = 6.2831855f + RandomFloat(-1.0f, 1.0f);
    swayFallSpeed = swayRiseSpeed * 0.5f;
    swaySpeed = swayRiseSpeed;
    blinkTimerMs = 0;
    taskItemReported = false;
    invisible = GetGameValue("is_invisible") == "true";
    shaded = GetGameValue("shaded") == "true";
    removeMethod = detail::RemoveMethod(GetGameValue("remove_method"));
}

void LevelItem::ApplyTemplate(const SharedPtr<ItemTemplate>& source, bool setup)
{
    if (!source) throw yasper::NullPointerException();
    const ItemTemplate& t = *source;
    // A later template leaves an existing tag alone, so lookups by tag still find the item.
    if (setup || tag.empty()) tag = t.GetAttribute("tag");
    itemTemplate = source;
    templateType = t.type;
    name = t.name;
    templateSubtype = t.GetAttribute("subtype");
    // On set-up the record wins: need_wood 5 in the template and 3 in the record give 3. A later
    // template with need_wood 8 gives 8, as the record is not laid over again; keys it lacks keep
    // their old values.
    if (setup) {
        attributes = t.attributes;
        gameValues = t.gameValues;
        if (record) {
            for (const auto& [key, value] : record->attributes)
                attributes[key] = value;
            for (const auto& [key, value] : record->gameValues)
                gameValues[key] = value;
        }
    } else {
        for (const auto& [key, value] : t.attributes)
            attributes[key] = value;
        for (const auto& [key, value] : t.gameValues)
            gameValues[key] = value;
    }
    // The new footprint must be in place before the draw row here and the centre cell at the end
    // are worked out from it.
    tiles = t.tiles;
    UpdateDrawRow();
    const std::pair<const char*, Image**> images[] = {
        {"image", &image}, {"image2", &image2}, {"animation", &animationImage}, {"unit_animation", &unitAnimationImage}};
    for (const auto& [key, slot] : images) {
        // A missing id leaves the slot as it is, so the picture of an earlier template stays.
        const std::string id = GetAttribute(key);
        if (!id.empty()) *slot = LookupImage(id, true);
    }
    centerX = t.centerX + x;
    centerY = t.centerY + y;
    halfWidth = t.halfWidth;
    halfHeight = t.halfHeight;
    halfWidthSq = t.halfWidthSq;
    halfHeightSq = t.halfHeightSq;
    left = t.left;
    top = t.top;
    if (HasAttribute("sel_x")) selOffsetX = GetAttributeInt("sel_x");
    if (HasAttribute("sel_y")) selOffsetY = GetAttributeInt("sel_y");
    gives = baseGives = {GetGameValueInt("gives_food"), GetGameValueInt("gives_wood"),
                         GetGameValueInt("gives_stones"), GetGameValueInt("gives_gold")};
    needs = baseNeeds = {GetGameValueInt("need_food"), GetGameValueInt("need_wood"), GetGameValueInt("need_stones"),
                         GetGameValueInt("need_gold")};
    timeForActionMs = GetGameValueInt("time_for_action_ms");
    selectionSize = detail::SelectionSize(GetAttribute("selection"));
    frame = GetAttributeInt("frame");
    frame2 = GetAttributeInt("frame2");
    animCounterMs = 0;
    animFrame = 0;
    animRunning = false;
    int32_t column = 0, row = 0;
    ComputeCenterCell(column, row);
    SetCenterCell(column, row);
}

void LevelItem::UpdateDrawRow()
{
    // Tiles with row offsets 0, 1 and 2 on an item at row 5 give draw row 7. Starting from 0 means
    // negative offsets never move it above the item's own row. For the types tested below, a
    // "floor_y" of 1 replaces this with row 6.
    int32_t largest = 0;
    for (const auto& tile : tiles)
        largest = std::max(largest, tile.second);
    drawRow = cellRow + largest;
    drawColumn = cellColumn;
    if ((templateType == "building" || templateType == "obstacle" || templateSubtype == "cave") &&
        HasAttribute("floor_y"))
        drawRow = cellRow + GetAttributeInt("floor_y");
}

void LevelItem::SetCell(int32_t column, int32_t row)
{
    // Takes the old pixel position out of the centre and puts the new one in, keeping the
    // template's offset: a centre of 56 at column 2 (x 32) becomes 88 at column 4 (x 64).
    centerX -= x;
    centerY -= y;
    cellColumn = column;
    cellRow = row;
    x = column * 16;
    y = row * 16;
    centerX += x;
    centerY += y;
    UpdateDrawRow();
    int32_t centreCol = 0, centreRowOut = 0;
    ComputeCenterCell(centreCol, centreRowOut);
    SetCenterCell(centreCol, centreRowOut);
}

void LevelItem::ComputeCenterCell(int32_t& column, int32_t& row) const
{
    const int64_t n = int64_t(tiles.size());
    column = cellColumn;
    row = cellRow;
    if (n == 0) return;
    int64_t sumColumns = 0, sumRows = 0;
    for (const auto& tile : tiles) {
        sumColumns += tile.first;
        sumRows += tile.second;
    }
    // A single tile is added exactly; the rounding below would turn a row offset of -1 into 0.
    if (n == 1) {
        column += int32_t(sumColumns);
        row += int32_t(sumRows);
        return;
    }
    // Columns drop the fraction while rows round to the nearest: a 2 by 2 footprint averages 0.5
    // both ways and gives column offset 0 but row offset 1.
    column += int32_t(sumColumns / n);
    row += int32_t(double(sumRows) / double(n) + 0.5);
}

std::string LevelItem::GetAttribute(const std::string& key) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

int32_t LevelItem::GetAttributeInt(const std::string& key) const
{
    return StringToInt(GetAttribute(key));
}

// An entry with an empty value counts as absent, so a record can cancel a template's attribute by
// setting it to empty text.
bool LevelItem::HasAttribute(const std::string& key) const
{
    return !GetAttribute(key).empty();
}

std::string LevelItem::GetGameValue(const std::string& key) const
{
    auto it = gameValues.find(key);
    return it == gameValues.end() ? std::string() : it->second;
}

int32_t LevelItem::GetGameValueInt(const std::string& key) const
{
    return StringToInt(GetGameValue(key));
}

bool LevelItem::HasGameValue(const std::string& key) const
{
    return !GetGameValue(key).empty();
}

int32_t LevelItem::GetImageCenterX() const
{
    // Without a picture this is just the offset position; the shift halves the cel width, dropping
    // an odd pixel.
    return x + imageOffsetX + (image ? (image->GetCelWidth() >> 1) : 0);
}

int32_t LevelItem::GetImageCenterY() const
{
    return y + imageOffsetY + (image ? (image->GetCelHeight() >> 1) : 0);
}

std::wstring LevelItem::GetText() const
{
    return LookupString(GetAttribute("text"));
}

} // namespace Kit
