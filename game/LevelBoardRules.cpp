// The board's answers to the level rules: settings, road sections, speeds and bonuses, amount
// texts, item searches, sums and the castle.
#include "game/LevelBoard.h"

#include "game/IGameApp.h"
#include "game/Resources.h"
#include "game/items/Animal.h"
#include "game/items/ResGenerator.h"
#include "game/items/buildings/Building.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"

#include <algorithm>
#include <string>

namespace Kit {

namespace detail {
namespace {

// Answers the level's questions from the board's current state: settings from the level record,
// whether a road section can be built, speeds and bonuses, texts for resource amounts, and
// searches or sums over the items. The searches walk the item list and mostly return the first
// match or an empty pointer; many accept only accessible items and so depend on the last
// RecomputeAccessibility. FindNearestItem measures by path, which overwrites the board's shared
// path. The order food, wood, gold, stones is common to the tags and the amount arrays and must
// stay the same in both.
const wchar_t* const kResourceTags[4] = {L"|IMG_II_FOOD|", L"|IMG_II_WOOD|", L"|IMG_II_GOLD|", L"|IMG_II_STONES|"};

// "   %d%s" for each amount above 0 (food, wood, gold, stones), joined by ",".
std::wstring AmountList(const int32_t amounts[4])
{
    std::wstring text;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (amounts[i] <= 0) continue;
        // The comma comes only between amounts that are shown: food 5 and gold 3 give "
        // 5|IMG_II_FOOD|,   3|IMG_II_GOLD|".
        if (!first) text += L",";
        first = false;
        text += L"   " + std::to_wstring(amounts[i]) + kResourceTags[i];
    }
    return text;
}

bool WorksOrIsBeingBuilt(const LevelItem& item)
{
    // An item that is not a building fails the cast and counts as not working.
    const auto* building = dynamic_cast<const Building*>(&item);
    return building && (building->status == BuildingNormal || building->IsBeingBuiltOrRepaired());
}

// The cheat code has been typed (no game application: it has not).
bool IsCheatMode()
{
    IGameApp* app = GetGameApp();
    return app && app->IsDeveloperMode();
}

} // namespace
} // namespace detail

const LevelData& LevelBoard::Record() const
{
    // The setting readers below go through this, so reading a setting without level data throws
    // instead of returning a default.
    if (!levelData) throw yasper::NullPointerException();
    return *levelData;
}

int32_t LevelBoard::GetSettingInt(const std::string& key) const
{
    const LevelSettings& settings = Record().settings;
    auto it = settings.find(key);
    // A missing key reads as 0, so a level may simply leave a setting out.
    return it == settings.end() ? 0 : it->second->GetInt();
}

bool LevelBoard::GetSettingBool(const std::string& key) const
{
    const LevelSettings& settings = Record().settings;
    auto it = settings.find(key);
    return it == settings.end() ? false : it->second->GetBool();
}

float LevelBoard::GetSettingFloat(const std::string& key) const
{
    const LevelSettings& settings = Record().settings;
    auto it = settings.find(key);
    return it == settings.end() ? 0.0f : it->second->GetFloat();
}

std::string LevelBoard::GetSettingString(const std::string& key) const
{
    const LevelSettings& settings = Record().settings;
    auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second->GetString();
}

int32_t LevelBoard::GetRoadSectionState(const SharedPtr<RoadSection>& section)
{
    const RoadSection& s = *section;
    // The first test that fails decides the answer, so their order matters: a section that is both
    // unreached and too expensive reports 3, not 1. Only 0 means the road can be built.
    if (!IsCellKind(s.row, s.column, CellFree)) return 5;
    if (!waveChecker.IsReached(s.row, s.column)) return 3;
    if (s.kind != RoadPointEmpty || s.busy || !s.selected) return 4;
    if (unitsManager->roadWorker) return 4;
    if (IsAnimalOnMap()) return 3;
    const int32_t gold = GetSettingInt("road_gold");
    const int32_t food = GetSettingInt("road_food");
    const int32_t wood = GetSettingInt("road_wood");
    const int32_t stones = GetSettingInt("road_stones");
    SharedPtr<Resources> stock = GetResources();
    // Food is compared on its own because HasEnough takes only wood, gold and stones.
    if (food > stock->food || !stock->HasEnough(wood, gold, stones)) return 1;
    if (!unitsManager->CanBuildRoad()) return 2;
    return 0;
}

