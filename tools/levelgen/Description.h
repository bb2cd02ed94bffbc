// A level's description as tools/levelgen reads it: one short line-oriented text per level
// (tools/levelgen/levels/levelNN.txt, its format in docs/levelgen.md). The reader checks the form
// of every line (keywords, counts of values, numbers) and keeps the line of each entry, so that
// the generator can name the line of whatever it refuses later.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace levelgen {

constexpr int kColumns = 64;
constexpr int kRows = 44;
constexpr int kCell = 16;

// A shape of the terrain over cells [c0, c1] x [r0, r1] (inclusive), laid in the order given.
struct TerrainShape
{
    std::string kind; // water: "river", "lake"; land: "island", "lane", "ford"; dry and blocked: "chasm", "forest", "rocks", "swamp"
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    int line = 0;
};

struct ItemEntry
{
    std::string templateName;
    int column = 0, row = 0;
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes; // written on the item, in order
    std::vector<std::pair<std::string, std::string>> gameValues; // its <gamevalues> child, in order
    int line = 0;
};

// Items of one template placed by the seed on free cells of an area; tagged PREFIX_1, PREFIX_2 ...
struct ScatterEntry
{
    std::string templateName;
    int count = 0;
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    std::string tagPrefix;
    int line = 0;
};

enum class PointKind { Built, Empty, Bridge };

struct RoadPointEntry
{
    int x = 0, y = 0;
    PointKind kind = PointKind::Empty;
    int line = 0;
};

// The road from beside the castle to a goal cell, cut into sections of about 100 pixels.
struct RouteEntry
{
    bool present = false;
    int column = 0, row = 0;
    int built = 0; // sections that start built
    std::vector<int> bridges; // sections (counted from 0) of type "bridge"
    int line = 0;
};

struct TaskEntry
{
    std::string tag;
    int count = 0;
    std::string text;
    int line = 0;
};

struct HelpEntry
{
    std::string tag;
    int line = 0;
};

struct AnimalEntry
{
    bool present = false;
    std::string templateName;
    int genMinMs = 0, genMaxMs = 0, shots = 0, latencyMs = 0;
    std::string tooltip;
    std::vector<std::pair<int, int>> cells; // (row, column)
    std::vector<int> cellLines;
    int line = 0;
};

struct BreakEntry
{
    std::string buildingTag;
    bool hasTime = false, hasCount = false;
    int timeMs = 0, count = 0;
    int line = 0;
};

struct ConditionEntry
{
    std::string type, tag, value;
    int line = 0;
};

struct StepEntry
{
    std::string image, text;
    std::string arrowTag, arrowSide, arrowTag2, arrowSide2, roadTag;
    std::vector<ConditionEntry> conditions;
    int line = 0;
};

struct Description
{
    std::string file; // the name faults are reported with
    int number = 0;
    int numberLine = 0;
    std::string episode;
    uint32_t seed = 0;
    bool hasSeed = false;
    std::vector<std::string> notes;

    // Settings, in the order the level file writes them; the reader fills in the defaults.
    int levelTimeMs = 0, hourTimeMs = 30000, bonusTimeMs = -1;
    int food = 0, wood = 0, gold = 0, stones = 0;
    int workerSpeed = 40, bonusSpeed = 20;
    int roadFood = 5, roadWood = 5, roadGold = 0, roadStones = 0, roadBuildMs = 3000;
    int inBuildingMs = 500;
    bool weather = false;
    int weatherLatencyMs = 0, weatherDurationMs = 0, weatherPauseMinMs = 0, weatherPauseMaxMs = 0;
    std::string pretext;
    std::vector<std::pair<std::string, std::string>> extraSettings; // "setting KEY VALUE", written last

    std::vector<TerrainShape> terrain;
    ItemEntry castle;
    bool hasCastle = false;
    std::vector<ItemEntry> items;
    std::vector<ScatterEntry> scatters;

    std::string roadTag;
    int roadLine = 0;
    std::vector<RoadPointEntry> points;
    RouteEntry route;

    std::vector<TaskEntry> tasks;
    std::vector<HelpEntry> help;
    AnimalEntry animal;
    std::vector<BreakEntry> breaks;
    std::vector<StepEntry> steps;
    int lastLine = 0;
};

// Reads a description. On a fault returns false with "FILE:LINE: FAULT" in `fault`.
bool ReadDescription(const std::string& text, const std::string& file, Description& out, std::string& fault);

// The level number a description's file name gives ("level07.txt" -> 7), or 0.
int NumberOfFileName(const std::string& fileName);

} // namespace levelgen
