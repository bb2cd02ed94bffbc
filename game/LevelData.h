// The in-memory form of one level file: settings, templates, items, road, tasks, help entries,
// wild animals, passability rows and tutorial steps.
#pragma once

#include "game/ItemTemplate.h"
#include "game/RoadPoint.h"
#include "game/TemplateMap.h"
#include "game/LevelTask.h"
#include "game/TutorialTask.h"

#include "tavro/SharedPtr.h"
#include "tavro/XmlAttribute.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One entry per attribute of the level's settings element; the entries read their text from the
// record's level document, which must outlive them.
using LevelSettings = std::unordered_map<std::string, Kit::SharedPtr<Kit::XmlAttribute>>;

// A passive record that the readers below fill and the board and the screens read.
class LevelData
{
public:
    LevelSettings settings;
    TemplateMap templates;
    std::vector<Kit::SharedPtr<ItemTemplate>> itemRecords;
    Kit::SharedPtr<pugi::xml_document> levelDocument;
    Kit::SharedPtr<pugi::xml_document> templateDocument;
    std::string resSection;
    std::string episodeSection;
    std::string bgImageId;
    std::string bgAlphaImageId;
    std::vector<RoadPoint> roadPoints;
    std::string roadTextureEmpty;
    std::string roadTextureNormal;
    std::string roadTextureDelim;
    std::string roadTextureHeight;
    std::string roadTag;
    std::vector<std::string> passabilityRows;
    std::vector<Kit::SharedPtr<LevelTask>> tasks;
    std::vector<std::string> helpTags;
    std::vector<std::pair<int32_t, int32_t>> animalCells; // (row, column)
    std::string animalName;
    int32_t animalGenMinMs = 0;
    int32_t animalGenMaxMs = 0;
    int32_t animalLatencyMs = 0;
    std::string animalTooltip;
    int32_t animalShotsCount = 0;
    std::vector<Kit::SharedPtr<Kit::TutorialTask>> tutorialSteps;
    // Why the last Load failed: the file, and the parser's message or the key and value that
    // are out of range. Empty after a load that worked.
    std::string error;

    // The board's grid in cells (a 1024 x 768 screen of 16-pixel cells below the 54-pixel panel):
    // an item's cell must lie within it.
    static constexpr int32_t kGridColumns = 64;
    static constexpr int32_t kGridRows = 44;
    // The largest time in milliseconds a level file may give.
    static constexpr int64_t kMaxTimeMs = 2147483647;

    // Empties the settings, templates, item records, road points, passability rows, tasks, help
    // entries and tutorial steps. Texts, animal fields, animal cells and documents stay.
    void Clear();
    // Reads "res/xml/levels/<name>.xml" and the templates of its episode from
    // "res/xml/levels/templates.xml". False when either file does not load, when the settings
    // element is there but empty, when a time ("..._ms", "min_time_worker_in_building") is not a
    // whole number within 0 .. 2^31-1, an amount (the stock's "food", "wood", "gold", "stones"
    // and a road section's cost in each) not one within 0 .. 1000000 (both read as the board
    // reads them: "0x10" is 16, "010" is 8; empty text or text after the digits is no number),
    // when an item's cell ("x", "y") lies outside the grid, or when the road's points make no
    // road (more than Road::kMostPoints, or some point its curve never meets); `error` then
    // names the file and what is wrong (the key and the value, or the road's point count).
    bool Load(const std::string& name);
    // After a Load of "res/xml/levels/<name>.xml" that worked: what the file lacks for a board
    // to be laid from it (its document element is not "root", "root" has no settings element, or
    // the settings give no background picture), as a message naming the file; empty when it holds
    // a level. Load itself takes such a file (its parts are optional); a screen that lays a board
    // from it asks here.
    std::string MissingForBoard(const std::string& name) const;
    // After the level's resource groups are loaded: the first picture the file names (the
    // background; the road's textures when it has a road) that `isPicture` does not know, as a
    // message naming the file and the id; empty when every one is there.
    std::string MissingPictures(const std::string& name,
                                const std::function<bool(const std::string& id)>& isPicture) const;
    // The task list for display: per task the star image tag, two blanks and its text, one line
    // feed between tasks.
    std::wstring GetTasksText() const;

    // Empties the templates and reads those of the episode (and those of no episode) below root.
    void LoadEpisodeTemplates(pugi::xml_node root, const std::string& episode);
    // Adds the group's templates (first of a name wins).
    void ReadTemplateGroup(pugi::xml_node group);
    // Appends one record per entry of the "item" list of the items element.
    void ReadItems(pugi::xml_node items);
    // Appends the steps of the level number from "res/xml/tutorial.xml"; a file that does not
    // load gives no steps and no message.
    void LoadTutorialSteps(int32_t number);
};

// Loads "level<name>" into the record and, when that works, the tutorial steps of the number.
// Returns what Load returned.
bool LoadLevelData(LevelData& data, int32_t number, const std::string& name);
// Adds the "different" templates of "EP01" (and of no episode) to the record's table without
// emptying it first; false when the templates file does not load.
bool LoadTemplates(LevelData& data);
// The text of the named attribute, "" when it is absent.
std::string ReadAttributeString(pugi::xml_node element, const std::string& name);