float LevelBoard::GetWorkerSpeed(bool isRunning)
{
    float speed = workerSpeed;
    // The castle field is read directly, so no factor applies until GetCastle has found the
    // castle.
    if (castle) {
        const int32_t level = castle->GetGameValueInt("level");
        // Each level up to 2 adds 0.3, each later one 0.18: level 1 gives 1.0, level 2 gives 1.3,
        // level 3 gives 1.48 and level 4 gives 1.66. Both formulas meet at 1.3 for level 2.
        const double factor = level < 3 ? 1.0 + 0.3 * (level - 1) : 1.3 + 0.18 * (level - 2);
        speed = float(double(speed) * factor);
    }
    // The bonus is added after the factor, so the castle level does not scale it.
    return speed + GetSpeedBonus(isRunning);
}

float LevelBoard::GetSpeedBonus(bool isRunning)
{
    // The bonus is granted once, whether an animal, the boots or the developer flag is the reason;
    // they do not add up.
    if (isRunning && IsAnimalOnMap()) return GetSettingFloat("bonus_speed");
    const LevelManager& level = *levelManager;
    if (level.activeBonus == BonusBoots || (detail::IsCheatMode() && level.developerBonus))
        return GetSettingFloat("bonus_speed");
    return 0.0f;
}

float LevelBoard::GetTimeScale()
{
    const LevelManager& level = *levelManager;
    // The developer flag counts only while cheat mode is on. Together with the action boost it
    // still gives 2, not 4.
    if (level.activeBonus == BonusActionBoost || (detail::IsCheatMode() && level.developerBonus))
        return 2.0f;
    return 1.0f;
}

int32_t LevelBoard::GetGainBonus()
{
    const int32_t bonus = levelManager->activeBonus == BonusResBoost ? 1 : 0;
    return bonus + buildingsManager->GetStorehouseBonus();
}

std::wstring LevelBoard::FormatResourceAmounts(int32_t food, int32_t wood, int32_t gold, int32_t stones,
                                               const std::wstring& prefix)
{
    const int32_t amounts[4] = {food, wood, gold, stones};
    // The line break and prefix are there even if no amount is above 0.
    return L"\n" + LookupString("LINES_COLOR") + prefix + detail::AmountList(amounts);
}

std::wstring LevelBoard::AppendResourceAmounts(int32_t food, int32_t wood, int32_t gold, int32_t stones,
                                               const std::wstring& prefix)
{
    // Nothing is appended here: the text returned is just the new line, for the caller to join on.
    return FormatResourceAmounts(food, wood, gold, stones, prefix);
}

std::wstring LevelBoard::FormatNeededResources(int32_t food, int32_t wood, int32_t gold, int32_t stones,
                                               const std::wstring& prefix)
{
    const Resources& stock = *GetResources();
    const int32_t have[4] = {stock.food, stock.wood, stock.gold, stock.stones};
    const int32_t need[4] = {food, wood, gold, stones};
    int32_t missing[4] = {0, 0, 0, 0};
    bool short_ = false;
    for (int i = 0; i < 4; ++i) {
        if (need[i] > have[i]) {
            // Only the shortfall is listed: needing 30 with 12 in stock shows 18. The difference
            // is taken in 64 bits and capped, since a negative stock could push it past the 32-bit
            // range.
            missing[i] = int32_t(int64_t(need[i]) - have[i] > INT32_MAX ? INT32_MAX : int64_t(need[i]) - have[i]);
            short_ = true;
        }
    }
    // An empty text means the stock covers everything.
    if (!short_) return std::wstring();
    return L"\n^ff0000^" + prefix + detail::AmountList(missing);
}

bool LevelBoard::IsHoveredItem(const SharedPtr<LevelItem>& item) const
{
    // The first test keeps a null argument from matching when nothing is hovered.
    return hoveredItem && hoveredItem == item;
}

bool LevelBoard::IsItemAvailable(const SharedPtr<LevelItem>& item)
{
    return interactionManager->IsItemAvailable(item);
}

SharedPtr<LevelItem> LevelBoard::FindItemByTag(const std::string& itemTag)
{
    for (const auto& item : items)
        if (item->tag == itemTag) return item;
    return SharedPtr<LevelItem>();
}

SharedPtr<LevelItem> LevelBoard::FindItemByName(const std::string& itemName)
{
    for (const auto& item : items)
        if (item && item->name == itemName) return item;
    return SharedPtr<LevelItem>();
}

SharedPtr<LevelItem> LevelBoard::FindItemOfType(const std::string& type, const std::string& subtype)
{
    // An empty subtype accepts every subtype of the type. Among several matches the first in list
    // order wins, which is the draw-row order once the items are sorted.
    for (const auto& item : items)
        if (item && item->templateType == type && (subtype.empty() || item->templateSubtype == subtype))
            return item;
    return SharedPtr<LevelItem>();
}

SharedPtr<LevelItem> LevelBoard::FindAccessibleItemOfType(const std::string& type, const std::string& subtype)
{
    for (const auto& item : items)
        if (item->IsAccessible() && item->templateType == type &&
            (subtype.empty() || item->templateSubtype == subtype))
            return item;
    return SharedPtr<LevelItem>();
}

SharedPtr<LevelItem> LevelBoard::FindNearestItem(const std::string& type, const std::string& subtype)
{
    const UnitsManager& units = *unitsManager;
    const int32_t startRow = units.startRow;
    const int32_t startColumn = units.startColumn;
    // Also an upper limit: a path of this many cells or more is not accepted.
    size_t best = 1000000;
    SharedPtr<LevelItem> result;
    // The searches below replace the board's path; the walk keeps its own copy of the list.
    const std::vector<SharedPtr<LevelItem>> candidates = items;
    for (const auto& item : candidates) {
        const LevelItem& candidate = *item;
        // The subtype must match exactly here; an empty one finds only items whose own subtype is
        // empty, unlike in FindItemOfType.
        if (!candidate.enabled || candidate.templateType != type || candidate.templateSubtype != subtype) continue;
        // The units' start cell is passed as the destination and the item's cell as the origin, so
        // the search runs from the item back. Its length in cells, not its cost, is the distance
        // compared.
        const size_t length = FindPath(false, startRow, startColumn, candidate.cellRow, candidate.cellColumn, item).size();
        // Length 0 means no path was found. On a tie the earlier candidate stays.
        if (length == 0 || length >= best) continue;
        // A bush counts only with its crop ready, so a nearer unripe one does not hide a ripe one
        // farther off.
        if (subtype == "bush") {
            const auto* generator = dynamic_cast<const ResGenerator*>(&candidate);
            if (!generator || !generator->isBush || !generator->cropReady) continue;
        }
        result = item;
        best = length;
    }
    return result;
}

SharedPtr<LevelItem> LevelBoard::FindNearestSourceOf(int32_t kind)
{
    SharedPtr<LevelItem> found;
    switch (kind) {
    case ResFood:
        found = FindNearestItem("resource", "food");
        // The second search runs only when the first finds nothing, so a loose resource is
        // preferred even if a bush, tree or obstacle is nearer.
        if (!found) found = FindNearestItem("res_generator", "bush");
        break;
    case ResWood:
        found = FindNearestItem("resource", "wood");
        if (!found) found = FindNearestItem("tree", "");
        break;
    case ResGold:
        found = FindNearestItem("resource", "gold");
        break;
    case ResStones:
        found = FindNearestItem("resource", "stones");
        if (!found) found = FindNearestItem("obstacle", "res_stones");
        break;
    default:
        break;
    }
    return found;
}

void LevelBoard::BlinkResourceSources(int32_t food, int32_t wood, int32_t gold, int32_t stones)
{
    const int32_t amounts[4] = {food, wood, gold, stones};
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (amounts[kind] <= 0) continue;
        // The array index is passed on as the resource kind, so the order of the amounts has to
        // agree with the values of ResFood, ResWood, ResGold and ResStones.
        SharedPtr<LevelItem> source = FindNearestSourceOf(kind);
        if (source) source->StartBlink();
    }
}

SharedPtr<LevelItem> LevelBoard::GetCastle()
{
    // The result is remembered after the first success; while no castle is on the list, each call
    // searches again.
    if (!castle) {
        for (const auto& item : items) {
            if (item->templateSubtype == "castle") {
                castle = item;
                break;
            }
        }
    }
    return castle;
}

FPoint LevelBoard::GetCastleCenter()
{
    // A castle must be on the board, as the result is used without a test. For x 100, image offset
    // 10 and a cel 81 wide, the half width is 40 and the centre lies at 150. Without an image, the
    // offset position itself is returned.
    const LevelItem& home = *GetCastle();
    const int32_t halfWidth = home.image ? (home.image->GetCelWidth() >> 1) : 0;
    const int32_t halfHeight = home.image ? (home.image->GetCelHeight() >> 1) : 0;
    const int64_t cx = int64_t(home.x) + home.imageOffsetX + halfWidth;
    const int64_t cy = int64_t(home.y) + home.imageOffsetY + halfHeight;
    return FPoint(float(cx), float(cy));
}

void LevelBoard::SumObstacleYields(ResourceAmounts& givesOut, ResourceAmounts& needsOut)
{
    // Both results are reset first, so whatever the caller had in them is lost.
    givesOut = ResourceAmounts();
    needsOut = ResourceAmounts();
    for (const auto& item : items) {
        if (!item->IsAccessible()) continue;
        if (item->templateType != "obstacle" && item->templateType != "tree") continue;
        // An obstacle that yields nothing is left out of both sums, so its clearing cost does not
        // appear in the needs.
        if (item->baseGives.IsZero()) continue;
        givesOut.Add(item->baseGives);
        needsOut.Add(item->baseNeeds);
    }
}

ResourceAmounts LevelBoard::SumResourceYields()
{
    ResourceAmounts sum;
    for (const auto& item : items)
        if (item->IsAccessible() && item->templateType == "resource" && item->templateSubtype != "cave" &&
            item->baseNeeds.IsZero())
            sum.Add(item->baseGives);
    return sum;
}

ResourceAmounts LevelBoard::GetLargestNeeds()
{
    ResourceAmounts largest;
    for (const auto& item : items) {
        if (!item->IsAccessible() || !item->IsIdle()) continue;
        // Each resource has its own maximum, so the result need not match a single item: needs of
        // 10 wood, and of 4 wood with 7 gold, give 10 wood and 7 gold.
        largest.food = std::max(largest.food, item->baseNeeds.food);
        largest.wood = std::max(largest.wood, item->baseNeeds.wood);
        largest.stones = std::max(largest.stones, item->baseNeeds.stones);
        largest.gold = std::max(largest.gold, item->baseNeeds.gold);
    }
    return largest;
}

int32_t LevelBoard::SumBushFood()
{
    int32_t sum = 0;
    for (const auto& item : items) {
        if (!item->IsAccessible() || item->templateType != "res_generator" || item->templateSubtype != "bush") continue;
        const auto* bush = dynamic_cast<const ResGenerator*>(item.Get());
        if (!bush || !bush->isBush) continue;
        // A crop due within 5 seconds counts as ready: with 20000 ms to grow, 15000 elapsed is
        // enough and 14999 is not. The sum uses the current gives, not the baseGives of the other
        // sums.
        if (bush->cropReady || int64_t(bush->generationMs) - bush->elapsedMs <= 5000) sum += item->gives.food;
    }
    return sum;
}

bool LevelBoard::HasWorkingFoodBuilding()
{
    for (const auto& item : items)
        if (item->IsAccessible() && item->templateType == "building" &&
            (item->templateSubtype == "farm" || item->templateSubtype == "fisher"))
            return detail::WorksOrIsBeingBuilt(*item);
    return false;
}

bool LevelBoard::HasWorkingSawmill()
{
    SharedPtr<LevelItem> found = FindAccessibleItemOfType("building", "sawmill");
    return found && detail::WorksOrIsBeingBuilt(*found);
}

bool LevelBoard::HasWorkingStonepit()
{
    SharedPtr<LevelItem> found = FindAccessibleItemOfType("building", "stonepit");
    return found && detail::WorksOrIsBeingBuilt(*found);
}

bool LevelBoard::HasWorkingGoldmine()
{
    SharedPtr<LevelItem> found = FindAccessibleItemOfType("building", "goldmine");
    return found && detail::WorksOrIsBeingBuilt(*found);
}

bool LevelBoard::IsAnimalOnMap()
{
    // No manager, no current animal and an inactive animal all mean the same to callers: none on
    // the map.
    if (!animalsManager) return false;
    const SharedPtr<Animal>& animal = animalsManager->currentAnimal;
    return animal && animal->IsActive();
}

void LevelBoard::ShowCross(int32_t atX, int32_t atY)
{
    CrossEffect* cross = crossEffects.Acquire();
    // The effect comes from a pool, so its position is set anew before it starts.
    cross->x = atX;
    cross->y = atY;
    cross->Start();
}

void LevelBoard::StartTaskComet(const std::string& cometName, FPoint from, FPoint to)
{
    // A missing effects layer is reported by throwing, not by quietly skipping the comet.
    if (!effectsLayer) throw yasper::NullPointerException();
    effectsLayer->StartTaskComet(cometName, from, to);
}

} // namespace Kit
